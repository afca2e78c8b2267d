// Scales no sound plot has (NaN, infinities, the ends of the float range, equal ends,
// huge ranges over tiny steps), as an older or hand-made document, a damaged
// calibration or a careless user gives them: every drawing stays bounded in work and
// in its coordinates, and a curve whose stored scale is no pair of numbers is still
// drawn (on its automatic scale), with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageSink.h"
#include "canvas/PlotFrame.h"
#include "canvas/RecordingCanvas.h"
#include "document/AutoScale.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "document/TraceProperties.h"
#include "formation/CrossPlotProcess.h"
#include "spectral/SpectrumProcess.h"
#include "support/TestTraces.h"
#include "view/LogPage.h"

using namespace sq;
using Op = CRecordingCanvas::Op;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();

struct Scale {
    float min, max;
};

// -1e308 and 1e39 reach a float as -inf and inf; the rest as they are.
const Scale kHostile[] = {
    {kNaN, 1.0f},          {0.0f, kNaN},         {kNaN, kNaN},          {-kInf, kInf},
    {-kInf, 1000.0f},      {0.0f, kInf},         {kInf, -kInf},         {-kFloatMax, kFloatMax},
    {kFloatMax, -kFloatMax}, {-1e20f, 1000.0f},  {-9e18f, 1000.0f},     {0.0f, 1e20f},
    {1e38f, kFloatMax},    {5.0f, 5.0f},          {0.0f, 0.0f},          {kTiny, 2 * kTiny},
    {0.0f, 1e-30f},        {-1e-30f, 1e30f},      {1e30f, 1e30f * 1.0000001f}, {-5.0f, -1e-38f},
};

// Every point a canvas was given lies within the 16-bit range that drawing keeps to.
void ExpectCoordinatesBounded(const CRecordingCanvas& dc) {
    auto ok = [](int32_t v) { return v >= -32767 && v <= 32767; };
    for (const auto& it : dc.items) {
        for (const CPoint& p : it.points) EXPECT_TRUE(ok(p.x) && ok(p.y)) << p.x << "," << p.y;
        if (it.op != Op::Text && !it.points.empty()) continue;
        EXPECT_TRUE(ok(it.rect.left) && ok(it.rect.right) && ok(it.rect.top) && ok(it.rect.bottom));
    }
}

// Porosity and resistivity of 41 samples, and a third curve for colours.
struct CrossPlotDoc {
    CStrataquillDoc doc;
    CrossPlotDoc() {
        auto value = [](float a, float b) { return [a, b](size_t k) { return a + b * float(k); }; };
        test::AddLine(doc, test::MakeEvenLine("RT", "ohmm", 41, 100.0f, 0.5f, value(1.0f, 20.0f)));
        test::AddLine(doc, test::MakeEvenLine("PHI", "v/v", 41, 100.0f, 0.5f, value(0.05f, 0.005f)));
        test::AddLine(doc, test::MakeEvenLine("GR", "API", 41, 100.0f, 0.5f, value(0.0f, 10.0f)));
    }
};

}  // namespace

TEST(HostileScale, CrossPlotDrawsBoundedWorkOnAnyScale) {
    CrossPlotDoc d;
    for (int mode = 0; mode < 4; ++mode)
        for (const Scale& s : kHostile)
            for (bool log : {false, true}) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " scale " + std::to_string(s.min) + " .. " +
                             std::to_string(s.max) + (log ? " log" : " linear"));
                CCrossPlotProcess content(&d.doc);
                content.settings.mode = mode;
                content.settings.hName = "RT";
                content.settings.vName = "PHI";
                content.settings.zName = "GR";
                content.settings.hMin = content.settings.vMin = content.settings.zMin = s.min;
                content.settings.hMax = content.settings.vMax = content.settings.zMax = s.max;
                content.settings.hLog = content.settings.vLog = log;
                content.settings.depthInterval = 1000.0f;
                content.accepted = true;
                content.SetCurrentIndex(20);
                ASSERT_EQ(content.Process(false), 1);
                content.readX = 10.0f;
                content.readY = 0.1f;
                CRecordingCanvas dc;
                content.Draw(dc);
                // 31 grid lines an axis at most, 41 points, the Pickett line, texts, and
                // the model map's 90 rows of 155 cells.
                EXPECT_LT(dc.count, 20000u);
                ExpectCoordinatesBounded(dc);
                // The read-out of a click anywhere in the plot is a value or nothing.
                content.Click(400, 200, CRect{0, 0, 800, 600});
            }
}

