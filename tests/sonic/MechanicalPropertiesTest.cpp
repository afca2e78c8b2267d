/*
 * Checks the elastic properties derived from compressional velocity, shear velocity and density,
 * first as a plain computation and then as a method that writes traces. CLogs supplies a
 * three-depth document with mixed velocity units and a gap in the shear log. The method tests
 * cover units, scales and missing values of the outputs, then inputs that no elastic rock could
 * have. The last test covers the refusals, which depend on the ticked outputs because the moduli
 * need density and the ratios do not.
 */
#include <gtest/gtest.h>

#include "SonicPropsTestUtil.h"
#include "sonic/MechanicalProperties.h"

using namespace sq;
using namespace sq::test;

namespace {

using Given = std::vector<std::pair<std::string, std::string>>;

// The density of 2.5 g/cc is 2500 kg/m3, so mu = 2500 x 2000^2 = 1e10 Pa and lambda = 2500 x
// (4000^2 - 2 x 2000^2) = 2e10 Pa.
TEST(MechanicalProperties, VpTwiceVsGivesPoissonOneThird) {
    // Vp 4000, Vs 2000 m/s, 2.5 g/cc: mu = 10 GPa, lambda = 20 GPa, K = lambda + 2/3 mu,
    // E = mu (3 lambda + 2 mu) / (lambda + mu).
    const CMechanicalProperties p = ComputeMechanicalProperties(4000.0, 2000.0, 2.5);
    // From the velocities alone: (Vp^2 - 2 Vs^2) / (2 (Vp^2 - Vs^2)) = 8e6 / 24e6.
    EXPECT_NEAR(p.poissonsRatio, 1.0 / 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(p.vpOverVs, 2.0);
    EXPECT_NEAR(p.muOverLambda, 0.5, 1e-12);
    EXPECT_NEAR(p.shearModulus, 10.0, 1e-9);
    EXPECT_NEAR(p.lambda, 20.0, 1e-9);
    EXPECT_NEAR(p.bulkModulus, 20.0 + 2.0 / 3.0 * 10.0, 1e-5);
    EXPECT_NEAR(p.youngsModulus, 10.0 * (60.0 + 20.0) / 30.0, 1e-9);
    // Density cancels out of both rho ratios, leaving 1e6 / (Vp^2 - 2 Vs^2) = 0.125 and 1e6 / Vs^2
    // = 0.25.
    EXPECT_NEAR(p.rhoOverLambda, 1e6 / (16e6 - 8e6), 1e-12);
    EXPECT_NEAR(p.rhoOverMu, 0.25, 1e-12);
    // Young's modulus and Poisson's ratio agree: E = 2 mu (1 + nu).
    EXPECT_NEAR(p.youngsModulus, 2.0 * p.shearModulus * (1.0 + p.poissonsRatio), 1e-9);
}

// The values of the direct computation above, spread over three depths, so the method must
// reproduce its numbers. The document holds four traces, which is the count DialogChecks expects
// after a refusal.
struct CLogs {
    CStrataquillDoc doc;
    std::vector<float> depths = DepthRange(10.0f, 1.0f, 3);
    CLogs() {
        // 4000 m/s is about 13123 ft/s. With Vs in m/s, the results come out right only if each
        // trace is converted by its own units.
        AddConstant(doc, "DTP", "FT/S", depths, static_cast<float>(4000.0 / 0.3048));
        // The gap at the middle depth must carry through to every output, since each of them needs
        // Vs.
        AddLine(doc, "VS", "m/s", depths, {2000.0f, NullValue, 2000.0f});
        AddConstant(doc, "RHOB", "g/cc", depths, 2.5f);
        // A slowness, used only to provoke the units refusal.
        AddConstant(doc, "DT", "us/ft", depths, 80.0f);
    }
};

TEST(MechanicalProperties, EveryTickedOutputOverTheCompressionalTrace) {
    CLogs l;
    CMethodRun r = RunMethod(l.doc, "mechanical-properties",
                             {{"Compressional Velocity Trace (Vp)", "DTP"},
                              {"Shear Velocity Trace (Vs)", "VS"},
                              {"Formation Density Trace", "RHOB"},
                              {"Vp/Vs", "1"},
                              {"Poisson's Ratio", "1"},
                              {"Lame Ratios (mu/lambda, rho/lambda, rho/mu)", "1"},
                              {"Young's Modulus", "1"},
                              {"Lame Parameters (includes shear modulus)", "1"},
                              {"Bulk Modulus", "1"}});
    ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(r.messages);
    // The traces are added in the method's own order, not in the order in which the boxes were
    // given.
    EXPECT_EQ(r.outcome.result.added,
              (std::vector<std::string>{"Bulk Modulus", "Lambda", "Shear Modulus - Mu", "Mu/Lambda", "Rho/Lambda",
                                        "Rho/Mu", "Poisson's Ratio", "Vp/Vs", "Young's Modulus"}));
    // The expected values are those of the direct test. Here max also selects the scale check
    // below: 100 marks the moduli, the other numbers are fixed scale limits.
    const struct {
        const char* name;
        const char* units;
        float max, value;
    } want[] = {{"Bulk Modulus", "GPa", 100, 26.666666f}, {"Lambda", "GPa", 100, 20.0f},
                {"Shear Modulus - Mu", "GPa", 100, 10.0f}, {"Mu/Lambda", "", 2.5f, 0.5f},
                {"Rho/Lambda", "us^2/m^2", 1, 0.125f},     {"Rho/Mu", "us^2/m^2", 1, 0.25f},
                {"Poisson's Ratio", "", 0.5f, 1.0f / 3.0f}, {"Vp/Vs", "", 1, 2.0f},
                {"Young's Modulus", "GPa", 100, 26.666666f}};
    for (const auto& w : want) {
        SCOPED_TRACE(w.name);
        const CLineTrace* t = LineNamed(l.doc, w.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->units, w.units);
        // A constant 20 GPa should get a scale of about 10 to 30. That span of 20 is within the
        // limit of 1.5 x 20 = 30.
        if (w.max == 100.0f) {
            // No scale of their own: they get the rounded range of their values.
            EXPECT_LT(t->scaleMin, w.value);
            EXPECT_GT(t->scaleMax, w.value);
            EXPECT_LE(t->scaleMax - t->scaleMin, 1.5f * w.value);  // a constant v: about v +- v/2
        } else {
            // The fixed scale does not limit the stored values: Vp/Vs is 2 on a scale that ends at
            // 1.
            EXPECT_EQ(t->scaleMin, 0.0f);
            EXPECT_EQ(t->scaleMax, w.max);
        }
        ASSERT_EQ(t->SampleCount(), 3u);
        // The tolerance is relative for values above 1 and absolute below, so small ratios are not
        // held to less than float precision.
        EXPECT_NEAR(t->values[0], w.value, 1e-4f * std::max(1.0f, w.value));
        EXPECT_EQ(t->values[1], NullValue);  // Vs missing there
        EXPECT_NEAR(t->values[2], w.value, 1e-4f * std::max(1.0f, w.value));
        EXPECT_EQ(t->depths, l.depths);
    }
}

// With Vp equal to Vs, the divisor 2 (Vp^2 - Vs^2) of Poisson's ratio is zero.
TEST(MechanicalProperties, EqualVelocitiesGiveMissingValuesNotInfinity) {
    CLogs l;
    AddConstant(l.doc, "VS2", "FT/S", l.depths, static_cast<float>(4000.0 / 0.3048));
    // No density trace is given, so the three modulus boxes, ticked by default, have to be cleared
    // or the run would be refused.
    ASSERT_EQ(RunMethod(l.doc, "mechanical-properties",
                        {{"Compressional Velocity Trace (Vp)", "DTP"},
                         {"Shear Velocity Trace (Vs)", "VS2"},
                         {"Poisson's Ratio", "1"},
                         {"Young's Modulus", "0"},
                         {"Lame Parameters (includes shear modulus)", "0"},
                         {"Bulk Modulus", "0"}})
                  .outcome.status,
              CMethodRunOutcome::Status::Ok);
    EXPECT_EQ(LineNamed(l.doc, "Poisson's Ratio")->values[0], NullValue);
}

// The bulk modulus is positive only if Vp^2 > 4/3 Vs^2, that is Vp > 1.1547 Vs. For Vs = 2000 the
// limit is about 2309.4 m/s, so 2100 fails and 2310 just passes.
TEST(MechanicalProperties, InputsNoElasticRockHasGiveMissingValuesAndAWarning) {
    // Per depth: Vp, Vs (m/s), density (g/cc), and which outputs keep a value. Vp close
    // to Vs (a P pick on the S peak) made Young's modulus -67.6 GPa here before.
    struct Row {
        float vp, vs, rho;
        bool ratios, moduli;
    } rows[] = {{4000, 2000, 2.5f, true, true},   // Poisson 1/3
                {2100, 2000, 2.5f, false, false},  // Vp^2 < 4/3 Vs^2: negative bulk and Young's moduli
                {2310, 2000, 2.5f, true, true},    // just above 4/3: Poisson's ratio near -1, still elastic
                {4000, 2000, 0.0f, true, false},   // no density: the ratios stay
                {4000, -2000, 2.5f, false, false},
                {0, 2000, 2.5f, false, false}};
    CStrataquillDoc doc;
    // One depth per row, so the sample index below is also the row index.
    const std::vector<float> depths = DepthRange(10.0f, 1.0f, 6);
    std::vector<float> vp, vs, rho;
    for (const Row& r : rows) {
        vp.push_back(r.vp);
        vs.push_back(r.vs);
        rho.push_back(r.rho);
    }
    AddLine(doc, "VP", "m/s", depths, vp);
    AddLine(doc, "VS", "m/s", depths, vs);
    AddLine(doc, "RHOB", "g/cc", depths, rho);
    // No output boxes are named, so all of them are on by default and all nine traces exist for
    // the lookups below.
    CMethodRun r = RunMethod(doc, "mechanical-properties",
                             {{"Compressional Velocity Trace (Vp)", "VP"},
                              {"Shear Velocity Trace (Vs)", "VS"},
                              {"Formation Density Trace", "RHOB"}});
    ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok);
    // The four depths are rows 1, 3, 4 and 5. The row without density counts although its ratios
    // survive. Bad values give a warning, and the run itself still succeeds.
    EXPECT_EQ(r.messages, std::vector<std::string>{"Warning: At 4 depths the velocities or the density fit no elastic "
                                                   "rock (Vp not above 1.155 x Vs, or a value not above zero); the "
                                                   "mechanical properties are missing there."});
    const char* ratios[] = {"Mu/Lambda", "Rho/Lambda", "Rho/Mu", "Poisson's Ratio", "Vp/Vs"};
    const char* moduli[] = {"Bulk Modulus", "Lambda", "Shear Modulus - Mu", "Young's Modulus"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        for (const char* n : ratios) EXPECT_EQ(LineNamed(doc, n)->values[i] != NullValue, rows[i].ratios) << n;
        for (const char* n : moduli) {
            const float v = LineNamed(doc, n)->values[i];
            EXPECT_EQ(v != NullValue, rows[i].moduli) << n;
            // Lambda is exempt because it may be negative in an elastic rock. In row 2 it is 2500
            // x (2310^2 - 2 x 2000^2), about -6.7 GPa, while the bulk modulus stays just above
            // zero.
            if (v != NullValue && std::string(n) != "Lambda") EXPECT_GT(v, 0.0f) << n;
        }
    }
    // Row 2 works out at -2663900 / 2672200, about -0.997, close to the lower elastic limit of -1.
    EXPECT_GT(LineNamed(doc, "Poisson's Ratio")->values[2], -1.0f);
    EXPECT_LT(LineNamed(doc, "Poisson's Ratio")->values[2], -0.9f);
}

TEST(MechanicalProperties, DialogChecks) {
    // Every box is ticked when the dialog opens.
    struct Case {
        const char* what;
        Given given;
        std::vector<std::string> messages;
    };
    // Because boxes start ticked, a case that wants to avoid the density requirement must switch
    // the three modulus outputs off explicitly. All the missing or unsuitable traces are reported
    // in one refusal.
    const Case cases[] = {
        {"moduli need all three",
         {{"Young's Modulus", "1"}, {"Vp/Vs", "1"}},
         {"Error: No compressional velocity trace selected.", "Error: No shear velocity trace selected.",
          "Error: No density trace selected."}},
        {"bulk with Vp only",
         {{"Bulk Modulus", "1"}, {"Compressional Velocity Trace (Vp)", "DTP"}},
         {"Error: No shear velocity trace selected.", "Error: No density trace selected."}},
        {"ratios need Vp and Vs",
         {{"Lame Ratios (mu/lambda, rho/lambda, rho/mu)", "1"},
          {"Young's Modulus", "0"},
          {"Lame Parameters (includes shear modulus)", "0"},
          {"Bulk Modulus", "0"}},
         {"Error: No compressional velocity trace selected.", "Error: No shear velocity trace selected."}},
        {"slowness is no velocity",
         {{"Poisson's Ratio", "1"},
          {"Compressional Velocity Trace (Vp)", "DT"},
          {"Shear Velocity Trace (Vs)", "RHOB"},
          {"Young's Modulus", "0"},
          {"Lame Parameters (includes shear modulus)", "0"},
          {"Bulk Modulus", "0"}},
         {"Error: Compressional velocity trace units must be of type velocity.",
          "Error: Shear velocity trace units must be of type velocity."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document per case, so the trace count at the end concerns this run alone.
        CLogs l;
        CMethodRun r = RunMethod(l.doc, "mechanical-properties", c.given);
        EXPECT_EQ(r.outcome.status, CMethodRunOutcome::Status::Refused);
        EXPECT_EQ(r.outcome.messages, c.messages);
        EXPECT_EQ(l.doc.TraceCount(), 4u);
    }
}

}  // namespace
