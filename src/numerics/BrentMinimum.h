#pragma once
// One-dimensional minimisation by Brent's method (parabolic interpolation with golden
// sections) over an interval, in single precision, through Boost.Math. When the
// iteration limit is reached before the interval has shrunk to the tolerance, the
// message "Too many iterations in brent" goes to the sink and the best point found is
// returned.
#include <cstdint>
#include <functional>

namespace sq {

class CMessageSink;

struct CBrentResult {
    float x = 0.0f;   // the abscissa of the smallest value found
    float fx = 0.0f;  // the value there
    int iterations = 0;
    bool tooManyIterations = false;
};

inline constexpr const char* kBrentTooManyIterations = "Too many iterations in brent";

// Minimises f over [a, b] (either order). The search stops when the point is known to
// within about 2^(1 - toleranceBits) relative (11 bits: 0.001). sink may be null.
CBrentResult BrentMinimum(const std::function<float(float)>& f, float a, float b, int toleranceBits = 11,
                          int maxIterations = 100, CMessageSink* sink = nullptr);

// The same search between `from` and `to`, beginning at `from` (where a bracketing
// scan found a low point): the first trial step is a golden section from there
// towards `to`. Boost's routine begins at the upper end of its interval, so a search
// that is to begin at the lower end runs on the mirrored function.
CBrentResult BrentMinimumFrom(const std::function<float(float)>& f, float from, float to, int toleranceBits = 11,
                              int maxIterations = 100, CMessageSink* sink = nullptr);

}  // namespace sq
