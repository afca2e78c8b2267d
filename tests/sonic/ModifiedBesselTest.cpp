/*
 * Compares the modified Bessel functions of orders 0 and 1 with reference values on the real and
 * the imaginary axis, the two lines on which the complex forms are defined here. Off those axes,
 * and for K at zero or below, the result must be NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/ModifiedBessel.h"

using namespace sq;

namespace {

// Tabulated values (Abramowitz and Stegun, tables 9.1 and 9.8).
struct CRealCase {
    double x, i0, i1, k0, k1;
};
const CRealCase kReal[] = {
    {0.5, 1.063483371, 0.257894305, 0.924419071, 1.656441120},
    {1.0, 1.266065878, 0.565159104, 0.421024438, 0.601907230},
    {2.0, 2.279585302, 1.590636855, 0.113893873, 0.139865882},
    {5.0, 27.23987182, 24.33564214, 0.003691098334, 0.004044613445},
};

TEST(ModifiedBessel, RealArgumentsMatchTheTables) {
    for (const auto& c : kReal) {
        SCOPED_TRACE(c.x);
        // Tolerances are relative, since the values run from about 0.0037 to 27.
        EXPECT_NEAR(BesselI0(c.x), c.i0, 1e-8 * c.i0);
        EXPECT_NEAR(BesselI1(c.x), c.i1, 1e-8 * c.i1);
        EXPECT_NEAR(BesselK0(c.x), c.k0, 1e-8 * c.k0);
        EXPECT_NEAR(BesselK1(c.x), c.k1, 1e-8 * c.k1);
        // The complex forms agree on the real axis.
        EXPECT_DOUBLE_EQ(BesselK1(Complex{c.x, 0.0}).real(), BesselK1(c.x));
        EXPECT_EQ(BesselK1(Complex{c.x, 0.0}).imag(), 0.0);
    }
}

// Purely imaginary arguments z = iy: I0 = J0(y), I1 = i J1(y), and K0, K1 whose
// values come from J and Y (reference values to 12 digits).
struct CImaginaryCase {
    // The sign of y matters: J0 is even and J1 odd, so at -2.5 I0 is unchanged and I1 changes
    // sign. K0 and K1 become the complex conjugates of their values at +2.5.
    double y;
    Complex i0, i1, k0, k1;
};
const CImaginaryCase kImaginary[] = {
    {1.0, {0.765197686558, 0}, {0, 0.440050585745}, {-0.138633715204, -1.201969715317}, {-0.691229843692, -1.227126230144}},
    {-2.5, {-0.048383776468, 0}, {0, -0.497094102464}, {-0.782367091369, -0.076001058353}, {-0.780833590222, -0.229207675131}},
    {10.0, {-0.245935764451, 0}, {0, 0.043472746169}, {-0.087448065077, 0.386314995428}, {-0.068286829998, 0.391152513660}},
    {20.0, {0.167024664341, 0}, {0, 0.066833124176}, {-0.098395619376, -0.262361729230}, {-0.104981225964, -0.259985035883}},
};

TEST(ModifiedBessel, ImaginaryArgumentsThroughTheOrdinaryFunctions) {
    for (const auto& c : kImaginary) {
        SCOPED_TRACE(c.y);
        const Complex z{0.0, c.y};
        auto near = [](Complex got, Complex want) {
            EXPECT_NEAR(got.real(), want.real(), 1e-9);
            EXPECT_NEAR(got.imag(), want.imag(), 1e-9);
        };
        near(BesselI0(z), c.i0);
        near(BesselI1(z), c.i1);
        near(BesselK0(z), c.k0);
        near(BesselK1(z), c.k1);
    }
}

TEST(ModifiedBessel, OutsideTheDomainIsNotANumberNeverAnException) {
    EXPECT_TRUE(std::isnan(BesselK0(0.0)));
    EXPECT_TRUE(std::isnan(BesselK1(-1.0)));
    // Neither real nor purely imaginary, so all four functions must return NaN in both parts.
    const Complex both{1.0, 1.0};
    for (Complex v : {BesselI0(both), BesselI1(both), BesselK0(both), BesselK1(both)}) {
        EXPECT_TRUE(std::isnan(v.real()));
        EXPECT_TRUE(std::isnan(v.imag()));
    }
    // I0 grows like exp(x) / sqrt(2 pi x). Near exp(1000) this exceeds the range of a double, so
    // it overflows to infinity rather than NaN.
    EXPECT_TRUE(std::isinf(BesselI0(1000.0)));
}

}  // namespace
