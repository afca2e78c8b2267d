/*
 * Turns text into numbers in two styles: the lenient parsers take the number at the front, ignore
 * what follows and give 0 when there is none, while the strict one accepts only a whole field and
 * reports failure. Both floating-point parsers strip blanks and the sign themselves, pass the rest
 * to std::from_chars and share one helper that settles out-of-range results as infinity or zero.
 * Words for infinity and NaN are not parsed as numbers; a separate test recognises them.
 */
#include "io/NumberParse.h"

#include <charconv>
#include <limits>

namespace sq {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal number in [p, end) that does not fit a double is too large (true)
// or too small (false): the power of ten of its first non-zero digit decides.
bool Overflows(const char* p, const char* end) {
    long long intDigits = 0, fracDigits = 0;
    long long firstInt = -1, firstFrac = -1;  // position of the first non-zero digit
    bool fraction = false;
    for (; p < end; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        if (!IsDigit(*p)) break;
        if (fraction) {
            ++fracDigits;
            if (*p != '0' && firstInt < 0 && firstFrac < 0) firstFrac = fracDigits;
        } else {
            if (*p != '0' && firstInt < 0) firstInt = intDigits;
            ++intDigits;
        }
    }
    long long power;
    // Power of ten of the leading digit: 12345 gives 5 - 1 - 0 = 4, and 0.00123 gives -3. With
    // exponent e400 the latter sums to 397, so it is too large.
    if (firstInt >= 0) power = intDigits - 1 - firstInt;
    else if (firstFrac >= 0) power = -firstFrac;
    else return false;  // zero
    long long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negative = false;
        if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
        // Digits stop being added once the exponent reaches 10^12, so a long run of them cannot
        // overflow the long long.
        for (; q < end && IsDigit(*q); ++q)
            if (exponent < 1000000000000LL) exponent = exponent * 10 + (*q - '0');
        if (negative) exponent = -exponent;
    }
    return power + exponent > 0;
}
}  // namespace

double ParseLenientDouble(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end) return 0.0;
    // from_chars would itself accept "inf", "nan" or a second minus sign, so a digit, or a point
    // followed by one, is required first.
    if (!(IsDigit(*p) || (*p == '.' && p + 1 < end && IsDigit(p[1])))) return 0.0;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(p, end, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        v = Overflows(p, ptr) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc())
        v = 0.0;
    return negative ? -v : v;
}

bool ParseNumber(std::string_view text, double& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p)) ++p;
    while (end > p && IsSpace(end[-1])) --end;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || !(IsDigit(*p) || (*p == '.' && p + 1 < end && IsDigit(p[1])))) return false;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(p, end, v, std::chars_format::general);
    // Checked before the range error, so "1e999x" is refused while "1e999" becomes infinity. `out`
    // is left untouched on failure.
    if (ptr != end) return false;
    if (ec == std::errc::result_out_of_range) v = Overflows(p, ptr) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc()) return false;
    out = negative ? -v : v;
    return true;
}

// Matches prefixes, ignoring case, after blanks and a sign: "-1.#IND00" counts, and so does any
// word beginning with "inf" or "nan".
bool IsNonFiniteWord(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    auto startsWith = [&](size_t at, std::string_view word) {
        if (text.size() - at < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k) {
            char c = text[at + k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != word[k]) return false;
        }
        return true;
    };
    if (i >= text.size()) return false;
    if (startsWith(i, "INF") || startsWith(i, "NAN")) return true;
    // 1.#INF, 1.#IND, 1.#QNAN, 1.#SNAN
    while (i < text.size() && IsDigit(text[i])) ++i;
    return startsWith(i, ".#INF") || startsWith(i, ".#IND") || startsWith(i, ".#QNAN") || startsWith(i, ".#SNAN");
}

int ParseLenientInt(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long long v = 0;
    for (; p < end && IsDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        // Capping at 2^40 after each digit keeps the next multiplication in range, yet stays
        // beyond int, so the final clamp still applies: "-3000000000" gives the smallest int.
        if (v > (1LL << 40)) v = 1LL << 40;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace sq
