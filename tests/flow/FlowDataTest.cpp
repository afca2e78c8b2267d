// Unit spellings, begin times, the dialog's checks and the preparation of flow units.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "testing/FlowRecords.h"
#include "flow/FlowData.h"
#include "flow/FlowProcess.h"
#include "processing/Method.h"

using namespace sq;

namespace {

// The document owns the trace, so the returned pointer is good only while the trace stays in it.
CLineTrace* AddLine(CStrataquillDoc& doc, const std::string& name, const std::string& units,
                    const std::vector<std::pair<float, float>>& samples, int32_t verticalUnit = kMeters) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
    t->verticalUnit = verticalUnit;
    for (auto [d, v] : samples) t->AppendSample(d, v);
    return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, 0));
}

using Given = std::vector<std::pair<std::string, std::string>>;

// Takes the same label and text pairs as the command line and runs the method found by name, so
// the dialog checks and the processing are both exercised.
CMethodRunOutcome RunFlowMethod(CStrataquillDoc& doc, CRecordingSink& sink, const Given& given, int index = -1) {
    CMethodContext ctx(doc, sink);
    ctx.depthIndex = index;
    return RunMethodWithText(*FindMethod("flow"), ctx, given);
}

}  // namespace

// Factors lead to cubic metres per second, seconds and metres. Case does not matter, but spellings
// come from a fixed list: HRS is known and HR is not, METERS is and M is not.
TEST(FlowData, UnitSpellingsGiveTheirFactors) {
    struct Case {
        const char* text;
        // Each row carries its own lookup function, so one loop serves three quantities.
        std::optional<double> (*lookup)(const std::string&);
        double factor;  // 0: not a spelling of that quantity
    };
    const Case cases[] = {
        {"GPM", FlowUnitFactor, 6.30833383e-05},       {"CMM", FlowUnitFactor, 0.0166666675},
        {"l/s", FlowUnitFactor, 0.001},                {"LITERS/MINUTE", FlowUnitFactor, 1.66666669e-05},
        {"LTRS/D", FlowUnitFactor, 1.15740741e-08},    {"GALLONS/HOUR", FlowUnitFactor, 1.05138895e-06},
        {"CUBIC FEET/DAY", FlowUnitFactor, 3.27777769e-07}, {"CFS", FlowUnitFactor, 0.02832},
        {"CUBIC MTRS/MIN", FlowUnitFactor, 0.0166666675}, {"CMD", FlowUnitFactor, 1.15740741e-05},
        {"CM/S", FlowUnitFactor, 0},                   {"M3/S", FlowUnitFactor, 0},
        {"L/HR", FlowUnitFactor, 0},                   {"MIN", TimeUnitFactor, 60},
        {"hrs", TimeUnitFactor, 3600},                 {"HR", TimeUnitFactor, 0},
        {"DAYS", TimeUnitFactor, 86400},               {"M", LengthUnitFactor, 0},
        {"METERS", LengthUnitFactor, 1},               {"in", LengthUnitFactor, 0.0254},
        {"FEET", LengthUnitFactor, 0.3048},            {"MM", LengthUnitFactor, 0.001},
    };
    for (const auto& c : cases) {
        const auto f = c.lookup(c.text);
        if (c.factor == 0) {
            EXPECT_FALSE(f.has_value()) << c.text;
        } else {
            ASSERT_TRUE(f.has_value()) << c.text;
            // The comparison is made in single precision because the expected factors are given to
            // about that many digits.
            EXPECT_FLOAT_EQ(static_cast<float>(*f), static_cast<float>(c.factor)) << c.text;
        }
    }
}

TEST(FlowData, BeginTimesAreCheckedAndParsed) {
    // Fields are read in base 60 from the right, so 1:30 is 90 s and four fields reach 60 x 60 x
    // 60 = 216000 s. Signs, commas, brackets and letters are refused.
    struct Case {
        const char* text;
        bool valid;
        double seconds;
    };
    const Case cases[] = {{"01:30:15", true, 5415}, {"90", true, 90},       {"1:30", true, 90},
                          {"1h30", false, 0},       {"00:10:00", true, 600}, {"1:00:00:00", true, 216000},
                          {"12.5", true, 12.5},     {"-5", false, 0},        {"1,5", false, 0},
                          {"(3)", false, 0},        {" 1: 2: 3", true, 3723}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidBeginTime(c.text), c.valid) << c.text;
        // A refused text is not parsed, since ParseBeginTime is meant for text that has passed the
        // check.
        if (c.valid) {
            EXPECT_DOUBLE_EQ(ParseBeginTime(c.text), c.seconds) << c.text;
        }
    }
    // Hours are padded with a blank instead of a zero, and the blank is accepted again on input.
    EXPECT_EQ(FormatBeginTime(5415), " 1:30:15");
}

