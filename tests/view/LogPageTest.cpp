// The log page: header layout, depth column, grids, scrolling and its snapping, the
// depth and value under a point, the stroke edit and the printed pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <limits>
#include <memory>

#include "view/DepthCursor.h"
#include "view/LogPage.h"
#include "canvas/RecordingCanvas.h"
#include "canvas/TraceDrawing.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "document/TraceProperties.h"

using namespace sq;
using Op = CRecordingCanvas::Op;

namespace {

// A line trace from `from` to `to` in the given unit, one sample per `step`.
std::unique_ptr<CLineTrace> Line(const std::string& name, int32_t unit, float from, float to, float step,
                                 float value = 50.0f) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, "u");
    t->verticalUnit = unit;
    t->depthScale = 10.0f;
    for (float d = from; d <= to + step / 2; d += step) t->AppendSample(ToCanonical(unit, d), value);
    return t;
}

CLineTrace* AddLine(CStrataquillDoc& doc, int track, const std::string& name, int32_t unit = kFeet,
                    float from = 1000, float to = 1500, float step = 0.5f) {
    return static_cast<CLineTrace*>(doc.AddTrace(Line(name, unit, from, to, step), kLineTraceKind, track));
}

// The document of the depth label example: 1000 to 1500 ft at 10 ft per inch.
struct FeetDoc {
    CStrataquillDoc doc;
    CLogPage page{doc};
    FeetDoc(float from = 1000, float to = 1500) {
        AddLine(doc, 0, "GR", kFeet, from, to);
        page.SetWindowHeight(1100);
        page.ScrollTo(page.RangeTop());
    }
};

}  // namespace

TEST(LogPageGrid, FeetDocumentRangeAndFirstDepthLabel) {
    FeetDoc f;
    EXPECT_FLOAT_EQ(f.page.MajorInterval(), 10.0f);
    EXPECT_FLOAT_EQ(f.page.RangeTop(), 1000.0f);
    EXPECT_FLOAT_EQ(f.page.RangeBottom(), 1510.0f);
    CRecordingCanvas dc;
    f.page.Draw(dc);
    const int32_t top = f.page.TrackTop();
    EXPECT_EQ(top, -56);  // one row of trace headers: -25 - 30 - 1
    // Labels below the top: the first at one major spacing down, reading 1010.
    std::vector<const CRecordingCanvas::Item*> labels;
    for (const auto* t : dc.Of(Op::Text)) {
        if (t->font.height == 17) labels.push_back(t);
    }
    ASSERT_GE(labels.size(), 10u);
    EXPECT_EQ(labels[0]->text, "1010");
    EXPECT_EQ(labels[1]->text, "1020");
    EXPECT_EQ(labels[0]->align, kAlignCenter | kAlignBaseline);
    EXPECT_EQ(labels[0]->points[0].x, 274);
    EXPECT_EQ(labels[0]->font.escapement, 0);
    EXPECT_EQ(labels[0]->font.weight, 500);
    // Centred vertically on the line at top - 100: the baseline lies half the cap
    // height below it.
    const int32_t lineY = top - 100;
    EXPECT_LT(labels[0]->points[0].y, lineY);
    EXPECT_GT(labels[0]->points[0].y, lineY - 17);
    // Tick marks on both sides of the depth column at the label line.
    auto lines = dc.Of(Op::LineTo);
    auto hasLine = [&](CPoint a, CPoint b) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto* i) { return i->points[0] == a && i->points[1] == b; });
    };
    EXPECT_TRUE(hasLine({250, lineY}, {254, lineY}));
    EXPECT_TRUE(hasLine({299, lineY}, {294, lineY}));
}

TEST(LogPageGrid, VerticalLabelsAreRotated) {
    FeetDoc f;
    f.doc.textHorizontal = 0;
    f.page.topDepth = 1200.4f;  // labels round to the nearest integer
    CRecordingCanvas dc;
    f.page.Draw(dc);
    const CRecordingCanvas::Item* first = nullptr;
    for (const auto* t : dc.Of(Op::Text)) {
        if (t->font.height == 17) {
            first = t;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "1210");
    EXPECT_EQ(first->font.escapement, 900);
    EXPECT_EQ(first->points[0], (CPoint{274 - 17 / 2, f.page.TrackTop() - 100}));
}

TEST(LogPageGrid, TrackGridPensAndLines) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    page.SetWindowHeight(400);
    CTrack track = doc.tracks[0];  // x 0..250, 1 major division, 4 minor, 4 minor lines
    track.trackRect.top = -61;
    CRecordingCanvas dc;
    page.DrawTrackGrid(dc, track, false);
    auto lines = dc.Of(Op::LineTo);
    auto count = [&](ColorRef c, auto pred) {
        return std::count_if(lines.begin(), lines.end(), [&](const auto* i) { return i->pen.color == c && pred(i); });
    };
    const ColorRef minor = Rgb(200, 200, 200), major = Rgb(100, 100, 100);
    // Major horizontals every 100 units from the top, solid across x 0..249.
    EXPECT_EQ(count(major, [](const auto* i) { return i->points[0] == CPoint{0, -161} && i->points[1] == CPoint{249, -161}; }), 1);
    // The one major vertical at x = trunc(1/2 * 249) = 124.
    EXPECT_EQ(count(major, [](const auto* i) { return i->points[0].x == 124 && i->points[1].x == 124; }), 1);
    // Minor horizontals every 20 units, dotted in 2-unit dashes every 4 units.
    EXPECT_GT(count(minor, [](const auto* i) { return i->points[0] == CPoint{4, -81} && i->points[1] == CPoint{6, -81}; }), 0);
    // Minor verticals at left + trunc(i / 10 * 249): x 24 is the first.
    EXPECT_GT(count(minor, [](const auto* i) { return i->points[0].x == 24 && i->points[1].x == 24; }), 0);
    // Nothing below the window (400 units) plus the margin is walked.
    for (const auto* i : lines) {
        if (i->pen.color == minor) {
            EXPECT_GT(i->points[0].y, -400 - 101);
        }
    }
    // On paper the major lines are black and the minor ones a light grey, fainter
    // than any major line; both kinds are drawn.
    CRecordingCanvas paper;
    page.DrawTrackGrid(paper, track, true);
    int printedMinor = 0, printedMajor = 0;
    for (const auto* i : paper.Of(Op::LineTo)) {
        const bool dotted = std::abs(i->points[1].x - i->points[0].x) + std::abs(i->points[1].y - i->points[0].y) <= 2;
        if (dotted) {
            ++printedMinor;
            EXPECT_GE(RedOf(i->pen.color), 150);
            EXPECT_EQ(RedOf(i->pen.color), GreenOf(i->pen.color));
        } else {
            ++printedMajor;
            EXPECT_EQ(i->pen.color, Rgb(0, 0, 0));
        }
    }
    EXPECT_GT(printedMinor, 0);
    EXPECT_GT(printedMajor, 0);
    // An invisible track draws nothing.
    track.visible = 0;
    CRecordingCanvas none;
    page.DrawTrackGrid(none, track, false);
    EXPECT_TRUE(none.items.empty());
}

