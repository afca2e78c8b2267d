// Drawing of single traces into a recording canvas: curve wrapping, arrowheads,
// ticks, dash patterns, header boxes and the colour rows of image, sonic and
// spectral traces.
#include <gtest/gtest.h>

#include "canvas/RecordingCanvas.h"
#include "canvas/TraceDrawing.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/Track.h"

using namespace sq;
using Op = CRecordingCanvas::Op;

namespace {

struct Seg {
    CPoint a, b;
    bool operator==(const Seg&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seg& s) {
    return os << "(" << s.a.x << "," << s.a.y << ")-(" << s.b.x << "," << s.b.y << ")";
}

std::vector<Seg> Lines(const CRecordingCanvas& dc) {
    std::vector<Seg> out;
    for (const auto* i : dc.Of(Op::LineTo)) out.push_back({i->points[0], i->points[1]});
    return out;
}

// A Left track (x 0 to 250) with its top at y -60.
CTrack LeftTrack() {
    CTrack t;
    t.trackRect = CRect{0, -60, 250, -1100};
    return t;
}

// A line trace in metres, scale 0..100, with samples at depths 1, 2, 3, ... m.
CLineTrace Curve(const std::vector<float>& values, CTrack& track) {
    CLineTrace t("GR", 0, 0, 1, 0.0f, 100.0f, "API");
    t.verticalUnit = kMeters;
    t.depthScale = 10.0f;
    t.topDepth = 0.0f;
    t.track = &track;
    for (size_t i = 0; i < values.size(); ++i) t.AppendSample(float(i + 1), values[i]);
    return t;
}

CTraceDrawArea Area(float bottom = 100.0f) {
    CTraceDrawArea a;
    a.bottomDepth = bottom;
    return a;
}

// Page y of depth d m at 10 m/inch below a track top of -60 and top depth 0.
int32_t Y(float d) { return static_cast<int32_t>(-60 - d * 10.0f); }

}  // namespace

TEST(TraceDrawCurve, InsideScaleIsOneLinePerSegmentAfterAFirstDot) {
    CTrack track = LeftTrack();
    CLineTrace t = Curve({20, 40}, track);
    CRecordingCanvas dc;
    t.Draw(dc, Area());
    // The first point gets a one-unit dot; the segment then joins the two points.
    EXPECT_EQ(Lines(dc), (std::vector<Seg>{{{50, Y(1)}, {51, Y(1)}}, {{50, Y(1)}, {100, Y(2)}}}));
    for (const auto* i : dc.Of(Op::LineTo)) EXPECT_EQ(i->pen, (CPen{kPenSolid, 0, Rgb(255, 0, 0)}));
}

// A reversed scale (150 on the left, 0 on the right) puts 150 at the left edge and 0 at
// the right, and draws the curve mirrored against the same values on 0..150.
TEST(TraceDrawCurve, ReversedScaleIsDrawnReversed) {
    CTrack track = LeftTrack();
    CLineTrace reversed = Curve({150, 30, 0, 120}, track);
    reversed.scaleMin = 150.0f;
    reversed.scaleMax = 0.0f;
    CRecordingCanvas dc;
    reversed.Draw(dc, Area());
    const auto lines = Lines(dc);
    ASSERT_EQ(lines.size(), 4u);  // the first dot, then three segments
    EXPECT_EQ(lines[1], (Seg{{0, Y(1)}, {200, Y(2)}}));    // 150 at the left, 30 at 4/5 across
    EXPECT_EQ(lines[2], (Seg{{200, Y(2)}, {250, Y(3)}}));  // 0 at the right edge
    EXPECT_EQ(lines[3], (Seg{{250, Y(3)}, {50, Y(4)}}));   // 120 at 1/5 across
}

TEST(TraceDrawCurve, WrapCrossingsAndArrowheads) {
    struct Case {
        const char* what;
        float from, to;
        std::vector<Seg> lines;  // after the first dot
        int arrows;
        CPoint arrowTip;
    };
    // Scale 0..100 over 250 units: u = 2.5, e = 1 for a thin pen; crossings at the
    // right edge end at x 248 and resume at x 1 (falling: the reverse).
    const int32_t y1 = Y(1), y2 = Y(2);
    const int32_t yMid = y1 + (y2 - y1) / 2;  // the crossing halfway down
    const Case cases[] = {
        {"150 shows at the 50 position after crossing the right edge once", 50, 150,
         {{{125, y1}, {248, yMid}}, {{1, yMid}, {125, y2}}}, 0, {}},
        {"falling from 150 to 50 crosses the left edge", 150, 50,
         {{{125, y1}, {1, yMid}}, {{248, yMid}, {125, y2}}}, 0, {}},
        {"-50 to 150 crosses both edges", -50, 150,
         {{{125, y1}, {248, y1 - 2}}, {{1, y1 - 2}, {248, y1 - 7}}, {{1, y1 - 7}, {125, y2}}}, 0, {}},
        {"350 from 50 ends in an arrowhead at the right edge", 50, 350, {}, 1, {248, y2}},
        {"250 is more than one width off-scale: arrowhead", 50, 250, {}, 1, {248, y2}},
        {"-150 ends in an arrowhead at the left edge", 50, -150, {}, 1, {1, y2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTrack track = LeftTrack();
        CLineTrace t = Curve({c.from, c.to}, track);
        CRecordingCanvas dc;
        t.Draw(dc, Area());
        auto lines = Lines(dc);
        ASSERT_FALSE(lines.empty());
        lines.erase(lines.begin());  // the dot of the first point
        EXPECT_EQ(lines, c.lines);
        auto polys = dc.Of(Op::Polygon);
        ASSERT_EQ(static_cast<int>(polys.size()), c.arrows);
        if (c.arrows) {
            EXPECT_EQ(polys[0]->points[1], c.arrowTip);
            EXPECT_EQ(polys[0]->brush.color, Rgb(255, 0, 0));
            EXPECT_EQ(polys[0]->points.size(), 4u);
        }
    }
}

TEST(TraceDrawCurve, ReturnFromFarOffScaleIsATickTowardThePreviousSide) {
    CTrack track = LeftTrack();
    CLineTrace t = Curve({50, 350, 50, -350, 50}, track);
    CRecordingCanvas dc;
    t.Draw(dc, Area());
    auto lines = Lines(dc);
    // Dot at the first point, tick right at the third, tick left at the fifth.
    EXPECT_EQ(lines, (std::vector<Seg>{{{125, Y(1)}, {126, Y(1)}}, {{125, Y(3)}, {126, Y(3)}}, {{125, Y(5)}, {124, Y(5)}}}));
    auto polys = dc.Of(Op::Polygon);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0]->points, (std::vector<CPoint>{{240, Y(2) + 4}, {248, Y(2)}, {240, Y(2) - 4}, {242, Y(2)}}));
    EXPECT_EQ(polys[1]->points, (std::vector<CPoint>{{9, Y(4) + 4}, {1, Y(4)}, {9, Y(4) - 4}, {7, Y(4)}}));
}

TEST(TraceDrawCurve, NullValuesBreakTheCurveAndOnlyTheDepthWindowIsDrawn) {
    CTrack track = LeftTrack();
    CLineTrace t = Curve({10, 20, NullValue, 30, 40, 50, 60}, track);
    t.topDepth = 1.0f;  // sample 1 lies on the top edge and is left out
    CRecordingCanvas dc;
    t.Draw(dc, Area(6.0f));  // samples at 2..5 m; 6 m lies on the bottom edge
    const int32_t top = -60;
    auto y = [&](float d) { return static_cast<int32_t>(top - (d - 1.0f) * 10.0f); };
    EXPECT_EQ(Lines(dc), (std::vector<Seg>{{{50, y(2)}, {51, y(2)}},     // dot: first point
                                            {{75, y(4)}, {76, y(4)}},     // dot after the gap
                                            {{75, y(4)}, {100, y(5)}}}));  // 30 -> 40
}

TEST(TraceDrawCurve, PointDataDrawsCirclesOnly) {
    CTrack track = LeftTrack();
    CLineTrace t = Curve({20, 40}, track);
    t.pointData = true;
    t.penWidth = 3;  // drawn as width 2: radius 5
    CRecordingCanvas dc;
    t.Draw(dc, Area());
    EXPECT_TRUE(Lines(dc).empty());
    auto e = dc.Of(Op::Ellipse);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->rect, (CRect{45, Y(1) + 5, 55, Y(1) - 5}));
    EXPECT_EQ(e[0]->pen.color, Rgb(0, 0, 0));
    EXPECT_EQ(e[0]->brush, (CBrush{false, Rgb(255, 0, 0)}));
}

