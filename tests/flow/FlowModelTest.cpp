/*
 * Checks the numerics of the flow model from the bottom up: the Stehfest inversion, the Bessel
 * ratio K1/K0, the transform of a sampled record, then the forward model and the fit for T and S.
 * ModelledUnit makes noise-free flows with the same StehfestInvert and BesselK1OverK0 that the
 * first tests hold against known values. The forward model gets the well record as samples, not as
 * a formula, so its checks allow a small misfit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow/FlowInversion.h"
#include "flow/FlowModel.h"

using namespace sq;

TEST(FlowModel, StehfestWeightsAreTheKnownOnesAndSumToZero) {
    const auto& v = StehfestWeights();
    EXPECT_DOUBLE_EQ(v[0], 1.0 / 12.0);
    EXPECT_DOUBLE_EQ(v[2], 1279.0);
    EXPECT_DOUBLE_EQ(v[9], -32812.5);
    double sum = 0.0;
    for (double w : v) sum += w;
    // The inversion sums weighted values of the transform, so a constant transform gives zero only
    // if the weights cancel. Terms as large as 32812.5 with alternating signs leave some rounding,
    // hence 1e-9.
    EXPECT_NEAR(sum, 0.0, 1e-9);
}

TEST(FlowModel, StehfestInvertsTransformsWithKnownInverses) {
    struct Case {
        const char* name;
        double (*F)(double);
        double (*f)(double);
        double tol;
    };
    const Case cases[] = {
        {"1/p -> 1", [](double p) { return 1.0 / p; }, [](double) { return 1.0; }, 1e-9},
        {"1/p^2 -> t", [](double p) { return 1.0 / (p * p); }, [](double t) { return t; }, 1e-4},
        {"constant -> 0", [](double) { return 3.5; }, [](double) { return 0.0; }, 1e-6},
        {"1/(p+1) -> exp(-t)", [](double p) { return 1.0 / (p + 1.0); }, [](double t) { return std::exp(-t); }, 2e-3},
    };
    for (const auto& c : cases)
        for (double t : {0.01, 1.0, 3.0, 1000.0}) {
            const double got = StehfestInvert(c.F, t);
            // The tolerance is relative for large values and absolute for small ones: t = 1000 may
            // be off by 1e-4 * 1000 = 0.1, while exp(-1000), practically 0, is held to 2e-3.
            EXPECT_NEAR(got, c.f(t), c.tol * std::max(1.0, std::abs(c.f(t)))) << c.name << " at t = " << t;
        }
}

TEST(FlowModel, BesselRatioMatchesTabulatedK0AndK1) {
    // K0 and K1 to ten significant digits (Abramowitz and Stegun, table 9.8).
    struct Row {
        double x, k0, k1;
    };
    const Row rows[] = {{0.1, 2.4270690247, 9.8538448207}, {1.0, 0.4210244382, 0.6019072302},
                        {2.0, 0.1138938727, 0.1398658818}, {5.0, 0.0036910983, 0.0040446134}};
    // The table's rounding sets this tolerance. At x = 5, an error of 5e-11 is 1.4e-8 of K0 and
    // 1.2e-8 of K1, together 2.6e-8 of the ratio.
    for (const auto& r : rows) EXPECT_NEAR(BesselK1OverK0(r.x), r.k1 / r.k0, 3e-8 * r.k1 / r.k0) << r.x;
    // The asymptotic series joins the library's values where both apply.
    EXPECT_NEAR(BesselK1OverK0(500.0 - 1e-9), BesselK1OverK0(500.0 + 1e-9), 1e-12);
    EXPECT_NEAR(BesselK1OverK0(1e6), 1.0 + 0.5e-6, 1e-12);
}

TEST(FlowModel, SampledTransformInvertsBackToTheHistory) {
    // f(t) = 1 - exp(-t / 50) sampled at 20 points per decade from 0.01 s to 1e5 s.
    std::vector<double> t, f;
    for (int i = 0; i <= 140; ++i) {
        t.push_back(std::pow(10.0, -2.0 + i / 20.0));
        f.push_back(1.0 - std::exp(-t.back() / 50.0));
    }
    CSampledTransform F(t, f);
    EXPECT_GT(F.GridSize(), 1700u);  // 250 per decade over seven decades
    for (double x : {1.0, 10.0, 50.0, 200.0, 1000.0}) EXPECT_NEAR(StehfestInvert(F, x), 1.0 - std::exp(-x / 50.0), 2e-3) << x;
    // A constant history is a step at time 0.
    CSampledTransform c({0.0, 1.0, 10.0}, {2.0, 2.0, 2.0});
    // A step of height 2 has the transform 2 / p, here 2 / 0.5 = 4. The last value must carry on
    // past the record: stopping at 10 s would give 4 * (1 - exp(-5)) = 3.973.
    EXPECT_NEAR(c(0.5), 4.0, 1e-12);
}

namespace {
// Records of one unit made from the model with the analytic transform of the drawdown
// amplitude (1 - exp(-t / tau)).
CFlowUnitSeries ModelledUnit(double T, double S, double r, std::vector<double>& wellT, std::vector<double>& wellS) {
    const double A = 2.0, tau = 120.0;
    CFlowUnitSeries u;
    u.radius = r;
    for (int i = 0; i < 30; ++i) {
        const double t = 5.0 * std::pow(1000.0, i / 29.0);
        // The transform of the drawdown times the aquifer's response 2 pi T x K1(x) / K0(x) is the
        // transform of the flow.
        auto F = [&](double p) {
            const double x = r * std::sqrt(S * p / T);
            return 2.0 * M_PI * T * x * BesselK1OverK0(x) * A * (1.0 / p - 1.0 / (p + 1.0 / tau));
        };
        u.times.push_back(t);
        u.flows.push_back(StehfestInvert(F, t));
        u.drawdowns.push_back(A * (1.0 - std::exp(-t / tau)));
    }
    // The well record runs from 1 s to 1e4 s and so brackets the flow times, 5 s to 5000 s. Values
    // are appended, so callers pass empty vectors.
    for (int i = 0; i <= 200; ++i) {
        wellT.push_back(1.0 * std::pow(10.0, i / 50.0));
        wellS.push_back(A * (1.0 - std::exp(-wellT.back() / tau)));
    }
    return u;
}
}  // namespace

TEST(FlowModel, ForwardModelReproducesItsOwnRecordsInBothDirections) {
    std::vector<double> wt, ws;
    const CFlowUnitSeries u = ModelledUnit(2e-4, 1e-3, 0.0762, wt, ws);
    CFlowForwardModel fit(u, wt, ws, EFlowModelType::FitFlow);
    EXPECT_LT(fit.Rms(2e-4, 1e-3), 0.002 * std::abs(fit.MeasuredMean()));
    // A small misfit at the truth means little unless a wrong T spoils it: 20 % too much must give
    // at least 25 times the bound above.
    EXPECT_GT(fit.Rms(2.4e-4, 1e-3), 0.05 * std::abs(fit.MeasuredMean()));
    CFlowForwardModel est(u, wt, ws, EFlowModelType::EstimateWaterLevel);
    EXPECT_LT(est.Rms(2e-4, 1e-3), 0.01 * std::abs(est.MeasuredMean()));
}

TEST(FlowModel, LeadingZeroTimesGetModelZeroAndAreNotCounted) {
    std::vector<double> wt, ws;
    CFlowUnitSeries u = ModelledUnit(2e-4, 1e-3, 0.0762, wt, ws);
    u.times.insert(u.times.begin(), {0.0, 0.0});
    // Far larger than the modelled flows, yet cancelling in a mean. Counted, they would make the
    // RMS about sqrt(50 / 32) = 1.25 and fail the last check.
    u.flows.insert(u.flows.begin(), {5.0, -5.0});
    u.drawdowns.insert(u.drawdowns.begin(), {0.0, 0.0});
    CFlowForwardModel m(u, wt, ws, EFlowModelType::FitFlow);
    const auto v = m.Values(2e-4, 1e-3);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(m.CountedCount(), 30u);
    EXPECT_LT(m.Rms(2e-4, 1e-3), 0.002 * std::abs(m.MeasuredMean()));
}

TEST(FlowInversion, FixedStorageIsKeptAndOnlyTransmissivityMoves) {
    std::vector<double> wt, ws;
    const CFlowUnitSeries u = ModelledUnit(2e-4, 0.002, 0.0762, wt, ws);
    CFlowForwardModel m(u, wt, ws, EFlowModelType::FitFlow);
    // The minus sign asks for S to be held at 0.002, so the checks on S are exact.
    const CFlowFitResult r = InvertFlowUnit(m, -0.002);
    EXPECT_EQ(r.S, 0.002);
    EXPECT_EQ(r.search.S, 0.002);
    EXPECT_LE(r.search.iterations, 26 * 6);
    EXPECT_NEAR(r.T, 2e-4, 2e-4 * 0.005);
    EXPECT_TRUE(r.converged);
}

TEST(FlowInversion, JointFitRecoversStorageFourTimesAwayFromItsStart) {
    for (double S : {0.25e-3, 4e-3}) {
        std::vector<double> wt, ws;
        const CFlowUnitSeries u = ModelledUnit(1e-4, S, 0.0762, wt, ws);
        CFlowForwardModel m(u, wt, ws, EFlowModelType::FitFlow);
        // A positive storage is only the starting value; the two cases lie a factor of four below
        // and above it.
        const CFlowFitResult r = InvertFlowUnit(m, 0.001);
        EXPECT_NEAR(r.T, 1e-4, 1e-4 * 0.01) << S;
        // The logarithm treats errors in either direction alike; 0.05 lets S be about 5 % off.
        EXPECT_NEAR(std::log(r.S / S), 0.0, 0.05) << S;
        EXPECT_LT(r.rms, r.search.rms) << S;
        EXPECT_TRUE(r.converged);
    }
}
