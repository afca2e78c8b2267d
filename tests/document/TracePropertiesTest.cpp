// The values of the trace property sheet: filling from a document and applying OK.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "document/TraceProperties.h"

using namespace sq;

namespace {

// Keeps the hints in the order they arrive, so a test can check both which updates were sent and
// how many.
struct CHintLog : CDocObserver {
    std::vector<int> hints;
    void OnDocumentUpdate(int h) override { hints.push_back(h); }
};

// Ten samples from 100 to 109 m with values from -1 to 9 x 2.5 - 1 = 21.5. The scale is 0 to 100,
// so a test can tell labels taken from the data from labels taken from the scale.
std::unique_ptr<CLineTrace> Line(const std::string& name, int width = 0) {
    auto t = std::make_unique<CLineTrace>(name, width, 0, 2, 0.0f, 100.0f, "API");
    t->verticalUnit = kMeters;
    for (int i = 0; i < 10; ++i) t->AppendSample(100.0f + float(i), float(i) * 2.5f - 1.0f);
    return t;
}

// 256 samples of 4 us span 1024 us, which is the distance from 110 to 1134. The gain is the only
// part that varies between tests.
std::unique_ptr<CSonicTrace> Sonic(int32_t gain) {
    auto t = std::make_unique<CSonicTrace>("RX1", 110.0f, 1134.0f, "us");
    t->rxSampleCount1 = 256;
    t->rxSampleRate1 = 4;
    t->rxHoldoff = 11;
    t->rxGain = gain;
    t->txFrequency = 15;
    t->rxMode = 1;
    return t;
}

}  // namespace

// The scale is looked up by value, and one that is not in the list gives -1 instead of its nearest
// neighbour. Entry 0 is 10/12 and entry 12 is 1000/12 feet per inch.
TEST(ShellProperties, ScaleListMatchesExactlyOrNot) {
    EXPECT_EQ(FindScaleEntry(10.0f), 7);
    EXPECT_EQ(FindScaleEntry(0.8333333f), 0);
    EXPECT_EQ(FindScaleEntry(83.333336f), 12);
    EXPECT_EQ(FindScaleEntry(12.5f), -1);
    EXPECT_EQ(kScaleEntries[10].spacing, 120);
    EXPECT_STREQ(kScaleEntries[13].text, "1:1200 (100 ft/inch)");
}

TEST(ShellProperties, FillsDepthPageOfMetreDocument) {
    CStrataquillDoc doc;
    doc.header.boreholeId = "BH-1";
    doc.AddTrace(Line("GR"), kLineTraceKind, 1);
    auto v = FillPropertySheet(doc);
    EXPECT_EQ(v.depth.tabTitle, "Depth");
    EXPECT_EQ(v.depth.verticalUnit, kMeters);
    EXPECT_TRUE(v.depth.depthGroupEnabled);
    EXPECT_FALSE(v.depth.timeGroupEnabled);
    // A metre document lists metric scales: 10 display units per inch is "10 m/inch".
    ASSERT_GE(v.depth.scaleEntry, 0);
    EXPECT_STREQ(v.depth.scaleList[size_t(v.depth.scaleEntry)].text, "10 m/inch");
    EXPECT_EQ(v.depth.textHorizontal, 1);
    EXPECT_EQ(v.depth.boreholeId, "BH-1");
    ASSERT_EQ(v.traces.size(), 1u);
    EXPECT_EQ(v.traces[0].tabTitle, "GR");
    // The labels show the range of the samples, not the scale ends 0 and 100.
    EXPECT_EQ(v.traces[0].minLabel, "(-1)");
    EXPECT_EQ(v.traces[0].maxLabel, "(21.5)");
    EXPECT_EQ(v.traces[0].thickness, 0);
    EXPECT_EQ(v.traces[0].colorIndex, 2);
    EXPECT_EQ(v.traces[0].trackIndex, 1);
}

