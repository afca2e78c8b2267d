/*
 * Runs the "shear-velocity", "density" and "shear-and-density" methods through RunMethod against a
 * synthetic borehole whose answers are known beforehand. The fixture computes Stoneley velocities
 * from chosen shear velocities with the forward model and stores them as traces, and the tests
 * check that inversion returns the shear velocity or density that went in. The remaining tests
 * cover a job cancelled part way and the messages that refuse bad input. Each test builds its own
 * borehole, because a successful run adds a trace to the document.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SonicPropsTestUtil.h"
#include "StoneleyTruth.h"
#include "jobs/Job.h"

using namespace sq;
using namespace sq::test;

namespace {

using Given = std::vector<std::pair<std::string, std::string>>;

// A fast formation logged at five depths whose true shear velocity changes with depth;
// the Stoneley velocity at 5 kHz is the model's own. Vp is in feet per second, the
// caliper in inches. The fluid velocity is missing at the fourth depth.
struct CStoneleyBorehole {
    CStrataquillDoc doc;
    // Runs parallel to vsTrue and to the vf and vst arrays built below: index i is the same depth
    // in each, so a change in the number of depths has to be made in every one of them.
    std::vector<float> depths = DepthRange(100.0f, 0.5f, 5);
    std::vector<double> vsTrue = {1700.0, 2000.0, 2300.0, 2600.0, 2900.0};
    // The body can rely on depths and vsTrue because member initialisers run before it.
    CStoneleyBorehole() {
        std::vector<float> vst, vf(5, 1500.0f);
        // Only the fluid velocity trace gets the gap. The Stoneley value at this depth is still
        // modelled with 1500 m/s, so a null in a result here can only come from the missing fluid
        // velocity.
        vf[3] = NullValue;
        for (double vs : vsTrue) {
            CStoneleyModel m;
            m.vp = 4000.0;
            m.vf = 1500.0;
            m.rhoF = 1.0;
            m.rho = 2.4;
            m.r = 0.1;
            m.f = 5000.0;
            m.vs = vs;
            vst.push_back(static_cast<float>(ModelStoneleyVelocity(m)));
        }
        // 4000 m/s is about 13123 ft/s. The other velocity traces are in m/s, so a method that
        // skipped the conversion would miss the expected values by a wide margin.
        AddConstant(doc, "Vp", "FT/SEC", depths, static_cast<float>(4000.0 / 0.3048));
        AddConstant(doc, "FluidDensity", "g/cc", depths, 1.0f);
        AddConstant(doc, "RHOB", "g/cc", depths, 2.4f);
        AddLine(doc, "Vf", "M/S", depths, vf);
        AddLine(doc, "Vst", "m/s", depths, vst);
        // The caliper is a diameter, and half of it is 0.01905 m more than the 0.1 m radius used
        // in the model: 0.11905 m doubled is 0.2381 m, or about 9.374 in. The true values only
        // come back if the method takes that same allowance off the radius.
        AddConstant(doc, "CALI", "in", depths, static_cast<float>((0.1 + 0.01905) * 2.0 / 0.0254));
    }
    // Pairs each dialog label with a trace name, or with the typed text for the frequency. The
    // default matches the 5000 Hz used to model Vst; with another frequency the run can still
    // succeed, but its velocities no longer correspond to vsTrue.
    Given ShearInputs(const std::string& frequency = "5000") const {
        return {{"Compressional Velocity Trace", "Vp"}, {"Fluid Density Trace", "FluidDensity"},
                {"Formation Density Trace", "RHOB"},     {"Fluid Velocity Trace", "Vf"},
                {"Stoneley Velocity Trace", "Vst"},      {"Borehole Diameter Trace", "CALI"},
                {"TX Frequency (Hz)", frequency}};
    }
};

TEST(StoneleyInversion, ShearVelocityOfEachDepthInTheCompressionalUnit) {
    CStoneleyBorehole b;
    CMethodRun r = RunMethod(b.doc, "shear-velocity", b.ShearInputs());
    ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(r.messages);
    EXPECT_EQ(r.outcome.result.added, (std::vector<std::string>{"Vs"}));
    const CLineTrace* vs = LineNamed(b.doc, "Vs");
    ASSERT_NE(vs, nullptr);
    // The result takes its unit from the Vp trace, not from the Stoneley trace, which is in m/s.
    EXPECT_EQ(vs->units, "FT/SEC");
    EXPECT_EQ(vs->scaleMin, 0.0f);
    EXPECT_EQ(vs->scaleMax, 10000.0f);
    EXPECT_EQ(vs->trackIndex, 0);
    ASSERT_EQ(vs->SampleCount(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(vs->depths[i], b.depths[i]);
        if (i == 3) {
            EXPECT_EQ(vs->values[i], NullValue);  // the fluid velocity is missing there
            continue;
        }
        // Back to m/s before comparing. The tolerance is half a percent, for example 8.5 m/s at
        // 1700 m/s.
        EXPECT_NEAR(vs->values[i] * 0.3048, b.vsTrue[i], 0.005 * b.vsTrue[i]);
    }
}

TEST(StoneleyInversion, DensityOfEachDepth) {
    CStoneleyBorehole b;
    // Holds the same numbers as vsTrue, so the density that explains each Stoneley velocity is the
    // 2.4 g/cc of the fixture.
    AddLine(b.doc, "VsLog", "m/s", b.depths, {1700.0f, 2000.0f, 2300.0f, 2600.0f, 2900.0f});
    // The frequency label says KHz, but the value is read in Hz: 5000 is accepted here, while
    // DialogChecks expects 5 to be refused as below 1000 Hz.
    CMethodRun r = RunMethod(b.doc, "density",
                             {{"Compressional Velocity Trace", "Vp"},
                              {"Shear Velocity Trace", "VsLog"},
                              {"Fluid Density Trace", "FluidDensity"},
                              {"Fluid Velocity Trace", "Vf"},
                              {"Stoneley Velocity Trace", "Vst"},
                              {"Borehole Diameter Trace", "CALI"},
                              {"TX Frequency (KHz)", "5000"}});
    ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(r.messages);
    const CLineTrace* rho = LineNamed(b.doc, "Density");
    ASSERT_NE(rho, nullptr);
    EXPECT_EQ(rho->units, "g/cc");
    EXPECT_EQ(rho->scaleMin, 1.0f);
    EXPECT_EQ(rho->scaleMax, 3.0f);
    ASSERT_EQ(rho->SampleCount(), 5u);
    // Index 3 is left out because its fluid velocity is missing; the others must be within 1
    // percent of 2.4.
    for (size_t i : {0u, 1u, 2u, 4u}) EXPECT_NEAR(rho->values[i], 2.4f, 0.024f) << i;
    EXPECT_EQ(rho->values[3], NullValue);
    EXPECT_EQ(r.outcome.result.results.members.size(), 3u);  // depths, solved, missing
}

TEST(StoneleyInversion, CancelKeepsTheDepthsDoneSoFar) {
    CStoneleyBorehole b;
    CSynchronousJobRunner runner;
    // The user presses Cancel when the bar reaches 75 percent.
    runner.onProgress = [](int percent) { return percent < 75; };
    // Passing a runner defers the work: RunMethod returns Ok with an empty Vs trace already in the
    // document, and samples appear only once runner.Run() is called.
    CMethodRun r = RunMethod(b.doc, "shear-velocity", b.ShearInputs(), &runner);
    ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok);
    const CLineTrace* vs = LineNamed(b.doc, "Vs");
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->SampleCount(), 0u);  // the job runs on the host, not yet stepped
    // Cleared after the trace was created, so the flag checked at the end can only have been set
    // by the job itself.
    b.doc.modified = false;
    runner.Run();
    // Percent after moving to index i is (i + 1) * 100 / 4: 0, 50, 75 -> cancel, which
    // the job sees before its third depth.
    EXPECT_EQ(runner.percents, (std::vector<int>{0, 50, 75}));
    // Same trace pointer as before the run: the job fills the existing trace, and the two finished
    // depths stay in it after the cancel.
    EXPECT_EQ(vs->SampleCount(), 2u);
    EXPECT_NEAR(vs->values[1] * 0.3048, 2000.0, 10.0);
    EXPECT_TRUE(b.doc.modified);
}

// The OK checks of the three dialogs: every failing check, in order.
TEST(StoneleyInversion, DialogChecks) {
    struct Case {
        const char* what;
        const char* method;
        Given given;
        std::vector<std::string> messages;
    };
    // Messages are compared as exact text, so the double full stop is part of what is expected.
    const std::string lowF = "Error: Frequency must be greater than or equal to 1000 Hz..";
    const std::string highF = "Error: Frequency must be less than or equal to 40000 Hz..";
    CStoneleyBorehole b;
    // One trace serves as the wrong unit in both roles: km is refused for velocities and for the
    // caliper alike.
    AddLine(b.doc, "Wrong", "km", b.depths, std::vector<float>(5, 1.0f));
    // A slowness is refused where a velocity is needed; it is not inverted into one.
    AddLine(b.doc, "Slowness", "us/ft", b.depths, std::vector<float>(5, 100.0f));
    // Works on a copy, so the base inputs stay intact and calls can be nested to change several
    // entries. A key that is not in the list changes nothing and raises no error, so a mistyped
    // label would leave the case running with valid input.
    auto with = [](Given g, const std::string& key, const std::string& value) {
        for (auto& [k, v] : g)
            if (k == key) v = value;
        return g;
    };
    const Given shear = b.ShearInputs();
    // Vp stands in for the shear trace because these cases only reach the input checks, where its
    // velocity unit is enough. The frequency sits on the upper limit, which must not add a message
    // of its own.
    const Given density = {{"Compressional Velocity Trace", "Vp"}, {"Shear Velocity Trace", "Vp"},
                           {"Fluid Density Trace", "FluidDensity"}, {"Fluid Velocity Trace", "Vf"},
                           {"Stoneley Velocity Trace", "Vst"},      {"Borehole Diameter Trace", "CALI"},
                           {"TX Frequency (KHz)", "40000"}};
    const Given both = {{"Compressional Velocity Trace", "Vp"},
                        {"Fluid Velocity Trace", "Vf"},
                        {"Fluid Density Trace", "FluidDensity"},
                        {"Borehole Diameter Trace", "CALI"},
                        {"High Frequency Stoneley Velocity Trace", "Vst"},
                        {"Low Frequency Stoneley Velocity Trace", "Vst"},
                        {"High TX Frequency", "8000"},
                        {"Low TX Frequency", "2000"}};
    // The order of the messages matters. Missing traces come first, then frequency limits, then
    // units, as the last case shows with its frequency error ahead of the two unit errors. A trace
    // that was not chosen gives no unit message, and a frequency left out counts as too low.
    const Case cases[] = {
        {"shear: nothing chosen",
         "shear-velocity",
         {},
         {"Error: No compressional velocity trace selected.", "Error: No density trace selected.",
          "Error: No fluid density trace selected.", "Error: No fluid velocity trace selected.",
          "Error: No Stoneley velocity trace selected.", "Error: No caliper trace selected.", lowF}},
        {"shear: 999 Hz", "shear-velocity", with(shear, "TX Frequency (Hz)", "999"), {lowF}},
        {"shear: 40001 Hz", "shear-velocity", with(shear, "TX Frequency (Hz)", "40001"), {highF}},
        {"shear: caliper in km",
         "shear-velocity",
         with(shear, "Borehole Diameter Trace", "Wrong"),
         {"Error: Caliper trace units must be of type length."}},
        {"shear: every unit wrong",
         "shear-velocity",
         with(with(with(with(shear, "Compressional Velocity Trace", "Slowness"), "Stoneley Velocity Trace", "Wrong"),
                   "Fluid Velocity Trace", "CALI"),
              "Borehole Diameter Trace", "Vp"),
         {"Error: Compressional velocity trace units must be of type velocity.",
          "Error: Stoneley velocity trace units must be of type velocity.",
          "Error: Fluid velocity trace units must be of type velocity.",
          "Error: Caliper trace units must be of type length."}},
        {"density: nothing chosen, 1000 Hz",
         "density",
         {{"TX Frequency (KHz)", "1000"}},
         {"Error: No compressional velocity trace selected.", "Error: No shear velocity trace selected.",
          "Error: No fluid density trace selected.", "Error: No fluid velocity trace selected.",
          "Error: No Stoneley velocity trace selected.", "Error: No caliper trace selected."}},
        {"density: 5 (kHz meant) is refused in Hz", "density", with(density, "TX Frequency (KHz)", "5"), {lowF}},
        {"density: shear in slowness",
         "density",
         with(density, "Shear Velocity Trace", "Slowness"),
         {"Error: Shear velocity trace units must be of type velocity."}},
        {"both: nothing chosen",
         "shear-and-density",
         {{"High TX Frequency", "40001"}},
         {"Error: No compressional velocity trace selected.", "Error: No fluid density trace selected.",
          "Error: No fluid velocity trace selected.", "Error: No high frequency Stoneley velocity trace selected.",
          "Error: No low frequency Stoneley velocity trace selected.", "Error: No caliper trace selected.",
          "Error: High frequency must be less than or equal to 40000 Hz..",
          "Error: Low frequency must be greater than or equal to 1000 Hz.."}},
        {"both: stoneley units",
         "shear-and-density",
         with(with(with(both, "High Frequency Stoneley Velocity Trace", "Wrong"),
                   "Low Frequency Stoneley Velocity Trace", "Slowness"),
              "Low TX Frequency", "999"),
         {"Error: Low frequency must be greater than or equal to 1000 Hz..",
          "Error: Hi Stoneley velocity trace units must be of type velocity.",
          "Error: Low Stoneley velocity trace units must be of type velocity."}},
    };
    // The cases share one document, which works because a refused run must leave it unchanged; the
    // trace count is taken afresh before each run to check that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t tracesBefore = b.doc.TraceCount();
        CMethodRun r = RunMethod(b.doc, c.method, c.given);
        EXPECT_EQ(r.outcome.status, CMethodRunOutcome::Status::Refused);
        EXPECT_EQ(r.outcome.messages, c.messages);
        EXPECT_EQ(b.doc.TraceCount(), tracesBefore);  // nothing created
    }
    // The ends of the frequency range are accepted.
    for (const char* f : {"1000", "40000"}) {
        // A fresh borehole for each value, since an accepted run adds its Vs trace. Only the
        // status is checked, as Vst was modelled at 5000 Hz.
        CStoneleyBorehole ok;
        EXPECT_EQ(RunMethod(ok.doc, "shear-velocity", ok.ShearInputs(f)).outcome.status, CMethodRunOutcome::Status::Ok)
            << f;
    }
}

}  // namespace
