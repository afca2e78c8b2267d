#include "numerics/BrentMinimum.h"

#include <boost/math/tools/minima.hpp>
#include <utility>

#include "base/MessageSink.h"

namespace sq {

CBrentResult BrentMinimum(const std::function<float(float)>& f, float a, float b, int toleranceBits,
                          int maxIterations, CMessageSink* sink) {
    if (a > b) std::swap(a, b);
    const boost::uintmax_t limit = maxIterations > 0 ? static_cast<boost::uintmax_t>(maxIterations) : 1;
    boost::uintmax_t iterations = limit;
    const auto [x, fx] = boost::math::tools::brent_find_minima(f, a, b, toleranceBits, iterations);
    CBrentResult r;
    r.x = x;
    r.fx = fx;
    r.iterations = static_cast<int>(iterations);
    // The loop ends either on convergence (tested at the top of an iteration, so fewer
    // than `limit` iterations have been used) or after `limit` iterations.
    r.tooManyIterations = iterations >= limit;
    if (r.tooManyIterations && sink) sink->Warn(kBrentTooManyIterations);
    return r;
}

CBrentResult BrentMinimumFrom(const std::function<float(float)>& f, float from, float to, int toleranceBits,
                              int maxIterations, CMessageSink* sink) {
    if (from >= to) return BrentMinimum(f, to, from, toleranceBits, maxIterations, sink);
    CBrentResult r = BrentMinimum([&f](float t) { return f(-t); }, -to, -from, toleranceBits, maxIterations, sink);
    r.x = -r.x;
    return r;
}

}  // namespace sq