TEST(ShellProperties, TimeDocumentShowsTimeTab) {
    CStrataquillDoc doc;
    auto t = Line("T");
    // The unit of the trace is what makes this a time document, so it is set before the trace is
    // added.
    t->verticalUnit = kHours;
    doc.AddTrace(std::move(t), kLineTraceKind, 0);
    auto v = FillPropertySheet(doc);
    EXPECT_EQ(v.depth.tabTitle, "Time");
    EXPECT_FALSE(v.depth.depthGroupEnabled);
    EXPECT_TRUE(v.depth.timeGroupEnabled);
    EXPECT_EQ(v.depth.verticalUnit, kHours);
}

TEST(ShellProperties, ApplyingFeetAndNewScaleKeepsStoredDepths) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR"), kLineTraceKind, 0);
    doc.AddTrace(Line("SP"), kLineTraceKind, 1);
    CHintLog log;
    // The log is attached after the traces are added, and the modified flag is cleared next, so
    // what is checked at the end comes from ApplyPropertySheet alone.
    doc.AddObserver(&log);
    doc.SetModified(false);
    auto v = FillPropertySheet(doc);
    // The unit is a choice of display. Applying it rewrites verticalUnit on the traces, while
    // their depths stay in metres.
    v.depth.verticalUnit = kFeet;
    v.depth.scaleEntry = 10;  // 1:500, spacing 120
    v.depth.textHorizontal = 0;
    v.depth.boreholeId = "NEW";
    v.traces[1].scaleMax = 250.0f;
    v.traces[1].units = "mV";
    v.traces[1].trackIndex = 3;
    // Thickness is a position in the list of widths, not a width: 2 stands for a pen width of 4,
    // as checked below.
    v.traces[1].thickness = 2;
    v.traces[1].penStyle = 1;
    v.traces[1].colorIndex = 3;
    v.traces[1].hidden = true;
    ApplyPropertySheet(doc, v);
    EXPECT_FLOAT_EQ(doc.depthScale, 41.666668f);
    EXPECT_EQ(doc.majorSpacing, 120);
    // The spacing is held by the document and again by its tracks, so both have to change
    // together.
    for (const auto& tr : doc.tracks) EXPECT_EQ(tr.majorSpacing, 120);
    EXPECT_EQ(doc.textHorizontal, 0);
    EXPECT_EQ(doc.header.boreholeId, "NEW");
    // Unit and scale belong to the whole document, so trace 0 gets them too although its own page
    // was not edited.
    for (const auto& t : doc.traces) {
        EXPECT_EQ(t->verticalUnit, kFeet);
        EXPECT_FLOAT_EQ(t->depthScale, 41.666668f);
        EXPECT_FLOAT_EQ(t->depths[0], 100.0f);  // canonical metres unchanged
    }
    auto* sp = dynamic_cast<CLineTrace*>(doc.traces[1].get());
    EXPECT_FLOAT_EQ(sp->scaleMax, 250.0f);
    EXPECT_EQ(sp->units, "mV");
    EXPECT_EQ(sp->trackIndex, 3);
    // The track is kept both as an index and as a pointer into the document's tracks. Changing one
    // without the other would leave the trace in two places.
    EXPECT_EQ(sp->track, &doc.tracks[3]);
    EXPECT_EQ(sp->penWidth, 4);
    EXPECT_EQ(sp->penStyle, 1);
    EXPECT_EQ(sp->color, ColorOfIndex(3));
    // The pen repeats style, width and color, so it has to be rebuilt when one of them changes.
    EXPECT_EQ(sp->pen, (CPenSpec{1, 4, ColorOfIndex(3)}));
    EXPECT_TRUE(sp->hidden);
    EXPECT_TRUE(doc.modified);
    // One OK sends one hint, however many fields and traces it changed.
    EXPECT_EQ(log.hints, std::vector<int>{kHintRecomputePage});
    // The log is declared after the document and is destroyed before it, so it is taken off the
    // observer list while it still exists.
    doc.RemoveObserver(&log);
}