TEST(LogPageHeader, LayoutWithHiddenTraces) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    CTrace* a = AddLine(doc, 0, "A");
    CTrace* b = AddLine(doc, 0, "B");
    CTrace* c = AddLine(doc, 1, "C");
    CTrace* d = AddLine(doc, 2, "D");
    CTrace* e = AddLine(doc, 3, "E");
    b->hidden = true;
    doc.tracks[2].visible = doc.tracks[3].visible = 1;
    CRecordingCanvas dc;
    page.SetWindowHeight(1100);
    page.Draw(dc);
    // Visible: L 1, R 1, RL 1, RR 1: K = max(1, 1 + 1) = 2 rows.
    EXPECT_EQ(doc.header.headerRows, 2);
    EXPECT_EQ(doc.header.headerBox.bottom, -86);
    EXPECT_EQ(page.TrackTop(), -86);
    for (const auto& t : doc.tracks) EXPECT_EQ(t.trackRect.top, -86);
    EXPECT_EQ(a->headerRect, (CRect{0, -57, 249, -85}));
    EXPECT_EQ(b->headerRect, (CRect{0, 16, 0, 16}));
    EXPECT_EQ(c->headerRect, (CRect{300, -57, 799, -85}));
    EXPECT_EQ(d->headerRect, (CRect{300, -27, 549, -55}));
    EXPECT_EQ(e->headerRect, (CRect{550, -27, 799, -55}));
    EXPECT_EQ(d->inRLeft, 1);
    EXPECT_EQ(e->inRRight, 1);
    EXPECT_EQ(a->inRLeft + a->inRRight, 0);
    // The hidden trace keeps its place but is neither headed nor drawn.
    EXPECT_EQ(doc.TraceAt(1), b);
    auto texts = dc.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "B"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "A"), 1);
    EXPECT_EQ(page.HitTestHeader({100, -70}), 1);
    EXPECT_EQ(page.HitTestHeader({600, -40}), 5);
    EXPECT_EQ(page.HitTestHeader({400, -10}), -1);
    // Title row: identity, file name and the unit label of the first trace.
    EXPECT_EQ(texts[0], "Borehole ID:  ");
    EXPECT_EQ(texts[1], "Filename:  ");
    EXPECT_EQ(texts[2], "Ft");
    // and at its right end how many traces are hidden.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "1 hidden"), 1);
}

TEST(LogPageHeader, AllHiddenKeepsTheBandAndSelectionFramesOnScreenOnly) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    CTrace* a = AddLine(doc, 0, "A");
    a->hidden = true;
    page.SetWindowHeight(1100);
    EXPECT_EQ(doc.header.headerBox.bottom, -61);
    EXPECT_EQ(doc.header.headerRows, 0);
    a->hidden = false;
    page.ctrlDown = false;
    page.LayoutHeader();
    EXPECT_TRUE(page.Click({100, -40}));  // one row: the box spans y -27 to -55
    EXPECT_TRUE(doc.header.IsSelected(0));
    CRecordingCanvas screen, paper;
    page.DrawHeaderBand(screen, false);
    page.DrawHeaderBand(paper, true);
    ASSERT_EQ(screen.Of(Op::RoundRect).size(), 1u);
    EXPECT_EQ(screen.Of(Op::RoundRect)[0]->rect, (CRect{0, -28, 249, -54}));
    EXPECT_TRUE(paper.Of(Op::RoundRect).empty());
}

TEST(LogPageHeader, ClicksWithAndWithoutCtrl) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    AddLine(doc, 0, "A");
    AddLine(doc, 1, "B");
    page.SetWindowHeight(1100);
    const CPoint onA{100, -40}, onB{500, -40};
    page.Click(onA);
    page.ctrlDown = true;
    page.Click(onB);
    EXPECT_EQ(doc.header.SelectedCount(), 2);
    page.ctrlDown = false;
    page.Click(onB);
    EXPECT_EQ(doc.header.SelectedCount(), 1);
    EXPECT_TRUE(doc.header.IsSelected(1));
    // With Ctrl, clicking the only selected box clears the selection.
    page.ctrlDown = true;
    page.Click(onB);
    EXPECT_EQ(doc.header.SelectedCount(), 0);
}

TEST(LogPageScroll, SnappingCases) {
    // D0 = 1000, D1 = 1510, I = 10; visible height 1100 - 56 = 1044 units.
    struct Case {
        const char* what;
        float from;
        ScrollCode code;
        int32_t thumb;
        float top;
    } cases[] = {
        {"line down", 1000, ScrollCode::LineDown, 0, 1010},
        // A page is the visible 104.4 ft less one interval, in whole intervals: 90.
        {"page down", 1000, ScrollCode::PageDown, 0, 1090},
        {"page up", 1300, ScrollCode::PageUp, 0, 1210},
        {"line up at the top stays", 1000, ScrollCode::LineUp, 0, 1000},
        {"page up above D0 clamps", 1020, ScrollCode::PageUp, 0, 1000},
        {"thumb between grid depths goes to the next grid depth", 1000, ScrollCode::ThumbTrack, 155, 1020},
        {"thumb on a grid depth", 1000, ScrollCode::ThumbPosition, 300, 1030},
        {"thumb at 0", 1200, ScrollCode::ThumbTrack, 0, 1000},
        {"top", 1300, ScrollCode::Top, 0, 1000},
        // Dmax = 1510 - 104.4 = 1405.6: deeper tops become 10 x (1 + 140) = 1410.
        {"bottom", 1000, ScrollCode::Bottom, 0, 1410},
        {"page down past the end", 1400, ScrollCode::PageDown, 0, 1410},
        {"thumb past the end", 1000, ScrollCode::ThumbTrack, 4900, 1410},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FeetDoc f;
        EXPECT_EQ(f.page.visibleHeight, 1044);
        f.page.topDepth = c.from;
        bool changed = f.page.Scroll(c.code, c.thumb);
        EXPECT_FLOAT_EQ(f.page.topDepth, c.top);
        EXPECT_EQ(changed, c.from != c.top);
        // The thumb follows: (top - D0) x 100 / depthScale, within the range.
        EXPECT_EQ(f.page.scrollPos, std::min<int32_t>(f.page.scrollMax, int32_t((c.top - 1000) * 10 + 0.5f)));
    }
}

TEST(LogPageScroll, RangeAndShortDocuments) {
    FeetDoc f;
    // (D1 - D0) x 100 / 10 - 1044 - 1 = 4055.
    EXPECT_EQ(f.page.scrollMax, 4055);
    // A document shorter than the window never scrolls above its first grid depth.
    FeetDoc s(1000, 1020);
    EXPECT_EQ(s.page.scrollMax, 1045);  // at least visible height + 1
    EXPECT_FALSE(s.page.Scroll(ScrollCode::LineDown));
    EXPECT_FLOAT_EQ(s.page.topDepth, 1000.0f);
    EXPECT_FALSE(s.page.Scroll(ScrollCode::Bottom));
    EXPECT_FLOAT_EQ(s.page.topDepth, 1000.0f);
}

TEST(LogPageMouse, DepthAndValueUnderThePoint) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    CLineTrace* gr = AddLine(doc, 0, "GR", kMeters, 0, 100, 1);
    for (size_t i = 0; i < gr->values.size(); ++i) gr->values[i] = float(i);
    auto img = std::make_unique<CImageTrace>("IMG", 0, 4, "");
    img->verticalUnit = kMeters;
    for (int d = 0; d <= 100; ++d) img->AppendVector(float(d), {10, 20, 30, 40});
    doc.AddTrace(std::move(img), kImageTraceKind, 1);
    page.SetWindowHeight(1100);
    page.topDepth = 20;
    const int32_t top = page.TrackTop();
    EXPECT_EQ(top, -56);
    // Nothing selected: depth only, no value.
    page.MouseMove({100, top - 150});
    EXPECT_FLOAT_EQ(page.cursorDepth, 35.0f);
    EXPECT_EQ(page.cursorValue, NullValue);
    // The selected line trace gives its value at the depth.
    doc.header.Select(0);
    page.MouseMove({100, top - 155});
    EXPECT_NEAR(page.cursorValue, 35.5f, 1e-3);
    // No value over the header band, outside the trace's data or on a missing sample.
    gr->values[40] = NullValue;
    struct {
        CPoint at;
        float depth;
    } none[] = {{{100, -30}, 0.0f},  // header band
                {{100, top - 1000}, 120.0f},  // below the last sample (100 m)
                {{100, top - 200}, 40.0f},  // the missing sample
                {{100, top - 195}, 39.5f}};  // between it and a valid one
    for (const auto& c : none) {
        page.MouseMove(c.at);
        EXPECT_FLOAT_EQ(page.cursorDepth, c.depth) << c.at.y;
        EXPECT_EQ(page.cursorValue, NullValue) << c.at.y;
    }
    page.topDepth = -50;  // above the first sample
    page.MouseMove({100, top - 100});
    EXPECT_FLOAT_EQ(page.cursorDepth, -40.0f);
    EXPECT_EQ(page.cursorValue, NullValue);
    page.topDepth = 20;
    // A page scrolled under a pointer that stands still: the readout follows.
    page.MouseMove({100, top - 150});
    EXPECT_NEAR(page.cursorValue, 35.0f, 1e-3);
    page.topDepth = 30;
    page.UpdateCursor({100, top - 150});
    EXPECT_FLOAT_EQ(page.cursorDepth, 45.0f);
    EXPECT_NEAR(page.cursorValue, 45.0f, 1e-3);
    page.topDepth = 20;
    // The selected image trace gives the element under x in its (Right) track.
    doc.header.Select(0, false);
    doc.header.Select(1);
    struct {
        int32_t x;
        float v;
    } cases[] = {{300, 10}, {426, 20}, {551, 30}, {799, 40}, {200, NullValue}};  // 200: outside its track
    for (const auto& c : cases) {
        page.MouseMove({c.x, top - 150});
        EXPECT_FLOAT_EQ(page.cursorValue, c.v) << c.x;
    }
}

