#pragma once
// Lenient, locale-independent number conversion as the file readers need it: leading
// white space is skipped, the conversion stops at the first character that cannot
// continue a decimal number (optional sign, fraction and exponent), and text that
// does not start with a number gives 0. A number too large for a double gives an
// infinite value, one too small gives 0.
#include <string_view>

namespace sq {

double ParseLenientDouble(std::string_view text);
// The double rounded to float (IEEE conversion: beyond the float range it is infinite).
inline float NarrowToFloat(double v) { return static_cast<float>(v); }
inline float ParseLenientFloat(std::string_view text) { return NarrowToFloat(ParseLenientDouble(text)); }
// True for the words writers use for a number that is infinite or undefined: inf,
// infinity and nan in any case, with an optional sign, and the forms 1.#INF, -1.#IND and
// 1.#QNAN. ParseLenientDouble reads these as 0 or 1, not as what they mean.
bool IsNonFiniteWord(std::string_view text);
// Strict conversion of a data value: the whole text (blanks around it aside) must be one
// decimal number with an optional sign, fraction and exponent. False for anything else
// (an empty text, -, abc, 12abc, inf, nan, 1.#IND); a number beyond the double range
// gives an infinite value (or 0 for one too small) and true.
bool ParseNumber(std::string_view text, double& out);
// Integer prefix (optional sign and digits) after leading white space; 0 without
// digits; clamped to the range of int.
int ParseLenientInt(std::string_view text);

}  // namespace sq
