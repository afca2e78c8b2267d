#pragma once
// Positions and values between their stored single-precision form and the decimal
// numbers a user reads and gives back (scripts, frames): each stored number becomes the
// shortest decimal that maps back to it, so a position typed as 5963.0 ft is read as
// 5963.0 again, not as the product of the stored metres and the display factor.
#include <cstdint>

namespace sq {

// The double of the shortest decimal that reads back as `v` (NaN and infinities as
// they are).
double ShortestDouble(float v);

// A display position (in `unit`, a VerticalUnitCode) as stored: metres or minutes,
// converted in double precision and rounded once to a float. Infinite when the
// position lies beyond the range of a float; NaN stays NaN.
float StoredPosition(int32_t unit, double display);

// The shortest decimal display position in `unit` whose StoredPosition is `stored`
// (the one nearest the exact conversion when several are as short).
double DisplayPosition(int32_t unit, float stored);

}  // namespace sq