TEST(LogPageMouse, SonicValueFollowsTheDrawnTimeAxis) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    auto s = std::make_unique<CSonicTrace>("RX1", 150.0f, 190.0f, "us");
    s->verticalUnit = kMeters;
    s->rxSampleCount1 = 256;
    s->rxSampleRate1 = 4;
    s->rxHoldoff = 11;
    std::vector<uint16_t> wf(257);
    for (size_t k = 0; k < wf.size(); ++k) wf[k] = uint16_t(2047 + k);
    for (int d = 0; d <= 10; ++d) s->AppendVector(float(d), wf);
    doc.AddTrace(std::move(s), kSonicTraceKind, 0);
    doc.header.Select(0);
    page.SetWindowHeight(1100);
    page.topDepth = 0;
    // Cells 10..19 over x 0..249: x 0 is sample 10, x 130 is sample 10 + 130 * 10 / 249 = 15.
    page.MouseMove({0, page.TrackTop() - 50});
    EXPECT_FLOAT_EQ(page.cursorValue, 10.0f);
    page.MouseMove({130, page.TrackTop() - 50});
    EXPECT_FLOAT_EQ(page.cursorValue, 15.0f);
}

TEST(LogPageEdit, StrokeRedrawsSamplesBetweenItsEnds) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    CLineTrace* t = AddLine(doc, 0, "GR", kMeters, 0, 10, 1);  // 11 samples, value 50
    page.SetWindowHeight(1100);
    page.topDepth = 0;
    const int32_t top = page.TrackTop();
    auto yOf = [&](float d) { return int32_t(top - d * 10); };
    doc.header.Select(0);
    ASSERT_TRUE(page.ShiftDown());
    doc.modified = false;
    // From value 50 at 2 m up... to value 100 at 5 m: ramp from 100 at 5 m toward 50,
    // stepping (50 - 100) x t / 3 per sample with t = MeanStep = 10 / 11.
    // Moving with Shift but without the button changes nothing.
    EXPECT_FALSE(page.MouseMove({125, yOf(2)}));
    EXPECT_FALSE(page.MouseMove({250, yOf(5)}));
    EXPECT_FALSE(doc.modified);
    EXPECT_FLOAT_EQ(t->values[5], 50.0f);
    EXPECT_FALSE(page.MouseMove({125, yOf(2)}, true));  // first point of the drag only
    EXPECT_TRUE(page.MouseMove({250, yOf(5)}, true));
    EXPECT_TRUE(doc.modified);
    const float step = -50.0f * (10.0f / 11.0f) / 3.0f;
    EXPECT_FLOAT_EQ(t->values[5], 100.0f);
    EXPECT_NEAR(t->values[4], 100.0f + step, 1e-3);
    EXPECT_NEAR(t->values[2], 100.0f + 3 * step, 1e-3);
    EXPECT_NEAR(t->values[1], 100.0f + 4 * step, 1e-3);  // the first sample above 2 m ends it
    EXPECT_FLOAT_EQ(t->values[0], 50.0f);
    EXPECT_FLOAT_EQ(t->values[6], 50.0f);
    EXPECT_EQ(t->SampleCount(), 11u);
    page.ShiftUp();
    EXPECT_FALSE(page.editMode);
    EXPECT_EQ(page.lastEditPoint, (CPoint{0, 0}));
}

TEST(LogPageEdit, StrokeBeyondTheEndsExtendsTheTrace) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    CLineTrace* t = AddLine(doc, 0, "GR", kMeters, 5, 10, 1);  // 6 samples, step 5/6
    page.SetWindowHeight(1100);
    page.topDepth = 0;
    doc.header.Select(0);
    const int32_t top = page.TrackTop();
    auto yOf = [&](float d) { return int32_t(top - d * 10); };
    const float step = 5.0f / 6.0f;
    // Upward from 6 m to 3 m: samples above 5 m are inserted until one lies at or
    // above 3 m.
    ASSERT_TRUE(page.StrokeEdit({0, yOf(3)}, {0, yOf(6)}));
    EXPECT_LE(t->FirstDepth(), 3.0f + 1e-4f);
    EXPECT_GT(t->FirstDepth(), 3.0f - step);
    EXPECT_EQ(t->SampleCount(), 6u + 3u);  // 4.17, 3.33, 2.5
    EXPECT_EQ(t->values.size(), t->depths.size());
    for (size_t i = 1; i < t->SampleCount(); ++i) EXPECT_LT(t->DepthAt(i - 1), t->DepthAt(i));
    // Downward beyond the last sample: appended at the mean step.
    const size_t before = t->SampleCount();
    ASSERT_TRUE(page.StrokeEdit({0, yOf(9)}, {0, yOf(12)}));
    EXPECT_GE(t->LastDepth(), 12.0f - 1e-4f);
    EXPECT_GT(t->SampleCount(), before);
    for (size_t i = 1; i < t->SampleCount(); ++i) EXPECT_LT(t->DepthAt(i - 1), t->DepthAt(i));
    // Both ends far from the data: nothing changes.
    doc.modified = false;
    EXPECT_FALSE(page.StrokeEdit({0, yOf(50)}, {0, yOf(60)}));
    EXPECT_FALSE(doc.modified);
    // Feet: the new depths are stored in metres.
    CStrataquillDoc feet;
    CLogPage fp(feet);
    CLineTrace* ft = AddLine(feet, 0, "GR", kFeet, 100, 110, 1);
    fp.SetWindowHeight(1100);
    fp.topDepth = 90;
    feet.header.Select(0);
    ASSERT_TRUE(fp.StrokeEdit({0, fp.TrackTop() - 50}, {0, fp.TrackTop() - 150}));  // 95 ft .. 105 ft
    EXPECT_NEAR(ft->depths.front() * 3.28084f, ft->FirstDepth(), 1e-3);
    EXPECT_LE(ft->FirstDepth(), 95.0f + 1e-3f);
}

TEST(LogPageEdit, NeedsExactlyOneSelectedLineTrace) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    AddLine(doc, 0, "A", kMeters, 0, 10, 1);
    AddLine(doc, 0, "B", kMeters, 0, 10, 1);
    page.SetWindowHeight(1100);
    EXPECT_FALSE(page.ShiftDown());
    doc.header.Select(0);
    doc.header.Select(1);
    EXPECT_FALSE(page.ShiftDown());
    EXPECT_FALSE(page.StrokeEdit({0, -100}, {0, -120}));
}