// A value with no entry in its list is shown as -1, and -1 on the way back means leave it alone.
// Without this rule, opening the sheet and pressing OK would change the width 2 or the scale 12.5.
// The vertical unit is the exception, as it has a default.
TEST(ShellProperties, UnlistedWidthAndScaleAreKept) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("W2", 2), kLineTraceKind, 0);
    doc.depthScale = 12.5f;  // a template can set any scale
    doc.majorSpacing = 100;
    auto v = FillPropertySheet(doc);
    EXPECT_EQ(v.traces[0].thickness, -1);
    EXPECT_EQ(v.depth.scaleEntry, -1);
    v.depth.verticalUnit = -1;  // nothing selected: Meters
    ApplyPropertySheet(doc, v);
    EXPECT_EQ(dynamic_cast<CLineTrace*>(doc.traces[0].get())->penWidth, 2);
    EXPECT_FLOAT_EQ(doc.depthScale, 12.5f);
    EXPECT_EQ(doc.majorSpacing, 100);
    EXPECT_EQ(doc.traces[0]->verticalUnit, kMeters);
}

TEST(ShellProperties, StartPageFromStoredPropertyPage) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("A"), kLineTraceKind, 0);
    doc.AddTrace(Line("B"), kLineTraceKind, 0);
    // Page 0 is the depth page and the traces follow, so two traces give pages 0 to 2. A stored
    // page outside that range, such as -1 or 7, opens the first page.
    for (auto [stored, expected] : {std::pair{2, 2}, {-1, 0}, {0, 0}, {7, 0}}) {
        doc.propertyPage = stored;
        EXPECT_EQ(FillPropertySheet(doc).startPage, expected) << stored;
    }
}

TEST(ShellProperties, SonicPageAcquisitionTextAndMultiplier) {
    struct Case {
        int32_t gain;
        const char* gainLine;
        int multiplier;
    };
    // The hundreds of the gain hold the multiplier less one and the remainder is the gain itself.
    // So 532 is 5 x 100 + 32, multiplier 6 with AGC, and 128 is multiplier 2 with gain 28.
    for (const Case& c : {Case{32, "RX Gain: AGC", 1}, Case{532, "RX Gain: AGC", 6}, Case{128, "RX Gain: 28\n", 2}}) {
        CStrataquillDoc doc;
        doc.AddTrace(Sonic(c.gain), kSonicTraceKind, 1);
        auto v = FillPropertySheet(doc);
        const auto& p = v.traces[0];
        EXPECT_EQ(p.kind, TracePageKind::Sonic);
        EXPECT_EQ(p.intensityMultiplier, c.multiplier) << c.gain;
        EXPECT_NE(p.acquisitionText.find(c.gainLine), std::string::npos) << p.acquisitionText;
        EXPECT_EQ(p.loLabel, "(110)");
        EXPECT_EQ(p.hiLabel, "(1134)");
    }
    // With no tool type set, the long form is written with its zeros, and the type reads Unknown.
    CSonicTrace byName("S", 0, 100, "us");
    EXPECT_EQ(SonicAcquisitionText(byName),
              "Acquisition Properties:\nTool Type: Unknown\nTX Frequency: 0 KHz\nTX Mode: Monopole/Dipole\n"
              "TX Num Stacks: 0\nTX Stack Interval: 0 ms\nRX Mode: Monopole\nRX Num Samples 1: 0\n"
              "RX Num Samples 2: 0\nRX Sample Rate 1: 0 us\nRX Sample Rate 2: 0 us\nRX Holdoff Time: 0 us\n"
              "RX Gain: 0\n");
    CSonicTrace fixed("S", 0, 100, "us");
    // This tool type switches to the short form, which gives just the type and the sample count,
    // and sets the flag passed as the second argument.
    fixed.toolType = "2SNA-1000-S";
    fixed.rxSampleCount1 = 512;
    bool ro = false;
    EXPECT_EQ(SonicAcquisitionText(fixed, &ro), "Acquisition Properties:\nTool Type: 2SNA-1000-S\nNum Samples: 512\n");
    EXPECT_TRUE(ro);
}

