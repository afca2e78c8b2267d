#pragma once
// Stoneley velocities that the borehole model itself predicts, as truth for the
// inversions.
#include <algorithm>
#include <boost/math/tools/roots.hpp>

#include "sonic/StoneleyModel.h"

namespace sq::test {

// The root of D in the Stoneley velocity between 0.5 Vf and just below min(Vf, Vs),
// where D is real, for the model's vs, rho, f and the rest.
inline double ModelStoneleyVelocity(CStoneleyModel m) {
    auto d = [&](double vst) {
        m.vst = vst;
        return m.Dispersion().re;
    };
    const double hi = std::min(m.vf, m.vs) * (1.0 - 1e-9);
    boost::uintmax_t iterations = 200;
    auto [a, b] = boost::math::tools::toms748_solve(d, 0.5 * m.vf, hi, boost::math::tools::eps_tolerance<double>(40),
                                                    iterations);
    return 0.5 * (a + b);
}

}  // namespace sq::test
