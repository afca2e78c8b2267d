#pragma once
// Records of MSLog/AltLog raw data files (*.rd): the record stream, the header text
// with its sections and keys, format recognition, the value encodings of channels
// and time digitizing. Every read is bounded by the record it belongs to.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sq {

class CMessageSink;
class CTrace;

// Record types.
enum RawRecordType : uint16_t { kRawDataRecord = 1, kRawHeaderRecord = 6, kRawSettingsRecord = 8 };

// Size of the record head: length (2), depth (4), type (2).
constexpr size_t kRawRecordHead = 8;

// One record: its bytes from the length field on. Reads outside the record give 0
// (or false from the checked readers).
class CRawRecord {
public:
    CRawRecord() = default;
    explicit CRawRecord(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::span<const uint8_t> Bytes() const { return bytes_; }
    size_t Length() const { return bytes_.size(); }
    float Depth() const { return F32(2); }
    uint16_t Type() const { return U16(6); }
    std::span<const uint8_t> Payload() const {
        return bytes_.size() > kRawRecordHead ? bytes_.subspan(kRawRecordHead) : std::span<const uint8_t>{};
    }

    // True when n bytes from record offset `offset` lie inside the record.
    bool Holds(int64_t offset, int64_t n) const {
        return offset >= 0 && n >= 0 && offset <= int64_t(bytes_.size()) && n <= int64_t(bytes_.size()) - offset;
    }
    uint8_t U8(int64_t offset) const { return Holds(offset, 1) ? bytes_[size_t(offset)] : 0; }
    uint16_t U16(int64_t offset) const;
    uint32_t U32(int64_t offset) const;
    float F32(int64_t offset) const;

private:
    std::span<const uint8_t> bytes_;
};

// Reads a file's records one after another. A record whose length field runs past the
// end of the file, or that is too short for its own head, ends the stream (it and
// what follows are not read); `Damaged()` then reports it.
class CRawRecordStream {
public:
    explicit CRawRecordStream(std::span<const uint8_t> file) : file_(file) {}
    bool Next(CRawRecord& out);
    void Rewind() {
        pos_ = 0;
        damaged_ = false;
    }
    bool Damaged() const { return damaged_; }

private:
    std::span<const uint8_t> file_;
    size_t pos_ = 0;
    bool damaged_ = false;
};

// The first header record's text: lines that end in carriage return and line feed,
// kept as written and upper-cased for matching.
class CRawDataHeader {
public:
    CRawDataHeader() = default;
    explicit CRawDataHeader(std::span<const uint8_t> text);
    // Finds the first header record of a file; an empty header when there is none.
    static CRawDataHeader FromFile(std::span<const uint8_t> file, bool* found = nullptr);

    size_t LineCount() const { return upper_.size(); }
    const std::string& UpperLine(size_t i) const { return upper_[i]; }
    const std::string& OriginalLine(size_t i) const { return original_[i]; }
    // The key of line i: the upper-case text before the first '=' (or the whole line).
    std::string_view Key(size_t i) const;
    // The value of line i: text after the first '=' without trailing white space;
    // upper case, or as written.
    std::string Value(size_t i, bool original = false) const;

    // The lines of a section: [first, last) after its title line, up to the next line
    // beginning with '['. `found` is false (and the range empty) when the title is
    // missing. The title is matched in upper case.
    bool FindSection(std::string_view title, size_t& first, size_t& last) const;
    // The value of `key` in the section; `def` when the section or key is missing.
    std::string SectionValue(std::string_view title, std::string_view key, const std::string& def = "",
                             bool original = false) const;
    bool HasSectionKey(std::string_view title, std::string_view key) const;

private:
    void IndexSections();
    std::vector<std::string> original_;
    std::vector<std::string> upper_;
    // Title (upper case, trailing white space removed) -> line of its first occurrence.
    std::unordered_map<std::string, size_t> sections_;
};

// Which reader a file needs.
enum class ERawDataReader { None, Multichannel, FullWaveformSonic, TwoSidedSonic, SpectralGamma };

// Reads the header's lines in order and picks the reader (TOOLNAME, DRIVERNAME and
// PROCESS1). None when the file has no header record.
ERawDataReader RecognizeRawDataFormat(std::span<const uint8_t> file);
ERawDataReader RecognizeRawDataHeader(const CRawDataHeader& header);

// An MGXII text float at record offset q: six characters of mantissa, one skipped,
// four characters of a power-of-two exponent. 0 when the record is too short.
float MgxiiFloat(const CRawRecord& record, int64_t q);
float MgxiiFloat(std::span<const uint8_t> bytes, int64_t q);

// Value encodings of channels.
enum class ERawEncoding { Byte, Word, Float, Double, MgxiiFloat, Atof };
struct CRawEncoding {
    ERawEncoding kind = ERawEncoding::Byte;
    int atofLength = 0;  // n of ATOF(n)
    size_t Size() const;
};
// BYTE, WORD, FLOAT, DOUBLE, MGXIIFLOAT or ATOF(n) (upper case); anything else is
// BYTE. `known` tells whether the text named an encoding.
CRawEncoding ParseRawEncoding(std::string_view text, bool* known = nullptr);
// Decodes a value at record offset `offset` of `bytes`; false when the bytes needed
// are not all inside.
bool DecodeRawValue(std::span<const uint8_t> bytes, int64_t offset, const CRawEncoding& enc, float& value);

// Time digitizing: the first settings record whose payload begins with 1 and whose
// record offset 12 holds 3 switches it on and gives the interval in minutes.
struct CTimeDigitizing {
    bool on = false;
    float interval = 0.0f;  // minutes per data record
    // Looks at a record; true when it switched time digitizing on.
    bool Check(const CRawRecord& record);
};
inline constexpr const char* kTimeDigitizingNote = "Note: Time digitizing detected.";

// Where a sample at canonical position `pos` goes in a trace: the first sample of an
// empty trace is appended; later ones go to the front when shallower than the first
// position, to the end when deeper than the last, and nowhere otherwise.
enum class ESamplePlace { Append, Front, Drop };
ESamplePlace PlaceOfSample(const CTrace& trace, float pos);

// The title a file gives a new document: the path after its last folder separator,
// cut before its first full stop.
std::string RawDataTitle(const std::string& path);

}  // namespace sq
