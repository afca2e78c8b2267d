/*
 * Turns the bytes of another source into UTF-8 text, block by block. The first Read or Encoding
 * call detects the encoding and picks one of three conversions; the bytes read for that stay in
 * raw_ as the first input. Read then fills raw_, converts it into out_, cuts out_ at an end mark
 * and hands it on from outPos_. What a conversion cannot finish yet stays in raw_ for the next
 * block, and eof_ tells it that no more bytes come, so that a cut sequence is settled instead of
 * kept.
 */
#include "io/TextEncoding.h"

#include <iconv.h>
#include <uchardet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/Text.h"

namespace sq {

namespace {
constexpr size_t kRawBlock = size_t(1) << 16;
// The part of an 8-bit text that decides whether it is UTF-8 and, if not, its code page.
constexpr size_t kSniff = size_t(1) << 20;
// iconv_open reports failure with this value, not with null, and it must not be passed to
// iconv_close.
const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// True when `rest` (fewer than 4 bytes) is the beginning of a UTF-8 sequence that the
// next bytes may complete.
bool IsCutSequence(std::string_view rest) {
    if (rest.empty() || rest.size() >= 4) return false;
    const unsigned char c = static_cast<unsigned char>(rest[0]);
    // The length the lead byte promises; 0 for bytes that start no sequence, such as C0, C1 or F5.
    // E2 82 promises 3 and holds 2, so it counts as cut; E2 41 fails in the loop below, as 41 is
    // no continuation byte.
    const size_t need = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (need == 0 || rest.size() >= need) return false;
    for (size_t k = 1; k < rest.size(); ++k)
        if ((static_cast<unsigned char>(rest[k]) & 0xC0) != 0x80) return false;
    return true;
}

// True when the bytes are UTF-8 throughout (a sequence cut by the end counts as UTF-8
// unless the text is complete).
bool IsUtf8(std::string_view text, bool complete) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = Utf8SequenceAt(text, i, cp);
        // A bad sequence is forgiven only as the tail of an unfinished sample: "caf" and E9 passes
        // while more may come, but not when the text is complete.
        if (n == 0) return !complete && IsCutSequence(text.substr(i));
        i += n;
    }
    return true;
}
constexpr uint32_t kReplacement = 0xFFFD;
}  // namespace

std::string DetectCodePage(const char* bytes, size_t n) {
    std::string name;
    if (uchardet_t u = uchardet_new()) {
        if (uchardet_handle_data(u, bytes, n) == 0) {
            uchardet_data_end(u);
            // The name is copied here because the string belongs to the detector, which is deleted
            // below.
            if (const char* cs = uchardet_get_charset(u)) name = cs;
        }
        uchardet_delete(u);
    }
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Text the detector takes for ASCII or UTF-8 is neither here (it was looked at);
    // a name the converter does not know is no help either.
    if (name.empty() || name == "ASCII" || name == "UTF-8") return "ISO-8859-1";
    // Opened only to learn whether iconv knows the name, and closed again at once.
    const iconv_t probe = iconv_open("UTF-8", name.c_str());
    if (probe == kNoIconv) return "ISO-8859-1";
    iconv_close(probe);
    return name;
}

TextEncoding DetectTextEncoding(const unsigned char* b, size_t n, size_t& bomLength) {
    bomLength = 0;
    auto starts = [&](std::initializer_list<unsigned char> mark) {
        return n >= mark.size() && std::equal(mark.begin(), mark.end(), b);
    };
    if (starts({0xEF, 0xBB, 0xBF})) return bomLength = 3, TextEncoding::Utf8Bom;
    // The UTF-32LE mark begins with the UTF-16LE mark FF FE, so it must be tested first.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return bomLength = 4, TextEncoding::Utf32LE;
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return bomLength = 4, TextEncoding::Utf32BE;
    if (starts({0xFF, 0xFE})) return bomLength = 2, TextEncoding::Utf16LE;
    if (starts({0xFE, 0xFF})) return bomLength = 2, TextEncoding::Utf16BE;
    // Four-byte patterns come before two-byte ones: 41 00 00 00 would also pass the UTF-16LE test,
    // while 41 00 42 00 fails here and is found there.
    if (n >= 4 && b[0] != 0 && b[1] == 0 && b[2] == 0 && b[3] == 0) return TextEncoding::Utf32LE;
    if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] != 0) return TextEncoding::Utf32BE;
    if (n >= 2 && b[0] != 0 && b[1] == 0) return TextEncoding::Utf16LE;
    if (n >= 2 && b[0] == 0 && b[1] != 0) return TextEncoding::Utf16BE;
    return TextEncoding::Bytes;
}

