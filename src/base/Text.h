#pragma once
// Small text helpers shared by every layer.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace sq {

// The length of the well-formed UTF-8 sequence that starts at text[i] (1 for ASCII),
// with its code point; 0 when the byte there starts none (a stray continuation byte,
// an overlong form, a surrogate, a code point past U+10FFFF, a cut-off sequence).
inline size_t Utf8SequenceAt(std::string_view text, size_t i, uint32_t& codePoint) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        codePoint = c;
        return 1;
    }
    size_t n;
    uint32_t cp, least;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, cp = c & 0x1Fu, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, cp = c & 0x0Fu, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, cp = c & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codePoint = cp;
    return n;
}

// A control character of either range: C0 (below 0x20), DEL, or C1 (U+0080 to U+009F).
inline bool IsControlCodePoint(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// A text taken from a file or a user, made safe to show in a message or on a terminal:
// control characters of C0 and C1 (and DEL) and bytes that are not well-formed UTF-8
// become \xNN escapes (a C1 character escapes both its bytes), a backslash is doubled;
// other characters pass unchanged, so the result is valid UTF-8 without controls.
// keepLineBreaks: a whole message for a terminal, whose line feeds and tabs stay and
// whose backslashes are its own.
inline std::string EscapeForMessage(std::string_view text, bool keepLineBreaks = false) {
    std::string out;
    out.reserve(text.size());
    auto escapeByte = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        const size_t n = Utf8SequenceAt(text, i, cp);
        if (n == 0) {
            escapeByte(c);
            ++i;
            continue;
        }
        if (keepLineBreaks && (c == '\n' || c == '\t')) {
            out += static_cast<char>(c);
        } else if (c == '\\' && !keepLineBreaks) {
            out += "\\\\";
        } else if (IsControlCodePoint(cp)) {
            for (size_t k = 0; k < n; ++k) escapeByte(static_cast<unsigned char>(text[i + k]));
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

// A value to quote in a message: shortened to its first `limit` bytes (never inside a
// UTF-8 character) and "... (N characters)" when longer. Escape the result for display.
inline std::string ShortenForMessage(std::string_view text, size_t limit = 200) {
    if (text.size() <= limit) return std::string(text);
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " characters)";
}

// A user's text (a name, a path, a value) as a message quotes it: shortened past 200
// bytes, then escaped.
inline std::string ShownInMessage(std::string_view text) { return EscapeForMessage(ShortenForMessage(text)); }

}  // namespace sq