TEST(FlowData, DelimiterGivesUnitsFromPositiveRuns) {
    CLineTrace d("Units", 0, 0, 0, 0, 100, "");
    // A unit runs from the first positive sample to the first sample after it that is not
    // positive. Here 11 and 12 are positive and 13 is not, which gives 11 to 13.
    const float v[] = {0, 1, 1, 0, 0, 1, 0};
    for (int i = 0; i < 7; ++i) d.AppendSample(10.0f + static_cast<float>(i), v[i]);
    EXPECT_EQ(FindFlowUnits(d), (std::vector<std::pair<float, float>>{{11, 13}, {15, 16}}));
    CLineTrace open("Units", 0, 0, 0, 0, 100, "");
    for (int i = 0; i < 3; ++i) open.AppendSample(static_cast<float>(i), i == 0 ? 0.0f : 2.0f);
    // A run still open at the end of the trace is closed at the last depth.
    EXPECT_EQ(FindFlowUnits(open), (std::vector<std::pair<float, float>>{{1, 2}}));
}

namespace {
// One unit [10, 20]; readings at 5 m above it with times in minutes.
struct CSmallRecord {
    CStrataquillDoc doc;
    // These inputs point at traces owned by doc, so they must not be used after the record is
    // gone.
    CFlowInputs in;
    // The flows and levels are read by the index of the minutes, so at most three times may be
    // given unless longer lists come with them.
    explicit CSmallRecord(std::vector<float> minutes, std::vector<float> flows = {1, 3, 4},
                          std::vector<float> levels = {10, 11, 12}) {
        std::vector<std::pair<float, float>> f, t, l;
        for (size_t i = 0; i < minutes.size(); ++i) {
            const float d = 5.0f + 0.1f * static_cast<float>(i);
            f.push_back({d, flows[i]});
            t.push_back({d, minutes[i]});
            l.push_back({d, levels[i]});
        }
        in.flow = AddLine(doc, "Flow", "CMS", f);
        in.time = AddLine(doc, "Time", "MIN", t);
        in.level = AddLine(doc, "Water Level", "METERS", l);
        // The step up at 10 and down at 20 is what FindFlowUnits turns into the unit.
        in.delimiter = AddLine(doc, "Flow Units", "", {{0, 0}, {10, 1}, {20, 0}, {30, 0}});
        in.diameter = AddLine(doc, "Caliper", "MM", {{0, 150}, {30, 150}});
        // The test fills in what the dialog would derive from the unit texts: minutes to seconds
        // and millimetres to metres.
        in.timeFactor = 60.0;
        in.diameterFactor = 0.001;
        in.beginTime = ParseBeginTime("00:10:00");
    }
};
}  // namespace

// With pumping from 10 min, the reading at 5 min is ambient, and those at 12 and 15 min become 120
// and 300 s after the start. The ambient flow of 1 and level of 10 are taken off, so flows 3 and 4
// become 2 and 3, and levels 11 and 12 become drawdowns 1 and 2.
TEST(FlowData, ReadingsBeforeTheBeginTimeAreAmbientAndTheRestTransient) {
    CSmallRecord r({5, 12, 15});
    CFlowData data;
    // An empty text means success. The next check on the count protects the indexing that follows.
    ASSERT_EQ(PrepareFlowData(r.in, data), "");
    ASSERT_EQ(data.units.size(), 1u);
    EXPECT_EQ(data.intervals[0].ambientCount, 1);
    EXPECT_EQ(data.intervals[0].transient.size(), 2u);
    const CFlowUnitSeries& s = data.units[0].series;
    // The two readings put in below the deepest unit stand for no flow there; they are
    // no measurements of the unit.
    EXPECT_EQ(s.times, (std::vector<double>{120, 300}));
    EXPECT_EQ(s.flows, (std::vector<double>{2, 3}));
    EXPECT_EQ(s.drawdowns, (std::vector<double>{1, 2}));
    // Half of 150 mm, in metres.
    EXPECT_DOUBLE_EQ(s.radius, 0.075);
    EXPECT_EQ(data.wellTimes, (std::vector<double>{120, 300}));
    EXPECT_EQ(data.wellDrawdowns, (std::vector<double>{1, 2}));
}

