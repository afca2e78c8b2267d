#pragma once
// Little-endian byte writer and bounds-checked reader used by the document file,
// the clipboard container and the binary importers.
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

static_assert(std::endian::native == std::endian::little,
              "the binary formats are little-endian; add byte swapping for this host");

// Thrown by CBinaryReader when a record runs past the end of its data. Callers at the
// edge of the core (document load, paste, importers) turn it into a message.
class CReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Length of the fixed texts of trace records.
constexpr size_t kFixedTextLength = 25;

// The part of a text that a fixed field of `width` bytes holds: the whole text when it
// fits, otherwise its first bytes up to a UTF-8 character boundary (a character is never
// cut in two). Longer texts are kept whole elsewhere (the document's text record).
inline std::string_view FixedTextCut(std::string_view s, size_t width = kFixedTextLength) {
    if (s.size() <= width) return s;
    size_t n = width;
    // Back to the lead byte of the character at n; a run of continuation bytes longer
    // than a character can be (not UTF-8 at all) is cut where it stands.
    size_t back = 0;
    while (n > 0 && back < 3 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n, ++back;
    if ((static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) n = width;
    return s.substr(0, n);
}

class CBinaryWriter {
public:
    // Where a streaming writer sends its bytes; false when they could not be written.
    using Spill = std::function<bool(const uint8_t* data, size_t size)>;

    std::vector<uint8_t>& Buffer() { return buf_; }
    const std::vector<uint8_t>& Buffer() const { return buf_; }
    // Bytes written so far, including those already sent on.
    size_t Size() const { return spilled_ + buf_.size(); }
    void Reserve(size_t n) { buf_.reserve(n); }

    // Streams: whenever the buffer passes `threshold` bytes it is sent to `spill` and
    // emptied, so a large file never has to be held whole in memory. Once a spill has
    // failed nothing more is sent (Failed()).
    void StreamTo(Spill spill, size_t threshold = size_t(1) << 20) {
        spill_ = std::move(spill);
        threshold_ = threshold;
        buf_.reserve(threshold + 64);
    }
    // Sends what is buffered; false when a spill failed, now or before.
    bool Flush() {
        if (!spill_ || failed_) return !failed_;
        if (!buf_.empty() && !spill_(buf_.data(), buf_.size())) failed_ = true;
        spilled_ += buf_.size();
        buf_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }

    void Bytes(const void* p, size_t n) {
        if (n == 0) return;
        const auto* b = static_cast<const uint8_t*>(p);
        if (spill_ && n >= threshold_) {
            // A large block goes straight on.
            if (Flush() && !spill_(b, n)) failed_ = true;
            spilled_ += n;
            return;
        }
        buf_.insert(buf_.end(), b, b + n);
        MaybeSpill();
    }
    template <class T>
    void Put(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        uint8_t tmp[sizeof(T)];
        std::memcpy(tmp, &v, sizeof(T));
        buf_.insert(buf_.end(), tmp, tmp + sizeof(T));
        MaybeSpill();
    }
    void I16(int16_t v) { Put(v); }
    void U16(uint16_t v) { Put(v); }
    void I32(int32_t v) { Put(v); }
    void U32(uint32_t v) { Put(v); }
    void F32(float v) { Put(v); }
    template <class T>
    void Array(const std::vector<T>& v) {
        Bytes(v.data(), v.size() * sizeof(T));
    }
    // Text cut by FixedTextCut and padded with zero bytes to 25.
    void FixedText(std::string_view s, size_t width = kFixedTextLength) {
        const size_t n = FixedTextCut(s, width).size();
        Bytes(s.data(), n);
        buf_.insert(buf_.end(), width - n, uint8_t{0});
        MaybeSpill();
    }
    // Length prefix (1 byte; 0xFF + uint16; 0xFF 0xFFFF + uint32) and the characters.
    void String(std::string_view s) {
        size_t n = s.size();
        if (n < 0xFF) {
            Put<uint8_t>(static_cast<uint8_t>(n));
        } else if (n < 0xFFFE) {
            Put<uint8_t>(0xFF);
            U16(static_cast<uint16_t>(n));
        } else {
            Put<uint8_t>(0xFF);
            U16(0xFFFF);
            U32(static_cast<uint32_t>(n));
        }
        Bytes(s.data(), n);
    }
    // Overwrites 4 bytes at a position already written (not with streaming).
    void PatchI32(size_t pos, int32_t v) { std::memcpy(buf_.data() + (pos - spilled_), &v, 4); }

private:
    void MaybeSpill() {
        if (spill_ && buf_.size() >= threshold_) Flush();
    }
    std::vector<uint8_t> buf_;
    Spill spill_;
    size_t threshold_ = 0;
    size_t spilled_ = 0;
    bool failed_ = false;
};

class CBinaryReader {
public:
    CBinaryReader() = default;
    explicit CBinaryReader(std::span<const uint8_t> data) : data_(data) {}

    size_t Position() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }

    void Need(size_t n) const {
        if (n > Remaining()) throw CReadError("unexpected end of data");
    }
    const uint8_t* Take(size_t n) {
        Need(n);
        const uint8_t* p = data_.data() + pos_;
        pos_ += n;
        return p;
    }
    void Skip(size_t n) { Take(n); }
    template <class T>
    T Get() {
        T v;
        std::memcpy(&v, Take(sizeof(T)), sizeof(T));
        return v;
    }
    uint8_t U8() { return Get<uint8_t>(); }
    int16_t I16() { return Get<int16_t>(); }
    uint16_t U16() { return Get<uint16_t>(); }
    int32_t I32() { return Get<int32_t>(); }
    uint32_t U32() { return Get<uint32_t>(); }
    float F32() { return Get<float>(); }

    // Reads a count followed by that many elements; the count is checked against the
    // bytes that remain before anything is allocated. A negative count is corrupt data.
    template <class T>
    void AppendArray(std::vector<T>& out, int64_t count) {
        if (count < 0) throw CReadError("negative count");
        if (count == 0) return;
        size_t n = static_cast<size_t>(count);
        if (n > Remaining() / sizeof(T)) throw CReadError("unexpected end of data");
        size_t old = out.size();
        out.resize(old + n);
        std::memcpy(out.data() + old, Take(n * sizeof(T)), n * sizeof(T));
    }
    std::string FixedText(size_t width = kFixedTextLength) {
        const char* p = reinterpret_cast<const char*>(Take(width));
        size_t n = 0;
        while (n < width && p[n] != 0) ++n;
        return std::string(p, n);
    }
    std::string String() {
        uint32_t n = U8();
        if (n == 0xFF) {
            n = U16();
            if (n == 0xFFFF) n = U32();
        }
        const char* p = reinterpret_cast<const char*>(Take(n));
        return std::string(p, n);
    }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

}  // namespace sq