TEST(TraceDrawDash, PatternRunsOnAlongSegments) {
    CRecordingCanvas dc;
    CDashWalker w(DashPattern(1));  // 0xFFFFC000: 18 on, 14 off
    w.Segment(dc, {0, 0}, {40, 0});
    w.Segment(dc, {40, 0}, {40, -20});
    w.Flush(dc);
    // Bits 31..14 on (x 0..18), 13..0 off (x 18..32), then on again from x 32 to the
    // end and on down the second segment for the remaining 10 bits of the run.
    EXPECT_EQ(Lines(dc), (std::vector<Seg>{{{0, 0}, {18, 0}}, {{32, 0}, {40, 0}}, {{40, 0}, {40, -10}}}));
    EXPECT_EQ(w.Bit(), 3);
    EXPECT_FALSE(w.PenDown());
}

TEST(TraceDrawDash, PatternsOfTheStyles) {
    EXPECT_EQ(DashPattern(0), 0xFFFFFFFFu);
    EXPECT_EQ(DashPattern(2), 0x80808080u);
    EXPECT_EQ(DashPattern(3), 0xFE001000u);
    EXPECT_EQ(DashPattern(4), 0xFC020100u);
    EXPECT_EQ(DashPattern(17), 0xFFFFFFFFu);
    CRecordingCanvas dc;
    CDashWalker w(DashPattern(2));  // dots: one unit on, seven off
    w.Segment(dc, {0, 0}, {20, 0});
    w.Flush(dc);
    EXPECT_EQ(Lines(dc), (std::vector<Seg>{{{0, 0}, {1, 0}}, {{8, 0}, {9, 0}}, {{16, 0}, {17, 0}}}));
}

