#pragma once
// Small string helpers of the file readers and writers (ASCII only, no locale).
#include <string>
#include <string_view>

namespace sq {

inline bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

inline std::string_view TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsWhite(s[i])) ++i;
    return s.substr(i);
}
inline std::string_view TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsWhite(s[n - 1])) --n;
    return s.substr(0, n);
}
inline std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// The text before the first of the given characters (all of it when none occurs).
inline std::string_view CutAtAny(std::string_view s, std::string_view chars) {
    size_t k = s.find_first_of(chars);
    return k == std::string_view::npos ? s : s.substr(0, k);
}

inline char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline std::string ToUpper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = UpperChar(c);
    return out;
}
// Every space replaced by an underscore.
inline std::string SpacesToUnderscores(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c == ' ') c = '_';
    return out;
}

}  // namespace sq
