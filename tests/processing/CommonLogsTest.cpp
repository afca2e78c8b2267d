/*
 * Runs five log computations by name (borehole volume, salinity, density compensation, gamma
 * calibration and resistivity corrections) on small documents built in memory. A case adds its
 * input logs with AddLine, hands RunMethod pairs of dialog label and typed text, then looks at the
 * outcome, the collected messages and the logs in the document. Expected values come from formulas
 * or constants written in the tests, so a change of formula, unit conversion or null handling
 * shows up as a number that no longer fits. The refusal tests compare the complete ordered message
 * list, and most of them also check that the document kept its trace count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "processing/ProcessingTestUtil.h"

namespace {

using namespace sq;
using namespace sqtest;

using Texts = std::vector<std::string>;
using Given = std::vector<std::pair<std::string, std::string>>;

// Searches the named results of a run in order and returns the first match. A missing key records
// a failure without ending the test and yields 0, so the comparison that uses the number still
// runs and normally fails as well.
double ResultNumber(const CMethodRunOutcome& out, const std::string& key) {
    for (const auto& m : out.result.results.members)
        if (m.key == key) return m.value.number;
    ADD_FAILURE() << "no result " << key;
    return 0.0;
}

// ---- borehole volume ----------------------------------------------------------------

TEST(BhVolume, IntegratesTheCrossSectionOverDepth) {
    const double pi = 3.1415927;
    const struct {
        const char* what;
        const char* outerUnits;
        float outer;  // constant diameter in its units
        const char* inner;  // "None" or the inner log
        float innerValue;   // in metres
        int32_t vertical;
        const char* direction;
        const char* units;
        // The expected volume per unit of depth is pi d²/4. A 0.2 m hole gives pi x 0.04 / 4 =
        // 0.0314 m^3 per metre, and the annulus takes off a 0.1 m inner diameter, leaving pi x
        // 0.03 / 4 = 0.0236. The rows in mm, inches and cm reach their figure only if the diameter
        // is converted to the depth unit before it is squared.
        double perDepth;  // volume per depth unit
    } cases[] = {
        {"hole in m", "M", 0.2f, "None", 0, kMeters, "Top to Bottom", "m^3", pi * 0.04 / 4},
        {"hole in mm", "mm", 200.0f, "None", 0, kMeters, "Top to Bottom", "m^3", pi * 0.04 / 4},
        {"hole in inches", "INCHES", 8.0f, "None", 0, kMeters, "Top to Bottom", "m^3", pi * 0.2032 * 0.2032 / 4},
        {"annulus", "CM", 20.0f, "IN", 0.1f / 0.0254f, kMeters, "Top to Bottom", "m^3", pi * (0.04 - 0.01) / 4},
        {"hole in feet", "FT", 1.0f, "None", 0, kFeet, "Top to Bottom", "ft^3", pi / 4},
        {"bottom up", "M", 0.2f, "None", 0, kMeters, "Bottom to Top", "m^3", pi * 0.04 / 4},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        // Eleven samples at 0, 1, ... 10, so the sample index is also the depth and the whole
        // interval is 10 units long.
        auto d = Grid(0, 1, 11);
        AddLine(doc, "CAL", c.outerUnits, d, std::vector<float>(11, c.outer), c.vertical);
        // The casing log is added even when the case selects "None", where it is a log of zeros in
        // metres. The document then has the same two inputs in each case and the parameter alone
        // decides whether there is an inner diameter.
        AddLine(doc, "CASING", std::string(c.inner) == "None" ? "M" : c.inner, d, std::vector<float>(11, c.innerValue),
                c.vertical);
        auto r = RunMethod(doc, "bh-volume",
                           {{"Log to add", "VOL"}, {"Outer diameter log", "CAL"},
                            {"Inner diameter log", std::string(c.inner) == "None" ? "None" : "CASING"},
                            {"Use maximum existing depth settings", "1"}, {"Summing Direction", c.direction}});
        // A fatal check, because without an output log the lines below would have nothing to look
        // at. The messages of the run are printed to show why it was refused.
        ASSERT_TRUE(r->Ok()) << c.what << ::testing::PrintToString(r->sink.Texts());
        const CLineTrace* v = Line(doc, "VOL");
        ASSERT_NE(v, nullptr);
        // The volume unit follows the depth unit: depths in metres give m^3 and depths in feet
        // give ft^3, whatever unit the diameter came in.
        EXPECT_EQ(v->units, c.units) << c.what;
        ASSERT_EQ(v->SampleCount(), 11u) << c.what;
        const bool down = std::string(c.direction) == "Top to Bottom";
        for (size_t i = 0; i < 11; ++i) {
            EXPECT_NEAR(v->DepthAt(i), float(i), 1e-4);
            // From the top: 0 at the top, the total at the bottom; from the bottom: the
            // reverse.
            const double length = down ? double(i) : 10.0 - double(i);
            // The tolerance is a ten-thousandth of the total volume and not of the sample's own
            // value, since the running sum starts at 0, where a relative tolerance would allow
            // nothing. For the bottom-up case sample 3 has 10 - 3 = 7 m below it, so 7 x 0.0314 =
            // 0.22 m^3 is expected.
            EXPECT_NEAR(v->values[i], c.perDepth * length, 1e-4 * c.perDepth * 10) << c.what << " [" << i << "]";
        }
    }
}

// Sums over part of a log with a gap inside it. The summing direction and the inner log are not
// given, so the expected values also rest on the defaults: a plain hole summed from the top.
TEST(BhVolume, ADepthRangeAndMissingDiameters) {
    CStrataquillDoc doc;
    auto d = Grid(0, 1, 11);
    std::vector<float> cal(11, 1.0f);
    // Index 6 is the sample at 6 m, well inside the range, so the sum has to carry on across it.
    cal[6] = NullValue;
    AddLine(doc, "CAL", "M", d, cal);
    // The limits are given as depths and the flag for the maximum depth range is left out; with
    // that flag the limits would not be what decides the output's extent.
    auto r = RunMethod(
        doc, "bh-volume",
        {{"Log to add", "VOL"}, {"Outer diameter log", "CAL"}, {"Beginning depth", "3"}, {"Ending depth", "9"}});
    ASSERT_TRUE(r->Ok());
    const CLineTrace* v = Line(doc, "VOL");
    ASSERT_NE(v, nullptr);
    // From the sample above 3 m to the one above the first at or below 9 m; the missing
    // diameter at 6 m is missing and adds nothing.
    const double a = 3.1415927 / 4;
    // Seven samples at 2 to 8 m. With a diameter of 1 m each metre adds a = 0.785 m^3, so 5 m has
    // 3a. The sample at 6 m is null and the one at 7 m has 4a, not 5a, because the gap's metre is
    // not made up later.
    const std::vector<float> expected{0, float(a), float(2 * a), float(3 * a), NullValue, float(4 * a), float(5 * a)};
    ASSERT_EQ(v->SampleCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(v->DepthAt(i), 2.0f + float(i), 1e-4);
        // Null is a marker and must be stored exactly, so it is compared for equality; the sums
        // are rounded floats and get a tolerance.
        if (IsNull(expected[i])) EXPECT_EQ(v->values[i], NullValue);
        else EXPECT_NEAR(v->values[i], expected[i], 1e-4) << i;
    }
}

// The first case leaves both selections empty and expects both messages from one run, so the
// checks do not stop at the first fault. The other two pick a log in API units, once as the outer
// and once as the inner diameter.
TEST(BhVolume, RefusesWithEveryMessage) {
    const struct {
        Given given;
        Texts messages;
    } cases[] = {
        {{}, {"Error: Please select an outer log.", "Error: Please name new log."}},
        {{{"Log to add", "V"}, {"Outer diameter log", "GR"}}, {"Error: Trace units must be of type length."}},
        {{{"Log to add", "V"}, {"Outer diameter log", "CAL"}, {"Inner diameter log", "GR"}},
         {"Error: Trace units must be of type length."}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        AddLine(doc, "CAL", "in", {0, 1}, {8, 8});
        AddLine(doc, "GR", "API", {0, 1}, {8, 8});
        auto r = RunMethod(doc, "bh-volume", c.given);
        EXPECT_EQ(r->sink.Texts(), c.messages);
        // The two inputs are still the whole document: a refused run adds no output log.
        EXPECT_EQ(doc.TraceCount(), 2u);
    }
}

// ---- salinity -----------------------------------------------------------------------------

TEST(Salinity, EquivalentNaClFromResistivityAndTemperature) {
    // 1 ohm-m at 25 C: exp(9.25 - 0.025 x 25 + 0.0000875 x 625).
    const double at1and25 = std::exp(9.25 - 0.625 + 0.0000875 * 625);
    // The reference value works out as exp(8.6797), about 5882 ppm. Several rows state the same
    // resistivity and temperature in other units and must all arrive at it. Doubling the
    // resistivity multiplies it by 2^-1.06 = 0.48, giving about 2821 ppm.
    const struct {
        const char* rUnits;
        float r;
        const char* tUnits;
        float t;
        // A negative number can mark a missing result because the formula is an exponential and so
        // yields positive values.
        double expected;  // < 0: missing
    } cases[] = {
        {"OHM-M", 1, "C", 25, at1and25},
        {"ohm-cm", 100, "DEG C", 25, at1and25},  // 100 ohm-cm = 1 ohm-m
        {"Ohm-m", 1, "DEG F", 77, at1and25},      // 77 F = 25 C
        {"OHM-MTRS", 1, "degFahrenheit", 77, at1and25},
        {"OHM-M", 2, "DEGC", 25, at1and25 * std::exp(-1.06 * std::log(2.0))},
        {"OHM-M", NullValue, "C", 25, -1},  // a missing input gives a missing salinity
        {"OHM-M", 1, "C", NullValue, -1},
        {"OHM-M", 0, "C", 25, -1},  // no logarithm of 0
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        AddLine(doc, "RM", c.rUnits, {10, 11, 12}, {c.r, c.r, c.r});
        AddLine(doc, "TEMP", c.tUnits, {10, 11, 12}, {c.t, c.t, c.t});
        auto r = RunMethod(doc, "salinity", {{"Select fluid resistivity log", "RM"}, {"Select temperature log", "TEMP"}});
        ASSERT_TRUE(r->Ok()) << c.rUnits << " " << c.tUnits;
        // No name is passed in, so the output is looked up under the name the method gives it.
        const CLineTrace* s = Line(doc, "Salinity");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->units, "ppm");
        EXPECT_EQ(s->scaleMax, 10000.0f);
        ASSERT_EQ(s->SampleCount(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(s->DepthAt(i), 10.0f + float(i), 1e-4);
            // Missing input and a resistivity of 0 must both end as the exact null marker, not as
            // an infinity or a very large salinity.
            if (c.expected < 0) EXPECT_EQ(s->values[i], NullValue);
            else EXPECT_NEAR(s->values[i], c.expected, c.expected * 1e-5) << c.rUnits << " " << c.tUnits;
        }
    }
}

// Selections are checked before units: the empty case reports two missing logs and nothing about
// units. When GR serves for both logs each unit check reports its own fault, and with a proper RM
// log only the temperature message is left.
TEST(Salinity, RefusesWithEveryMessage) {
    const struct {
        Given given;
        Texts messages;
    } cases[] = {
        {{}, {"Error: Please select a fluid resistivity log.", "Error: Please select a temperature log."}},
        {{{"Select fluid resistivity log", "GR"}, {"Select temperature log", "GR"}},
         {"Error: Fluid resistivity trace units must be of type resistivity.",
          "Error: Temperature trace units must be of type temperature."}},
        {{{"Select fluid resistivity log", "RM"}, {"Select temperature log", "GR"}},
         {"Error: Temperature trace units must be of type temperature."}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        AddLine(doc, "RM", "OHM-M", {0, 1}, {1, 1});
        AddLine(doc, "GR", "API", {0, 1}, {1, 1});
        auto r = RunMethod(doc, "salinity", c.given);
        EXPECT_EQ(r->sink.Texts(), c.messages);
        EXPECT_EQ(doc.TraceCount(), 2u);
    }
}

// ---- density compensation --------------------------------------------------------------------

TEST(DensityCompensation, EqualNearAndFarDensitiesNeedAlmostNoCompensation) {
    // Without mudcake both detectors see the formation: the compensated density is
    // within a few hundredths of it for both tools.
    for (const char* tool : {"HLP/HFP", "2GDA-1000"}) {
        // Densities across a usual formation range, so that a formula which fits at one density
        // but drifts at another is noticed.
        for (float rho : {2.0f, 2.3f, 2.65f}) {
            CStrataquillDoc doc;
            // The gap is in the near log alone. The far log is complete, so a null in the output's
            // middle sample shows that both readings are needed and neither stands in for the
            // other.
            AddLine(doc, "NEAR", "g/cc", {5, 6, 7}, {rho, NullValue, rho});
            AddLine(doc, "FAR", "g/cc", {5, 6, 7}, {rho, rho, rho});
            auto r = RunMethod(doc, "density-compensation",
                               {{"Near Density Trace", "NEAR"}, {"Far Density Trace", "FAR"}, {"Select Logging Tool", tool}});
            ASSERT_TRUE(r->Ok());
            const CLineTrace* c = Line(doc, "Comp Density");
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->units, "g/cc");
            ASSERT_EQ(c->SampleCount(), 3u);
            // The tolerance leaves room for the formulas' own offsets. For the 2GDA-1000, equal
            // densities of 2.0 give -0.015 + (2.9753 - 1.9712) x 2.0 = 1.9933, which is 0.007 off.
            EXPECT_NEAR(c->values[0], rho, 0.03) << tool;
            EXPECT_EQ(c->values[1], NullValue) << tool;  // missing near value
            EXPECT_NEAR(c->values[2], rho, 0.03) << tool;
        }
    }
}

// Runs both formulas on the same pair of readings, near 2.2 and far 2.4, where their results lie
// far enough apart to tell which one was used.
TEST(DensityCompensation, TheTwoToolFormulas) {
    CStrataquillDoc doc;
    AddLine(doc, "NEAR", "g/cc", {5}, {2.2f});
    AddLine(doc, "FAR", "g/cc", {5}, {2.4f});
    ASSERT_TRUE(RunMethod(doc, "density-compensation",
                          {{"Near Density Trace", "NEAR"}, {"Far Density Trace", "FAR"}, {"Select Logging Tool", "2GDA-1000"}})
                    ->Ok());
    // The linear formula of the 2GDA-1000: -0.0150 - 4.3366 + 7.1408 = 2.7892 g/cc.
    EXPECT_NEAR(Line(doc, "Comp Density")->values[0], -0.014985496 - 1.9711713 * 2.2 + 2.9753275 * 2.4, 1e-5);
    // A far density above the near one (mudcake lighter than the formation) gives a
    // compensated density above both.
    ASSERT_TRUE(RunMethod(doc, "density-compensation", {{"Near Density Trace", "NEAR"}, {"Far Density Trace", "FAR"}})->Ok());
    // The document already has the first run's output, so the second one is taken as the last
    // trace instead of being looked up by name. This run names no tool and therefore uses the
    // default.
    const auto* hlp = dynamic_cast<const CLineTrace*>(doc.traces.back().get());
    ASSERT_NE(hlp, nullptr);
    // The bounds are set so that the other formula's 2.7892 fails them; a default that moved to
    // the other tool would be caught here.
    EXPECT_GT(hlp->values[0], 2.4f);
    EXPECT_LT(hlp->values[0], 2.5f);
}

TEST(DensityCompensation, ChecksAndTheFourPiTool) {
    CStrataquillDoc doc;
    AddLine(doc, "NEAR", "g/cc", {5}, {2.2f});
    auto r = RunMethod(doc, "density-compensation", {});
    EXPECT_EQ(r->sink.Texts(), (Texts{"Error: Near trace not selected!", "Error: Far trace not selected!"}));
    // No traces are selected here either, yet the tool's message stands alone: the tool is checked
    // before the trace selections.
    r = RunMethod(doc, "density-compensation", {{"Select Logging Tool", "Four Pi"}});
    EXPECT_EQ(r->sink.Texts(), Texts{"Four pi compensation not yet available.  Consult Ardelune for more information."});
    EXPECT_FALSE(r->Ok());
    EXPECT_EQ(doc.TraceCount(), 1u);
}

// ---- gamma calibration ----------------------------------------------------------------------------

TEST(GammaCalibration, ConcentrationAndKFactorAreInverseToEachOther) {
    // A calibration pit: 100 units over 2..8 m, 10 elsewhere; samples every 0.5 m.
    CStrataquillDoc doc;
    // Samples at 0, 0.5, ... 10 m. Both limits of the pit fall on samples and count as inside,
    // which makes (8 - 2) / 0.5 + 1 = 13 samples of 100.
    auto d = Grid(0, 0.5f, 21);
    AddLine(doc, "GR", "API", d, ValuesOf(d, [](float z) { return z >= 2 && z <= 8 ? 100.0f : 10.0f; }));
    // Cleared after the input is added, so that the last check speaks for the two runs and not for
    // the setup.
    doc.modified = false;
    // The mean step divides the 10 m extent by the number of samples, 21, giving 0.476 and not the
    // 0.5 m between samples. The expected sum depends on this: 13 x 100 x 0.476 = 619.05.
    const double step = 10.0 / 21.0;  // the trace's mean step
    const double sum = 13 * 100 * step;
    auto r = RunMethod(doc, "gamma-calibration",
                       {{"Gamma Trace", "GR"}, {"Upper depth limit", "2"}, {"Lower depth limit", "8"},
                        {"K factor", "0.02"}, {"Compute", "Concentration"}});
    ASSERT_TRUE(r->Ok());
    const double q = ResultNumber(r->out, "Concentration");
    // Concentration is sum x K / thickness, here 619.05 x 0.02 / 6 = 2.0635.
    EXPECT_NEAR(q, sum * 0.02 / 6, 1e-6);
    // Feeds the concentration back to recover K = q x 6 / sum. std::to_string keeps six decimals,
    // so q is off by at most 0.0000005, which shifts K by far less than the tolerance.
    r = RunMethod(doc, "gamma-calibration",
                  {{"Gamma Trace", "GR"}, {"Upper depth limit", "2"}, {"Lower depth limit", "8"},
                   {"Concentration", std::to_string(q)}, {"Compute", "K Factor"}});
    ASSERT_TRUE(r->Ok());
    EXPECT_NEAR(ResultNumber(r->out, "K factor"), 0.02, 1e-6);
    // The calibration reports numbers and leaves the document as it was: no new trace and no
    // modified flag.
    EXPECT_EQ(doc.TraceCount(), 1u);
    EXPECT_FALSE(doc.modified);
}

TEST(GammaCalibration, RefusesAnIntervalWithoutExtentOrWithoutValues) {
    const struct {
        Given given;
        Texts messages;
    } cases[] = {
        {{}, {"Error: Gamma trace not selected!"}},
        {{{"Gamma Trace", "GR"}, {"Upper depth limit", "3"}, {"Lower depth limit", "3"}},
         {"Error: The lower depth limit must be deeper than the upper depth limit."}},
        {{{"Gamma Trace", "GR"}, {"Upper depth limit", "20"}, {"Lower depth limit", "30"}},
         {"Error: The gamma trace has no values between the depth limits."}},
        {{{"Gamma Trace", "GR"}, {"Upper depth limit", "6"}, {"Lower depth limit", "9"}},  // missing values only
         {"Error: The gamma trace has no values between the depth limits."}},
        {{{"Gamma Trace", "GR"}, {"Upper depth limit", "0"}, {"Lower depth limit", "1"}, {"Compute", "K Factor"}},
         {"Error: The gamma values between the depth limits add up to zero."}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        // The log has zeros at 0 and 1 m, values of 5 from 2 to 5 m, nulls from 6 to 9 m and a
        // last 5 at 10 m. The interval 6 to 9 therefore finds samples but no values, and 0 to 1
        // finds values whose sum is 0, by which the K factor cannot be divided.
        AddLine(doc, "GR", "API", Grid(0, 1, 11), {0, 0, 5, 5, 5, 5, NullValue, NullValue, NullValue, NullValue, 5});
        auto r = RunMethod(doc, "gamma-calibration", c.given);
        EXPECT_EQ(r->out.status, CMethodRunOutcome::Status::Refused);
        EXPECT_EQ(r->sink.Texts(), c.messages);
    }
}

// ---- normal resistivity borehole corrections ------------------------------------------------------

TEST(ResistivityBhCorrections, CorrectsEachChosenLogWithTheFluidResistivityAndCaliper) {
    // Ra 100 and 5 ohm-m against Rm 10 ohm-m, caliper 8 in, AM 16 in: the polynomial
    // of each contrast branch.
    const struct {
        const char* what;
        const char* units;
        float value;
        // The spacing is text, as typed in the dialog. 40.64 cm / 2.54 = 16 in, and a caliper of
        // 203.2 mm is 8 in, so those two rows must repeat the first row's result.
        const char* spacing;
        const char* spacingUnits;
        const char* calUnits;
        float cal;
        double expected;  // < 0: missing
    } cases[] = {
        {"r >= 1", "OHM-M", 100, "16", "Inches", "IN", 8, 101.62680924681348},
        {"r < 1", "ohm-m", 5, "16", "Inches", "IN", 8, 5.407659674397795},
        {"micromho/cm", "umho/cm", 100, "16", "Inches", "IN", 8, -2},  // 100 umho/cm = 100 ohm-m
        {"spacing in cm", "OHM-M", 100, "40.64", "Centimeters", "IN", 8, 101.62680924681348},
        {"caliper in mm", "OHM-M", 100, "16", "Inches", "MM", 203.2f, 101.62680924681348},
        {"conductivity 0", "mmho/m", 0, "16", "Inches", "IN", 8, -1},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        AddLine(doc, "RES", c.units, {1, 2, 3}, {c.value, c.value, c.value});
        // A plain 100 ohm-m log corrected in the same run. The conductivity row is compared with
        // it, which tests the conversion to resistivity apart from the polynomial.
        AddLine(doc, "REF", "OHM-M", {1, 2, 3}, {100, 100, 100});
        AddLine(doc, "CAL", c.calUnits, {1, 2, 3}, {c.cal, c.cal, c.cal});
        AddLine(doc, "RM", "OHM-M", {1, 2, 3}, {10, NullValue, 10});
        // One unit setting serves both spacings, so in the centimetre row REF is corrected for 16
        // cm. That does no harm, as REF's values are used only in the row marked -2, which is in
        // inches.
        auto r = RunMethod(doc, "resistivity-bh-corrections",
                           {{"First Trace", "RES"}, {"AM Spacing 1", c.spacing}, {"AM Spacing Units", c.spacingUnits},
                            {"Third Trace", "REF"}, {"AM Spacing 3", "16"}, {"Caliper Trace", "CAL"},
                            {"Fluid Resistivity Trace", "RM"}});
        ASSERT_TRUE(r->Ok()) << c.what << ::testing::PrintToString(r->sink.Texts());
        // Only the chosen lists give outputs: the empty second list is passed over.
        EXPECT_EQ(r->out.result.added, (Texts{"Corr RES", "Corr REF"})) << c.what;
        const CLineTrace* out = Line(doc, "Corr RES");
        const CLineTrace* ref = Line(doc, "Corr REF");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->units, "ohm-m");
        ASSERT_EQ(out->SampleCount(), 3u);
        EXPECT_EQ(out->values[1], NullValue) << c.what;  // no fluid resistivity at 2 m
        // The outer two samples; the middle one has no fluid resistivity and was checked above.
        for (size_t i : {0u, 2u}) {
            // Two markers with different meanings: -1 expects null, since zero conductivity has no
            // finite resistivity, and -2 expects the value of the reference log.
            if (c.expected == -1) EXPECT_EQ(out->values[i], NullValue) << c.what;
            else if (c.expected == -2) EXPECT_FLOAT_EQ(out->values[i], ref->values[i]) << c.what;
            else EXPECT_NEAR(out->values[i], c.expected, 1e-3) << c.what;
        }
    }
}

TEST(ResistivityBhCorrections, ChecksThatKeepTheDialogOpenAndUnitChecksThatEndIt) {
    const struct {
        Given given;
        Texts messages;
        // Missing selections, a zero spacing and a number outside its range end as Refused. Logs
        // whose units are of the wrong type end as Failed.
        CMethodRunOutcome::Status status;
    } cases[] = {
        {{},
         {"Error: Please select at least one log to correct.", "Error: Please select a fluid resistivity log.",
          "Error: Please select a caliper log."},
         CMethodRunOutcome::Status::Refused},
        {{{"Second Trace", "RES"}, {"Caliper Trace", "CAL"}, {"Fluid Resistivity Trace", "RM"}},
         {"Error: AM Spacings must be greater than zero."},
         CMethodRunOutcome::Status::Refused},
        {{{"First Trace", "RES"}, {"AM Spacing 1", "16"}, {"Caliper Trace", "RM"}, {"Fluid Resistivity Trace", "RM"}},
         {"Error: Caliper trace units must be of type length."},
         CMethodRunOutcome::Status::Failed},
        {{{"First Trace", "CAL"}, {"AM Spacing 1", "16"}, {"Caliper Trace", "CAL"}, {"Fluid Resistivity Trace", "RM"}},
         {"Error: Resitivity traces must be of type resistivity-conductivity."},
         CMethodRunOutcome::Status::Failed},
        {{{"First Trace", "RES"}, {"AM Spacing 1", "1001"}}, {"Enter a number between 0 and 1000."},
         CMethodRunOutcome::Status::Refused},
    };
    // The last row selects neither a caliper nor a fluid log, yet reports just the spacing of
    // 1001: typed values are held against their ranges before the method makes its own checks.
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        AddLine(doc, "RES", "OHM-M", {1, 2}, {10, 10});
        AddLine(doc, "CAL", "IN", {1, 2}, {8, 8});
        AddLine(doc, "RM", "OHM-M", {1, 2}, {1, 1});
        auto r = RunMethod(doc, "resistivity-bh-corrections", c.given);
        EXPECT_EQ(r->out.status, c.status);
        EXPECT_EQ(r->sink.Texts(), c.messages);
        EXPECT_EQ(doc.TraceCount(), 3u);
    }
}

}  // namespace