// An end outside the record is moved to the record's own end. A window that is empty or reversed,
// such as 500 to 500 or 900 to 200, is replaced by the whole record.
TEST(ShellProperties, SonicWindowIsHeldInsideTheRecord) {
    struct Case {
        float mn, mx;
        float wantMin, wantMax;
    };
    // Record 110 .. 1134 us.
    for (const Case& c : {Case{200, 900, 200, 900}, Case{50, 900, 110, 900}, Case{200, 2000, 200, 1134},
                          Case{500, 500, 110, 1134}, Case{900, 200, 110, 1134}}) {
        auto r = ResolveSonicWindow(c.mn, c.mx, 110.0, 1134.0, 28, 3);
        EXPECT_FLOAT_EQ(r.scaleMin, c.wantMin) << c.mn << " " << c.mx;
        EXPECT_FLOAT_EQ(r.scaleMax, c.wantMax) << c.mn << " " << c.mx;
        // Multiplier 3 on gain 28 is stored as (3 - 1) x 100 + 28.
        EXPECT_EQ(r.rxGain, 228);
    }
    // The old multiplier is dropped before the new one goes in: 532 keeps its 32, and 11 adds
    // 1000. A multiplier of 0 counts as 1, which leaves 32.
    EXPECT_EQ(ResolveSonicWindow(0, 1, 0, 1, 532, 11).rxGain, 1032);
    EXPECT_EQ(ResolveSonicWindow(0, 1, 0, 1, 532, 0).rxGain, 32);
    // Without a record length the entered window stands.
    auto none = ResolveSonicWindow(5, 250, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(none.scaleMin, 5);
    EXPECT_FLOAT_EQ(none.scaleMax, 250);
}

TEST(ShellProperties, ApplyingSonicAndSpectralPages) {
    CStrataquillDoc doc;
    doc.AddTrace(Sonic(28), kSonicTraceKind, 1);
    auto spec = std::make_unique<CSpectralTrace>("SPEC", 0.0f, 256.0f, "cps");
    // The spectral page reuses the sonic wording: the probe name appears as the tool type and the
    // channel count as the first number of samples.
    spec->probeName = "GAMMA-9";
    spec->channelCount = 256;
    doc.AddTrace(std::move(spec), kSpectralTraceKind, 1);
    doc.AddTrace(std::make_unique<CImageTrace>("IMG", 1.0f, 2.0f, "x"), kImageTraceKind, 0);
    auto v = FillPropertySheet(doc);
    EXPECT_NE(v.traces[1].acquisitionText.find("Tool Type: GAMMA-9\n"), std::string::npos);
    EXPECT_NE(v.traces[1].acquisitionText.find("RX Num Samples 1: 256\n"), std::string::npos);
    EXPECT_EQ(v.traces[2].kind, TracePageKind::Image);
    v.traces[0].scaleMin = 50;  // below t0
    v.traces[0].scaleMax = 800;
    v.traces[0].intensityMultiplier = 3;
    v.traces[0].name = "RX1b";
    // The edit is made on purpose to show that applying ignores it, so the image trace keeps its
    // minimum of 1.
    v.traces[2].scaleMin = 99;  // read-only on the image page
    ApplyPropertySheet(doc, v);
    auto* s = dynamic_cast<CSonicTrace*>(doc.traces[0].get());
    EXPECT_EQ(s->name, "RX1b");
    // Applying goes through the same limits as ResolveSonicWindow, so the 50 entered above becomes
    // the start of the record.
    EXPECT_FLOAT_EQ(s->scaleMin, 110.0f);
    EXPECT_FLOAT_EQ(s->scaleMax, 800.0f);
    EXPECT_EQ(s->rxGain, 228);
    // The spectral page was not edited, so its scale must come through unchanged.
    EXPECT_FLOAT_EQ(doc.traces[1]->scaleMin, 0.0f);
    EXPECT_FLOAT_EQ(doc.traces[1]->scaleMax, 256.0f);
    EXPECT_FLOAT_EQ(doc.traces[2]->scaleMin, 1.0f);
}

TEST(ShellProperties, LogarithmicScaleNeedsPositiveEnds) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("RES"), kLineTraceKind, 0);
    auto v = FillPropertySheet(doc);
    EXPECT_EQ(v.traces[0].scaleType, kScaleLinear);
    v.traces[0].scaleType = kScaleLogarithmic;
    // 0 to 100 cannot be shown by decades: the page refuses it with a message.
    EXPECT_EQ(CheckTracePage(v.traces[0]), "Error: A logarithmic scale needs a minimum and a maximum above 0.");
    v.traces[0].scaleMin = -1;
    EXPECT_FALSE(CheckTracePage(v.traces[0]).empty());
    // Both ends are above 0 here, but a range of no width cannot be divided into decades either.
    v.traces[0].scaleMin = 5;
    v.traces[0].scaleMax = 5;
    EXPECT_FALSE(CheckTracePage(v.traces[0]).empty());
    // From 0.2 to 2000 is four decades, which the page accepts with an empty message.
    v.traces[0].scaleMin = 0.2f;
    v.traces[0].scaleMax = 2000;
    EXPECT_EQ(CheckTracePage(v.traces[0]), "");
    v.traces[0].fillKind = CCurveFill::Value;
    v.traces[0].fillValue = 20;
    v.traces[0].fillColor = kFillColors[1].rgb;
    ApplyPropertySheet(doc, v);
    // This pointer is used again after the second apply, so the trace has to be edited in place
    // and not replaced.
    auto* res = static_cast<CLineTrace*>(doc.TraceAt(0));
    EXPECT_EQ(res->scaleType, kScaleLogarithmic);
    EXPECT_EQ(res->fill, (CCurveFill{CCurveFill::Value, 20, "", kFillColors[1].rgb, kNoFill}));
    // Filled again, the page shows what was applied.
    auto again = FillPropertySheet(doc);
    EXPECT_EQ(again.traces[0].scaleType, kScaleLogarithmic);
    EXPECT_EQ(again.traces[0].fillKind, CCurveFill::Value);
    // A minimum at 0 that reaches Apply anyway (the dialog refuses it) gives a linear scale.
    again.traces[0].scaleMin = 0;
    ApplyPropertySheet(doc, again);
    // The second guard matters because a logarithm of 0 has no finite value to draw from.
    EXPECT_EQ(res->scaleType, kScaleLinear);
}