TEST(TraceDrawHeader, ScaleValuesAreWrittenShort) {
    // The shortest text that reads back as the same float.
    struct Case {
        float v;
        const char* text;
    } cases[] = {{0.25f, "0.25"}, {-3.0f, "-3"},     {100.0f, "100"},   {0.5f, "0.5"},         {0.0f, "0"},
                 {1234.5f, "1234.5"}, {0.05f, "0.05"}, {-0.0f, "0"},     {-0.5f, "-0.5"},      {92.6f, "92.6"},
                 {2e-4f, "0.0002"}, {0.1f, "0.1"},     {-9999.99f, "-9999.99"}, {1.5e-9f, "0.0000000015"}, {1.5e-12f, "1.5e-12"}, {3e20f, "3e+20"}};
    for (const auto& c : cases) EXPECT_EQ(FormatScaleValue(c.v), c.text) << c.v;
}

TEST(TraceDrawHeader, LineHeaderBox) {
    CTrack track;
    track.trackRect = CRect{550, -86, 800, -1100};
    CLineTrace t("Resistivity", 4, 0, 3, 0.25f, 100.0f, "ohm-m");
    t.track = &track;
    t.inRRight = 1;
    const CRect b{550, -27, 799, -55};
    CRecordingCanvas dc;
    t.DrawHeader(dc, b);
    // e = 4 / 2 + 1 = 3: the sample line runs from 553 to 796 at y -39.
    auto lines = Lines(dc);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], (Seg{{553, -39}, {796, -39}}));
    EXPECT_EQ(dc.Of(Op::LineTo)[0]->pen, (CPen{kPenSolid, 4, Rgb(0, 0, 255)}));
    auto arrows = dc.Of(Op::Polyline);
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_EQ(arrows[0]->points, (std::vector<CPoint>{{562, -46}, {553, -39}, {562, -32}}));
    EXPECT_EQ(arrows[1]->points, (std::vector<CPoint>{{787, -46}, {796, -39}, {787, -32}}));
    // The separator of the RRight half: x = xl - e, from yl - width - 7 to bottom + 23 + width.
    EXPECT_EQ(lines[1], (Seg{{550, -50}, {550, -28}}));
    EXPECT_EQ(dc.Of(Op::LineTo)[1]->pen, (CPen{kPenSolid, 2, Rgb(0, 0, 0)}));
    auto texts = dc.Of(Op::Text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0]->text, "Resistivity");
    EXPECT_EQ(texts[0]->points[0], (CPoint{675, -34}));
    EXPECT_EQ(texts[0]->align, kAlignCenter | kAlignBaseline);
    EXPECT_EQ(texts[1]->text, "0.25");
    EXPECT_EQ(texts[1]->points[0], (CPoint{569, -41}));
    EXPECT_EQ(texts[1]->align, kAlignLeft | kAlignTop);
    EXPECT_EQ(texts[2]->text, "100");
    EXPECT_EQ(texts[2]->points[0], (CPoint{780, -41}));
    EXPECT_EQ(texts[2]->align, kAlignRight | kAlignTop);
    EXPECT_EQ(texts[3]->text, "ohm-m");
    for (const auto* tx : texts) {
        EXPECT_EQ(tx->color, Rgb(0, 0, 255));
        EXPECT_EQ(tx->font.height, 10);
        EXPECT_FALSE(tx->opaque);
    }
}

