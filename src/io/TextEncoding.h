#pragma once
// Text files written in UTF-16 or UTF-32 read like their UTF-8 twins: a byte source
// that hands on the text of another source as UTF-8.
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

// UTF-16 and UTF-32 are converted to UTF-8 as they are read (an unpaired surrogate or a
// code point beyond U+10FFFF becomes U+FFFD, a code unit cut by the end of the file is
// dropped); a UTF-8 byte-order mark is left out; every other text passes unchanged.
class CUtf8Source : public CByteSource {
public:
    explicit CUtf8Source(CByteSource& inner);
    size_t Read(char* buf, size_t n) override;
    TextEncoding Encoding();

private:
    void Detect();
    // Converts what raw_ holds (whole code units) into out_.
    void Convert();
    void Put(uint32_t codePoint);

    CByteSource& inner_;
    bool detected_ = false;
    bool eof_ = false;
    TextEncoding encoding_ = TextEncoding::Bytes;
    std::vector<unsigned char> raw_;  // bytes read and not yet converted
    std::string out_;                 // converted text not yet handed on
    size_t outPos_ = 0;
    uint32_t highSurrogate_ = 0;  // a UTF-16 high surrogate waiting for its pair
};

}  // namespace sq