TEST(ShellProperties, MetreDocumentsListTrueRatios) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR"), kLineTraceKind, 0);
    // 500 x 0.0254 m is 12.7 m of depth per inch of paper.
    doc.depthScale = 12.7f;
    auto v = FillPropertySheet(doc);
    ASSERT_GE(v.depth.scaleEntry, 0);
    EXPECT_STREQ(v.depth.scaleList[size_t(v.depth.scaleEntry)].text, "1:500");
    // Every ratio entry of the metre list is that ratio on paper: depthScale metres per
    // inch is ratio x 0.0254 m.
    for (const CScaleEntry& e : kMetricScaleEntries) {
        // Entries without a grid interval are named like "10 m/inch" and carry no ratio. They are
        // skipped before the parse below, which drops the leading "1:" and would throw on such a
        // text.
        if (e.interval <= 0.0f) continue;
        SCOPED_TRACE(e.text);
        const double ratio = std::stod(std::string(e.text).substr(2));
        // The tolerance grows with the ratio because depthScale is a float, whose rounding error
        // grows with its size.
        EXPECT_NEAR(double(e.depthScale), ratio * 0.0254, 1e-6 * ratio);
        // The spacing is the grid interval in hundredths of an inch: at 1:200 an interval of 10 m
        // gives 1000 / 5.08 = 196.85, stored as 197.
        EXPECT_EQ(e.spacing, int32_t(std::lround(e.interval * 100.0 / e.depthScale)));
    }
    // Choosing 1:200 sets the scale, the rounded spacing and the exact grid interval.
    v.depth.scaleEntry = FindScaleEntry(ScaleListFor(kMeters), 5.08f);
    ApplyPropertySheet(doc, v);
    EXPECT_FLOAT_EQ(doc.depthScale, 5.08f);
    EXPECT_EQ(doc.majorSpacing, 197);
    EXPECT_TRUE(HasMetricGrid(doc));
    // Working back from the rounded spacing would give 197 x 5.08 / 100 = 10.0076 m, so the
    // interval has to come from the scale entry.
    EXPECT_DOUBLE_EQ(GridIntervalOf(doc), 10.0);
    // The same scale in a feet document is no metric ratio: its grid is the spacing's.
    v.depth.verticalUnit = kFeet;
    // The entry -1 keeps the scale at 5.08, so the unit is the only thing that changes.
    v.depth.scaleEntry = -1;
    ApplyPropertySheet(doc, v);
    EXPECT_FALSE(HasMetricGrid(doc));
}
