#include "numerics/LaplaceInversion.h"

#include <algorithm>
#include <boost/math/special_functions/bessel.hpp>
#include <cmath>

namespace sq {

namespace {

double Factorial(int n) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

std::array<double, 10> MakeStehfestWeights() {
    constexpr int n = 10, half = n / 2;
    std::array<double, 10> v{};
    for (int i = 1; i <= n; ++i) {
        double sum = 0.0;
        for (int k = (i + 1) / 2; k <= std::min(i, half); ++k)
            sum += std::pow(k, half) * Factorial(2 * k) /
                   (Factorial(half - k) * Factorial(k) * Factorial(k - 1) * Factorial(i - k) * Factorial(2 * k - i));
        v[static_cast<size_t>(i - 1)] = ((i + half) % 2 == 0 ? 1.0 : -1.0) * sum;
    }
    return v;
}

// Asymptotic series of K_nu(x) e^x sqrt(2x/pi), good to double precision for x > 500.
double ScaledKAsymptotic(double nu, double x) {
    const double mu = 4.0 * nu * nu;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 8; ++k) {
        term *= (mu - (2.0 * k - 1) * (2.0 * k - 1)) / (k * 8.0 * x);
        sum += term;
    }
    return sum;
}

}  // namespace

const std::array<double, 10>& StehfestWeights() {
    static const std::array<double, 10> v = MakeStehfestWeights();
    return v;
}

double BesselK1OverK0(double x) {
    if (x > 500.0) return ScaledKAsymptotic(1.0, x) / ScaledKAsymptotic(0.0, x);
    return boost::math::cyl_bessel_k(1, x) / boost::math::cyl_bessel_k(0, x);
}

}  // namespace sq