CUtf8Source::CUtf8Source(CByteSource& inner, bool endAtSubstitute) : inner_(inner), endAtSubstitute_(endAtSubstitute) {}

CUtf8Source::~CUtf8Source() {
    if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

// May be called before the first Read: the bytes that detection takes from the inner source are
// kept, so no text is lost.
TextEncoding CUtf8Source::Encoding() {
    Detect();
    return encoding_;
}

std::vector<std::string> CUtf8Source::Notes() const {
    std::vector<std::string> notes;
    if (!codePage_.empty())
        notes.push_back("Warning: the file is not in UTF-8; its text was read as " + codePage_ + ".");
    else if (repaired_ > 0)
        notes.push_back("Warning: " + std::to_string(repaired_) + (repaired_ == 1 ? " byte" : " bytes") +
                        " of the file that " + (repaired_ == 1 ? "is" : "are") + " not UTF-8 " +
                        (repaired_ == 1 ? "was" : "were") + " read as ISO-8859-1.");
    if (textAfterEnd_)
        notes.push_back("Warning: the file's text ends at an end-of-file mark (^Z); what follows it was not read.");
    return notes;
}

// Runs once, whichever public method comes first. It sets the mode and leaves in raw_ all bytes
// read so far except the byte-order mark.
void CUtf8Source::Detect() {
    if (detected_) return;
    detected_ = true;
    unsigned char head[4];
    size_t n = 0;
    // A source may give fewer bytes than asked for; only 0 means the end.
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
    if (encoding_ != TextEncoding::Bytes && encoding_ != TextEncoding::Utf8Bom) {
        mode_ = Mode::Wide;
        return;
    }
    mode_ = Mode::Utf8;
    // The mark settles the question without a sample; stray bytes are left to RepairUtf8.
    if (encoding_ == TextEncoding::Utf8Bom) return;
    // The first megabyte decides: UTF-8, or the code page the detector finds in it.
    while (!eof_ && raw_.size() < kSniff) {
        const size_t have = raw_.size();
        raw_.resize(have + kRawBlock);
        const size_t got = inner_.Read(reinterpret_cast<char*>(raw_.data() + have), kRawBlock);
        raw_.resize(have + got);
        if (got == 0) eof_ = true;
    }
    const std::string_view sniffed(reinterpret_cast<const char*>(raw_.data()), raw_.size());
    // eof_ is set only if the whole text fitted in the sample, and then a sequence cut at its end
    // counts against UTF-8.
    if (IsUtf8(sniffed, eof_)) return;
    codePage_ = DetectCodePage(sniffed.data(), sniffed.size());
    iconv_t cd = iconv_open("UTF-8", codePage_.c_str());
    if (cd == kNoIconv) {
        codePage_ = "ISO-8859-1";
        cd = iconv_open("UTF-8", codePage_.c_str());
    }
    // Failure is stored as null, which is what the destructor tests before closing.
    iconv_ = cd == kNoIconv ? nullptr : cd;
    mode_ = iconv_ ? Mode::CodePage : Mode::Utf8;
    if (!iconv_) codePage_.clear();  // no converter at all: Latin-1 byte by byte
}

void CUtf8Source::Put(uint32_t c) {
    // UTF-8 has no form for surrogates, so a lone low surrogate from ConvertWide ends up here too.
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    if (c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out_.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out_.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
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
    switch (mode_) {
    case Mode::Wide: ConvertWide(); break;
    case Mode::Utf8: RepairUtf8(); break;
    case Mode::CodePage: ConvertCodePage(); break;
    }
}

// Copies valid sequences as they are and re-encodes single bad bytes. At most three bytes, the
// start of a cut sequence, stay in raw_.
void CUtf8Source::RepairUtf8() {
    const std::string_view text(reinterpret_cast<const char*>(raw_.data()), raw_.size());
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            size_t j = i + 1;
            while (j < text.size() && static_cast<unsigned char>(text[j]) < 0x80) ++j;
            out_.append(text.substr(i, j - i));
            i = j;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = Utf8SequenceAt(text, i, cp);
        if (n > 0) {
            out_.append(text.substr(i, n));
            i += n;
            continue;
        }
        if (!eof_ && IsCutSequence(text.substr(i))) break;  // the next block completes it
        // E9 becomes U+00E9, written as C3 A9. Only this one byte is passed over, so a valid
        // sequence right after it is still recognised.
        Put(static_cast<unsigned char>(text[i]));              // Latin-1
        ++repaired_;
        ++i;
    }
    raw_.erase(raw_.begin(), raw_.begin() + static_cast<long>(i));
}

void CUtf8Source::ConvertCodePage() {
    const iconv_t cd = static_cast<iconv_t>(iconv_);
    char* in = reinterpret_cast<char*>(raw_.data());
    size_t inLeft = raw_.size();
    char buf[1 << 14];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        // iconv moves in and o forward and lowers both counts, so after a stop they show how far
        // it came; the output made until then is kept.
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out_.append(buf, static_cast<size_t>(o - buf));
        if (r != static_cast<size_t>(-1)) break;
        // The buffer was full; the next round goes on from the new position with an empty one.
        if (errno == E2BIG) continue;
        if (errno == EINVAL && !eof_) break;  // a sequence the next block completes
        // A byte the code page has no character for (or a sequence cut by the end).
        Put(kReplacement);
        // Stepping over one byte guarantees progress; without it iconv would stop at the same
        // place forever.
        ++in;
        --inLeft;
    }
    raw_.erase(raw_.begin(), raw_.begin() + (in - reinterpret_cast<char*>(raw_.data())));
}

