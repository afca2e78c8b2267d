#pragma once
// printf-style fixed-point fields ("%14.6f", "%5i") written with std::to_chars, so
// that the output never depends on the locale.
#include <charconv>
#include <cstdint>
#include <string>

namespace sq {

// Appends v with the given number of decimals, right-aligned in a field of the width
// (a longer number is written whole).
inline void AppendFixed(std::string& out, double v, int width, int decimals) {
    char buf[512];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    size_t n = ec == std::errc() ? static_cast<size_t>(p - buf) : 0;
    if (n < static_cast<size_t>(width)) out.append(static_cast<size_t>(width) - n, ' ');
    out.append(buf, n);
}

inline void AppendInt(std::string& out, long long v, int width) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    size_t n = static_cast<size_t>(p - buf);
    if (n < static_cast<size_t>(width)) out.append(static_cast<size_t>(width) - n, ' ');
    out.append(buf, n);
}

// Appends s padded on the right with spaces to at least the width.
inline void AppendPadded(std::string& out, const std::string& s, size_t width) {
    out += s;
    if (s.size() < width) out.append(width - s.size(), ' ');
}

}  // namespace sq