TEST(FlowData, MissingAmbientOrTransientReadingsAreRefused) {
    CFlowData a;
    // The temporary record lives until the end of the whole statement, so the pointers in its
    // inputs hold during the call. All three readings come after 10 min, which leaves no ambient
    // one.
    EXPECT_EQ(PrepareFlowData(CSmallRecord({11, 12, 15}).in, a), "Error: Ambient flow not defined between all flow units.");
    CFlowData b;
    // Only the reading at 15 min comes after the start, and one is too few.
    EXPECT_EQ(PrepareFlowData(CSmallRecord({5, 6, 15}).in, b),
              "Error: At least two transient flow measurement required between each flow unit.");
    CFlowData c;
    EXPECT_EQ(PrepareFlowData(CSmallRecord({5, 15, 12}).in, c),
              "Error: Time trace values go backwards within a flow interval.");
}

// Missing selections are reported one at a time in the order of the fields, then the begin time,
// and last the units, where the faults are reported together.
TEST(FlowData, DialogChecksInOrder) {
    CStrataquillDoc doc;
    // One sample per trace is enough, because these checks look at names and units and stop before
    // the data is used.
    AddLine(doc, "Flow", "GPM", {{1, 1}});
    AddLine(doc, "Time", "MIN", {{1, 1}});
    AddLine(doc, "Level", "M", {{1, 1}});
    AddLine(doc, "Units", "", {{1, 1}});
    AddLine(doc, "Caliper", "IN", {{1, 1}});
    // The water level is set to the Flow trace on purpose. The begin time row therefore has a unit
    // fault as well and shows that the time is checked first.
    const Given all = {{"Select flow trace", "Flow"},
                       {"Select time trace", "Time"},
                       {"Select water level trace", "Flow"},
                       {"Select flow units delimiter trace", "Units"},
                       {"Select borehole diameter trace", "Caliper"}};
    struct Case {
        size_t keys;  // the first keys of `all` given
        Given extra;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {0, {}, {"Error: Please select a flow trace."}},
        {1, {}, {"Error: Please select a time trace.  A time trace is needed with depth referenced data."}},
        {2, {}, {"Error: Please select a water level trace."}},
        {3, {}, {"Error: Please select a flow units trace."}},
        {4, {}, {"Error: Please select a caliper trace."}},
        {5, {{"Time pumping began or slug introduced (h:m:s)", "1h30"}}, {"Error: Invalid begin time."}},
        {5, {{"Select water level trace", "Level"}}, {"Error: Water level trace units must be of type length."}},
        {5,
         {{"Select flow trace", "Time"}, {"Select time trace", "Flow"}, {"Select borehole diameter trace", "Units"}},
         {"Error: Flow trace units must be of type flow.", "Error: Time trace units must be of type time.",
          "Error: Water level trace units must be of type length.",
          "Error: Water caliper trace units must be of type length."}},
    };
    for (const auto& c : cases) {
        Given g(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.keys));
        // Pairs added at the end replace earlier ones with the same label.
        g.insert(g.end(), c.extra.begin(), c.extra.end());
        CRecordingSink sink;
        const size_t traces = doc.TraceCount();
        const CMethodRunOutcome out = RunFlowMethod(doc, sink, g);
        EXPECT_EQ(out.status, CMethodRunOutcome::Status::Refused);
        EXPECT_EQ(out.messages, c.messages) << c.keys;
        // A refused run leaves the document as it was.
        EXPECT_EQ(doc.TraceCount(), traces);
    }
    // With time-referenced data no time trace is asked for.
    for (size_t i = 0; i < doc.TraceCount(); ++i) doc.TraceAt(i)->verticalUnit = kSeconds;
    CRecordingSink sink;
    // Only the flow trace is given, so the next message shows that the question about time was
    // passed over.
    EXPECT_EQ(RunFlowMethod(doc, sink, {{"Select flow trace", "Flow"}}).messages,
              (std::vector<std::string>{"Error: Please select a water level trace."}));
}