TEST(HostileScale, CrossPlotGridOfAHugeMinimumHasAtMostThirtyOneLinesAnAxis) {
    CrossPlotDoc d;
    for (const Scale& s : {Scale{-1e20f, 1000.0f}, Scale{-kFloatMax, 0.0f}, Scale{-9e18f, 1000.0f}}) {
        SCOPED_TRACE(std::to_string(s.min));
        CCrossPlotProcess content(&d.doc);
        content.settings.hMin = content.settings.vMin = s.min;
        content.settings.hMax = content.settings.vMax = s.max;
        CRecordingCanvas dc;
        content.Draw(dc);
        const auto lines = dc.Of(Op::LineTo);
        EXPECT_GT(lines.size(), 0u);
        EXPECT_LE(lines.size(), 62u);
        // The grid's lines lie inside the plot area.
        for (const auto* l : lines) {
            EXPECT_TRUE(l->points[1].x >= 25 && l->points[1].x <= 800) << l->points[1].x;
            EXPECT_TRUE(l->points[1].y >= -475 && l->points[1].y <= -25) << l->points[1].y;
        }
    }
}

TEST(HostileScale, LogPageDrawsBoundedWorkOnAnyStoredScale) {
    for (const Scale& s : kHostile) {
        SCOPED_TRACE(std::to_string(s.min) + " .. " + std::to_string(s.max));
        CStrataquillDoc doc;
        auto values = [](size_t k) { return float(k % 17) * 3.0f + 1.0f; };
        CLineTrace* lin = test::AddLine(doc, test::MakeEvenLine("LIN", "API", 200, 0.0f, 0.5f, values), 0);
        CLineTrace* log = test::AddLine(doc, test::MakeEvenLine("LOG", "ohmm", 200, 0.0f, 0.5f, values), 1);
        CLineTrace* cut = test::AddLine(doc, test::MakeEvenLine("CUT", "API", 200, 0.0f, 0.5f, values), 2);
        for (CLineTrace* t : {lin, log, cut}) {
            t->scaleMin = s.min;
            t->scaleMax = s.max;
            t->penStyle = 2;  // dotted: the dash walker runs along every segment
        }
        log->scaleType = kScaleLogarithmic;
        cut->fill.kind = CCurveFill::Value;
        cut->fill.value = s.min;
        cut->fill.color = Rgb(255, 0, 0);
        cut->fill.otherColor = Rgb(0, 0, 255);
        auto sonic = std::make_unique<CSonicTrace>("RX1", s.min, s.max, "us");
        sonic->rxSampleCount1 = 256;
        sonic->rxSampleRate1 = 4;
        for (int k = 0; k <= 100; ++k) sonic->AppendVector(float(k), std::vector<uint16_t>(256, 3000));
        doc.AddTrace(std::move(sonic), kSonicTraceKind, 3);

        CLogPage page(doc);
        page.SetWindowHeight(1100);
        page.ScrollTo(page.RangeTop());
        CRecordingCanvas dc;
        page.Draw(dc);
        EXPECT_LT(dc.count, 200000u);
        // A curve whose scale is no pair of numbers is drawn on its automatic scale:
        // its segments lie inside its track, not on an edge.
        if (!std::isfinite(s.min) || !std::isfinite(s.max)) {
            const CRect tr = lin->TrackRect();
            size_t inside = 0;
            for (const auto* l : dc.Of(Op::LineTo))
                if (l->pen.color == lin->color && l->points[1].x > tr.left + 1 && l->points[1].x < tr.right - 1)
                    ++inside;
            EXPECT_GT(inside, 10u);
        }
    }
}