TEST(TraceDrawImage, CellColoursAndRows) {
    EXPECT_EQ(ImageCellColor(0), Rgb(0, 255, 128));
    EXPECT_EQ(ImageCellColor(4095), Rgb(255, 0, 128));
    EXPECT_EQ(ImageCellColor(2048), Rgb(128, 127, 128));

    CTrack track = LeftTrack();
    CImageTrace t("Image", 0, 100, "");
    t.verticalUnit = kMeters;
    t.depthScale = 10.0f;
    t.track = &track;
    t.AppendVector(1.0f, {0, 4095, 2048});
    t.AppendVector(2.0f, {4095, 0, 0});
    t.AppendVector(3.0f, {7});  // one element: its row has no cells
    t.AppendVector(4.0f, {1, 2});
    CRecordingCanvas dc;
    t.Draw(dc, Area());
    auto fills = dc.Of(Op::FillRect);
    // Visible samples k = 0..3 show the vectors of 0, 0, 1, 2; two cells each for the
    // three-element vectors (the last element is never drawn), none for vector 2.
    ASSERT_EQ(fills.size(), 6u);
    EXPECT_EQ(fills[0]->color, Rgb(0, 255, 128));
    EXPECT_EQ(fills[1]->color, Rgb(255, 0, 128));
    EXPECT_EQ(fills[4]->color, Rgb(255, 0, 128));
    EXPECT_EQ(fills[5]->color, Rgb(0, 255, 128));
    // Cells at x = 0 and 0 + 1 * 249 / 2 = 124; widths 2, then 125.
    EXPECT_EQ(fills[0]->rect.left, 0);
    EXPECT_EQ(fills[0]->rect.right, 2);
    EXPECT_EQ(fills[1]->rect.left, 124);
    EXPECT_EQ(fills[1]->rect.right, 249);
    // MeanStep = 3 / 4 m; row y of sample p = trunc((d(p) + s) * -10 - 60).
    // k = 0: y = trunc(-77.5) = -77, first row height 2.
    EXPECT_EQ(fills[0]->rect.bottom, -77);
    EXPECT_EQ(fills[0]->rect.top, -75);
    // k = 1 shows sample 0 again: same y, height 1.
    EXPECT_EQ(fills[2]->rect.bottom, -77);
    EXPECT_EQ(fills[2]->rect.top, -76);
    // k = 2 shows sample 1: y = trunc(-87.5) = -87, height (-77) - (-87) + 1 = 11.
    EXPECT_EQ(fills[4]->rect.bottom, -87);
    EXPECT_EQ(fills[4]->rect.top, -76);
}

TEST(TraceDrawImage, HeaderLegendRunsFromGreenToRed) {
    CTrack track = LeftTrack();
    CImageTrace t("Image", 0.5f, 1234.5f, "us");
    t.track = &track;
    const CRect b{0, -57, 249, -85};
    CRecordingCanvas dc;
    t.DrawHeader(dc, b);
    auto fills = dc.Of(Op::FillRect);
    ASSERT_EQ(fills.size(), 249u);
    EXPECT_EQ(fills.front()->color, Rgb(0, 255, 128));
    EXPECT_EQ(fills.back()->color, Rgb(254, 1, 128));  // 256 * 248 / 249
    EXPECT_EQ(fills.front()->rect, (CRect{0, -67, 1, -71}));
    // The legend's ends are labelled with the element values they stand for.
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"0", "4095", "Image", "0.5", "1234.5", "us"}));
    // A sonic trace's legend spans the amplitudes its intensity multiplier shows.
    CSonicTrace sonic("RX1", 150.0f, 190.0f, "us");
    sonic.track = &track;
    sonic.rxGain = 305;  // multiplier 4
    CRecordingCanvas sdc;
    sonic.DrawHeader(sdc, b);
    EXPECT_EQ(sdc.Texts().at(0), "-511");
    EXPECT_EQ(sdc.Texts().at(1), "+511");

    // A spectrum's scale counts channels: its header says so, whatever energy unit it
    // carries ("0 KeV 512" would misname the axis).
    CSpectralTrace spectrum("Spectral Gamma", 0.0f, 512.0f, "Channel");
    spectrum.units = "KeV";
    spectrum.track = &track;
    CRecordingCanvas spdc;
    spectrum.DrawHeader(spdc, b);
    EXPECT_EQ(spdc.Texts(), (std::vector<std::string>{"0", "max (log)", "Spectral Gamma", "0", "512", "Channel"}));
}