TEST(FlowData, BadRecordsStopTheRunWithAMessageAndStoreNothing) {
    struct Case {
        const char* what;
        std::function<void(CStrataquillDoc&)> spoil;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"time going backwards",
         [](CStrataquillDoc& d) {
             // The index follows the order in which the fixture adds its traces; 1 is the time
             // trace and 4 the caliper.
             auto* t = static_cast<CLineTrace*>(d.TraceAt(1));
             // Swapping two readings puts a later time before an earlier one.
             std::swap(t->values[10], t->values[20]);
         },
         "Error: Time trace values go backwards within a flow interval."},
        {"no diameter",
         [](CStrataquillDoc& d) {
             auto* c = static_cast<CLineTrace*>(d.TraceAt(4));
             for (float& v : c->values) v = 0.0f;
         },
         "Error: The borehole diameter of flow unit 1 is not positive."},
        {"every transient reading at the begin time",
         [](CStrataquillDoc& d) {
             auto* t = static_cast<CLineTrace*>(d.TraceAt(1));
             // The two loops together set each time to exactly 600 s, first raising the smaller
             // values and then cutting the larger ones.
             for (float& v : t->values) v = std::max(v, 600.0f);
             for (float& v : t->values) v = v > 600.0f ? 600.0f : v;
             // Two readings are put back before the begin time, so the check for ambient flow
             // passes and the run gets as far as the fit.
             t->values[0] = 300.0f;
             t->values[43] = 300.0f;
         },
         "Error: Flow unit 1 has fewer measurements than parameters to fit."},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        fixtures::BuildFlowTruthDocument(doc, fixtures::ManyFlowUnits(2));
        c.spoil(doc);
        CRecordingSink sink;
        const CMethodRunOutcome out = RunFlowMethod(doc, sink,
                                          {{"Select flow trace", "Flow"},
                                           {"Select time trace", "Time"},
                                           {"Select water level trace", "Water Level"},
                                           {"Select flow units delimiter trace", "Flow Units"},
                                           {"Select borehole diameter trace", "Caliper"},
                                           {"Time pumping began or slug introduced (h:m:s)", "600"},
                                           {"Storage (see Help)", "1"}});
        // Refused comes from the dialog checks, Failed from the work that follows them. For these
        // failures the text is read from the sink.
        EXPECT_EQ(out.status, CMethodRunOutcome::Status::Failed) << c.what;
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{c.message}) << c.what;
        // The five traces are those of the fixture, so no partial result was added.
        EXPECT_EQ(doc.TraceCount(), 5u) << c.what;
    }
}

TEST(FlowData, AFitThatRunsOutOfStepsIsReportedAndStillBounded) {
    CStrataquillDoc doc;
    fixtures::BuildFlowTruthDocument(doc, fixtures::ManyFlowUnits(1));
    CFlowProcess p(&doc);
    CParamValues v;
    // Turns the texts into parameter values without running the method, so the test can drive the
    // process object itself.
    ASSERT_EQ(ReadMethodValues(*FindMethod("flow"), &doc,
                               {{"Select flow trace", "Flow"},
                                {"Select time trace", "Time"},
                                {"Select water level trace", "Water Level"},
                                {"Select flow units delimiter trace", "Flow Units"},
                                {"Select borehole diameter trace", "Caliper"},
                                {"Time pumping began or slug introduced (h:m:s)", "600"},
                                {"Storage (see Help)", "1"}},
                               v)
                  .status,
              CMethodRunOutcome::Status::Ok);
    CRecordingSink sink;
    ASSERT_TRUE(p.Accept(v, sink));
    // Two steps are too few for the fit to settle. The limit is set after Accept and before the
    // unit is processed.
    p.fitLimit = 2;
    // Running out of steps is a warning and not a failure, so the call still returns true and the
    // last figures are kept.
    ASSERT_TRUE(p.ProcessUnit(0, false, sink));
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{
                  "Warning: The fit of flow unit 1 did not converge; its figures are those of its last step."});
    // Search: at most 61 iterations of three misfits, 6 times over; fit: 2 steps.
    EXPECT_LT(p.evaluations, 61 * 3 * 6 + 2 * 5 + 4);
    // The limit above comes to 1098 + 10 + 4 = 1112 evaluations. Even a fit cut short has to leave
    // a usable transmissivity.
    EXPECT_TRUE(std::isfinite(p.T) && p.T > 0.0);
}
