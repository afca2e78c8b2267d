#include <gtest/gtest.h>

#include <cmath>

#include "base/MessageSink.h"
#include "numerics/BrentMinimum.h"
#include "sonic/StoneleyModel.h"
#include "StoneleyTruth.h"

using namespace sq;
using sq::test::ModelStoneleyVelocity;

namespace {

// The fast formation of the worked example: Vp 4000 m/s, fluid 1500 m/s and 1.0 g/cc,
// formation 2.4 g/cc, radius 0.1 m.
CStoneleyModel FastFormation(double f) {
    CStoneleyModel m;
    m.vp = 4000.0;
    m.vf = 1500.0;
    m.rhoF = 1.0;
    m.rho = 2.4;
    m.r = 0.1;
    m.f = f;
    return m;
}

// The low-frequency (tube-wave) Stoneley velocity: 1/Vst^2 = 1/Vf^2 + rhoF/(rho Vs^2).
double TubeWaveVelocity(double vf, double rhoF, double rho, double vs) {
    return 1.0 / std::sqrt(1.0 / (vf * vf) + rhoF / (rho * vs * vs));
}

TEST(StoneleyModel, TubeWaveVelocityOfTheWorkedCaseGivesTheShearVelocity) {
    CStoneleyModel m = FastFormation(500.0);
    m.vst = TubeWaveVelocity(1500.0, 1.0, 2.4, 2300.0);
    EXPECT_NEAR(m.vst, 1382.5, 0.1);
    // D changes sign between 2250 and 2300 m/s.
    m.vs = 2250.0;
    const double d1 = m.Dispersion().re;
    m.vs = 2300.0;
    const double d2 = m.Dispersion().re;
    EXPECT_LT(d1 * d2, 0.0);
    CRecordingSink sink;
    CStoneleyModel::EStatus status{};
    const auto vs = m.SolveShear(&sink, &status);
    ASSERT_TRUE(vs.has_value());
    EXPECT_EQ(status, CStoneleyModel::EStatus::Solved);
    EXPECT_NEAR(*vs, 2300.0, 23.0);
    EXPECT_DOUBLE_EQ(m.vs, *vs);
    EXPECT_TRUE(sink.entries.empty());
}

// Stoneley velocities taken from the model's own dispersion curve at a higher
// frequency are inverted back to the shear velocity and the density that made them.
TEST(StoneleyModel, ShearVelocityAndDensityComeBackFromTheDispersionCurve) {
    for (double vsTrue : {1700.0, 2300.0, 2900.0}) {
        SCOPED_TRACE(vsTrue);
        CStoneleyModel truth = FastFormation(5000.0);
        truth.vs = vsTrue;
        const double vst = ModelStoneleyVelocity(truth);
        // At 5 kHz the mode is dispersed: the tube-wave formula would be 2 % or more off.
        EXPECT_GT(std::fabs(vst / TubeWaveVelocity(1500.0, 1.0, 2.4, vsTrue) - 1.0), 0.015);

        CStoneleyModel shear = FastFormation(5000.0);
        shear.vst = vst;
        const auto vs = shear.SolveShear(nullptr);
        ASSERT_TRUE(vs.has_value());
        EXPECT_NEAR(*vs, vsTrue, 0.005 * vsTrue);

        CStoneleyModel density = FastFormation(5000.0);
        density.rho = 0.0;
        density.vs = vsTrue;
        density.vst = vst;
        const auto rho = density.SolveDensity(nullptr);
        ASSERT_TRUE(rho.has_value());
        EXPECT_NEAR(*rho, 2.4, 0.01 * 2.4);
    }
}

// Two frequencies: the density at which both Stoneley velocities give the same shear
// velocity is the formation's.
TEST(StoneleyModel, ShearVelocityAndDensityFromTwoFrequencies) {
    CStoneleyModel truth = FastFormation(0.0);
    truth.vs = 2300.0;
    truth.f = 15000.0;
    const double vstHi = ModelStoneleyVelocity(truth);
    truth.f = 2000.0;
    const double vstLo = ModelStoneleyVelocity(truth);

    CStoneleyModel m = FastFormation(0.0);
    m.rho = 0.0;
    m.fHi = 15000.0;
    m.vstHi = vstHi;
    m.fLo = 2000.0;
    m.vstLo = vstLo;
    CStoneleyModel::EStatus status{};
    ASSERT_TRUE(m.SolveShearAndDensity(nullptr, &status));
    EXPECT_EQ(status, CStoneleyModel::EStatus::Solved);
    EXPECT_NEAR(m.rho, 2.4, 0.05 * 2.4);
    EXPECT_NEAR(m.vs, 2300.0, 0.02 * 2300.0);
}

TEST(StoneleyModel, AFormationSlowerThanTheBracketFloorIsNotSolved) {
    // Vp 240 m/s: the shear bracket 200 .. 0.8 Vp is empty, so the scan has nowhere to go.
    CStoneleyModel m = FastFormation(500.0);
    m.vp = 240.0;
    m.vst = 150.0;
    m.vs = 123.0;
    CStoneleyModel::EStatus status{};
    EXPECT_FALSE(m.SolveShear(nullptr, &status).has_value());
    EXPECT_EQ(status, CStoneleyModel::EStatus::ScanUnbounded);
    EXPECT_EQ(m.vs, 123.0);  // unchanged
}

TEST(StoneleyModel, ABoreholeNarrowerThanTheProbeIsNotSolved) {
    // A radius below zero puts the Bessel functions of the second kind outside their
    // domain: no number comes out, and none is reported.
    CStoneleyModel m = FastFormation(500.0);
    m.r = -0.01;
    m.vst = 1382.5;
    EXPECT_TRUE(std::isnan(m.Misfit()));
    EXPECT_FALSE(m.SolveShear(nullptr).has_value());
}

// The bracketing scan gives the first grid point at which the step-by-step scan stops.
TEST(StoneleyScan, FindsTheFirstStoppingPointOfTheFineGrid) {
    struct Case {
        const char* what;
        double (*m)(double);
        double e1, e2;
    };
    const Case cases[] = {
        {"falls at once", [](double x) { return 10.0 - x; }, 1.0, 9.0},
        {"rises over a pole, then falls", [](double x) { return 1.0 / std::fabs(x - 3.2) + 0.1 * x; }, 0.0, 1.5},
        {"dips below the ends late", [](double x) { return std::fabs(std::sin(x)) + 0.05; }, 0.8, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double start = 1.0, step = 0.001, upper = 9.0;
        std::optional<double> brute;
        for (int k = 1; start + k * step <= upper; ++k) {
            const double v = c.m(start + k * step);
            if (!(v > c.e1 && v > c.e2)) {
                brute = start + k * step;
                break;
            }
        }
        ASSERT_TRUE(brute.has_value());
        const auto got = ScanForBracketMiddle(c.m, start, step, upper, c.e1, c.e2);
        ASSERT_TRUE(got.has_value());
        EXPECT_NEAR(*got, *brute, 1e-9);
    }
}

TEST(StoneleyScan, AMisfitAboveBothEndsAllTheWayIsBounded) {
    int evaluations = 0;
    auto hump = [&](double x) {
        ++evaluations;
        return 5.0 - (x - 5.0) * (x - 5.0) * 0.01;  // above 4.0 everywhere on (1, 9)
    };
    EXPECT_FALSE(ScanForBracketMiddle(hump, 1.0, 0.005, 9.0, 1.0, 1.0).has_value());
    EXPECT_LT(evaluations, 400);  // strides, not 1600 single steps
}

TEST(BrentMinimum, FindsTheMinimumAndReportsTooManyIterations) {
    CRecordingSink sink;
    auto parabola = [](float x) { return (x - 2.5f) * (x - 2.5f) + 1.0f; };
    CBrentResult r = BrentMinimum(parabola, 0.0f, 10.0f, 11, 100, &sink);
    EXPECT_NEAR(r.x, 2.5f, 0.01f);
    EXPECT_FALSE(r.tooManyIterations);
    EXPECT_TRUE(sink.entries.empty());
    // A kinked function with only three iterations allowed: the best point so far and
    // the message.
    r = BrentMinimum([](float x) { return std::fabs(x - 7.3f); }, 0.0f, 10.0f, 11, 3, &sink);
    EXPECT_TRUE(r.tooManyIterations);
    EXPECT_EQ(r.iterations, 3);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Too many iterations in brent"}));
    EXPECT_LE(r.fx, std::fabs(10.0f - 7.3f));
}

}  // namespace
