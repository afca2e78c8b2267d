#include "numerics/ModifiedBessel.h"

#include <boost/math/special_functions/bessel.hpp>
#include <cmath>
#include <limits>

namespace sq {

namespace {

using namespace boost::math::policies;
// Domain errors give NaN, overflow infinity, underflow zero: the caller decides what a
// value that is not a number means.
using Quiet = policy<domain_error<ignore_error>, pole_error<ignore_error>, overflow_error<ignore_error>,
                     underflow_error<ignore_error>, evaluation_error<ignore_error>>;

constexpr double kHalfPi = 1.5707963267948966;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const Complex kComplexNaN{kNaN, kNaN};

double J(int n, double y) { return boost::math::cyl_bessel_j(n, y, Quiet()); }
double Y(int n, double y) { return boost::math::cyl_neumann(n, y, Quiet()); }

bool IsReal(Complex z) { return z.imag() == 0.0; }
bool IsImaginary(Complex z) { return z.real() == 0.0 && z.imag() != 0.0; }

}  // namespace

double BesselI0(double x) { return boost::math::cyl_bessel_i(0, x, Quiet()); }
double BesselI1(double x) { return boost::math::cyl_bessel_i(1, x, Quiet()); }
double BesselK0(double x) { return x > 0.0 ? boost::math::cyl_bessel_k(0, x, Quiet()) : kNaN; }
double BesselK1(double x) { return x > 0.0 ? boost::math::cyl_bessel_k(1, x, Quiet()) : kNaN; }

Complex BesselI0(Complex z) {
    if (IsReal(z)) return {BesselI0(z.real()), 0.0};
    if (IsImaginary(z)) return {J(0, z.imag()), 0.0};
    return kComplexNaN;
}

Complex BesselI1(Complex z) {
    if (IsReal(z)) return {BesselI1(z.real()), 0.0};
    if (IsImaginary(z)) return {0.0, J(1, z.imag())};
    return kComplexNaN;
}

Complex BesselK0(Complex z) {
    if (IsReal(z)) {
        const double v = BesselK0(z.real());
        return std::isnan(v) ? kComplexNaN : Complex{v, 0.0};
    }
    if (IsImaginary(z)) {
        const double y = std::fabs(z.imag());
        const Complex v{-kHalfPi * Y(0, y), -kHalfPi * J(0, y)};
        return z.imag() > 0.0 ? v : std::conj(v);
    }
    return kComplexNaN;
}

Complex BesselK1(Complex z) {
    if (IsReal(z)) {
        const double v = BesselK1(z.real());
        return std::isnan(v) ? kComplexNaN : Complex{v, 0.0};
    }
    if (IsImaginary(z)) {
        const double y = std::fabs(z.imag());
        const Complex v{-kHalfPi * J(1, y), kHalfPi * Y(1, y)};
        return z.imag() > 0.0 ? v : std::conj(v);
    }
    return kComplexNaN;
}

}  // namespace sq