TEST(HostileScale, AStoredScaleThatIsNoNumberIsOfferedAndDrawnAsItsAutomaticScaleWithAWarning) {
    CStrataquillDoc doc;
    CLineTrace* gr = test::AddLine(doc, test::MakeEvenLine("GR", "API", 11, 0.0f, 1.0f, [](size_t k) {
                                       return 12.0f + 7.0f * float(k);
                                   }));
    CLineTrace* ok = test::AddLine(doc, test::MakeLine("OK", "", {{0.0f, 1.0f}}));
    gr->scaleMin = 0.0f;
    gr->scaleMax = kInf;
    gr->fill.kind = CCurveFill::Value;
    gr->fill.value = kNaN;
    float lo = 0, hi = 0;
    gr->DrawnScale(lo, hi);
    EXPECT_EQ(lo, 10.0f);
    EXPECT_EQ(hi, 90.0f);
    ok->DrawnScale(lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 100.0f);

    CRecordingSink sink;
    WarnUnusableScales(doc, sink);
    EXPECT_EQ(sink.Texts(),
              (std::vector<std::string>{"Warning: The scale of \"GR\" is not a pair of finite numbers; the curve is "
                                        "drawn on an automatic scale until its scale is set.",
                                        "Warning: The fill cut-off of \"GR\" is not a finite number; the fill is not "
                                        "drawn until it is set."}));

    // The property sheet shows what is drawn, so that OK stores numbers; the page
    // refuses what is no number.
    CPropertySheetValues v = FillPropertySheet(doc);
    CTracePageValues& p = v.traces[0];
    EXPECT_EQ(p.scaleMin, 10.0f);
    EXPECT_EQ(p.scaleMax, 90.0f);
    EXPECT_EQ(p.fillValue, 50.0f);
    EXPECT_EQ(CheckTracePage(p), "");
    for (float bad : {kNaN, kInf, -kInf}) {
        CTracePageValues q = p;
        q.scaleMax = bad;
        EXPECT_EQ(CheckTracePage(q), "Error: The minimum and maximum of a scale must be finite numbers.");
        q = p;
        q.fillValue = bad;
        EXPECT_EQ(CheckTracePage(q), "Error: The fill cut-off must be a finite number.");
    }
}

TEST(HostileScale, PlotFrameAndSpectrumDrawBoundedWorkOnAnyRange) {
    CStrataquillDoc doc;
    for (const Scale& s : kHostile) {
        SCOPED_TRACE(std::to_string(s.min) + " .. " + std::to_string(s.max));
        for (bool log : {false, true}) {
            CPlotAxes axes;
            axes.xMin = axes.yMin = s.min;
            axes.xMax = axes.yMax = s.max;
            axes.xLabels = CAxisLabels{true, log, 25, 800};
            axes.yLabels = CAxisLabels{true, log, -475, -25};
            CRecordingCanvas dc;
            DrawPlotFrame(dc, "T", axes, true);
            EXPECT_LT(dc.count, 1000u);
            ExpectCoordinatesBounded(dc);
        }
        CSpectrumProcess spectrum(&doc);
        spectrum.energyMin = s.min;
        spectrum.energyMax = s.max;
        spectrum.displaySpectrum.assign(256, 5.0f);
        spectrum.cursorEnergy = 1500.0f;
        spectrum.windows[0].name = "K";
        spectrum.windows[0].lower = 1370.0f;
        spectrum.windows[0].upper = 1570.0f;
        for (bool log : {false, true}) {
            spectrum.settings.logPlot = log;
            CRecordingCanvas dc;
            spectrum.Draw(dc);
            // 775 grid lines at most, the window, the spectrum, texts.
            EXPECT_LT(dc.count, 2000u);
            ExpectCoordinatesBounded(dc);
        }
    }
}
