/*
 * Splits a raw data file into length-prefixed records, turns the header record's text into
 * searchable lines and sections, and picks the reader that suits the file. A record is only a view
 * into the file's bytes, so those bytes must outlive it, while the header keeps its own copies of
 * its lines. Recognition runs the stream up to the first header record and then goes through that
 * header's lines in order. The decoding functions take offsets counted from the record's length
 * field and check bounds before they touch the bytes.
 */
#include "io/RawDataRecord.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "document/Trace.h"
#include "io/NumberParse.h"

namespace sq {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Only a to z change and the length stays the same, so an '=' sits at the same index in both
// copies of a line.
std::string ToUpper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

// ---- records ------------------------------------------------------------------------

uint16_t CRawRecord::U16(int64_t offset) const {
    // The low byte comes first: bytes 10 01 (hex) give 16 + 256 = 272.
    if (!Holds(offset, 2)) return 0;
    return static_cast<uint16_t>(bytes_[size_t(offset)] | (bytes_[size_t(offset) + 1] << 8));
}

uint32_t CRawRecord::U32(int64_t offset) const {
    if (!Holds(offset, 4)) return 0;
    uint32_t v;
    std::memcpy(&v, bytes_.data() + offset, 4);
    return v;
}

float CRawRecord::F32(int64_t offset) const {
    if (!Holds(offset, 4)) return 0.0f;
    float v;
    // Copied byte by byte because the offset need not be aligned for a float; Depth(), for one,
    // reads at offset 2.
    std::memcpy(&v, bytes_.data() + offset, 4);
    return v;
}

// Steps from record to record by their length fields. On false, `out` keeps its old content; a
// clean end leaves Damaged() false, while a lone trailing byte or a bad length sets it and stops
// later calls until Rewind().
bool CRawRecordStream::Next(CRawRecord& out) {
    if (damaged_ || pos_ >= file_.size()) return false;
    if (file_.size() - pos_ < 2) {
        damaged_ = true;
        return false;
    }
    size_t length = size_t(file_[pos_]) | (size_t(file_[pos_ + 1]) << 8);
    // The length counts the head as well, so anything under 8 is impossible; accepting 0 would
    // leave pos_ where it is and return the same record for ever.
    if (length < kRawRecordHead || length > file_.size() - pos_) {
        damaged_ = true;
        return false;
    }
    out = CRawRecord(file_.subspan(pos_, length));
    pos_ += length;
    return true;
}

// ---- header -------------------------------------------------------------------------

CRawDataHeader::CRawDataHeader(std::span<const uint8_t> text) {
    const char* p = reinterpret_cast<const char*>(text.data());
    std::string_view all(p, text.size());
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find("\r\n", start);
        if (end == std::string_view::npos) break;  // a line counts only with its CR LF
        std::string line(all.substr(start, end - start));
        // Both lists grow together, so one index names the same line in each.
        upper_.push_back(ToUpper(line));
        original_.push_back(std::move(line));
        start = end + 2;
    }
    IndexSections();
}

// Maps titles to line numbers once, so that FindSection needs no scan. Trailing white space is cut
// here, so a title passed to FindSection must come without it.
void CRawDataHeader::IndexSections() {
    for (size_t i = 0; i < upper_.size(); ++i) {
        if (upper_[i].empty() || upper_[i][0] != '[') continue;
        sections_.emplace(std::string(TrimRight(upper_[i])), i);  // keeps the first occurrence
    }
}

// Stops at the first header record; later ones are ignored. A damaged record before it ends the
// search as not found.
CRawDataHeader CRawDataHeader::FromFile(std::span<const uint8_t> file, bool* found) {
    CRawRecordStream stream(file);
    CRawRecord r;
    while (stream.Next(r)) {
        if (r.Type() == kRawHeaderRecord) {
            if (found) *found = true;
            return CRawDataHeader(r.Payload());
        }
    }
    if (found) *found = false;
    return CRawDataHeader();
}

// The returned view points into upper_, so it lasts only as long as this header does.
std::string_view CRawDataHeader::Key(size_t i) const {
    std::string_view line = upper_[i];
    size_t k = line.find_first_of("=\r\n");
    return k == std::string_view::npos ? line : line.substr(0, k);
}

// Only the right end is trimmed: "A= b " gives " B", or " b" as written. A line without '=' gives
// an empty string.
std::string CRawDataHeader::Value(size_t i, bool original) const {
    std::string_view line = original ? original_[i] : upper_[i];
    size_t k = line.find('=');
    if (k == std::string_view::npos) return std::string();
    return std::string(TrimRight(line.substr(k + 1)));
}