TEST(LogPagePrint, PagesAndTheirTops) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    AddLine(doc, 0, "GR", kMeters, 0, 250, 1);  // 2500 page units at 10 m per inch
    page.SetWindowHeight(700);
    const int32_t visible = page.visibleHeight, range = page.scrollMax;
    // Printable 1000 units: every page covers 1000 - 56 = 944 units (94.4 m) below its
    // header, and the next begins there, snapped: tops 0, 90, 180 and 270 > 250 ends
    // the count.
    EXPECT_EQ(page.PageCount(1000), 3);
    EXPECT_FLOAT_EQ(page.PageTop(1, 1000), 0.0f);
    EXPECT_FLOAT_EQ(page.PageTop(2, 1000), 90.0f);
    EXPECT_FLOAT_EQ(page.PageTop(3, 1000), 180.0f);
    CRecordingCanvas first, second;
    first.printing = second.printing = true;
    page.DrawPrintPage(first, 1, 1000);
    page.DrawPrintPage(second, 2, 1000);
    EXPECT_FLOAT_EQ(page.topDepth, 90.0f);
    EXPECT_EQ(page.windowHeight, 700);  // the screen's window and scroll range are kept
    EXPECT_EQ(page.visibleHeight, visible);
    EXPECT_EQ(page.scrollMax, range);
    // Every page repeats the header band: the tracks start below it, and the first
    // depth label (100 m on page 2) lies one major line below the tracks' top.
    auto t1 = first.Texts(), t2 = second.Texts();
    EXPECT_EQ(std::count(t1.begin(), t1.end(), "Borehole ID:  "), 1);
    EXPECT_EQ(std::count(t2.begin(), t2.end(), "Borehole ID:  "), 1);
    EXPECT_EQ(std::count(t2.begin(), t2.end(), "GR"), 1);
    EXPECT_EQ(page.TrackTop(), -56);
    std::vector<const CRecordingCanvas::Item*> labels;
    for (const auto* it : second.Of(Op::Text))
        if (it->points.at(0).x == 274) labels.push_back(it);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0]->text, "100");
    EXPECT_LT(labels[0]->points[0].y, -56 - 90);
    EXPECT_GT(labels[0]->points[0].y, -56 - 110);
    page.EndPrinting();
    EXPECT_FLOAT_EQ(page.topDepth, 0.0f);
    EXPECT_EQ(page.scrollPos, 0);
    // A short document prints one page.
    CStrataquillDoc shortDoc;
    CLogPage sp(shortDoc);
    AddLine(shortDoc, 0, "GR", kMeters, 0, 50, 1);
    EXPECT_EQ(sp.PageCount(1000), 1);
}

TEST(LogPageDraw, TracesDrawAtTheViewTopImagesUnderCurves) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    page.SetWindowHeight(500);
    AddLine(doc, 1, "GR", kMeters, 0, 300, 1);
    auto img = std::make_unique<CImageTrace>("IMG", 0, 4, "");
    img->verticalUnit = kMeters;
    for (int d = 0; d <= 100; ++d) img->AppendVector(float(d), {10, 20, 30, 40});
    doc.AddTrace(std::move(img), kImageTraceKind, 1);
    auto hidden = Line("HID", kMeters, 0, 100, 1);
    hidden->hidden = true;
    hidden->color = Rgb(1, 2, 3);
    doc.AddTrace(std::move(hidden), kLineTraceKind, 0);
    page.topDepth = 30;
    CRecordingCanvas dc;
    EXPECT_TRUE(page.Draw(dc));  // the page height grew to 3000 with the new traces
    for (const auto& t : doc.traces) EXPECT_FLOAT_EQ(t->topDepth, 30.0f);
    // Image rows come before the curve; nothing of the hidden trace is drawn.
    size_t lastFill = 0, firstCurve = dc.items.size();
    for (size_t i = 0; i < dc.items.size(); ++i) {
        const auto& it = dc.items[i];
        if (it.op == Op::FillRect && it.rect.bottom < page.TrackTop()) lastFill = i;
        if (it.op == Op::LineTo && it.pen.color == Rgb(0, 0, 0) && it.pen.width == 0 && it.points[0].x == 550)
            firstCurve = std::min(firstCurve, i);
        if (it.op == Op::LineTo) {
            EXPECT_NE(it.pen.color, Rgb(1, 2, 3));
        }
    }
    EXPECT_LT(lastFill, firstCurve);
    EXPECT_LT(firstCurve, dc.items.size());
    // Only samples strictly between the top and top + window height are drawn.
    for (const auto& it : dc.items) {
        if (it.op == Op::LineTo && it.pen.width == 0 && it.points[0].x == 550) {
            EXPECT_LT(it.points[0].y, page.TrackTop());
            EXPECT_GT(it.points[1].y, page.TrackTop() - 500);
        }
    }
    EXPECT_FALSE(page.Draw(dc));
}

TEST(LogPageDraw, OddDocumentsDrawWithoutFault) {
    struct Case {
        const char* what;
        std::function<void(CStrataquillDoc&)> make;
    } cases[] = {
        {"empty document", [](CStrataquillDoc&) {}},
        {"trace without samples", [](CStrataquillDoc& d) { d.AddTrace(std::make_unique<CLineTrace>(), 0, 0); }},
        {"zero depth scale and spacing",
         [](CStrataquillDoc& d) {
             AddLine(d, 0, "A", kMeters, 0, 50, 1);
             d.depthScale = 0;
             d.majorSpacing = 0;
             for (auto& t : d.tracks) t.majorSpacing = 0;
             d.traces[0]->depthScale = 0;
         }},
        {"negative depths and huge values",
         [](CStrataquillDoc& d) {
             CLineTrace* t = AddLine(d, 0, "A", kMeters, -100, 100, 1);
             t->values[3] = 1e30f;
             t->values[4] = -1e30f;
             t->values[5] = std::numeric_limits<float>::quiet_NaN();
         }},
        {"zero-width scale and empty image vectors",
         [](CStrataquillDoc& d) {
             CLineTrace* t = AddLine(d, 1, "A", kMeters, 0, 50, 1);
             t->scaleMin = t->scaleMax = 5;
             auto img = std::make_unique<CImageTrace>("I", 0, 1, "");
             img->AppendVector(1.0f, {});
             img->AppendVector(2.0f, {5});
             d.AddTrace(std::move(img), kImageTraceKind, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStrataquillDoc doc;
        c.make(doc);
        CLogPage page(doc);
        page.SetWindowHeight(1100);
        page.ScrollTo(page.RangeTop());
        CRecordingCanvas dc;
        page.Draw(dc);
        EXPECT_FALSE(dc.items.empty());
        page.Scroll(ScrollCode::PageDown);
        page.Scroll(ScrollCode::ThumbTrack, 12345);
        EXPECT_GE(page.PageCount(1000), 1);
        page.MouseMove({100, -300});
    }
}

// The depth cursor at a known depth: the line across every track at the pointer's y,
// and the value of every visible curve there without any selection.
TEST(LogPageDepthCursor, ReadsEveryVisibleCurveAtThePointersDepth) {
    CStrataquillDoc doc;
    auto ramp = [](const std::string& name, float a) {
        auto t = std::make_unique<CLineTrace>(name, 0, 0, 1, 0.0f, 100.0f, "API");
        t->verticalUnit = kMeters;
        t->depthScale = 10.0f;
        for (int i = 0; i <= 100; ++i) t->AppendSample(float(i), a * float(i));  // a x depth
        return t;
    };
    doc.AddTrace(ramp("GR", 2.0f), kLineTraceKind, 0);
    doc.AddTrace(ramp("RES", 0.5f), kLineTraceKind, 1);
    doc.AddTrace(ramp("OFF", 1.0f), kLineTraceKind, 0)->hidden = true;
    auto short_ = std::make_unique<CLineTrace>("SHORT", 0, 0, 0, 0.0f, 1.0f, "");
    short_->verticalUnit = kMeters;
    short_->AppendSample(0.0f, 1.0f);
    short_->AppendSample(1.0f, 1.0f);
    doc.AddTrace(std::move(short_), kLineTraceKind, 0);
    CLogPage page(doc);
    page.SetWindowHeight(1100);
    page.ScrollTo(page.RangeTop());
    ASSERT_FLOAT_EQ(page.topDepth, 0.0f);
    page.LayoutHeader();
    // 10 m per inch: 46.5 m lies 465 units below the track top.
    const CPoint p{400, page.TrackTop() - 465};
    const CDepthCursorReading r = ReadDepthCursor(page, p);
    ASSERT_TRUE(r.valid);
    EXPECT_NEAR(r.depth, 46.5f, 1e-4f);
    EXPECT_EQ(r.y, p.y);
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0].text, "Depth  46.5 m");  // 10 m per inch: a unit is 0.1 m
    EXPECT_EQ(r.lines[1].text, "GR  93.0 API");  // 0 to 100 over 250 units
    EXPECT_EQ(r.lines[1].color, ColorOfIndex(1));
    EXPECT_EQ(r.lines[2].text, "RES  23.2 API");
    EXPECT_EQ(r.lines[3].text, "SHORT  --");  // no value this deep

    CRecordingCanvas dc;
    DrawDepthCursor(dc, r, p, -1100);
    const auto lines = dc.Of(Op::LineTo);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]->points, (std::vector<CPoint>{{0, p.y}, {799, p.y}}));
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"Depth  46.5 m", "GR  93.0 API", "RES  23.2 API", "SHORT  --"}));
    // Over the header band the cursor reads nothing.
    EXPECT_FALSE(ReadDepthCursor(page, CPoint{400, -10}).valid);
}

