/*
 * Tests the methods that create, edit, shift, filter, cut and merge traces, with expected numbers
 * worked out by hand. Each case builds a small document with AddLine, calls RunMethod with key and
 * value texts, and then reads the trace back from the same document. The pointers from AddLine
 * stay in use after a run, so these tests rely on methods changing a trace in place. Refused runs
 * are judged by the messages in the recording sink and by what the document still holds. Several
 * expectations rest on the mean step, which is the depth span divided by the number of samples.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/ImageTrace.h"
#include "processing/ProcessingTestUtil.h"

namespace {

using namespace sq;
using namespace sqtest;

using Texts = std::vector<std::string>;

// The size is asserted first because the loop indexes the trace by the expected length. ASSERT
// leaves this helper but not the test that called it, so the caller carries on with its next
// check.
void ExpectValues(const CLineTrace& t, const std::vector<float>& expected, const std::string& what) {
    ASSERT_EQ(t.values.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        // A missing sample must hold NullValue exactly, since it is a marker and not a
        // measurement; a tolerance has a meaning for real values alone.
        if (IsNull(expected[i])) EXPECT_EQ(t.values[i], NullValue) << what << " [" << i << "]";
        else EXPECT_NEAR(t.values[i], expected[i], 1e-4) << what << " [" << i << "]";
    }
}

// Takes the base class, so it serves line and image traces alike. DepthAt is compared with the
// numbers handed to AddLine, that is, with display depths.
void ExpectDepths(const CTrace& t, const std::vector<float>& expected, const std::string& what) {
    ASSERT_EQ(t.SampleCount(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(t.DepthAt(i), expected[i], 1e-4) << what << " [" << i << "]";
}

// ---- create / edit ----------------------------------------------------------------------

TEST(CreateLog, ANewLogIsARampFromTheTopDepthWhileNotDeeperThanOneStepBelowTheBottom) {
    // The ramp rises by (end value - beginning value) / (bottom - top) per metre. In the first
    // case that is 10 per metre, or 5 for a step of 0.5, and the samples run on to 1.5 m, one step
    // below the bottom. In the second case the depths come the wrong way round, yet 10 still
    // belongs to the shallower one.
    const struct {
        bool withReference;  // a first trace whose mean step is 0.5 m
        float top, bottom, vb, ve;
        std::vector<float> depths, values;
    } cases[] = {
        {true, 0, 1, 10, 20, {0, 0.5f, 1, 1.5f}, {10, 15, 20, 25}},
        {true, 1, 0, 10, 20, {0, 0.5f, 1, 1.5f}, {10, 15, 20, 25}},  // depths in either order
        {false, 0, 0.1f, 0, 1, {0, 0.05f, 0.1f, 0.15f}, {0, 0.5f, 1, 1.5f}},  // no trace: step 0.05
        {true, 2, 2, 7, 9, {2, 2.5f}, {7, 7}},  // no extent: a flat log, no division by zero
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        // The depths are uneven on purpose: 2.0 m over 4 samples gives a mean step of 0.5, while
        // 2.0 m over the 3 intervals would give 0.67 and fail the expected depths.
        if (c.withReference) AddLine(doc, "REF", "", {0, 0.6f, 1.3f, 2.0f}, {1, 1, 1, 1});
        // Numbers travel as text, and std::to_string writes six decimals, so 0.05f arrives as
        // 0.050000. The tolerance in the helpers has room for that.
        auto r = RunMethod(doc, "create-log",
                           {{"Log to create or change", "NEW"},
                            {"Units for new trace", "u"},
                            {"Beginning depth", std::to_string(c.top)},
                            {"Ending depth", std::to_string(c.bottom)},
                            {"Beginning log value", std::to_string(c.vb)},
                            {"Ending log value", std::to_string(c.ve)}});
        ASSERT_TRUE(r->Ok());
        const CLineTrace* t = Line(doc, "NEW");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->units, "u");
        EXPECT_EQ(r->out.result.added, Texts{"NEW"});
        ExpectDepths(*t, c.depths, "create");
        ExpectValues(*t, c.values, "create");
    }
}

TEST(CreateLog, TheMaximumDepthOptionNeedsATrace) {
    CStrataquillDoc doc;
    // The option is tried on an empty document, where there is no depth range to take over. The
    // refusal must come before a trace is added.
    auto r = RunMethod(doc, "create-log", {{"Log to create or change", "N"}, {"Use maximum existing depth settings", "1"}});
    EXPECT_FALSE(r->Ok());
    EXPECT_EQ(r->sink.Texts(), Texts{"Error: At least one trace must be present to use the maximum depth option."});
    EXPECT_EQ(doc.TraceCount(), 0u);
}

TEST(CreateLog, EditingSetsARampOverTheRangeAndExtendsTheTraceWhereTheRangeGoesBeyondIt) {
    // The edited trace: 0 .. 10 m, 11 samples of 0; its mean step is 10/11 m.
    const float s = 10.0f / 11.0f;
    // Values advance by the mean step s, not by the real spacing of 1 m. Inside, the ramp is 10
    // per metre, so the sample at 5 m gets 30 and the one at 4 m gets 30 - 9.09 = 20.91. Above,
    // new samples are added s apart until the top of -3 is passed: -3s is -2.73 and falls short,
    // -4s is -3.64 and ends it. Below, the ramp starts with 0 at 8 m and runs down past 13 m.
    const struct {
        const char* what;
        float top, bottom, vb, ve;
        std::vector<float> depths, values;  // empty depths: unchanged depths
    } cases[] = {
        // From the last sample not below the bottom upwards, from ve, one sample past the top.
        {"inside", 2, 5, 0, 30, {}, {0, 30 - 4 * s * 10, 30 - 3 * s * 10, 30 - 2 * s * 10, 30 - s * 10, 30, 0, 0, 0, 0, 0}},
        {"above",
         -3, 2, 0, 50,
         {-4 * s, -3 * s, -2 * s, -s, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {50 - 6 * s * 10, 50 - 5 * s * 10, 50 - 4 * s * 10, 50 - 3 * s * 10, 50 - 2 * s * 10, 50 - s * 10, 50, 0, 0, 0,
          0, 0, 0, 0, 0}},
        {"below",
         8, 13, 0, 50,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10 + s, 10 + 2 * s, 10 + 3 * s, 10 + 4 * s},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, s * 10, 2 * s * 10, 3 * s * 10, 4 * s * 10, 5 * s * 10, 6 * s * 10}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        auto d = Grid(0, 1, 11);
        CLineTrace* t = AddLine(doc, "LOG", "", d, std::vector<float>(11, 0.0f));
        auto r = RunMethod(doc, "create-log",
                           {{"Log to create or change", "LOG"},
                            {"Beginning depth", std::to_string(c.top)},
                            {"Ending depth", std::to_string(c.bottom)},
                            {"Beginning log value", std::to_string(c.vb)},
                            {"Ending log value", std::to_string(c.ve)}});
        ASSERT_TRUE(r->Ok()) << c.what;
        // An existing name makes this an edit, so the log is reported as changed and not as added,
        // and the trace count stays at one.
        EXPECT_EQ(r->out.result.changed, Texts{"LOG"});
        EXPECT_EQ(doc.TraceCount(), 1u);
        // d is the grid the trace was built with, so an empty list in the table demands that no
        // depth has moved.
        ExpectDepths(*t, c.depths.empty() ? d : c.depths, c.what);
        ExpectValues(*t, c.values, c.what);
    }
}

TEST(CreateLog, AnEditThatDoesNotMeetTheTraceIsRefusedAndChangesNothing) {
    CStrataquillDoc doc;
    CLineTrace* t = AddLine(doc, "LOG", "", Grid(0, 1, 11), std::vector<float>(11, 3.0f));
    // Cleared once the document is built, so the last check sees nothing but what the refused run
    // did.
    doc.modified = false;
    // The trace ends at 10 m and the range begins at 20 m, which would leave a hole between them.
    auto r = RunMethod(doc, "create-log",
                       {{"Log to create or change", "LOG"}, {"Beginning depth", "20"}, {"Ending depth", "30"}});
    EXPECT_FALSE(r->Ok());
    EXPECT_EQ(r->sink.Texts(), Texts{"Error: Depths must be contiguous."});
    ExpectValues(*t, std::vector<float>(11, 3.0f), "refused");
    EXPECT_FALSE(doc.modified);
}

// ---- depth shift --------------------------------------------------------------------

TEST(DepthShift, EveryDepthBecomesDepthTimesMultiplierPlusShift) {
    // The multiplier is applied before the shift: with 1.5 and -0.5, a depth of 2 becomes 3 - 0.5
    // = 2.5, where shifting first would give 2.25. With -1 and 1, depth 3 becomes -2 and has to
    // move to the front, taking its value 30 along.
    const struct {
        const char* shift;
        const char* multiplier;
        std::vector<float> depths, values;
    } cases[] = {
        {"0", "1", {1, 2, 3}, {10, 20, 30}},
        {"5", "1", {6, 7, 8}, {10, 20, 30}},
        {"0", "2", {2, 4, 6}, {10, 20, 30}},
        {"-0.5", "1.5", {1, 2.5f, 4}, {10, 20, 30}},
        // A negative multiplier turns the order round; the samples stay in increasing order.
        {"1", "-1", {-2, -1, 0}, {30, 20, 10}},
    };
    for (const auto& c : cases) {
        // The same numbers are expected in both units, so the shift counts in the unit of the
        // trace: 5 moves a trace in feet by 5 feet, not by 5 metres.
        for (int32_t unit : {kMeters, kFeet}) {
            CStrataquillDoc doc;
            CLineTrace* t = AddLine(doc, "T", "", {1, 2, 3}, {10, 20, 30}, unit);
            auto r = RunMethod(doc, "depth-shift",
                               {{"Select Trace", "T"}, {"Enter amount to depth shift trace", c.shift},
                                {"Enter Depth Multiplier", c.multiplier}});
            ASSERT_TRUE(r->Ok());
            EXPECT_EQ(r->out.result.changed, Texts{"T"});
            ExpectDepths(*t, c.depths, c.multiplier);
            ExpectValues(*t, c.values, c.multiplier);
        }
    }
}

TEST(DepthShift, RefusesNoTraceAMultiplierOfZeroAndValuesOutOfRange) {
    // The first two messages come with "Error: " in front, the range message does not. A shift of
    // 10001 lies just past the limit.
    const struct {
        std::vector<std::pair<std::string, std::string>> given;
        Texts messages;
    } cases[] = {
        {{}, {"Error: You must select a trace."}},
        {{{"Select Trace", "T"}, {"Enter Depth Multiplier", "0"}}, {"Error: The depth multiplier must not be 0."}},
        {{{"Select Trace", "T"}, {"Enter amount to depth shift trace", "10001"}}, {"Enter a number between -10000 and 10000."}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        CLineTrace* t = AddLine(doc, "T", "", {1, 2, 3}, {10, 20, 30});
        auto r = RunMethod(doc, "depth-shift", c.given);
        EXPECT_EQ(r->out.status, CMethodRunOutcome::Status::Refused);
        EXPECT_EQ(r->sink.Texts(), c.messages);
        // The depths are read back after each refusal, because a message alone would not show that
        // the trace was left as it was.
        ExpectDepths(*t, {1, 2, 3}, "refused");
    }
}

// ---- filter ---------------------------------------------------------------------------

TEST(Filter, AveragesOver2nPlus1SamplesWithMirroredEnds) {
    const float N = NullValue;
    // Mirroring leaves out the end sample itself: with half width 1, the first value is (2 + 1 +
    // 2) / 3 and the last (4 + 5 + 4) / 3. For {2, 4} and half width 3, the window around the
    // first sample reads 4 2 4 2 4 2 4, which makes 22 / 7. Dividing by the number of values
    // present, not by the window size, gives 3 for the 4 beside a missing sample: (2 + 4) / 2.
    const struct {
        std::vector<float> values;
        const char* half;
        std::vector<float> expected;
    } cases[] = {
        {{1, 2, N, 4, 5}, "0", {1, 2, N, 4, 5}},  // half width 0 keeps every value
        {{1, 2, 3, 4, 5}, "1", {5.0f / 3, 2, 3, 4, 13.0f / 3}},
        {{1, 2, 3, 4, 5}, "2", {(3 + 2 + 1 + 2 + 3) / 5.0f, (2 + 1 + 2 + 3 + 4) / 5.0f, 3, (2 + 3 + 4 + 5 + 4) / 5.0f,
                                (3 + 4 + 5 + 4 + 3) / 5.0f}},
        // Missing neighbours are left out of the average; a missing sample stays missing.
        {{1, N, 3}, "1", {1, N, 3}},
        {{2, 4, N, 8}, "1", {(4 + 2 + 4) / 3.0f, 3, N, 8}},
        // Traces shorter than the window: the mirroring repeats inside the trace.
        {{2, 4}, "3", {22.0f / 7, 20.0f / 7}},
        {{7}, "5", {7}},
        {{N, N, N}, "1", {N, N, N}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        CLineTrace* t = AddLine(doc, "T", "", Grid(0, 1, c.values.size()), c.values);
        auto r = RunMethod(doc, "filter", {{"Select Trace", "T"}, {"Enter number of points in half filter", c.half}});
        ASSERT_TRUE(r->Ok());
        ExpectValues(*t, c.expected, std::string("half ") + c.half);
    }
}

TEST(Filter, SmoothsNoiseTowardsTheUnderlyingCurve) {
    // A straight line with alternating noise: an average over an odd window of 2n + 1
    // samples leaves the line with a residue of 1/(2n+1) of the noise.
    CStrataquillDoc doc;
    std::vector<float> values;
    // The noise is -1 at even and +1 at odd positions, so neighbours cancel in pairs and an odd
    // window leaves one of them over.
    for (int i = 0; i < 200; ++i) values.push_back(0.5f * i + ((i % 2) ? 1.0f : -1.0f));
    CLineTrace* t = AddLine(doc, "T", "", Grid(0, 1, 200), values);
    ASSERT_TRUE(RunMethod(doc, "filter", {{"Select Trace", "T"}, {"Enter number of points in half filter", "10"}})->Ok());
    // Half width 10 averages 21 samples, which leaves 1/21 of the noise. The first and last 10
    // samples are skipped, because mirroring bends a sloping line there; the extra 1e-4 covers
    // float rounding.
    for (int i = 10; i < 190; ++i) EXPECT_NEAR(t->values[size_t(i)], 0.5f * i, 1.0 / 21 + 1e-4) << i;
}

TEST(Filter, RefusesWithoutATraceAndAHalfWidthBeyond25) {
    CStrataquillDoc doc;
    AddLine(doc, "T", "", {0, 1}, {1, 2});
    // An empty list of parameters reaches the method's own check, which asks for a trace.
    EXPECT_EQ(RunMethod(doc, "filter", {})->sink.Texts(), Texts{"Error: You must select a trace."});
    // 26 is the first half width past the limit.
    EXPECT_EQ(RunMethod(doc, "filter", {{"Select Trace", "T"}, {"Enter number of points in half filter", "26"}})->sink.Texts(),
              Texts{"Enter an integer between 0 and 25."});
}

// ---- depth cutoff ---------------------------------------------------------------------------

TEST(DepthCutoff, RemovesTheSamplesAboveTheTopAndBelowTheBottom) {
    // Both limits are inclusive: 2 to 4 keeps the samples at 2 and at 4. With a top of 4 and a
    // bottom of 1, no depth satisfies both, so the trace ends up empty. That counts as a normal
    // run and not as a refusal.
    const struct {
        const char* top;
        const char* bottom;
        std::vector<float> depths;
    } cases[] = {
        {"0", "10000", {0, 1, 2, 3, 4, 5}},
        {"2", "4", {2, 3, 4}},
        {"1.5", "3.5", {2, 3}},
        {"6", "10", {}},  // a top below the last depth empties the trace
        {"4", "1", {}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        CLineTrace* t = AddLine(doc, "T", "", Grid(0, 1, 6), {0, 10, 20, 30, 40, 50});
        auto img = std::make_unique<CImageTrace>("IMG", 0.0f, 100.0f, "");
        // Each image row holds its own depth as its single value, so a surviving row can be
        // matched to the depth it belongs to.
        for (int i = 0; i < 6; ++i) img->AppendVector(float(i), std::vector<uint16_t>{uint16_t(i)});
        CImageTrace* image = static_cast<CImageTrace*>(doc.AddTrace(std::move(img), kImageTraceKind, 1));
        // The two traces are cut by separate runs on one document, and each run may report no
        // trace but its own.
        for (const char* name : {"T", "IMG"}) {
            auto r = RunMethod(doc, "depth-cutoff",
                               {{"Select Trace", name}, {"Enter top depth limit", c.top}, {"Enter bottom depth limit", c.bottom}});
            ASSERT_TRUE(r->Ok());
            EXPECT_EQ(r->out.result.changed, Texts{name});
        }
        ExpectDepths(*t, c.depths, c.top);
        ExpectDepths(*image, c.depths, c.top);
        for (size_t i = 0; i < c.depths.size(); ++i) {
            // The values were set to ten times the depth, so this shows that depths and values
            // were removed together and did not slip against each other.
            EXPECT_FLOAT_EQ(t->values[i], c.depths[i] * 10);
            EXPECT_EQ(image->vectors[i], std::vector<uint16_t>{uint16_t(c.depths[i])});
        }
        // The loop above looks at the expected rows alone. Without this count, rows left behind
        // after them would go unnoticed.
        EXPECT_EQ(image->vectors.size(), c.depths.size());
    }
}

// ---- depth merge -------------------------------------------------------------------------------

struct CMergeCase {
    const char* what;
    // A is the log that starts higher up in each case, and B the one that reaches deeper. bFirst
    // against aLast decides the kind of case: equal means touching, smaller an overlap, larger a
    // gap.
    float aFirst, aLast, bFirst, bLast;
    bool chooseBFirst;  // the deeper log chosen as the first
    // The texts of the two choices as the method knows them. Both are given in each case, although
    // an overlap and a gap do not occur together.
    const char* overlap;
    const char* open;
    // The expected merged value at a depth, given the two logs' values f_A(z) = z and
    // f_B(z) = 100 + z.
    float (*expected)(float z);
};

TEST(DepthMerge, JoinsTheShallowAndTheDeepLog) {
    // B's values lie 100 above A's, so a merged value shows at once which log it came from. At the
    // seam the top log wins: with deeper values preferred, depth 4 still gives 4 and not 104. In
    // the gap, the line runs from 3 at 3 m to 107 at 7 m, so depth 5 gives 3 + 104 * 2 / 4 = 55.
    const CMergeCase cases[] = {
        // Touching exactly: the overlap branch; the shared depth from the top log.
        {"touching", 0, 5, 5, 10, false, "Use shallow log values", "Interpolate between values",
         [](float z) { return z <= 5 ? z : 100 + z; }},
        {"overlap, shallow", 0, 6, 4, 10, false, "Use shallow log values", "Interpolate between values",
         [](float z) { return z <= 6 ? z : 100 + z; }},
        {"overlap, deeper", 0, 6, 4, 10, false, "Use deeper log values", "Interpolate between values",
         [](float z) { return z <= 4 ? z : 100 + z; }},
        // The same, with the deeper log chosen first.
        {"overlap, shallow, reversed", 0, 6, 4, 10, true, "Use shallow log values", "Interpolate between values",
         [](float z) { return z <= 6 ? z : 100 + z; }},
        {"overlap, deeper, reversed", 0, 6, 4, 10, true, "Use deeper log values", "Interpolate between values",
         [](float z) { return z <= 4 ? z : 100 + z; }},
        // A gap from 3 to 7: straight between the last value above and the first below.
        {"gap, interpolated", 0, 3, 7, 10, false, "Use shallow log values", "Interpolate between values",
         [](float z) { return z <= 3 ? z : z < 7 ? 3 + (107 - 3) * (z - 3) / 4 : 100 + z; }},
        {"gap, open", 0, 3, 7, 10, false, "Use shallow log values", "Leave interval open",
         [](float z) { return z <= 3 ? z : z < 7 ? NullValue : 100 + z; }},
        {"gap, open, reversed", 0, 3, 7, 10, true, "Use shallow log values", "Leave interval open",
         [](float z) { return z <= 3 ? z : z < 7 ? NullValue : 100 + z; }},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        // The + 1 takes in the last depth: 0 to 5 by 0.5 is 10 intervals and 11 samples. The
        // differing steps of 0.5 and 0.25 let the test see which step the merged log takes.
        auto da = Grid(c.aFirst, 0.5f, size_t((c.aLast - c.aFirst) / 0.5f) + 1);
        auto db = Grid(c.bFirst, 0.25f, size_t((c.bLast - c.bFirst) / 0.25f) + 1);
        CLineTrace* a = AddLine(doc, "A", "API", da, ValuesOf(da, [](float z) { return z; }), kMeters, 1);
        // Set apart from the value B keeps, so the check on the merged log can tell whose scale
        // was taken. Unit and track differ between the two logs for the same reason.
        a->scaleMin = -5;
        AddLine(doc, "B", "cps", db, ValuesOf(db, [](float z) { return 100 + z; }), kMeters, 2);
        // Reversing the choice must not alter the result, since the method has to find out from
        // the depths which log lies on top.
        auto r = RunMethod(doc, "depth-merge",
                           {{"Select logs to merge 1", c.chooseBFirst ? "B" : "A"},
                            {"Select logs to merge 2", c.chooseBFirst ? "A" : "B"},
                            {"Enter name for merged log", "M"}, {"Overlapping interval", c.overlap},
                            {"Open interval", c.open}});
        ASSERT_TRUE(r->Ok()) << c.what;
        const CLineTrace* m = Line(doc, "M");
        ASSERT_NE(m, nullptr);
        // Unit, scale and track of the top log; the smaller mean step.
        EXPECT_EQ(m->units, "API");
        EXPECT_EQ(m->scaleMin, -5);
        EXPECT_EQ(m->trackIndex, 1);
        EXPECT_NEAR(m->FirstDepth(), 0, 1e-5) << c.what;
        EXPECT_LE(m->LastDepth(), 10.0f + 1e-4f) << c.what;
        // The merged grid starts at 0 and need not land on 10. It may stop short by less than one
        // step, and the steps in these cases are at most 0.24, so 9.7 leaves enough room.
        EXPECT_GT(m->LastDepth(), 9.7f) << c.what;
        // Mean steps are smaller than the spacing: in the touching case A has 5 / 11 = 0.455 and B
        // has 5 / 21 = 0.238, so the merged log advances by 0.238.
        const double step = std::min(a->MeanStep(), Line(doc, "B")->MeanStep());
        for (size_t i = 0; i < m->SampleCount(); ++i) {
            const float z = m->DepthAt(i);
            EXPECT_NEAR(z, step * double(i), 1e-4);
            const float e = c.expected(z);
            if (IsNull(e)) EXPECT_EQ(m->values[i], NullValue) << c.what << " at " << z;
            else EXPECT_NEAR(m->values[i], e, 2e-3) << c.what << " at " << z;
        }
    }
}

// Each case lacks something the merge needs, and the logs themselves are fine.
TEST(DepthMerge, RefusesWithTheDialogsMessages) {
    // The last case expects two messages in this order, so the checks must go on after the first
    // fault and not stop there.
    const struct {
        std::vector<std::pair<std::string, std::string>> given;
        Texts messages;
    } cases[] = {
        {{{"Select logs to merge 1", "A"}, {"Enter name for merged log", "M"}}, {"Error: you must select 2 logs to merge."}},
        {{{"Select logs to merge 1", "A"}, {"Select logs to merge 2", "A"}, {"Enter name for merged log", "M"}},
         {"Error: you must select 2 different logs to merge."}},
        {{{"Select logs to merge 1", "A"}, {"Select logs to merge 2", "B"}}, {"Error: you must name the merged log."}},
        {{}, {"Error: you must select 2 logs to merge.", "Error: you must name the merged log."}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        AddLine(doc, "A", "", {0, 1}, {1, 2});
        AddLine(doc, "B", "", {2, 3}, {1, 2});
        auto r = RunMethod(doc, "depth-merge", c.given);
        EXPECT_EQ(r->sink.Texts(), c.messages);
        // Still the two source logs, so a refused merge has added nothing.
        EXPECT_EQ(doc.TraceCount(), 2u);
    }
}

}  // namespace