bool CRawDataHeader::FindSection(std::string_view title, size_t& first, size_t& last) const {
    auto it = sections_.find(ToUpper(std::string(title)));
    if (it == sections_.end()) {
        first = last = 0;
        return false;
    }
    first = it->second + 1;
    last = first;
    while (last < upper_.size() && !(!upper_[last].empty() && upper_[last][0] == '[')) ++last;
    return true;
}

// The key is compared with upper-cased text, so it must be given in upper case. The first line
// with that key decides, even when its value is empty; `def` is not used then.
std::string CRawDataHeader::SectionValue(std::string_view title, std::string_view key, const std::string& def,
                                         bool original) const {
    size_t first = 0, last = 0;
    if (!FindSection(title, first, last)) return def;
    for (size_t i = first; i < last; ++i)
        if (Key(i) == key) return Value(i, original);
    return def;
}

bool CRawDataHeader::HasSectionKey(std::string_view title, std::string_view key) const {
    size_t first = 0, last = 0;
    if (!FindSection(title, first, last)) return false;
    for (size_t i = first; i < last; ++i)
        if (Key(i) == key) return true;
    return false;
}

// ---- recognition --------------------------------------------------------------------

ERawDataReader RecognizeRawDataHeader(const CRawDataHeader& h) {
    // The order of lines matters: an FWS4 tool name affects only driver lines after it, and
    // PROCESS1 can refine the choice only once a driver has set it to Multichannel.
    ERawDataReader reader = ERawDataReader::None;
    bool fws4 = false, sawDriver = false, sawProcess = false;
    for (size_t i = 0; i < h.LineCount(); ++i) {
        std::string_view line = h.UpperLine(i);
        size_t eq = line.find('=');
        std::string_view key = eq == std::string_view::npos ? line : line.substr(0, eq);
        if (key == "TOOLNAME") {
            std::string v = h.Value(i);
            // A 2GSA tool name settles the matter at once, whatever driver was read before.
            if (v.compare(0, 4, "2GSA") == 0) return ERawDataReader::SpectralGamma;
            if (v.compare(0, 4, "FWS4") == 0) fws4 = true;
        } else if (key == "DRIVERNAME") {
            sawDriver = true;
            std::string v = h.Value(i);
            if (fws4)
                reader = ERawDataReader::None;
            else if (v == "2SAA1000" || v == "FWS40")
                reader = ERawDataReader::FullWaveformSonic;
            else if (v == "2SAF1000")
                reader = ERawDataReader::TwoSidedSonic;
            else if (v == "MGXIISCRIPT" || v == "MULTICH")
                reader = ERawDataReader::Multichannel;
            else
                reader = ERawDataReader::None;
        } else if (key == "PROCESS1") {
            sawProcess = true;
            std::string v = h.Value(i);
            // Keeps the program name without its folders, so "C:\X\SPECPROC.EXE" matches as
            // "SPECPROC.EXE".
            size_t slash = v.rfind('\\');
            std::string program = slash == std::string::npos ? v : v.substr(slash + 1);
            if (program == "SPECPROC.EXE" && reader == ERawDataReader::Multichannel)
                reader = ERawDataReader::SpectralGamma;
        }
        if (sawDriver && sawProcess) break;
    }
    return reader;
}

ERawDataReader RecognizeRawDataFormat(std::span<const uint8_t> file) {
    bool found = false;
    CRawDataHeader h = CRawDataHeader::FromFile(file, &found);
    if (!found) return ERawDataReader::None;
    return RecognizeRawDataHeader(h);
}

// ---- numbers and encodings ----------------------------------------------------------

float MgxiiFloat(std::span<const uint8_t> bytes, int64_t q) {
    // The text spans 11 bytes: 6 of mantissa, 1 skipped, 4 of exponent. Testing q against the size
    // first keeps the subtraction from going negative.
    if (q < 0 || q > int64_t(bytes.size()) || int64_t(bytes.size()) - q < 11) return 0.0f;
    const char* p = reinterpret_cast<const char*>(bytes.data() + q);
    double mantissa = ParseLenientDouble(std::string_view(p, 6));
    int64_t exponent = ParseLenientInt(std::string_view(p + 7, 4));
    // A mantissa of 0.75 with exponent 3 gives 0.75 * 8 = 6.
    return static_cast<float>(std::ldexp(mantissa, static_cast<int>(exponent)));
}

float MgxiiFloat(const CRawRecord& record, int64_t q) { return MgxiiFloat(record.Bytes(), q); }