// Many curves: on screen the header band keeps to a third of the window and its rows
// scroll; printed pages show every row.
TEST(LogPageHeader, ManyCurvesKeepTheBandToAThirdOfTheWindow) {
    CStrataquillDoc doc;
    for (int i = 0; i < 26; ++i) AddLine(doc, 0, "C" + std::to_string(i), kMeters, 0, 100, 1);
    CLogPage page(doc);
    page.headerRowLimit = CLogPage::HeaderRowLimitFor(500);  // a 1600 x 1000 window
    page.SetWindowHeight(500);
    page.LayoutHeader();
    const int32_t band = doc.header.headerBox.top - doc.header.headerBox.bottom;
    EXPECT_LE(band, 500 / 3);
    EXPECT_EQ(page.HeaderRowCount(), 26);
    const int shown = page.HeaderRowsShown();
    EXPECT_EQ(shown, 4);
    auto boxed = [&] {
        std::vector<std::string> names;
        for (const auto& t : doc.traces)
            if (!(t->headerRect == CRect{0, 16, 0, 16})) names.push_back(t->name);
        return names;
    };
    EXPECT_EQ(boxed(), (std::vector<std::string>{"C0", "C1", "C2", "C3"}));
    // Scrolling the rows: later curves come in, and the offset stops at the last rows.
    EXPECT_TRUE(page.ScrollHeaderRows(3));
    EXPECT_EQ(boxed(), (std::vector<std::string>{"C3", "C4", "C5", "C6"}));
    EXPECT_TRUE(page.ScrollHeaderRows(100));
    EXPECT_EQ(boxed(), (std::vector<std::string>{"C22", "C23", "C24", "C25"}));
    EXPECT_FALSE(page.ScrollHeaderRows(1));
    CRecordingCanvas dc;
    page.Draw(dc);
    const std::vector<std::string> texts = dc.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "22"), texts.end());  // rows below
    // A printed page shows all 26 rows.
    CRecordingCanvas paper;
    paper.printing = true;
    page.DrawPrintPage(paper, 1, 1000);
    int names = 0;
    for (const auto& text : paper.Texts()) names += text.size() > 1 && text[0] == 'C';
    EXPECT_EQ(names, 26);
    // The screen layout is back after printing.
    page.LayoutHeader();
    EXPECT_EQ(page.HeaderRowsShown(), 4);
}

// ---- logarithmic tracks, metric scales, paging, fills ---------------------------------------

namespace {

// A curve of the given values at the given depths (metres, at 10 m per inch: one page
// unit per 0.1 m).
CLineTrace* AddCurve(CStrataquillDoc& doc, int track, const std::string& name, std::vector<std::pair<float, float>> pts,
                     float smin = 0, float smax = 100) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 1, smin, smax, "u");
    t->verticalUnit = kMeters;
    t->depthScale = doc.depthScale;
    for (auto [d, v] : pts) t->AppendSample(d, v);
    return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, track));
}

bool HasSegmentEnd(const CRecordingCanvas& dc, ColorRef color, CPoint p) {
    for (const auto& it : dc.items)
        if (it.op == Op::LineTo && it.pen.color == color && (it.points[0] == p || it.points[1] == p)) return true;
    return false;
}

}  // namespace

TEST(LogPageLogScale, DecadeLinesLabelsAndCurvePositions) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    // Resistivity 1 to 1000 by decades in the Left track (x 0 to 250): the decade 10
    // lies at trunc(250 / 3) = 83 and 100 at trunc(500 / 3) = 166; 10^1.5 halfway, 125.
    CLineTrace* res = AddCurve(doc, 0, "RES", {{1000, 1}, {1010, 10}, {1020, 31.622777f}, {1030, 100}, {1040, 1000}},
                               1, 1000);
    res->scaleType = kScaleLogarithmic;
    page.SetWindowHeight(1100);
    page.ScrollTo(page.RangeTop());
    ASSERT_FLOAT_EQ(page.topDepth, 1000.0f);
    CRecordingCanvas dc;
    page.Draw(dc);
    const int32_t top = page.TrackTop();
    auto y = [&](float d) { return int32_t(std::trunc((d - 1000.0f) * -100.0f / 10.0f + float(top))); };
    const ColorRef red = ColorOfIndex(1);
    EXPECT_TRUE(HasSegmentEnd(dc, red, {83, y(1010)}));
    EXPECT_TRUE(HasSegmentEnd(dc, red, {125, y(1020)}));
    EXPECT_TRUE(HasSegmentEnd(dc, red, {166, y(1030)}));
    EXPECT_TRUE(HasSegmentEnd(dc, red, {250, y(1040)}));
    // Major vertical grid lines on the decades inside the track, from its top down.
    std::vector<int32_t> majorX;
    for (const auto& it : dc.items)
        if (it.op == Op::LineTo && it.pen == CPen{kPenSolid, 1, Rgb(100, 100, 100)} && it.points[0].y == top &&
            it.points[0].x == it.points[1].x && it.points[0].x < 250)
            majorX.push_back(it.points[0].x);
    EXPECT_EQ(majorX, (std::vector<int32_t>{83, 166}));
    // Minor lines at 2 to 9 times each decade: 2 lies at trunc(250 log10(2) / 3) = 25.
    bool minorAt2 = false;
    for (const auto& it : dc.items)
        minorAt2 = minorAt2 || (it.op == Op::LineTo && it.pen.color == Rgb(200, 200, 200) && it.points[0].x == 25 &&
                                it.points[1].x == 25);
    EXPECT_TRUE(minorAt2);
    // The decades are labelled under the track's top.
    std::vector<std::string> labels;
    for (const auto& it : dc.items)
        if (it.op == Op::Text && it.points[0].y == top - 2 && it.points[0].x <= 250) labels.push_back(it.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "10", "100", "1000"}));
    // The Right track keeps its linear grid and no labels.
    for (const auto& it : dc.items)
        if (it.op == Op::Text) EXPECT_FALSE(it.points[0].y == top - 2 && it.points[0].x > 300) << it.text;
}

