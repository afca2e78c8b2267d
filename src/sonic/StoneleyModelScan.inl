#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace sq {

template <class F>
std::optional<double> ScanForBracketMiddle(F&& m, double start, double step, double upper, double e1, double e2) {
    if (!(step > 0.0) || !(upper > start)) return std::nullopt;
    const double span = std::floor((upper - start) / step);
    if (!(span >= 1.0) || span > 1e9) return std::nullopt;
    const int64_t last = static_cast<int64_t>(span);
    auto at = [&](int64_t k) { return start + static_cast<double>(k) * step; };
    // The scan's own test: it goes on while the misfit exceeds both end values.
    auto stops = [&](int64_t k) {
        const double v = m(at(k));
        return !(v > e1 && v > e2);
    };
    const int64_t stride = std::max<int64_t>(1, last / 256);
    int64_t lo = 0;  // a point the scan passes (the start itself is never tested)
    for (int64_t k = std::min(stride, last);; k = std::min(k + stride, last)) {
        if (stops(k)) {
            int64_t hi = k;
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                if (stops(mid)) hi = mid;
                else lo = mid;
            }
            return at(hi);
        }
        lo = k;
        if (k == last) return std::nullopt;
    }
}

}  // namespace sq