size_t CRawEncoding::Size() const {
    switch (kind) {
    case ERawEncoding::Byte: return 1;
    case ERawEncoding::Word: return 2;
    case ERawEncoding::Float: return 4;
    case ERawEncoding::Double: return 8;
    // One byte more than MgxiiFloat itself reads, so DecodeRawValue wants the twelfth byte present
    // too.
    case ERawEncoding::MgxiiFloat: return 12;
    case ERawEncoding::Atof: return static_cast<size_t>(atofLength);
    }
    return 1;
}

// An ATOF length counts only from 1 to 4096, so Size() is never 0 or huge for a parsed encoding.
// Text that fails leaves the default Byte encoding, and only `known` tells it from a real BYTE.
CRawEncoding ParseRawEncoding(std::string_view text, bool* known) {
    CRawEncoding e;
    bool ok = true;
    if (text == "BYTE")
        e.kind = ERawEncoding::Byte;
    else if (text == "WORD")
        e.kind = ERawEncoding::Word;
    else if (text == "FLOAT")
        e.kind = ERawEncoding::Float;
    else if (text == "DOUBLE")
        e.kind = ERawEncoding::Double;
    else if (text == "MGXIIFLOAT")
        e.kind = ERawEncoding::MgxiiFloat;
    else if (text.substr(0, 5) == "ATOF(" && ParseLenientInt(text.substr(5)) > 0 && ParseLenientInt(text.substr(5)) <= 4096) {
        e.kind = ERawEncoding::Atof;
        e.atofLength = static_cast<int>(ParseLenientInt(text.substr(5)));
    } else
        ok = false;
    if (known) *known = ok;
    return e;
}

// Checks the encoding's full size before decoding, and leaves `value` untouched when it returns
// false. Doubles and parsed text are narrowed to float.
bool DecodeRawValue(std::span<const uint8_t> bytes, int64_t offset, const CRawEncoding& enc, float& value) {
    const int64_t n = static_cast<int64_t>(enc.Size());
    if (offset < 0 || offset > int64_t(bytes.size()) || n > int64_t(bytes.size()) - offset) return false;
    const uint8_t* p = bytes.data() + offset;
    switch (enc.kind) {
    case ERawEncoding::Byte: value = p[0]; break;
    case ERawEncoding::Word: value = static_cast<float>(p[0] | (p[1] << 8)); break;
    case ERawEncoding::Float: std::memcpy(&value, p, 4); break;
    case ERawEncoding::Double: {
        double d;
        std::memcpy(&d, p, 8);
        value = static_cast<float>(d);
        break;
    }
    case ERawEncoding::MgxiiFloat: value = MgxiiFloat(bytes, offset); break;
    case ERawEncoding::Atof:
        value = static_cast<float>(ParseLenientDouble(std::string_view(reinterpret_cast<const char*>(p), size_t(n))));
        break;
    }
    return true;
}

// ---- time digitizing ----------------------------------------------------------------

bool CTimeDigitizing::Check(const CRawRecord& r) {
    // The first matching record wins, as `on` blocks later ones. A record too short for offsets 8
    // and 12 reads as 0 there and so cannot match.
    if (on || r.Type() != kRawSettingsRecord) return false;
    if (r.U8(8) != 1 || r.U8(12) != 3) return false;
    on = true;
    // Four bytes, lowest first, form a count that is divided by 60000 to give minutes: bytes 232,
    // 3, 0, 0 make 232 + 768 = 1000, about 0.0167 minutes.
    interval = static_cast<float>(r.U8(16) * (1.0 / 60000.0) + r.U8(17) * (256.0 / 60000.0) +
                                  r.U8(18) * (65536.0 / 60000.0) + r.U8(19) * (16777216.0 / 60000.0));
    return true;
}

// ---- samples ------------------------------------------------------------------------

ESamplePlace PlaceOfSample(const CTrace& trace, float pos) {
    // Must come before the empty test: a NaN stored as the first sample would make both later
    // comparisons false, and the trace would drop whatever followed.
    if (std::isnan(pos)) return ESamplePlace::Drop;
    if (trace.depths.empty()) return ESamplePlace::Append;
    if (pos < trace.depths.front()) return ESamplePlace::Front;
    if (pos > trace.depths.back()) return ESamplePlace::Append;
    // Reached for positions inside the range and for those equal to either end: with 10 to 20
    // stored, both 15 and 20 are dropped.
    return ESamplePlace::Drop;
}

// Accepts both kinds of slash. "logs/well.a.rd" gives "well", and a name that begins with a full
// stop gives an empty title.
std::string RawDataTitle(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace sq