namespace {
// A sonic trace of 257-sample waveforms: t0 = 110 us, T = 256 * 4 = 1024 us, so
// sample k lies at 110 + 4 k us.
CSonicTrace Sonic(CTrack& track, std::vector<uint16_t> wf) {
    CSonicTrace t("RX1", 150.0f, 190.0f, "us");
    t.verticalUnit = kMeters;
    t.depthScale = 10.0f;
    t.track = &track;
    t.rxSampleCount1 = 256;
    t.rxSampleRate1 = 4;
    t.rxHoldoff = 11;
    t.AppendVector(1.0f, wf);
    return t;
}
}  // namespace

TEST(TraceDrawSonic, TimeWindowAndIntensityMultiplier) {
    CTrack track = LeftTrack();
    std::vector<uint16_t> wf(257, 2047);
    wf[10] = 2047 + 100;   // first cell of the window
    wf[11] = 2047 + 1000;  // saturates with a multiplier of 3
    wf[9] = 4095;          // before the window: not drawn
    CSonicTrace t = Sonic(track, wf);
    t.rxGain = 232;  // receiver gain 32 (AGC), intensity multiplier 3
    CRecordingCanvas dc;
    t.Draw(dc, Area());
    auto fills = dc.Of(Op::FillRect);
    // i0 = (150 - 110) * 256 / 1024 = 10, i1 = (190 - 110) * 256 / 1024 = 20.
    ASSERT_EQ(fills.size(), 10u);
    // a = 300, v = 2347: red 146, green 109.
    EXPECT_EQ(fills[0]->color, Rgb(146, 109, 128));
    EXPECT_EQ(fills[1]->color, Rgb(255, 0, 128));
    EXPECT_EQ(fills[2]->color, Rgb(127, 128, 128));
    // W = 249: cell j at round(249 * (j - 10) / 10); the first 25 wide, the last to
    // the track's right edge - 1.
    EXPECT_EQ(fills[0]->rect.left, 0);
    EXPECT_EQ(fills[0]->rect.right, 25);
    EXPECT_EQ(fills[1]->rect.left, 25);
    EXPECT_EQ(fills[9]->rect.left, 224);
    EXPECT_EQ(fills[9]->rect.right, 249);
}

TEST(TraceDrawSonic, WindowOutsideTheRecordOrNoRecordLengthDrawsNothing) {
    CTrack track = LeftTrack();
    CSonicTrace t = Sonic(track, std::vector<uint16_t>(257, 3000));
    t.scaleMin = 2000;
    t.scaleMax = 3000;
    CRecordingCanvas dc;
    t.Draw(dc, Area());
    EXPECT_TRUE(dc.Of(Op::FillRect).empty());
    t.scaleMin = 0;
    t.scaleMax = 100000;
    t.rxSampleRate1 = 0;  // T = 0
    t.Draw(dc, Area());
    EXPECT_TRUE(dc.Of(Op::FillRect).empty());
    // A window larger than the record is clamped to it.
    t.rxSampleRate1 = 4;
    t.Draw(dc, Area());
    EXPECT_EQ(dc.Of(Op::FillRect).size(), 256u);
}

TEST(TraceDrawSpectral, RunningMaximumColourMap) {
    EXPECT_EQ(SpectralCellColor(0, 0), Rgb(0, 255, 128));
    EXPECT_EQ(SpectralCellColor(0, 50), Rgb(0, 255, 128));
    EXPECT_EQ(SpectralCellColor(50, 50), Rgb(255, 0, 128));
    CTrack track = LeftTrack();
    CSpectralTrace t("Spectral Gamma", 0, 3, "Channel");
    t.verticalUnit = kMeters;
    t.depthScale = 10.0f;
    t.track = &track;
    t.AddSpectrum(1.0f, 1, 1, 20, 900, {10, 0, 5});
    t.AddSpectrum(2.0f, 1, 2, 20, 900, {100, 10, 5});
    t.AddSpectrum(3.0f, 1, 3, 20, 900, {1, 1, 1});
    CRecordingCanvas dc;
    t.Draw(dc, Area());
    auto fills = dc.Of(Op::FillRect);
    // Rows show spectra 0, 0, 1: the first against its own maximum 10, the third row
    // (spectrum 1) against the raised maximum 100.
    ASSERT_EQ(fills.size(), 6u);
    EXPECT_EQ(fills[0]->color, Rgb(255, 0, 128));
    EXPECT_EQ(fills[1]->color, Rgb(0, 255, 128));
    EXPECT_EQ(fills[4]->color, Rgb(255, 0, 128));
    EXPECT_EQ(fills[5]->color, Rgb(132, 122, 128));  // E = 255 ln 11 / ln 101 = 132.49
}
