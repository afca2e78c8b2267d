#pragma once
// Text files in any encoding read as UTF-8: a byte source that hands on the text of
// another source as UTF-8. UTF-16 and UTF-32 are known by their byte-order mark or the
// zero bytes of their first character; other text that is not UTF-8 is converted from
// the code page a character-set detector finds (Latin-1 when it finds none).
#include <cstdint>
#include <string>
#include <vector>

#include "io/LineReader.h"

namespace sq {

enum class TextEncoding { Bytes, Utf8Bom, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// The encoding the first bytes of a text show: a byte-order mark, or, without one, the
// zero bytes that UTF-16 and UTF-32 give the first character when it is ASCII (as the
// first character of a log file is: '~', '#', a letter, a digit or a blank). Bytes for
// anything else (UTF-8 without a mark, ASCII, single-byte code pages). bomLength: the
// bytes of the mark.
TextEncoding DetectTextEncoding(const unsigned char* bytes, size_t n, size_t& bomLength);

// The code page of 8-bit text that is not UTF-8, as a character-set detector names it
// ("WINDOWS-1252", "KOI8-R", "IBM866" ...), or "ISO-8859-1" when it names none that
// the converter knows.
std::string DetectCodePage(const char* bytes, size_t n);

// UTF-16 and UTF-32 are converted to UTF-8 as they are read (an unpaired surrogate or a
// code point beyond U+10FFFF becomes U+FFFD, a code unit cut by the end of the file is
// dropped); a UTF-8 byte-order mark is left out. Other text is looked at in its first
// megabyte: when that is UTF-8 the text passes unchanged (a later byte that is not UTF-8
// is read as Latin-1), otherwise the whole text is converted from the detected code
// page. The text ends at a DOS end-of-file mark (^Z, byte 0x1A) when endAtSubstitute.
class CUtf8Source : public CByteSource {
public:
    explicit CUtf8Source(CByteSource& inner, bool endAtSubstitute = true);
    ~CUtf8Source() override;
    CUtf8Source(const CUtf8Source&) = delete;
    CUtf8Source& operator=(const CUtf8Source&) = delete;
    size_t Read(char* buf, size_t n) override;
    TextEncoding Encoding();
    // The code page the text was converted from ("" for UTF-8, UTF-16 and UTF-32).
    const std::string& CodePage() const { return codePage_; }
    // Bytes of an otherwise UTF-8 text that were read as Latin-1.
    size_t RepairedBytes() const { return repaired_; }
    // Something other than blanks followed an end-of-file mark (and was not read).
    bool TextAfterEnd() const { return textAfterEnd_; }
    // What the reading changed, one warning line each ("Warning: ..."); empty when the
    // text was read as it is. Call after the last Read.
    std::vector<std::string> Notes() const;

private:
    enum class Mode { Utf8, CodePage, Wide };
    void Detect();
    // Converts what raw_ holds (whole code units, complete sequences) into out_.
    void Convert();
    void ConvertWide();
    void RepairUtf8();
    void ConvertCodePage();
    void Put(uint32_t codePoint);
    // Cuts out_ at a ^Z from `from` on and notes what follows it.
    void CutAtEnd(size_t from);

    CByteSource& inner_;
    bool endAtSubstitute_;
    bool detected_ = false;
    bool eof_ = false;
    bool ended_ = false;  // a ^Z was met
    bool textAfterEnd_ = false;
    TextEncoding encoding_ = TextEncoding::Bytes;
    Mode mode_ = Mode::Utf8;
    std::string codePage_;
    void* iconv_ = nullptr;  // iconv_t of the code-page conversion
    size_t repaired_ = 0;
    std::vector<unsigned char> raw_;  // bytes read and not yet converted
    std::string out_;                 // converted text not yet handed on
    size_t outPos_ = 0;
    uint32_t highSurrogate_ = 0;  // a UTF-16 high surrogate waiting for its pair
};

}  // namespace sq