TEST(LogPageLogScale, ValuesOffTheScaleAndUnusableScales) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    // 0 and negative values have no place on a logarithmic scale: gaps. 10000 wraps one
    // decade width (three decades) back in: at 10, x 83.
    CLineTrace* res = AddCurve(doc, 0, "RES", {{1010, 10}, {1020, 0}, {1030, -5}, {1040, 10000}, {1050, 10000}}, 1, 1000);
    res->scaleType = kScaleLogarithmic;
    page.SetWindowHeight(1100);
    page.ScrollTo(1000);
    CRecordingCanvas dc;
    page.Draw(dc);
    const int32_t top = page.TrackTop();
    auto y = [&](float d) { return int32_t(std::trunc((d - 1000.0f) * -100.0f / 10.0f + float(top))); };
    const ColorRef red = ColorOfIndex(1);
    EXPECT_TRUE(HasSegmentEnd(dc, red, {83, y(1050)}));
    for (const auto& it : dc.items)
        if (it.op == Op::LineTo && it.pen.color == red && it.points[0].y != it.points[1].y)
            EXPECT_LE(std::max(it.points[0].y, it.points[1].y), y(1040)) << "a gap was bridged";
    // A scale with an end at or below 0 is drawn linearly (no decades, no fault).
    res->scaleMin = 0;
    CRecordingCanvas lin;
    page.Draw(lin);
    for (const auto& it : lin.items) EXPECT_FALSE(it.op == Op::Text && it.points[0].y == top - 2) << it.text;
}

TEST(LogPageMetric, RatioOnPaperAndGridAtWholeMetres) {
    struct Case {
        const char* text;
        double metresPerCm;
        float interval;
    } cases[] = {{"1:100", 1.0, 5}, {"1:200", 2.0, 10}, {"1:500", 5.0, 10}, {"1:1000", 10.0, 50}, {"1:20", 0.2, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CStrataquillDoc doc;
        AddLine(doc, 0, "GR", kMeters, 100, 400, 0.1f);
        const auto list = ScaleListFor(kMeters);
        const auto it = std::find_if(list.begin(), list.end(), [&](const CScaleEntry& e) { return std::string(e.text) == c.text; });
        ASSERT_NE(it, list.end());
        SetDocumentScale(doc, *it);
        CLogPage page(doc);
        page.SetWindowHeight(1100);
        page.ScrollTo(page.RangeTop());
        EXPECT_FLOAT_EQ(page.MajorInterval(), c.interval);
        EXPECT_FLOAT_EQ(page.topDepth, 100.0f);
        CRecordingCanvas dc;
        page.Draw(dc);
        // Depth labels: on paper a page unit is 1/100 inch = 0.0254 cm, so the depth
        // between two labels over their distance in centimetres is the ratio's.
        std::vector<std::pair<int32_t, double>> labels;
        std::vector<int32_t> ticks;  // the depth column's tick marks, one per label
        for (const auto& item : dc.items) {
            if (item.op == Op::Text && item.font.height == 17) labels.push_back({0, std::stod(item.text)});
            if (item.op == Op::LineTo && item.points[0].x == 250 && item.points[1].x == 254) ticks.push_back(item.points[0].y);
        }
        ASSERT_GE(labels.size(), 4u);
        ASSERT_EQ(ticks.size(), labels.size());
        for (size_t k = 0; k < labels.size(); ++k) labels[k].first = ticks[k];
        for (size_t k = 0; k < labels.size(); ++k)
            EXPECT_NEAR(labels[k].second, 100.0 + double(k + 1) * c.interval, 1e-3);
        const auto& [y0, d0] = labels.front();
        const auto& [y1, d1] = labels.back();
        const double cm = double(y0 - y1) * 0.0254;
        EXPECT_NEAR((d1 - d0) / cm, c.metresPerCm, c.metresPerCm * 0.005);
        // Each label lies within half a page unit of its exact place.
        for (size_t k = 0; k < labels.size(); ++k) {
            const double exact = double(page.TrackTop()) - double(k + 1) * c.interval * 100.0 / it->depthScale;
            EXPECT_LE(std::fabs(labels[k].first - exact), 0.5);
        }
    }
}

TEST(LogPageScroll, PagingVisitsEveryDepthAndEndShowsTheBottom) {
    struct Case {
        const char* what;
        int32_t unit;
        const char* scale;
        int32_t window;
        float from, to;
    } cases[] = {
        {"metres at 10 m/inch, wide window", kMeters, "10 m/inch", 500, 3.2f, 301.7f},
        {"metres at 1:500", kMeters, "1:500", 700, 0.0f, 812.0f},
        {"metres at 1:200, tall window", kMeters, "1:200", 1400, 12.0f, 95.0f},
        {"feet at 1:240", kFeet, "1:240 (20 ft/inch)", 900, 1000.0f, 3333.0f},
        {"feet at 1:12, small window", kFeet, "1:12 (1 ft/inch)", 260, 50.0f, 61.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStrataquillDoc doc;
        AddLine(doc, 0, "GR", c.unit, c.from, c.to, 0.5f);
        const auto list = ScaleListFor(c.unit);
        const int e = FindScaleEntry(list, [&] {
            for (const auto& x : list)
                if (std::string(x.text) == c.scale) return x.depthScale;
            return -1.0f;
        }());
        ASSERT_GE(e, 0);
        SetDocumentScale(doc, list[size_t(e)]);
        CLogPage page(doc);
        page.SetWindowHeight(c.window);
        page.ScrollTo(page.RangeTop());
        const double visible = double(page.visibleHeight) * doc.depthScale / 100.0;
        const double I = page.MajorInterval();
        // Page Down from the top: every page starts no deeper than the last one ended,
        // less one interval of overlap, until it can go no further.
        double shownTo = page.topDepth + visible;
        int pages = 0;
        while (page.Scroll(ScrollCode::PageDown) && pages < 10000) {
            ++pages;
            EXPECT_LE(double(page.topDepth), shownTo - I + 1e-3);
            EXPECT_GT(double(page.topDepth), shownTo - visible) << "the page did not move forward";
            shownTo = page.topDepth + visible;
        }
        EXPECT_GE(shownTo, double(doc.LastDepthMax()));
        // End from the top shows the last depth; Page Up back to the top sees every depth.
        page.ScrollTo(page.RangeTop());
        page.Scroll(ScrollCode::Bottom);
        EXPECT_GE(double(page.topDepth) + visible, double(doc.LastDepthMax()));
        EXPECT_LT(double(page.topDepth), double(doc.LastDepthMax()));
        double shownFrom = page.topDepth;
        while (page.Scroll(ScrollCode::PageUp)) {
            EXPECT_GE(double(page.topDepth) + visible, shownFrom + I - 1e-3);
            shownFrom = page.topDepth;
        }
        EXPECT_FLOAT_EQ(page.topDepth, page.RangeTop());
    }
}

TEST(LogPageZoom, StepsThroughTheRatiosAroundTheAnchor) {
    CStrataquillDoc doc;
    AddLine(doc, 0, "GR", kMeters, 0, 2000, 0.5f);
    const auto list = ScaleListFor(kMeters);
    SetDocumentScale(doc, list[size_t(FindScaleEntry(list, 12.7f))]);  // 1:500
    CLogPage page(doc);
    page.SetWindowHeight(1100);
    page.ScrollTo(500);
    ASSERT_FLOAT_EQ(page.topDepth, 500.0f);
    // In: 1:200 (5.08 m/inch), keeping 560 m near its place: 60 m below the top becomes
    // 24 m below it, snapped to the 10 m grid.
    ASSERT_TRUE(page.Zoom(1, 560.0f));
    EXPECT_FLOAT_EQ(doc.depthScale, 5.08f);
    EXPECT_FLOAT_EQ(page.topDepth, 530.0f);
    for (const auto& t : doc.traces) EXPECT_FLOAT_EQ(t->depthScale, 5.08f);
    // Out twice: 1:500, then 1:1000 (metre documents step through the true ratios).
    ASSERT_TRUE(page.Zoom(-2));
    EXPECT_FLOAT_EQ(doc.depthScale, 25.4f);
    EXPECT_EQ(doc.majorSpacing, 197);
    // Beyond the coarsest ratio nothing changes.
    while (page.Zoom(-1)) {}
    EXPECT_FLOAT_EQ(doc.depthScale, 254.0f);
    EXPECT_FALSE(page.Zoom(-1));
    // Zoom to fit: the 2000 m whole from the top, filling the window (no list ratio
    // need fit it), and zooming goes on from there through the list.
    EXPECT_TRUE(page.ZoomToFit());
    EXPECT_FLOAT_EQ(page.topDepth, 0.0f);
    const double visible = double(page.visibleHeight) * doc.depthScale / 100.0;
    EXPECT_GE(visible, 2000.0);
    EXPECT_LE(visible, 2000.0 * 1.05 + page.MajorInterval());
    ASSERT_TRUE(page.Zoom(1));
    const auto z = page.ZoomScales();
    EXPECT_NE(std::find(z.begin(), z.end(), doc.depthScale), z.end());
}

TEST(LogPageFill, BetweenTwoCurvesEachSideItsColour) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    // Neutron 60 then 40, density 40 then 60 on 0..100 in the Left track (x 0..250):
    // they cross halfway, at x 125.
    CLineTrace* nphi = AddCurve(doc, 0, "NPHI", {{1010, 60}, {1020, 40}});
    AddCurve(doc, 0, "RHOB", {{1010, 40}, {1020, 60}});
    nphi->fill.kind = CCurveFill::Curve;
    nphi->fill.curve = "RHOB";
    nphi->fill.color = Rgb(255, 230, 100);
    nphi->fill.otherColor = Rgb(180, 180, 180);
    page.SetWindowHeight(1100);
    page.ScrollTo(1000);
    CRecordingCanvas dc;
    page.Draw(dc);
    const int32_t top = page.TrackTop();
    const int32_t y0 = top - 100, y1 = top - 200, ym = top - 150;
    const auto polys = dc.Of(Op::Polygon);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0]->brush.color, Rgb(255, 230, 100));
    EXPECT_EQ(polys[0]->points, (std::vector<CPoint>{{150, y0}, {125, ym}, {125, ym}, {100, y0}}));
    EXPECT_EQ(polys[1]->brush.color, Rgb(180, 180, 180));
    EXPECT_EQ(polys[1]->points, (std::vector<CPoint>{{125, ym}, {100, y1}, {150, y1}, {125, ym}}));
    EXPECT_EQ(polys[0]->pen.style, kPenNull);
    // Fills lie under the curves (the header band's line samples come before both).
    size_t lastPoly = 0, firstCurve = dc.items.size();
    for (size_t i = 0; i < dc.items.size(); ++i) {
        if (dc.items[i].op == Op::Polygon) lastPoly = i;
        if (dc.items[i].op == Op::LineTo && dc.items[i].pen.color == ColorOfIndex(1) && dc.items[i].points[0].y < top)
            firstCurve = std::min(firstCurve, i);
    }
    EXPECT_LT(lastPoly, firstCurve);
    // Without its other curve (renamed away) the fill is not drawn.
    doc.traces[1]->name = "RHOZ";
    CRecordingCanvas none;
    page.Draw(none);
    EXPECT_TRUE(none.Of(Op::Polygon).empty());
}

