/*
 * Pins the cross-plot's arithmetic and drawing down to exact numbers. The plain tests call the
 * helpers for scales, validation, fit, coordinates and depth window directly. The fixture tests go
 * the whole way: text parameters are read into values, Process(false) works from those values, and
 * Draw sends primitives to a recording canvas. Expected counts and indexes there depend on drawing
 * order, the sample step and the selected index.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "canvas/RecordingCanvas.h"
#include "base/MessageSink.h"
#include "formation/CrossPlotProcess.h"
#include "formation/FormationTestUtil.h"
#include "view/PlotViewModel.h"
#include "processing/Method.h"

namespace sq {
namespace {

using test::AddLog;
using test::Depths;

// The ends normally move outward to a power of ten, so 0.2 to 200 becomes 0.1 to 1000, and an end
// already on a decade stays. Two rows fix results at the limits: 1.2 to 1.5 comes out as 1 to 1,
// without width, and 1e-9 to 5e6 as 1 to 100000.
TEST(CrossPlotScales, LogarithmicAxesWidenToWholeDecades) {
    struct Case {
        float min, max, wantMin, wantMax;
    };
    const Case cases[] = {
        {0.2f, 200.0f, 0.1f, 1000.0f}, {1.2f, 1.5f, 1.0f, 1.0f},     {0.1f, 200.0f, 0.1f, 1000.0f},
        {1.0f, 10.0f, 1.0f, 10.0f},    {5.0f, 95.0f, 1.0f, 100.0f},  {1e-9f, 5e6f, 1.0f, 100000.0f}, {0.01f, 1.0f, 0.01f, 1.0f},
    };
    for (const auto& c : cases) {
        float min = c.min, max = c.max;
        WidenToDecades(min, max);
        EXPECT_FLOAT_EQ(min, c.wantMin) << c.min << " " << c.max;
        EXPECT_FLOAT_EQ(max, c.wantMax) << c.min << " " << c.max;
    }
    CCrossPlotSettings s;
    s.mode = kCrossPlotPickett;
    s.hMin = 0.1f, s.hMax = 200.0f;
    s.vMin = 0.01f, s.vMax = 1.0f;
    AdjustCrossPlotScales(s);
    EXPECT_TRUE(s.hLog && s.vLog);
    EXPECT_FLOAT_EQ(s.hMin, 0.1f);
    EXPECT_FLOAT_EQ(s.hMax, 1000.0f);
    // The same settings are reused with both flags still on, so this shows that model mode clears
    // them and does not merely leave them at their defaults.
    s.mode = kCrossPlotModel;
    AdjustCrossPlotScales(s);
    EXPECT_FALSE(s.hLog || s.vLog);
}

// An axis given no scale takes its curve's: the display scale (lower value first,
// logarithmic as drawn), else the range of its values; an axis given one end keeps 0
// or 1000 for the other, as it always did.
TEST(CrossPlotScales, AnAxisGivenNoScaleTakesItsCurves) {
    CStrataquillDoc doc;
    CLineTrace* rt = AddLog(doc, "RT", Depths(5), {1.0f, 5.0f, 20.0f, 80.0f, 300.0f}, "ohmm");
    rt->scaleMin = 0.2f, rt->scaleMax = 2000.0f, rt->scaleType = kScaleLogarithmic;
    CLineTrace* phi = AddLog(doc, "PHI", Depths(5), {0.1f, 0.2f, 0.3f, 0.2f, 0.1f}, "v/v");
    phi->scaleMin = 0.45f, phi->scaleMax = -0.15f;  // reversed
    // The missing sample must not enter the range, which is 20 to 140 over the four others.
    CLineTrace* gr = AddLog(doc, "GR", Depths(5), {20.0f, NullValue, 140.0f, 60.0f, 35.5f}, "API");
    gr->scaleMin = gr->scaleMax = 50.0f;  // no width: the values' range
    CLineTrace* flat = AddLog(doc, "FLAT", Depths(5), {3.0f, 3.0f, 3.0f, 3.0f, 3.0f});
    flat->scaleMin = flat->scaleMax = 3.0f;  // neither
    // hFromCurve is expected true when neither end of the horizontal axis was given and its trace
    // supplied a usable scale; giving one end turns it off.
    struct Case {
        std::vector<std::pair<std::string, std::string>> given;
        float hMin, hMax;
        bool hLog, hFromCurve;
        float vMin, vMax;
    };
    using G = std::vector<std::pair<std::string, std::string>>;
    const G traces = {{"x_trace", "RT"}, {"y_trace", "PHI"}};
    auto with = [&](G more) {
        G g = traces;
        g.insert(g.end(), more.begin(), more.end());
        return g;
    };
    // With x_min=1 the other end becomes 1000, not RT's 2000, and the axis turns linear: one given
    // end cuts that axis off from its curve, while the vertical axis still follows PHI. The
    // logarithmic rows expect 0.2 and not 0.1, since widening to decades is not part of reading
    // the settings.
    const Case cases[] = {
        {traces, 0.2f, 2000.0f, true, true, -0.15f, 0.45f},
        {with({{"x_logarithmic", "0"}}), 0.2f, 2000.0f, false, true, -0.15f, 0.45f},
        {with({{"x_min", "1"}}), 1.0f, 1000.0f, false, false, -0.15f, 0.45f},
        {with({{"x_max", "50"}, {"y_min", "-1"}, {"y_max", "1"}}), 0.0f, 50.0f, false, false, -1.0f, 1.0f},
        {{{"x_trace", "GR"}, {"y_trace", "FLAT"}}, 20.0f, 140.0f, false, true, 0.0f, 1000.0f},
        {{{"x_trace", "#0"}}, 0.2f, 2000.0f, true, true, 0.0f, 1000.0f},
        {{}, 0.0f, 1000.0f, false, false, 0.0f, 1000.0f},
    };
    const CMethod* method = FindMethod("cross-plot");
    ASSERT_NE(method, nullptr);
    for (const Case& c : cases) {
        std::string what;
        for (const auto& [k, v] : c.given) what += k + "=" + v + " ";
        SCOPED_TRACE(what);
        CParamValues values;
        ASSERT_EQ(ReadMethodValues(*method, &doc, c.given, values).status, CMethodRunOutcome::Status::Ok);
        const CCrossPlotSettings s = CrossPlotSettingsFromValues(&doc, values);
        EXPECT_FLOAT_EQ(s.hMin, c.hMin);
        EXPECT_FLOAT_EQ(s.hMax, c.hMax);
        EXPECT_EQ(s.hLog, c.hLog);
        EXPECT_EQ(s.hFromCurve, c.hFromCurve);
        EXPECT_FLOAT_EQ(s.vMin, c.vMin);
        EXPECT_FLOAT_EQ(s.vMax, c.vMax);
        EXPECT_FALSE(s.vLog);
    }
    // The Z axis too.
    CParamValues values;
    ASSERT_EQ(ReadMethodValues(*method, &doc, with({{"mode", "2"}, {"z_trace", "GR"}}), values).status,
              CMethodRunOutcome::Status::Ok);
    const CCrossPlotSettings z = CrossPlotSettingsFromValues(&doc, values);
    EXPECT_FLOAT_EQ(z.zMin, 20.0f);
    EXPECT_FLOAT_EQ(z.zMax, 140.0f);
    EXPECT_TRUE(z.zFromCurve);

    // A run reports the scales it plotted on: the curve's, widened to decades on a
    // logarithmic axis as OK widens them.
    CRecordingSink sink;
    CMethodContext ctx{doc, sink};
    const CMethodRunOutcome run = RunMethodWithText(*method, ctx, traces);
    ASSERT_EQ(run.status, CMethodRunOutcome::Status::Ok);
    // 0.2 to 2000 widens to 0.1 to 10000. The vertical axis is linear, so its -0.15 is reported
    // unwidened.
    float lo = 0.2f, hi = 2000.0f;
    WidenToDecades(lo, hi);
    const CJsonValue* hMin = run.result.results.Find("horizontal minimum");
    const CJsonValue* hMax = run.result.results.Find("horizontal maximum");
    const CJsonValue* vMin = run.result.results.Find("vertical minimum");
    ASSERT_TRUE(hMin && hMax && vMin);
    EXPECT_FLOAT_EQ(static_cast<float>(hMin->number), lo);
    EXPECT_FLOAT_EQ(static_cast<float>(hMax->number), hi);
    EXPECT_FLOAT_EQ(static_cast<float>(vMin->number), -0.15f);
    EXPECT_EQ(run.result.results.Find("plotted")->number, 5.0);  // every sample on the plot
}

// Messages add up in a fixed order, missing trace before bad scale. Equal ends are refused because
// the maximum must be strictly greater. The last check keeps zMin and zMax at 5 and expects no
// message, since the Z checks do not apply in XY mode.
TEST(CrossPlotValidation, MessagesInOrder) {
    CCrossPlotSettings s;
    EXPECT_EQ(ValidateCrossPlotSettings(s),
              (std::vector<std::string>{"Error: you must select vertical and horizontal traces."}));
    s.vName = "PHI", s.hName = "RT";
    s.mode = kCrossPlotXYZ;
    s.zMin = 5, s.zMax = 5;
    EXPECT_EQ(ValidateCrossPlotSettings(s),
              (std::vector<std::string>{"Error: you must select a Z trace.",
                                        "Error: maximum plotting scale must be greater than minimum plotting scale."}));
    s.mode = kCrossPlotXY;
    EXPECT_TRUE(ValidateCrossPlotSettings(s).empty());
}

// The rocks follow Rt = Rw * phi^m, so log10(phi) = (log10(Rt) - log10(Rw)) / m. The fitted slope
// a is thus 1/m, for instance -0.5 for m = -2, and Rw is the resistivity where the line reaches
// phi = 1.
TEST(CrossPlotPickett, SyntheticArchieRocksGiveTheirExponentAndWaterResistivity) {
    struct Case {
        double rw, m;  // m as the plot reads it (negative)
    };
    for (const Case c : {Case{1.0, -2.0}, Case{0.05, -2.0}, Case{0.2, -1.8}}) {
        std::vector<float> rt, phi;
        for (int k = 0; k < 30; ++k) {
            const double p = 0.05 + 0.01 * k;
            phi.push_back(static_cast<float>(p));
            rt.push_back(static_cast<float>(c.rw * std::pow(p, c.m)));  // Rt = Rw / phi^|m|
        }
        rt[3] = NullValue;  // left out
        phi[7] = -1.0f;     // no logarithm: left out
        const CPickettFit fit = FitPickett(rt, phi);
        EXPECT_EQ(fit.points, 28);
        EXPECT_NEAR(fit.m, c.m, 1e-4);
        EXPECT_NEAR(fit.rw, c.rw, 1e-4 * c.rw);
        EXPECT_NEAR(fit.a, 1.0 / c.m, 1e-5);
        EXPECT_TRUE(fit.valid);
    }
    // log10(phi) = -0.5 log10(Rt): the read-out text.
    const CPickettFit unit = FitPickett({1.0f, 4.0f, 100.0f}, {1.0f, 0.5f, 0.1f});
    // The logarithms are (0, 0), (0.602, -0.301) and (2, -1), all on a slope of -0.5 through the
    // origin: m = 1 / -0.5 = -2 and Rw = 10^0 = 1.
    EXPECT_EQ(unit.Text(), "m: -2.000000; Rw: 1.000000");
    // A rising line has no meaning here.
    EXPECT_EQ(FitPickett({1.0f, 10.0f}, {0.1f, 0.2f}).Text(), "m: ???; Rw: ???");
    EXPECT_EQ(FitPickett({}, {}).Text(), "m: ???; Rw: ???");
}

// The plot spans x from 25 to 800, which is 775 units, so on the linear axis 500 of 1000 lands at
// 25 + 387.5 and is expected as 413. Y values are negative and grow towards the top, from -474 to
// -24.
TEST(CrossPlotCoordinates, LinearAndLogarithmicAxes) {
    EXPECT_EQ(CrossPlotX(0.0f, 0.0f, 1000.0f, false), 25);
    EXPECT_EQ(CrossPlotX(1000.0f, 0.0f, 1000.0f, false), 800);
    EXPECT_EQ(CrossPlotX(500.0f, 0.0f, 1000.0f, false), 413);
    EXPECT_EQ(CrossPlotY(0.0f, 0.0f, 1000.0f, false), -474);
    EXPECT_EQ(CrossPlotY(1000.0f, 0.0f, 1000.0f, false), -24);
    EXPECT_EQ(CrossPlotX(10.0f, 0.1f, 1000.0f, true), 25 + 387);
    EXPECT_EQ(CrossPlotY(0.1f, 0.01f, 1.0f, true), -250);
    // A scale without width and a value with no logarithm have no place.
    EXPECT_FALSE(CrossPlotX(1.0f, 1.0f, 1.0f, true));
    EXPECT_FALSE(CrossPlotX(-1.0f, 0.1f, 10.0f, true));
    EXPECT_FALSE(CrossPlotY(5.0f, 3.0f, 3.0f, false));
}

// Both ends of the window are included. With a step of 0.5, an interval of 10 reaches 5 in depth
// or 10 samples each way, so index 100 gives 90 to 110. Windows are cut at the ends of the log, as
// index 3 gives 0 to 13, and an index past the end, 500, is taken as the last sample, 199.
TEST(CrossPlotWindow, IncludesTheFirstSampleAtHalfTheIntervalOnEachSide) {
    CLineTrace t;
    for (int k = 0; k < 200; ++k) t.AppendSample(100.0f + 0.5f * k, 1.0f);
    struct Case {
        int index;
        float interval;
        size_t first, last;
    };
    for (const Case c : {Case{100, 10.0f, 90, 110}, Case{100, 0.0f, 100, 100}, Case{3, 10.0f, 0, 13},
                         Case{199, 3.0f, 196, 199}, Case{500, 0.0f, 199, 199}}) {
        size_t first = 0, last = 0;
        CrossPlotWindow(t, c.index, c.interval, first, last);
        EXPECT_EQ(first, c.first) << c.index << " " << c.interval;
        EXPECT_EQ(last, c.last) << c.index << " " << c.interval;
    }
}

// A document with porosity and resistivity of Archie rocks, and a content on it.
struct CrossPlotFixture : ::testing::Test {
    CStrataquillDoc doc;
    std::unique_ptr<CCrossPlotProcess> content;
    void SetUp() override {
        // With Rt = 1 / phi^2 the fit must read m = -2 and Rw = 1. GR is ten times the sample
        // index, so a colour taken from it reveals which sample was used.
        std::vector<float> phi, rt, gr;
        for (int k = 0; k < 41; ++k) {
            phi.push_back(0.05f + 0.005f * k);
            rt.push_back(1.0f / (phi.back() * phi.back()));
            gr.push_back(10.0f * k);
        }
        AddLog(doc, "RT", Depths(41), rt, "ohmm");
        AddLog(doc, "PHI", Depths(41), phi, "v/v");
        AddLog(doc, "GR", Depths(41), gr, "API");
        content = std::make_unique<CCrossPlotProcess>(&doc);
    }
    // The values must be in place before Process(false), which works from them without a dialog.
    // Index 20 is the middle sample, leaving room for windows on both sides. A failed ASSERT
    // leaves this helper but not the calling test, which then runs on.
    void Use(const std::vector<std::pair<std::string, std::string>>& given) {
        const CMethod* method = FindMethod("cross-plot");
        ASSERT_NE(method, nullptr);
        CParamValues v;
        ASSERT_EQ(ReadMethodValues(*method, &doc, given, v).status, CMethodRunOutcome::Status::Ok);
        content->values = v;
        content->SetCurrentIndex(20);
        ASSERT_EQ(content->Process(false), 1);
    }
};

TEST_F(CrossPlotFixture, PickettPlotDrawsItsTextAndLine) {
    Use({{"Horizontal Trace", "RT"}, {"Vertical Trace", "PHI"}, {"Plotting Mode", "1"},
         {"Horizontal Plotting Scale Minimum", "1"}, {"Horizontal Plotting Scale Maximum", "500"},
         {"Vertical Plotting Scale Minimum", "0.01"}, {"Vertical Plotting Scale Maximum", "1"},
         {"Depth Interval", "10"}});
    EXPECT_TRUE(content->settings.hLog && content->settings.vLog);
    EXPECT_FLOAT_EQ(content->settings.hMax, 1000.0f);
    CPlotAxes axes;
    content->FillAxes(axes);
    EXPECT_EQ(axes.xName, "RT");
    EXPECT_EQ(axes.yUnit, "v/v");
    EXPECT_FLOAT_EQ(axes.xMax, 1000.0f);
    CRecordingCanvas canvas;
    content->Draw(canvas);
    std::vector<std::string> texts;
    for (const auto* t : canvas.Of(CRecordingCanvas::Op::Text)) texts.push_back(t->text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "m: -2.000000; Rw: 1.000000");
    // 21 points (window of 10 at 0.5 steps): two lines of a cross each, and the fit.
    size_t lines = canvas.Of(CRecordingCanvas::Op::LineTo).size();
    // Grid: 4 decades across (1..1000), 3 up (0.01..1).
    EXPECT_EQ(lines, 4u + 3u + 2u * 21u + 1u);
    // Relies on the fit being drawn last. At Rt 1000 log10(phi) is -1.5, a quarter of the way from
    // 0.01 to 1, hence 450 / 4 = 112.5 above the bottom.
    const auto fitLine = canvas.Of(CRecordingCanvas::Op::LineTo).back();
    // From the right edge (Rt 1000: phi 0.0316) to the top (phi 1 at Rt 1).
    EXPECT_EQ(fitLine->points[0].x, 800);
    EXPECT_NEAR(fitLine->points[0].y, -475 + 112.5, 1);
    EXPECT_NEAR(fitLine->points[1].x, 25, 1);
    EXPECT_NEAR(fitLine->points[1].y, -25, 1);
}

// An interval of 1 reaches one sample to each side of index 20. GR 190 lies below the Z scale and
// takes the colour of its lower end, the same as 200.
TEST_F(CrossPlotFixture, XYZPointsAreColouredByTheThirdTrace) {
    Use({{"Horizontal Trace", "RT"}, {"Vertical Trace", "PHI"}, {"Plotting Mode", "X-Y-Z Plot"},
         {"Select Z Trace", "GR"}, {"Z Plotting Scale Minimum", "200"}, {"Z Plotting Scale Maximum", "210"},
         {"Horizontal Plotting Scale Maximum", "500"}, {"Vertical Plotting Scale Maximum", "1"}, {"Depth Interval", "1"}});
    CRecordingCanvas canvas;
    content->Draw(canvas);
    // Samples 19, 20, 21 with GR 190, 200, 210: limited to green, green, red.
    std::vector<ColorRef> squares;
    // The height is top minus bottom because y grows upward here. The legend's cells have the same
    // 8 by 8 size and are caught too, which is why the sample squares are read from index 256 on.
    for (const auto* f : canvas.Of(CRecordingCanvas::Op::FillRect))
        if (f->rect.right - f->rect.left == 8 && f->rect.top - f->rect.bottom == 8) squares.push_back(f->color);
    // The legend bar's 256 cells come first.
    ASSERT_EQ(squares.size(), 256u + 3u);
    EXPECT_EQ(squares[256], Rgb(0, 255, 128));
    EXPECT_EQ(squares[257], Rgb(0, 255, 128));
    EXPECT_EQ(squares[258], Rgb(255, 0, 128));
    const auto texts = canvas.Of(CRecordingCanvas::Op::Text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "GR (API)  200.00");
    EXPECT_EQ(texts[1]->text, "210.00");
}

// A click is mapped through the client rectangle: x 330 is (330 - 20) / 620 = 0.5 of the width, so
// 50 of 100, and y 200 is (380 - 200) / 360 = 0.5 up from the bottom. A click outside the plot
// area returns false.
TEST_F(CrossPlotFixture, HoldingTheButtonShowsTheValuesAndReleasingRemovesThem) {
    Use({{"Horizontal Trace", "RT"}, {"Vertical Trace", "PHI"}, {"Horizontal Plotting Scale Maximum", "100"},
         {"Vertical Plotting Scale Maximum", "1"}});
    const CRect client{0, 0, 640, 420};  // the plot area: 20..640 across, 20..380 down
    EXPECT_FALSE(content->Click(5, 5, client));
    EXPECT_EQ(content->readX, NullValue);
    ASSERT_TRUE(content->Click(330, 200, client));
    EXPECT_NEAR(content->readX, 50.0f, 1e-3f);
    EXPECT_NEAR(content->readY, 0.5f, 1e-3f);
    CRecordingCanvas canvas;
    content->Draw(canvas);
    const auto texts = canvas.Of(CRecordingCanvas::Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "X:  50.00; Y:   0.50");
    EXPECT_EQ(texts[0]->align & kAlignRight, kAlignRight);  // right half: text to the left
    // A point outside the plot area stands for letting go of the button and clears the read-out.
    content->Click(0, 0, client);
    CRecordingCanvas after;
    content->Draw(after);
    EXPECT_TRUE(after.Of(CRecordingCanvas::Op::Text).empty());
}

TEST_F(CrossPlotFixture, SliderMovesTheWindowWithoutAskingAgain) {
    Use({{"Horizontal Trace", "RT"}, {"Vertical Trace", "PHI"}, {"Horizontal Plotting Scale Maximum", "500"},
         {"Vertical Plotting Scale Maximum", "1"}, {"Depth Interval", "2"}});
    int asked = 0;
    // The asker is shared state, so the old one is kept and put back at the end; otherwise the new
    // one would go on referring to the local counter after this test. Returning false plays the
    // part of Cancel.
    ParamAsker old = SetParamAsker([&](const CMethod&, CStrataquillDoc*, CParamValues&) {
        ++asked;
        return false;
    });
    content->SetCurrentIndex(5);
    EXPECT_EQ(content->Process(false), 1);
    EXPECT_EQ(asked, 0);
    std::vector<float> h, v;
    // An interval of 2 around index 5 covers samples 3 to 7, hence five values starting with the
    // porosity of sample 3.
    content->WindowSamples(h, v);
    EXPECT_EQ(v.size(), 5u);
    EXPECT_FLOAT_EQ(v[0], 0.05f + 0.005f * 3);
    // The menu asks again; Cancel leaves the content unusable.
    EXPECT_EQ(content->Process(true), 0);
    EXPECT_EQ(asked, 1);
    SetParamAsker(old);
}

// Setting the mode replaces the content object, so the cast succeeds in cross-plot mode and gives
// null once the spectrum is chosen.
TEST(CrossPlotContent, PlotViewModeFourHoldsTheCrossPlot) {
    CStrataquillDoc doc;
    CPlotViewModel model(&doc);
    model.SetMode(kPlotCrossPlot);
    EXPECT_NE(dynamic_cast<CCrossPlotProcess*>(model.content.get()), nullptr);
    model.SetMode(kPlotSpectrum);
    EXPECT_EQ(dynamic_cast<CCrossPlotProcess*>(model.content.get()), nullptr);
}

}  // namespace
}  // namespace sq
