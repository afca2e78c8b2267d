#pragma once
// Numerical inversion of Laplace transforms by the Stehfest algorithm (N = 10), and the
// ratio of the modified Bessel functions K1 / K0 that radial-flow solutions need. Both
// in double precision: the Stehfest sum cancels large terms of both signs.
#include <array>
#include <cstddef>

namespace sq {

// The Stehfest weights V_1 .. V_10 (index 0 holds V_1).
const std::array<double, 10>& StehfestWeights();

// f(t) = (ln 2 / t) * sum_i V_i F(i ln 2 / t), for t > 0.
template <class Transform>
double StehfestInvert(const Transform& transform, double t) {
    constexpr double kLn2 = 0.69314718055994530942;
    const auto& v = StehfestWeights();
    const double a = kLn2 / t;
    double sum = 0.0;
    for (size_t i = 0; i < 10; ++i) sum += v[i] * transform(a * static_cast<double>(i + 1));
    return a * sum;
}

// K1(x) / K0(x) of the modified Bessel functions of the second kind, x > 0 (Boost.Math;
// the asymptotic series where both underflow).
double BesselK1OverK0(double x);

}  // namespace sq
