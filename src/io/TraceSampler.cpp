#include "io/TraceSampler.h"

#include <cmath>

namespace sq {

CTraceSampler::CTraceSampler(const CLineTrace& trace) : t_(trace) {
    const size_t n = trace.SampleCount();
    display_.resize(n);
    for (size_t i = 0; i < n; ++i) display_[i] = trace.DepthAt(i);
    for (size_t i = 1; i < n && sorted_; ++i) sorted_ = display_[i - 1] <= display_[i];  // false with NaN too
    if (n > 0 && std::isnan(display_[0])) sorted_ = false;
    step_ = trace.MeanStep();
}

int CTraceSampler::Locate(float d) {
    // The stride passes of FindBracket end, on ordered positions, at the last index
    // below the limit whose position is below d (curves; limit L - 1) or not above d
    // (point data; limit L), or at 0.
    const int L = static_cast<int>(display_.size()) - 1;
    const bool curve = !t_.pointData;
    const int limit = curve ? L - 1 : L;
    auto before = [&](int j) { return curve ? display_[static_cast<size_t>(j)] < d : display_[static_cast<size_t>(j)] <= d; };
    int i = cursor_ > limit ? limit : cursor_;
    if (i < 0) i = 0;
    while (i > 0 && !before(i)) --i;
    while (i + 1 <= limit && before(i + 1)) ++i;
    cursor_ = i;
    return i;
}

float CTraceSampler::ValueAtDepth(float d) {
    const int n = static_cast<int>(display_.size());
    if (!sorted_ || n <= 2) return t_.ValueAtDepth(d);
    const int L = n - 1;
    int lo = Locate(d);
    int hi = lo + 1;
    auto at = [&](int j) { return display_[static_cast<size_t>(j)]; };
    if (lo + 1 <= L && at(lo + 1) == d) {
        lo = lo + 1;
        hi = lo + 1;
    }
    if (d == at(lo)) return t_.ValueAt(static_cast<size_t>(lo));
    if (2.0f * step_ >= std::fabs(d - at(lo))) {
        while (hi > L && lo > 0) {
            --hi;
            --lo;
        }
        float vlo = t_.ValueAt(static_cast<size_t>(lo)), vhi = t_.ValueAt(static_cast<size_t>(hi));
        if (IsNull(vlo) || IsNull(vhi)) return NullValue;
        float dlo = at(lo), dhi = at(hi);
        float span = dhi - dlo;
        float frac = (d - dlo) / span;
        float diff = vhi - vlo;
        return vlo + frac * diff;
    }
    return NullValue;
}

}  // namespace sq

