#pragma once
// Modified Bessel functions I0, I1 (first kind) and K0, K1 (second kind) of a real
// argument, and of a complex argument that is real or purely imaginary. The
// imaginary-argument values come from the ordinary Bessel functions:
//   I0(iy) = J0(y),  I1(iy) = i J1(y),
//   K0(iy) = -(pi/2) (Y0(y) + i J0(y)),  K1(iy) = -(pi/2) (J1(y) - i Y1(y))   (y > 0),
// and K(-iy) = conj(K(iy)). All values are computed by Boost.Math.
//
// Arguments outside a function's domain (K of a real argument <= 0, K(0) of an
// imaginary argument, an argument with both parts non-zero) give NaN (in both parts for
// complex results), never an exception; overflow gives infinity.
#include <complex>

namespace sq {

double BesselI0(double x);
double BesselI1(double x);
double BesselK0(double x);
double BesselK1(double x);

using Complex = std::complex<double>;

Complex BesselI0(Complex z);
Complex BesselI1(Complex z);
Complex BesselK0(Complex z);
Complex BesselK1(Complex z);

}  // namespace sq
