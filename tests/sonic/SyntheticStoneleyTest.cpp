// The synthetic borehole's Stoneley slownesses: the period equation with the probe in
// the hole against the closed-form tube wave at low frequency, and against the
// Stoneley model of the inversions for an open hole.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "StoneleyTruth.h"
#include "testing/SyntheticBorehole.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

constexpr double kProbeRadius = 0.5 * kSonicProbeDiameter;

TEST(SyntheticStoneley, LowFrequencyRootIsTheTubeWaveWithAndWithoutTheProbe) {
    for (const auto& l : SyntheticLayers()) {
        const double R = SyntheticBoreholeRadius(l);
        // The open hole's tube wave, 1/Vst^2 = 1/Vf^2 + rhoF / (rho Vs^2), written out here.
        const double vs = 1e6 / l.sSlowness;
        const double open = 1e6 * std::sqrt(1.0 / (kFluidVelocity * kFluidVelocity) +
                                            kFluidDensity / (l.density * vs * vs));
        EXPECT_NEAR(TubeWaveSlowness(l.sSlowness, l.density, R, 0.0), open, 1e-9 * open) << l.top;
        EXPECT_NEAR(SyntheticStoneleySlowness(l.pSlowness, l.sSlowness, l.density, R, 0.0, 10.0), open, 1e-5 * open)
            << l.top;
        // With the probe: the root of the period equation and the compliance formula
        // come from separate arguments and must meet at low frequency.
        const double probe = TubeWaveSlowness(l.sSlowness, l.density, R, kProbeRadius);
        EXPECT_NEAR(SyntheticStoneleySlowness(l.pSlowness, l.sSlowness, l.density, R, kProbeRadius, 10.0), probe,
                    1e-5 * probe)
            << l.top;
        EXPECT_GT(probe, open * 1.002) << l.top;  // the probe slows the tube wave
        // The layer's own value is the root at the Stoneley wavelet's frequency.
        EXPECT_FLOAT_EQ(l.stoneleySlowness, float(SyntheticStoneleySlowness(l.pSlowness, l.sSlowness, l.density, R,
                                                                           kProbeRadius, 1000.0 * kStoneleyFrequency)));
        // At 5 kHz it lies within 2.5 % of the tube wave: faster where Vs > Vf (towards
        // the wall's interface wave), slower in the slow shale.
        EXPECT_NEAR(l.stoneleySlowness, probe, 0.025 * probe) << l.top;
        EXPECT_EQ(l.stoneleySlowness < probe, vs > kFluidVelocity) << l.top;
    }
}

TEST(SyntheticStoneley, OpenHoleRootIsTheInversionModelsRoot) {
    // Without a probe the generator's equation and the inversions' model describe the
    // same hole: their Stoneley velocities agree at every frequency.
    for (const auto& l : SyntheticLayers()) {
        for (double f : {2000.0, 5000.0, 15000.0}) {
            CStoneleyModel m;
            m.vp = 1e6 / l.pSlowness;
            m.vs = 1e6 / l.sSlowness;
            m.rho = l.density;
            m.rhoF = kFluidDensity;
            m.vf = kFluidVelocity;
            m.r = SyntheticBoreholeRadius(l);
            m.f = f;
            const double slowness = SyntheticStoneleySlowness(l.pSlowness, l.sSlowness, l.density, m.r, 0.0, f);
            EXPECT_NEAR(1e6 / test::ModelStoneleyVelocity(m), slowness, 1e-6 * slowness) << l.top << " " << f;
        }
    }
}

TEST(SyntheticStoneley, InversionModelOnTheLayersOwnStoneleySlowness) {
    // The inversions' model takes the probe as a smaller hole (radius less 19.05 mm) and
    // the generator as a rigid body in the hole: given a layer's exact Stoneley velocity
    // at 5 kHz, the shear solution (with the true density) and the density solution
    // (with the true Vs) differ from the layer by these known amounts, growing with the
    // formation's shear velocity (the Stoneley wave is ever less sensitive to it); the
    // solvers stop at about 0.1 %.
    struct Bias {
        double vs, rho;  // output / truth - 1
    };
    const Bias expected[] = {{+0.002, +0.006}, {-0.011, -0.044}, {+0.022, +0.042}, {-0.003, -0.011},
                             {+0.029, +0.059}, {+0.033, +0.062}, {+0.019, +0.039}};
    ASSERT_EQ(SyntheticLayers().size(), std::size(expected));
    for (size_t i = 0; i < SyntheticLayers().size(); ++i) {
        const CSyntheticLayer& l = SyntheticLayers()[i];
        CStoneleyModel m;
        m.vp = 1e6 / l.pSlowness;
        m.rhoF = kFluidDensity;
        m.vf = kFluidVelocity;
        m.vst = 1e6 / l.stoneleySlowness;
        m.r = SyntheticBoreholeRadius(l) - 0.01905;
        m.f = 1000.0 * kStoneleyFrequency;
        m.rho = l.density;
        const auto vs = m.SolveShear(nullptr);
        ASSERT_TRUE(vs.has_value()) << l.top;
        m.vs = 1e6 / l.sSlowness;
        const auto rho = m.SolveDensity(nullptr);
        ASSERT_TRUE(rho.has_value()) << l.top;
        EXPECT_NEAR(*vs * l.sSlowness * 1e-6 - 1.0, expected[i].vs, 0.003) << l.top;
        EXPECT_NEAR(*rho / l.density - 1.0, expected[i].rho, 0.006) << l.top;
    }
}

}  // namespace
