#include "io/TextEncoding.h"

#include <algorithm>
#include <cstring>

namespace sq {

namespace {
constexpr size_t kRawBlock = size_t(1) << 16;
constexpr uint32_t kReplacement = 0xFFFD;
}  // namespace

TextEncoding DetectTextEncoding(const unsigned char* b, size_t n, size_t& bomLength) {
    bomLength = 0;
    auto starts = [&](std::initializer_list<unsigned char> mark) {
        return n >= mark.size() && std::equal(mark.begin(), mark.end(), b);
    };
    if (starts({0xEF, 0xBB, 0xBF})) return bomLength = 3, TextEncoding::Utf8Bom;
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return bomLength = 4, TextEncoding::Utf32LE;
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return bomLength = 4, TextEncoding::Utf32BE;
    if (starts({0xFF, 0xFE})) return bomLength = 2, TextEncoding::Utf16LE;
    if (starts({0xFE, 0xFF})) return bomLength = 2, TextEncoding::Utf16BE;
    if (n >= 4 && b[0] != 0 && b[1] == 0 && b[2] == 0 && b[3] == 0) return TextEncoding::Utf32LE;
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] != 0) return TextEncoding::Utf32BE;
    if (n >= 2 && b[0] != 0 && b[1] == 0) return TextEncoding::Utf16LE;
    if (n >= 2 && b[0] == 0 && b[1] != 0) return TextEncoding::Utf16BE;
    return TextEncoding::Bytes;
}

CUtf8Source::CUtf8Source(CByteSource& inner) : inner_(inner) {}

TextEncoding CUtf8Source::Encoding() {
    Detect();
    return encoding_;
}

void CUtf8Source::Detect() {
    if (detected_) return;
    detected_ = true;
    unsigned char head[4];
    size_t n = 0;
    while (n < sizeof head) {
        size_t got = inner_.Read(reinterpret_cast<char*>(head) + n, sizeof head - n);
        if (got == 0) {
            eof_ = true;
            break;
        }
        n += got;
    }
    size_t bom = 0;
    encoding_ = DetectTextEncoding(head, n, bom);
    raw_.assign(head + bom, head + n);
    if (encoding_ == TextEncoding::Bytes || encoding_ == TextEncoding::Utf8Bom) {
        out_.assign(raw_.begin(), raw_.end());
        raw_.clear();
    }
}

void CUtf8Source::Put(uint32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    if (c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out_.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out_.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out_.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out_.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out_.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void CUtf8Source::Convert() {
    const bool wide = encoding_ == TextEncoding::Utf32LE || encoding_ == TextEncoding::Utf32BE;
    const bool little = encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf32LE;
    const size_t unit = wide ? 4 : 2;
    const size_t whole = raw_.size() - raw_.size() % unit;
    const unsigned char* p = raw_.data();
    for (size_t i = 0; i < whole; i += unit) {
        const unsigned char* u = p + i;
        if (wide) {
            const uint32_t c = little ? uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24
                                      : uint32_t(u[3]) | uint32_t(u[2]) << 8 | uint32_t(u[1]) << 16 | uint32_t(u[0]) << 24;
            Put(c);
            continue;
        }
        const uint32_t c = little ? uint32_t(u[0]) | uint32_t(u[1]) << 8 : uint32_t(u[1]) | uint32_t(u[0]) << 8;
        if (highSurrogate_) {
            const uint32_t high = highSurrogate_;
            highSurrogate_ = 0;
            if (c >= 0xDC00 && c <= 0xDFFF) {
                Put(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
                continue;
            }
            Put(kReplacement);  // the high surrogate had no pair
        }
        if (c >= 0xD800 && c <= 0xDBFF) highSurrogate_ = c;
        else Put(c);
    }
    raw_.erase(raw_.begin(), raw_.begin() + static_cast<long>(whole));
}

size_t CUtf8Source::Read(char* buf, size_t n) {
    Detect();
    if (outPos_ == out_.size()) {
        out_.clear();
        outPos_ = 0;
    }
    const bool passThrough = encoding_ == TextEncoding::Bytes || encoding_ == TextEncoding::Utf8Bom;
    if (passThrough) {
        if (outPos_ < out_.size()) {
            const size_t k = std::min(n, out_.size() - outPos_);
            std::memcpy(buf, out_.data() + outPos_, k);
            outPos_ += k;
            return k;
        }
        return eof_ ? 0 : inner_.Read(buf, n);
    }
    while (outPos_ == out_.size() && !eof_) {
        const size_t have = raw_.size();
        raw_.resize(have + kRawBlock);
        const size_t got = inner_.Read(reinterpret_cast<char*>(raw_.data() + have), kRawBlock);
        raw_.resize(have + got);
        if (got == 0) eof_ = true;
        Convert();
    }
    if (eof_ && highSurrogate_) {
        highSurrogate_ = 0;
        Put(kReplacement);
    }
    const size_t k = std::min(n, out_.size() - outPos_);
    std::memcpy(buf, out_.data() + outPos_, k);
    outPos_ += k;
    return k;
}

}  // namespace sq
