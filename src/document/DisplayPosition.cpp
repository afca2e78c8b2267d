#include "document/DisplayPosition.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "document/VerticalUnit.h"

namespace sq {

namespace {

// The decimal text `text` back as a double.
double ReadDouble(const char* first, const char* last) {
    double d = 0.0;
    std::from_chars(first, last, d);
    return d;
}

// `x` rounded to `digits` significant decimal digits.
double RoundedToDigits(double x, int digits) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
    return ReadDouble(buf, r.ptr);
}

// The exact display position of a stored one.
double ExactDisplay(int32_t unit, float stored) {
    const double s = stored;
    switch (unit) {
    case kFeet: return s / 0.3048;
    case kSeconds: return s * 60.0;
    case kHours: return s / 60.0;
    case kDays: return s / 1440.0;
    default: return s;
    }
}

}  // namespace

double ShortestDouble(float v) {
    if (!std::isfinite(v)) return v;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    const double d = ReadDouble(buf, r.ptr);
    // The decimal reads back as v; so does its nearest double, barring a tie in the
    // last float digit, which keeps the float's own value.
    return static_cast<float>(d) == v ? d : static_cast<double>(v);
}

float StoredPosition(int32_t unit, double display) {
    double s = display;
    switch (unit) {
    case kFeet: s = display * 0.3048; break;
    case kSeconds: s = display / 60.0; break;
    case kHours: s = display * 60.0; break;
    case kDays: s = display * 1440.0; break;
    default: break;
    }
    if (std::isnan(s)) return std::numeric_limits<float>::quiet_NaN();
    constexpr double kMax = std::numeric_limits<float>::max();
    if (s > kMax || s < -kMax) {
        // Beyond the largest float unless it rounds down to it.
        const float f = s > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        const double ulpHalf = std::ldexp(1.0, 127 - 24);
        if (std::fabs(s) - kMax < ulpHalf) return f;
        return s > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(s);
}

double DisplayPosition(int32_t unit, float stored) {
    if (!std::isfinite(stored)) return stored;
    if (unit != kFeet && unit != kSeconds && unit != kHours && unit != kDays) return ShortestDouble(stored);
    const double exact = ExactDisplay(unit, stored);
    if (exact == 0.0) return 0.0;
    // The decimal of `digits` significant digits nearest `exact` that maps to `stored`:
    // the nearest one, else its neighbour on the other side of `exact` (the decimals that
    // map to `stored` form an interval around `exact`). 0 when neither maps.
    const auto probe = [&](int digits, double& out) {
        const double nearest = RoundedToDigits(exact, digits);
        if (StoredPosition(unit, nearest) == stored) {
            out = nearest;
            return true;
        }
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(nearest))));
        const double step = std::pow(10.0, exponent - (digits - 1));
        const double other = RoundedToDigits(nearest < exact ? nearest + step : nearest - step, digits);
        if (StoredPosition(unit, other) == stored) {
            out = other;
            return true;
        }
        return false;
    };
    // A decimal that maps at some number of digits maps with more digits too: the fewest
    // is found by halving.
    double best = exact;
    int lo = 1, hi = 17;
    if (!probe(hi, best)) return exact;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        double found = 0.0;
        if (probe(mid, found)) {
            hi = mid;
            best = found;
        } else {
            lo = mid + 1;
        }
    }
    return best;
}

}  // namespace sq