void CUtf8Source::ConvertWide() {
    const bool wide = encoding_ == TextEncoding::Utf32LE || encoding_ == TextEncoding::Utf32BE;
    const bool little = encoding_ == TextEncoding::Utf16LE || encoding_ == TextEncoding::Utf32LE;
    const size_t unit = wide ? 4 : 2;
    // Only whole units are converted: of 7 bytes of UTF-16, 6 are used and the last waits for the
    // next block.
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
                // D83D DE00 gives 10000 + F400 + 200 = 1F600 (hexadecimal).
                Put(0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
                continue;
            }
            // No continue here: the current unit is still to be handled, and may itself be a high
            // surrogate.
            Put(kReplacement);  // the high surrogate had no pair
        }
        // Held in a member, not a local, because the pair may come in the next block.
        if (c >= 0xD800 && c <= 0xDBFF) highSurrogate_ = c;
        else Put(c);
    }
    raw_.erase(raw_.begin(), raw_.begin() + static_cast<long>(whole));
    if (eof_) {
        raw_.clear();  // a code unit cut by the end of the file
        if (highSurrogate_) {
            highSurrogate_ = 0;
            Put(kReplacement);
        }
    }
}

void CUtf8Source::CutAtEnd(size_t from) {
    if (!endAtSubstitute_) return;
    const size_t at = out_.find('\x1A', from);
    if (at == std::string::npos) return;
    // Looks at what follows the mark before resize drops it; this covers only the converted block,
    // and Read examines the rest of the source.
    for (size_t k = at + 1; k < out_.size() && !textAfterEnd_; ++k) {
        const char c = out_[k];
        textAfterEnd_ = !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1A' || c == '\0');
    }
    out_.resize(at);
    ended_ = true;
}

size_t CUtf8Source::Read(char* buf, size_t n) {
    Detect();
    // Repeats until there is text to give, since a block may yield none and returning 0 would be
    // taken for the end.
    while (outPos_ == out_.size() && !ended_ && !(eof_ && raw_.empty())) {
        out_.clear();
        outPos_ = 0;
        // In UTF-8 mode the sample kept by Detect is converted before more is read. Fewer than 4
        // bytes may be a cut sequence, which needs another block to move on.
        if (!eof_ && (raw_.empty() || mode_ != Mode::Utf8 || raw_.size() < 4)) {
            const size_t have = raw_.size();
            raw_.resize(have + kRawBlock);
            const size_t got = inner_.Read(reinterpret_cast<char*>(raw_.data() + have), kRawBlock);
            raw_.resize(have + got);
            if (got == 0) eof_ = true;
        }
        // Compared below to see whether the conversion used anything; leftovers that cannot be
        // used must go, or the loop would not end.
        const size_t before = raw_.size();
        Convert();
        CutAtEnd(0);
        // Nothing converted and nothing more to come: what is left is no text.
        if (raw_.size() == before && eof_ && out_.empty()) raw_.clear();
    }
    if (outPos_ == out_.size() && ended_) {
        // After the end mark: read on only to tell whether anything but blanks follows.
        char tail[4096];
        // Stops at the first byte that is not blank, or at the end, so later calls return 0
        // without reading again.
        while (!textAfterEnd_ && !eof_) {
            const size_t got = inner_.Read(tail, sizeof tail);
            if (got == 0) eof_ = true;
            for (size_t k = 0; k < got && !textAfterEnd_; ++k) {
                const char c = tail[k];
                textAfterEnd_ = !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1A' || c == '\0');
            }
        }
        return 0;
    }
    // May be less than n; the remainder of out_ is given by the next calls before anything new is
    // converted.
    const size_t k = std::min(n, out_.size() - outPos_);
    std::memcpy(buf, out_.data() + outPos_, k);
    outPos_ += k;
    return k;
}

}  // namespace sq
