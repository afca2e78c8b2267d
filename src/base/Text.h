#pragma once
// Small text helpers shared by every layer.
#include <cstdio>
#include <string>
#include <string_view>

namespace sq {

// A text taken from a file, made safe to show in a message or on a terminal: control
// characters (and DEL) become \xNN escapes, a backslash is doubled; other bytes
// (UTF-8 included) pass unchanged. keepLineBreaks: a whole message for a terminal,
// whose line feeds and tabs stay and whose backslashes are its own.
inline std::string EscapeForMessage(std::string_view text, bool keepLineBreaks = false) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (keepLineBreaks && (c == '\n' || c == '\t')) {
            out += static_cast<char>(c);
        } else if (c == '\\' && !keepLineBreaks) {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace sq