TEST(LogPageFill, ToACutOffAndToAnEdge) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    // Gamma 30 then 90 against a cut-off of 50 (x 125): sand colour left, shale right.
    CLineTrace* gr = AddCurve(doc, 0, "GR", {{1010, 30}, {1020, 90}});
    gr->fill = CCurveFill{CCurveFill::Value, 50.0f, "", Rgb(180, 180, 180), Rgb(255, 230, 100)};
    CLineTrace* sp = AddCurve(doc, 1, "SP", {{1010, 20}, {1020, 20}});
    sp->fill = CCurveFill{CCurveFill::LeftEdge, 0.0f, "", Rgb(0, 0, 255), kNoFill};
    page.SetWindowHeight(1100);
    page.ScrollTo(1000);
    CRecordingCanvas dc;
    page.Draw(dc);
    const int32_t top = page.TrackTop(), y0 = top - 100, y1 = top - 200;
    // The crossing: 30 + f x 60 = 50 at f = 1/3, y = y0 - 33.33.
    const int32_t yc = int32_t(std::trunc(double(y0) - 100.0 / 3.0));
    const auto polys = dc.Of(Op::Polygon);
    ASSERT_EQ(polys.size(), 3u);
    EXPECT_EQ(polys[0]->brush.color, Rgb(255, 230, 100));
    EXPECT_EQ(polys[0]->points, (std::vector<CPoint>{{75, y0}, {125, yc}, {125, yc}, {125, y0}}));
    EXPECT_EQ(polys[1]->brush.color, Rgb(180, 180, 180));
    EXPECT_EQ(polys[1]->points, (std::vector<CPoint>{{125, yc}, {225, y1}, {125, y1}, {125, yc}}));
    // The SP fill runs from the Right track's left edge (300) to the curve (400).
    EXPECT_EQ(polys[2]->points, (std::vector<CPoint>{{400, y0}, {400, y1}, {300, y1}, {300, y0}}));
}

// Every way of moving through the log, at every scale a zoom reaches (and Zoom to Fit's),
// in depth and time documents: from Home down to End and from End up to Home, each
// step moves by its amount, the windows seen on the way leave no depth out, and the
// scroll bar's thumb, set where the page put it, leads back to the same top.
TEST(LogPageScroll, EveryMoveAtEveryScaleSeesEveryDepthBothWays) {
    struct Mover {
        const char* what;
        std::function<bool(CLogPage&, bool down)> step;
        std::function<double(const CLogPage&)> amount;
    };
    const Mover movers[] = {
        {"arrows", [](CLogPage& p, bool down) { return p.Scroll(down ? ScrollCode::LineDown : ScrollCode::LineUp); },
         [](const CLogPage& p) { return double(p.MajorInterval()); }},
        {"page keys", [](CLogPage& p, bool down) { return p.Scroll(down ? ScrollCode::PageDown : ScrollCode::PageUp); },
         [](const CLogPage& p) { return double(p.PageStep()); }},
        {"wheel", [](CLogPage& p, bool down) { return p.ScrollLines(down ? 3 : -3); },
         [](const CLogPage& p) { return 3.0 * p.MajorInterval(); }},
    };
    struct Case {
        const char* what;
        int32_t unit;
        float from, to;
        int32_t window;
    } cases[] = {
        {"metres from 0.1 m", kMeters, 0.1f, 512.3f, 760},
        {"metres, short window", kMeters, 12.0f, 95.0f, 330},
        {"feet", kFeet, 1000.0f, 3333.0f, 700},
        {"seconds", kSeconds, 0.0f, 1800.0f, 800},
    };
    for (const Case& c : cases) {
        CStrataquillDoc doc;
        AddLine(doc, 0, "GR", c.unit, c.from, c.to, 0.5f);
        CLogPage page(doc);
        page.SetWindowHeight(c.window);
        page.ScrollTo(doc.RoundedTopDepth());
        // Every listed scale, reached by zooming out from the finest, then Zoom to Fit.
        while (page.Zoom(1)) {}
        std::vector<float> scales;
        do scales.push_back(doc.depthScale);
        while (page.Zoom(-1));
        size_t visits = 0;
        for (size_t si = 0; si <= scales.size(); ++si) {
            if (si < scales.size()) {
                // Up again to this scale from the coarsest, around the middle of the window.
                while (doc.depthScale != scales[si] && page.Zoom(1)) {}
            } else {
                page.ZoomToFit();
            }
            const double last = doc.LastDepthMax(), first = page.RangeTop();
            const double visible = double(page.visibleHeight) * doc.depthScale / 100.0;
            for (const Mover& m : movers) {
                SCOPED_TRACE(std::string(c.what) + ", scale " + page.ScaleText() + ", " + m.what);
                auto thumbKeepsTop = [&] {
                    const float top = page.topDepth;
                    EXPECT_FALSE(page.Scroll(ScrollCode::ThumbPosition, page.scrollPos)) << "thumb moved the top " << top;
                    EXPECT_FLOAT_EQ(page.topDepth, top);
                };
                page.Scroll(ScrollCode::Top);
                ASSERT_FLOAT_EQ(page.topDepth, float(first));
                double seenTo = page.topDepth + visible;
                int steps = 0;
                for (;; ++steps) {
                    ASSERT_LT(steps, 100000);
                    const double was = page.topDepth, amount = m.amount(page);
                    if (!m.step(page, true)) break;
                    ++visits;
                    thumbKeepsTop();
                    EXPECT_LE(double(page.topDepth), seenTo + 1e-3) << "a gap below " << seenTo;
                    // A whole step, or less only where the end stops it.
                    if (std::fabs(page.topDepth - was - amount) > 1e-3 * amount)
                        EXPECT_GE(double(page.topDepth) + visible, last) << "short step from " << was;
                    seenTo = page.topDepth + visible;
                }
                EXPECT_GE(seenTo, last) << "stuck above the end at " << page.topDepth;
                // Up from End to Home.
                page.Scroll(ScrollCode::Bottom);
                EXPECT_GE(double(page.topDepth) + visible, last);
                double seenFrom = page.topDepth;
                for (steps = 0;; ++steps) {
                    ASSERT_LT(steps, 100000);
                    if (!m.step(page, false)) break;
                    ++visits;
                    thumbKeepsTop();
                    EXPECT_GE(double(page.topDepth) + visible, seenFrom - 1e-3) << "a gap above " << seenFrom;
                    seenFrom = page.topDepth;
                }
                EXPECT_FLOAT_EQ(page.topDepth, float(first)) << "stuck below the top";
            }
        }
        EXPECT_GT(visits, 0u);
    }
}

TEST(LogPageZoom, ToFitShowsTheWholeRangeWithReadableLabels) {
    struct Case {
        int32_t unit;
        float from, to;
        int32_t window;
    } cases[] = {{kMeters, 0.1f, 512.3f, 700}, {kMeters, 100.0f, 112.0f, 900}, {kFeet, 1000.0f, 9000.0f, 500}};
    for (const Case& c : cases) {
        CStrataquillDoc doc;
        AddLine(doc, 0, "GR", c.unit, c.from, c.to, 0.5f);
        CLogPage page(doc);
        page.SetWindowHeight(c.window);
        page.ScrollTo(page.RangeTop());
        page.ZoomToFit();
        SCOPED_TRACE(page.ScaleText());
        const double visible = double(page.visibleHeight) * doc.depthScale / 100.0;
        const double span = double(page.RangeBottom()) - page.RangeTop();
        EXPECT_FLOAT_EQ(page.topDepth, page.RangeTop());
        EXPECT_GE(visible, span - 1e-3);
        EXPECT_LE(visible, span * 1.05 + page.MajorInterval()) << "the range fills the window";
        // A round interval (1, 2 or 5 times a power of ten), labels at least 0.6 inch apart.
        const double I = page.MajorInterval(), mant = I / std::pow(10.0, std::floor(std::log10(I) + 1e-9));
        EXPECT_TRUE(std::fabs(mant - 1) < 1e-4 || std::fabs(mant - 2) < 1e-4 || std::fabs(mant - 5) < 1e-4) << I;
        EXPECT_GE(page.GridSpacing(), double(CLogPage::kFitLabelSpacing) - 0.5);
        CRecordingCanvas dc;
        page.Draw(dc);
        int labels = 0;
        for (const auto* t : dc.Of(Op::Text)) labels += t->font.height == 17;
        EXPECT_GE(labels, 4);
    }
}

TEST(LogPageHeader, TitleRowAndScaleFollowTheDepthColumn) {
    struct Case {
        int32_t border;  // the Left track's right edge after a drag
    } cases[] = {{200}, {400}, {120}};
    for (const Case& c : cases) {
        FeetDoc f;
        ASSERT_TRUE(MoveTrackBorder(f.doc, 0, c.border));
        CRecordingCanvas dc;
        f.page.Draw(dc);
        const int32_t cl = f.page.DepthColumnLeft(), cr = f.page.DepthColumnRight();
        SCOPED_TRACE(cl);
        auto textAt = [&](const std::string& prefix) -> const CRecordingCanvas::Item* {
            for (const auto* t : dc.Of(Op::Text))
                if (t->text.rfind(prefix, 0) == 0) return t;
            return nullptr;
        };
        const auto* unit = textAt("Ft");
        const auto* file = textAt("Filename:");
        const auto* scale = textAt("1:120");  // 10 ft per inch
        ASSERT_TRUE(unit && file && scale);
        EXPECT_GT(unit->points[0].x, cl);
        EXPECT_LT(unit->points[0].x, cr);
        EXPECT_GT(file->points[0].x, cr);
        EXPECT_GT(scale->points[0].x, cl);
        EXPECT_LT(scale->points[0].x, cr);
    }
}

// Receivers of one track lie side by side, each in its own column named at its top;
// drawn over each other only the last one would show. They keep their track.
TEST(LogPageDraw, WaveformsSharingATrackDrawInColumnsOfTheirOwn) {
    CStrataquillDoc doc;
    CLogPage page(doc);
    page.SetWindowHeight(500);
    const char* names[] = {"RX 1", "RX 2", "RX 3", "RX 4"};
    for (int k = 0; k < 4; ++k) {
        auto s = std::make_unique<CSonicTrace>(names[k], 40.0f, 1064.0f, "us");
        s->verticalUnit = kMeters;
        s->rxSampleCount1 = 256;
        s->rxSampleRate1 = 4;
        s->rxHoldoff = 4;
        for (int d = 0; d <= 20; ++d) s->AppendVector(float(d), std::vector<uint16_t>(256, uint16_t(500 + 1000 * k)));
        doc.AddTrace(std::move(s), kSonicTraceKind, 1);
    }
    page.topDepth = 0;
    CRecordingCanvas dc;
    page.Draw(dc);
    const CRect track = doc.traces[0]->TrackRect();
    const int32_t width = track.right - track.left;
    for (const auto& t : doc.traces) EXPECT_EQ(t->TrackRect(), track);  // given back
    // Each receiver's cells (its own colour) lie inside its quarter of the track.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const int32_t left = track.left + width * k / 4, right = track.left + width * (k + 1) / 4;
        const auto& rx = static_cast<const CSonicTrace&>(*doc.traces[size_t(k)]);
        const ColorRef colour = SonicCellColor(500 + 1000 * k, rx.IntensityMultiplier());
        size_t cells = 0;
        for (const auto& it : dc.items) {
            if (it.op != Op::FillRect || it.color != colour || it.rect.bottom >= page.TrackTop()) continue;
            ++cells;
            EXPECT_GE(it.rect.left, left);
            EXPECT_LE(it.rect.right, right);
        }
        EXPECT_GT(cells, 0u);
        bool named = false;
        for (const auto& it : dc.items)
            named |= it.op == Op::Text && it.text == names[k] && it.points[0].y == track.top - 2 &&
                     it.points[0].x > left && it.points[0].x < right;
        EXPECT_TRUE(named);
        // The value under the pointer is read from the column the receiver is drawn in.
        for (size_t j = 0; j < 4; ++j) doc.header.Select(j, int(j) == k);
        page.MouseMove({(left + right) / 2, page.TrackTop() - 50});
        EXPECT_FLOAT_EQ(page.cursorValue, float(500 + 1000 * k - 2047));
        page.MouseMove({k == 0 ? right + 5 : left - 5, page.TrackTop() - 50});
        EXPECT_TRUE(IsNull(page.cursorValue));
    }
}
