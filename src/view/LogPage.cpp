#include "view/LogPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "canvas/TraceDrawing.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "document/TraceProperties.h"

namespace sq {

namespace {

// While it lives, the visible waveform traces of a track they share each draw into a
// column of that track (one n-th of its width, in document order), with the trace's
// name at the column's top; the traces get their own tracks back afterwards.
class CSideBySideWaveforms {
public:
    explicit CSideBySideWaveforms(const CStrataquillDoc& doc) {
        std::vector<std::pair<CTrack*, std::vector<CTrace*>>> shared;
        for (const auto& t : doc.traces) {
            if (t->Kind() != kSonicTraceKind || t->hidden || !t->track) continue;
            auto it = std::find_if(shared.begin(), shared.end(), [&](const auto& g) { return g.first == t->track; });
            if (it == shared.end()) shared.push_back({t->track, {t.get()}});
            else it->second.push_back(t.get());
        }
        size_t count = 0;
        for (const auto& g : shared)
            if (g.second.size() > 1) count += g.second.size();
        columns_.reserve(count);  // the traces point into it: it never grows past this
        for (const auto& [track, traces] : shared) {
            if (traces.size() < 2) continue;
            const CRect r = track->trackRect;
            const int64_t width = int64_t(r.right) - r.left, n = int64_t(traces.size());
            for (int64_t k = 0; k < n; ++k) {
                CTrack column = *track;
                column.trackRect.left = int32_t(r.left + width * k / n);
                column.trackRect.right = int32_t(r.left + width * (k + 1) / n);
                columns_.push_back(column);
                moved_.push_back({traces[size_t(k)], track});
                traces[size_t(k)]->track = &columns_.back();
            }
        }
    }
    ~CSideBySideWaveforms() {
        for (const auto& [trace, track] : moved_) trace->track = track;
    }
    CSideBySideWaveforms(const CSideBySideWaveforms&) = delete;
    CSideBySideWaveforms& operator=(const CSideBySideWaveforms&) = delete;

    // A line between neighbouring columns down to `bottom`, and each trace's name at the
    // top of its column.
    void DrawSeparators(CCanvas& dc, int32_t bottom) const {
        CFont font;
        font.family = "Arial";
        font.height = 11;
        font.weight = 700;
        dc.SetFont(font);
        dc.SetTextAlign(kAlignCenter | kAlignTop);
        dc.SetTextColor(Rgb(0, 0, 0));
        dc.SetBackground(true, Rgb(255, 255, 255));
        for (size_t i = 0; i < moved_.size(); ++i) {
            const CRect& r = columns_[i].trackRect;
            if (r.left > moved_[i].second->trackRect.left) {
                dc.SetPen(CPen{kPenSolid, 1, Rgb(0, 0, 0)});
                dc.MoveTo(r.left, r.top);
                dc.LineTo(r.left, bottom);
            }
            dc.TextOut(r.left + (r.right - r.left) / 2, r.top - 2, moved_[i].first->name);
        }
        dc.SetBackground(false, Rgb(255, 255, 255));
        dc.SetTextAlign(kAlignLeft | kAlignTop);
    }

private:
    std::vector<CTrack> columns_;
    std::vector<std::pair<CTrace*, CTrack*>> moved_;
};

}  // namespace

namespace {

const CPen kFramePen{kPenSolid, 2, Rgb(0, 0, 0)};

// Sets a flag for the scope's length (never clears one already set).
class CPrintingScope {
public:
    explicit CPrintingScope(bool& flag, bool on = true) : flag_(flag), saved_(flag) { flag_ = flag_ || on; }
    ~CPrintingScope() { flag_ = saved_; }
    CPrintingScope(const CPrintingScope&) = delete;
    CPrintingScope& operator=(const CPrintingScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

int64_t TruncTo64(double v) {
    if (!(v == v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -9.0e15, 9.0e15));
}

// Truncation of a depth that forgives the float error of the unit conversion: 1000 ft
// stored as metres reads back as 999.99998 ft and must snap as 1000.
int64_t TruncDepth(double v) {
    if (!(v == v)) return 0;
    const double tol = std::max(1e-4, std::fabs(v) * 1e-6);
    return TruncTo64(v >= 0 ? v + tol : v - tol);
}

int32_t ClampTo32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -0x7FFFFFFF, 0x7FFFFFFF));
}

// trunc(depthScale x majorSpacing), the divisor of whole-unit snapping. A float scale
// such as 16.666666 (1:200 in feet) times 120 falls just short of 2000: a product
// within a thousandth of a whole number is that number, else the grid would drift
// off its own lines.
int64_t GridQuantum(float depthScale, int32_t spacing) {
    const double p = double(depthScale) * spacing;
    const double r = std::round(p);
    return std::fabs(p - r) < 1e-3 ? TruncTo64(r) : TruncTo64(p);
}

// Samples drawn beyond the window's bottom edge are invisible; grid loops stop this
// far below it.
constexpr int32_t kClipMargin = 100;

}  // namespace

// ---- grid --------------------------------------------------------------------------

static float DepthScaleOf(const CStrataquillDoc& doc) { return doc.depthScale > 0.0f ? doc.depthScale : 10.0f; }
static int32_t SpacingOf(const CStrataquillDoc& doc) { return doc.majorSpacing > 0 ? doc.majorSpacing : 100; }

float CLogPage::MajorInterval() const { return static_cast<float>(GridIntervalOf(doc_)); }

double CLogPage::GridSpacing() const {
    if (!DividedGrid()) return SpacingOf(doc_);
    return GridIntervalOf(doc_) * 100.0 / DepthScaleOf(doc_);
}

bool CLogPage::DividedGrid() const {
    if (HasMetricGrid(doc_)) return true;
    // The whole-unit scales of the list snap by whole units; any other scale (Zoom to
    // Fit's, or one a file brought) by division, which holds for every interval.
    const float ds = DepthScaleOf(doc_);
    const int32_t unit = doc_.VerticalUnit();
    if (unit == kMeters) {
        for (const CScaleEntry& e : kMetricScaleEntries)
            if (e.depthScale == ds) return false;
        return true;
    }
    for (const CScaleEntry& e : kScaleEntries)
        if (e.depthScale == ds) return false;
    return true;
}

std::string CLogPage::ScaleText() const {
    const double ds = DepthScaleOf(doc_);
    const int32_t unit = doc_.VerticalUnit();
    char buf[64];
    if (unit == kFeet || unit == kMeters) {
        // Display units per inch: a foot holds 12 inches, a metre 1 / 0.0254.
        const double ratio = unit == kFeet ? ds * 12.0 : ds / 0.0254;
        std::snprintf(buf, sizeof buf, "1:%.0f", std::min(ratio, 1e12));
        return buf;
    }
    const char* per = unit == kSeconds ? "s" : unit == kMinutes ? "min" : unit == kHours ? "h" : "d";
    return ShortestFloatText(static_cast<float>(ds)) + " " + per + "/in";
}

float CLogPage::SnapToGrid(float d) const {
    if (DividedGrid()) {
        // Intervals that are no whole number (0.2 m, 0.5 m) snap by division; the
        // tolerance forgives the float error of depths on a grid line (a float depth is
        // off by up to a few parts in ten million of itself).
        const double I = GridIntervalOf(doc_);
        if (!(I > 0.0)) return d;
        const double tol = std::max(1e-5, std::fabs(double(d)) * 2.4e-7 / I);
        return float(std::floor(double(d) / I + tol) * I);
    }
    int64_t q = GridQuantum(DepthScaleOf(doc_), SpacingOf(doc_));
    if (q <= 0) return d;
    return float(TruncDepth(d) * 100 / q) * MajorInterval();
}

int64_t CLogPage::GridIndex(float d) const {
    const double I = DividedGrid() ? GridIntervalOf(doc_) : double(MajorInterval());
    if (!(I > 0.0)) return 0;
    return static_cast<int64_t>(std::llround(std::clamp(double(d) / I, -9.0e15, 9.0e15)));
}

float CLogPage::GridDepth(int64_t n) const {
    // The same arithmetic as SnapToGrid, so that a depth reached by any move is the
    // very float that snapping gives (a top one bit off would be "another" depth).
    if (DividedGrid()) return float(double(n) * GridIntervalOf(doc_));
    return float(n) * MajorInterval();
}

float CLogPage::RangeTop() const { return SnapToGrid(doc_.FirstDepthMin()); }
float CLogPage::RangeBottom() const { return SnapToGrid(doc_.LastDepthMax()) + MajorInterval(); }

// ---- layout ------------------------------------------------------------------------

void CLogPage::LayoutHeader() {
    CHeader& h = doc_.header;
    int count[4] = {0, 0, 0, 0};
    for (const auto& t : doc_.traces) {
        if (t->hidden) continue;
        int idx = t->trackIndex >= 0 && t->trackIndex <= 3 ? t->trackIndex : 0;
        ++count[idx];
    }
    const int K = std::max(count[0], count[1] + std::max(count[2], count[3]));
    // The rows shown: all of them, or on screen at most the limit, from the offset.
    const int limit = !printing_ && headerRowLimit > 0 ? headerRowLimit : K;
    const int shown = std::min(K, limit);
    headerRowOffset = std::clamp(headerRowOffset, 0, std::max(0, K - shown));
    const int first = shown < K ? headerRowOffset : 0;
    headerRowsAll_ = K;
    headerRowsShown_ = shown;
    if (K > 0) {
        h.headerBox.bottom = h.titleLineY - 30 * shown - 1;
        h.headerRows = shown;
    }
    int offset[4] = {0, 0, 30 * count[1], 30 * count[1]};
    for (auto& t : doc_.traces) {
        int idx = t->trackIndex >= 0 && t->trackIndex <= 3 ? t->trackIndex : 0;
        t->inRLeft = idx == 2 ? 1 : 0;
        t->inRRight = idx == 3 ? 1 : 0;
        if (t->hidden) {
            t->headerRect = CRect{0, 16, 0, 16};
            continue;
        }
        const CRect& tr = doc_.tracks[static_cast<size_t>(idx)].trackRect;
        const int row = offset[idx] / 30;
        offset[idx] += 30;
        if (row < first || row >= first + shown) {
            t->headerRect = CRect{0, 16, 0, 16};  // scrolled out of the band
            continue;
        }
        int32_t centre = h.headerBox.bottom + 30 * (row - first) + 15;
        t->headerRect = CRect{tr.left, centre + 14, tr.right - 1, centre - 14};
    }
    MoveTracksTo(h.headerBox.bottom);
}

int32_t CLogPage::HeaderRowLimitFor(int32_t windowHeight) {
    // The title line takes 25 units of the band; each row 30.
    return std::max<int32_t>(1, (windowHeight / 3 - 26) / 30);
}

bool CLogPage::ScrollHeaderRows(int32_t rows) {
    LayoutHeader();
    const int32_t before = headerRowOffset;
    headerRowOffset = std::clamp<int64_t>(int64_t(headerRowOffset) + rows, 0, std::max(0, headerRowsAll_ - headerRowsShown_));
    if (headerRowOffset == before) return false;
    LayoutHeader();
    return true;
}

void CLogPage::DrawHeaderScrollMarks(CCanvas& dc) const {
    // Rows out of the band: a triangle in the band's depth column toward them, with the
    // number of rows.
    if (printing_ || headerRowsShown_ >= headerRowsAll_) return;
    const CHeader& h = doc_.header;
    const int32_t above = headerRowsAll_ - headerRowsShown_ - headerRowOffset, below = headerRowOffset;
    CFont font;
    font.height = 10;
    dc.SetFont(font);
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.SetBackground(true, Rgb(255, 255, 255));
    dc.SetPen(CPen{kPenSolid, 0, Rgb(0, 0, 0)});
    dc.SetBrush(CBrush{false, Rgb(0, 0, 0)});
    const int32_t cx = (DepthColumnLeft() + DepthColumnRight()) / 2;
    if (above > 0) {
        const int32_t y = h.titleLineY - 4;
        dc.Polygon({{cx - 6, y - 8}, {cx + 6, y - 8}, {cx, y}});
        dc.SetTextAlign(kAlignCenter | kAlignTop);
        dc.TextOut(cx, y - 10, std::to_string(above));
    }
    if (below > 0) {
        const int32_t y = h.headerBox.bottom + 4;
        dc.Polygon({{cx - 6, y + 8}, {cx + 6, y + 8}, {cx, y}});
        dc.SetTextAlign(kAlignCenter | kAlignBottom);
        dc.TextOut(cx, y + 10, std::to_string(below));
    }
}

void CLogPage::MoveTracksTo(int32_t top) {
    for (auto& tr : doc_.tracks) {
        int64_t height = int64_t(tr.trackRect.top) - tr.trackRect.bottom;
        tr.trackRect.top = top;
        tr.trackRect.bottom = ClampTo32(int64_t(top) - height);
    }
    trackTop_ = top;
}

int32_t CLogPage::TrackTop() const { return trackTop_; }

int32_t CLogPage::DepthColumnLeft() const { return doc_.tracks[0].trackRect.right - 1; }
int32_t CLogPage::DepthColumnRight() const { return doc_.tracks[1].trackRect.left; }

void CLogPage::SetWindowHeight(int32_t pageUnits) {
    windowHeight = std::max<int32_t>(1, pageUnits);
    LayoutHeader();
    visibleHeight = windowHeight + TrackTop();
    UpdateScrollRange();
}

void CLogPage::UpdateScrollRange() {
    doc_.ComputePageHeight();
    const double span = (double(RangeBottom()) - RangeTop()) * 100.0 / DepthScaleOf(doc_);
    const int64_t a = TruncTo64(span - visibleHeight - 1), b = int64_t(visibleHeight) + 1;
    scrollMax = ClampTo32(std::max(a, b));
    PlaceThumb();
}

void CLogPage::PlaceThumb() {
    double p = (double(topDepth) - RangeTop()) * 100.0 / DepthScaleOf(doc_);
    int64_t pos = p == p ? static_cast<int64_t>(std::llround(std::clamp(p, -9.0e15, 9.0e15))) : 0;
    scrollPos = ClampTo32(std::clamp<int64_t>(pos, 0, std::max(0, scrollMax)));
}

// ---- drawing -----------------------------------------------------------------------

bool CLogPage::Draw(CCanvas& dc, const CDrawOptions& o) {
    CPrintingScope printing(printing_, o.printing);
    const int32_t oldHeight = doc_.pageHeight;
    LayoutHeader();
    visibleHeight = windowHeight + TrackTop();
    UpdateScrollRange();
    DrawHeaderBand(dc, o.printing);
    if (o.drawTracks) {
        const int32_t top = TrackTop(), ph = doc_.pageHeight;
        dc.SetPen(kFramePen);
        dc.SetBrush(CBrush{true, Rgb(255, 255, 255)});
        dc.Polyline({{0, -ph}, {0, top}, {799, top}, {799, -ph}});
        const int32_t cl = DepthColumnLeft(), cr = DepthColumnRight();
        dc.Polyline({{cl, -ph}, {cl, top}, {cr, top}, {cr, -ph}});
        DrawDepthColumn(dc);
        for (size_t i = 0; i < doc_.tracks.size(); ++i)
            DrawTrackGrid(dc, doc_.tracks[i], o.printing, LogTraceOfTrack(i));

        CTraceDrawArea area;
        area.printing = o.printing;
        area.bottomDepth = topDepth + float(windowHeight) * DepthScaleOf(doc_) * 0.01f;
        for (auto& t : doc_.traces) {
            t->topDepth = topDepth;
            t->UpdatePlotRatio();
        }
        {
            // Waveform images that share a track lie side by side, each in a column of
            // its own: drawn over each other only the last would show.
            CSideBySideWaveforms columns(doc_);
            for (const auto& t : doc_.traces)
                if (t->Kind() != kLineTraceKind && !t->hidden) t->Draw(dc, area);
            columns.DrawSeparators(dc, -doc_.pageHeight);
        }
        // Fills lie over the images and under every curve.
        for (const auto& t : doc_.traces) {
            if (t->Kind() != kLineTraceKind || t->hidden) continue;
            const auto* line = static_cast<const CLineTrace*>(t.get());
            if (!line->fill.Used()) continue;
            const CLineTrace* other = nullptr;
            if (line->fill.kind == CCurveFill::Curve) {
                const int j = doc_.FindTrace(line->fill.curve);
                if (j >= 0 && doc_.KindAt(size_t(j)) == kLineTraceKind && doc_.traces[size_t(j)].get() != line)
                    other = static_cast<const CLineTrace*>(doc_.traces[size_t(j)].get());
            }
            line->DrawFill(dc, area, other);
        }
        // Curves over an image of their track get a white halo under them first.
        auto overImage = [&](const CTrace& line) {
            const CRect a = line.TrackRect();
            for (const auto& t : doc_.traces)
                if (t->Kind() != kLineTraceKind && !t->hidden && t->SampleCount() > 0) {
                    const CRect b = t->TrackRect();
                    if (a.left < b.right && b.left < a.right) return true;
                }
            return false;
        };
        CTraceDrawArea haloArea = area;
        haloArea.halo = 4;
        for (const auto& t : doc_.traces)
            if (t->Kind() == kLineTraceKind && !t->hidden && overImage(*t)) t->Draw(dc, haloArea);
        for (const auto& t : doc_.traces)
            if (t->Kind() == kLineTraceKind && !t->hidden) t->Draw(dc, area);
        // The decades of logarithmic tracks are labelled over everything drawn in them.
        for (size_t i = 0; i < doc_.tracks.size(); ++i)
            if (const CLineTrace* log = LogTraceOfTrack(i)) DrawDecadeLabels(dc, doc_.tracks[i], *log);

        dc.SetPen(kFramePen);
        dc.MoveTo(0, -ph);
        dc.LineTo(799, -ph);
    }
    return doc_.pageHeight != oldHeight;
}

void CLogPage::DrawHeaderBand(CCanvas& dc, bool printing) {
    LayoutHeader();
    CHeader& h = doc_.header;
    const CRect& box = h.headerBox;
    dc.FillRect(box, Rgb(255, 255, 255));
    dc.SetPen(kFramePen);
    dc.SetBrush(CBrush{true, Rgb(255, 255, 255)});
    CFont font;
    font.family = "Arial";
    font.height = 13;
    font.weight = 400;
    dc.SetFont(font);
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.SetBackground(false, Rgb(255, 255, 255));
    dc.SetTextAlign(kAlignLeft | kAlignBaseline);
    const CTextMetrics tm = dc.TextMetrics();
    const int32_t baseline = (tm.ascent - tm.internalLeading) / -2 - 12;
    // The unit label stands in the depth column and the file name right of it, where
    // ever a drag of a track border has put the column.
    const int32_t cl = DepthColumnLeft(), cr = DepthColumnRight();
    dc.TextOut(5, baseline, "Borehole ID:  " + h.boreholeId);
    dc.TextOut(cr + 5, baseline, "Filename:  " + h.fileName);
    dc.TextOut(cl + 16, baseline, VerticalUnitLabel(doc_.VerticalUnit()));
    // The scale at the foot of the depth column's box, left of its diagonal.
    CFont small;
    small.height = 10;
    dc.SetFont(small);
    dc.SetTextAlign(kAlignLeft | kAlignBottom);
    dc.TextOut(cl + 3, box.bottom + 3, ScaleText());
    dc.SetFont(font);
    dc.SetTextAlign(kAlignLeft | kAlignBaseline);
    // Traces kept in the document but not shown (Hide Log): how many, at the right end.
    const auto hiddenCount = std::count_if(doc_.traces.begin(), doc_.traces.end(), [](const auto& t) { return t->hidden != 0; });
    if (hiddenCount > 0) {
        dc.SetTextAlign(kAlignRight | kAlignBaseline);
        dc.TextOut(box.right - 6, baseline, std::to_string(hiddenCount) + " hidden");
        dc.SetTextAlign(kAlignLeft | kAlignBaseline);
    }

    // Rows exist (K > 0) when any trace is visible.
    const bool rows = std::any_of(doc_.traces.begin(), doc_.traces.end(), [](const auto& t) { return !t->hidden; });
    if (rows) {
        dc.MoveTo(box.left, h.titleLineY);
        dc.LineTo(DepthColumnLeft() - 1, h.titleLineY);
        dc.MoveTo(DepthColumnRight(), h.titleLineY);
        dc.LineTo(box.right - 1, h.titleLineY);
    }
    dc.Polyline({{box.left, box.bottom}, {box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom},
                 {box.left, box.bottom}});
    if (rows) {
        dc.MoveTo(cl, box.top);
        dc.LineTo(cr, box.bottom);
        dc.MoveTo(cl, box.top);
        dc.LineTo(cl, box.bottom);
        dc.MoveTo(cr, box.top);
        dc.LineTo(cr, box.bottom);
    }
    for (size_t i = 0; i < doc_.traces.size(); ++i) {
        const CTrace& t = *doc_.traces[i];
        if (t.hidden || t.headerRect == CRect{0, 16, 0, 16}) continue;
        t.DrawHeader(dc, t.headerRect);
        if (h.IsSelected(i) && !printing) {
            dc.SetPen(kFramePen);
            dc.SetBrush(CBrush{true, Rgb(255, 255, 255)});
            const CRect& b = t.headerRect;
            dc.RoundRect(CRect{b.left, b.top - 1, b.right, b.bottom + 1}, 30, 30);
        }
    }
    DrawHeaderScrollMarks(dc);
}

void CLogPage::DrawDepthColumn(CCanvas& dc) {
    const int32_t top = TrackTop(), ph = doc_.pageHeight;
    const double spacing = GridSpacing();
    const int64_t stop = std::max<int64_t>(-int64_t(ph), int64_t(-windowHeight) - kClipMargin);
    CFont font;
    font.family = "Arial";
    font.height = 17;
    font.weight = 500;
    font.escapement = doc_.textHorizontal == 0 ? 900 : 0;
    dc.SetFont(font);
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.SetBackground(false, Rgb(255, 255, 255));
    dc.SetTextAlign(kAlignCenter | kAlignBaseline);
    dc.SetPen(kFramePen);
    const CTextMetrics tm = dc.TextMetrics();
    const float interval = MajorInterval();
    // Whole intervals are labelled in whole units, others (0.2 m, 0.5 m) with tenths.
    const bool tenths = std::fabs(interval - std::round(interval)) > 1e-4f;
    const int32_t cl = DepthColumnLeft(), cr = DepthColumnRight(), cx = cl + 25;
    for (int64_t k = 1;; ++k) {
        const int64_t y64 = int64_t(top) - static_cast<int64_t>(std::llround(double(k) * spacing));
        if (y64 <= stop || k > 1000000) break;
        const int32_t y = static_cast<int32_t>(y64);
        dc.MoveTo(cl + 1, y);
        dc.LineTo(cl + 5, y);
        dc.MoveTo(cr - 1, y);
        dc.LineTo(cr - 6, y);
        const double depth = double(topDepth) + double(k) * interval;
        std::string label = std::to_string(static_cast<long long>(std::llround(depth)));
        if (tenths) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.1f", std::round(depth * 10.0) / 10.0);
            label = buf;
        }
        if (font.escapement == 0)
            dc.TextOut(cx, y - (tm.ascent - tm.internalLeading) / 2, label);
        else
            dc.TextOut(cx - tm.height / 2, y, label);
    }
}

const CLineTrace* CLogPage::LogTraceOfTrack(size_t trackIndex) const {
    for (const auto& t : doc_.traces) {
        if (t->hidden || t->Kind() != kLineTraceKind || t->trackIndex != int32_t(trackIndex)) continue;
        const auto* line = static_cast<const CLineTrace*>(t.get());
        if (line->DrawsLogarithmic()) return line;
    }
    return nullptr;
}

namespace {
// The x of a logarithmic curve's axis position p (a decimal logarithm) in a track,
// placed as the curve places a value so that a decade's value lies on its line.
int32_t LogAxisX(const CValueAxis& axis, int32_t left, int32_t right, double p) {
    const double u = double(int64_t(right) - left) / axis.span;
    const double pos = axis.reversed ? axis.lo + axis.hi - p : p;
    return left + static_cast<int32_t>(std::trunc((pos - axis.lo) * u));
}

// The decades 10^k inside a logarithmic axis: x and k of each (at most 40).
std::vector<std::pair<int32_t, int>> DecadesOf(const CValueAxis& axis, int32_t left, int32_t right) {
    std::vector<std::pair<int32_t, int>> out;
    const int k0 = static_cast<int>(std::ceil(axis.lo - 1e-9)), k1 = static_cast<int>(std::floor(axis.hi + 1e-9));
    for (int k = k0; k <= k1 && k - k0 < 40; ++k) out.push_back({LogAxisX(axis, left, right, k), k});
    return out;
}

// The label of decade 10^k: plain below a million and above a millionth.
std::string DecadeLabel(int k) {
    if (k >= 0 && k <= 5) return "1" + std::string(size_t(k), '0');
    if (k < 0 && k >= -5) return "0." + std::string(size_t(-k - 1), '0') + "1";
    return "1e" + std::to_string(k);
}
}  // namespace

void CLogPage::DrawTrackGrid(CCanvas& dc, const CTrack& track, bool printing, const CLineTrace* logTrace) const {
    if (!track.visible) return;
    const CRect& r = track.trackRect;
    const int32_t left = r.left, right = r.right, top = r.top;
    const int64_t W = int64_t(right) - left - 1;
    // Spacing of the major lines in page units: the track's own when the document's
    // grid is a whole number of units, else the metric interval's.
    const bool metric = HasMetricGrid(doc_);
    const double spacing = metric ? GridSpacing() : double(track.majorSpacing > 0 ? track.majorSpacing : SpacingOf(doc_));
    const int32_t ph = doc_.pageHeight;
    const int64_t stop = std::max<int64_t>(5 * int64_t(r.bottom), int64_t(-windowHeight) - kClipMargin);
    const ColorRef black = Rgb(0, 0, 0);
    // On paper the minor lines are grey, so that the major ones and the curves stand
    // out (the narrowest printed line is already as wide as a major one).
    const CPen minorPen{kPenSolid, 0, printing ? Rgb(170, 170, 170) : Rgb(200, 200, 200)};
    const CPen majorPen{kPenSolid, 1, printing ? black : Rgb(100, 100, 100)};
    const CPen outlinePen{kPenSolid, 1, black};
    std::vector<CSegment> segs;
    // The x of vertical lines: a linear grid divides the width evenly; a logarithmic
    // one puts the major lines on the decades of its curve's scale and the minor
    // lines on 2 to 9 times each decade.
    std::vector<int32_t> majorX, minorX;
    if (logTrace) {
        const CValueAxis axis(*logTrace);
        for (const auto& [x, k] : DecadesOf(axis, left, right))
            if (x > left && x < right - 1) majorX.push_back(x);
        // 2 to 9 times each decade, from the decade below the scale's start.
        const int k0 = static_cast<int>(std::floor(axis.lo + 1e-9)), k1 = static_cast<int>(std::ceil(axis.hi - 1e-9));
        for (int k = k0; k <= k1 && k - k0 < 40; ++k)
            for (int m = 2; m <= 9; ++m) {
                const double p = k + std::log10(double(m));
                if (p > axis.lo && p < axis.hi) minorX.push_back(LogAxisX(axis, left, right, p));
            }
    } else {
        if (track.minorDivisions > 0) {
            const int64_t N = int64_t(track.minorDivisions + 1) * (int64_t(track.majorDivisions) + 1);
            for (int64_t i = 1; i < N && N > 0; ++i)
                minorX.push_back(left + static_cast<int32_t>(double(i) / double(N) * double(W)));
        }
        for (int64_t i = 1; i <= track.majorDivisions; ++i)
            majorX.push_back(left + static_cast<int32_t>(double(i) / double(track.majorDivisions + 1) * double(W)));
    }

    dc.SetPen(minorPen);
    if (track.minorLines > 0) {
        const double step = metric ? spacing / (track.minorLines + 1)
                                   : double(std::max(1, int32_t(spacing) / (track.minorLines + 1)));
        for (int64_t j = 0;; ++j) {
            const int64_t y = int64_t(top) - static_cast<int64_t>(std::llround(double(j) * step));
            if (y <= stop) break;
            for (int32_t x = left; x < right - 1; x += 4)
                segs.push_back({{x, int32_t(y)}, {std::min(x + 2, right - 1), int32_t(y)}});
        }
    }
    for (int32_t x : minorX)
        for (int64_t y = top; y > stop; y -= 4) segs.push_back({{x, int32_t(y)}, {x, int32_t(y - 2)}});
    if (!segs.empty()) dc.Segments(segs);
    segs.clear();

    dc.SetPen(majorPen);
    for (int64_t j = 0;; ++j) {
        const int64_t y = int64_t(top) - static_cast<int64_t>(std::llround(double(j) * spacing));
        if (y <= stop) break;
        segs.push_back({{left, int32_t(y)}, {right - 1, int32_t(y)}});
    }
    for (int32_t x : majorX) segs.push_back({{x, top}, {x, -ph}});
    if (!segs.empty()) dc.Segments(segs);

    dc.SetPen(outlinePen);
    dc.Polyline({{left, -ph}, {left, top}, {right - 1, top}, {right - 1, -ph}});
}

void CLogPage::DrawDecadeLabels(CCanvas& dc, const CTrack& track, const CLineTrace& logTrace) const {
    if (!track.visible) return;
    const CRect& r = track.trackRect;
    const int32_t left = r.left, right = r.right, top = r.top;
    CFont font;  // Arial, normal weight
    font.height = 10;
    dc.SetFont(font);
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.SetBackground(true, Rgb(255, 255, 255));
    // The decades' values under the track's top edge (at the edges aligned inward).
    for (const auto& [x, k] : DecadesOf(CValueAxis(logTrace), left, right)) {
        const int32_t align = x <= left + 2 ? kAlignLeft : x >= right - 3 ? kAlignRight : kAlignCenter;
        dc.SetTextAlign(align | kAlignTop);
        dc.TextOut(align == kAlignLeft ? x + 2 : align == kAlignRight ? x - 2 : x, top - 2, DecadeLabel(k));
    }
    dc.SetBackground(false, Rgb(255, 255, 255));
}

// ---- scrolling ---------------------------------------------------------------------

float CLogPage::ClampTop(float wanted) const {
    const float d0 = RangeTop(), d1 = RangeBottom();
    const float ds = DepthScaleOf(doc_);
    const float dmax = d1 - float(visibleHeight) * ds / 100.0f;
    float top = wanted;
    if (top > dmax) {
        int64_t q = GridQuantum(ds, SpacingOf(doc_));
        if (DividedGrid()) top = GridDepth(GridIndex(SnapToGrid(dmax)) + 1);
        else top = q > 0 ? MajorInterval() * float(1 + TruncDepth(dmax) * 100 / q) : dmax;
    }
    // A document shorter than the window: the top never rises above D0.
    if (top < d0) top = d0;
    return top;
}

bool CLogPage::Scroll(ScrollCode code, int32_t thumb) {
    const float I = MajorInterval(), d0 = RangeTop(), d1 = RangeBottom();
    const float ds = DepthScaleOf(doc_);
    float wanted = topDepth;
    switch (code) {
    case ScrollCode::LineUp: wanted = GridDepth(GridIndex(topDepth) - 1); break;
    case ScrollCode::PageUp: wanted = SnapToGrid(topDepth - PageStep() + 0.5f * I); break;
    case ScrollCode::LineDown: wanted = GridDepth(GridIndex(topDepth) + 1); break;
    case ScrollCode::PageDown: wanted = SnapToGrid(topDepth + PageStep() + 0.5f * I); break;
    case ScrollCode::ThumbTrack:
    case ScrollCode::ThumbPosition: {
        const double d = double(d0) + double(thumb) * ds / 100.0;
        if (d <= d0 || I <= 0.0f) {
            wanted = d0;
        } else {
            // The first grid depth at or below d. The thumb of a grid depth is rounded
            // to a whole page unit: up to half a unit past the depth still means it
            // (else the scroll bar, told where the thumb now is, would step on).
            const double slack = 0.5 * ds / 100.0;
            double k = std::ceil((d - d0 - slack) / I - 1e-3);
            wanted = GridDepth(GridIndex(d0) + static_cast<int64_t>(std::clamp(k, 0.0, 9.0e15)));
        }
        break;
    }
    case ScrollCode::Top: wanted = d0; break;
    // The deepest top there is: the window then shows the last depth of the data.
    case ScrollCode::Bottom: wanted = std::max(d1, d0); break;
    }
    const float top = ClampTop(wanted);
    const bool changed = top != topDepth;
    topDepth = top;
    PlaceThumb();
    return changed;
}

float CLogPage::PageStep() const {
    // The visible depth less one interval of overlap, in whole intervals (at least one),
    // so that paging down from the top shows every depth on the way.
    const double I = MajorInterval();
    if (!(I > 0.0)) return 0.0f;
    const double visible = double(visibleHeight) * DepthScaleOf(doc_) / 100.0;
    const double k = std::max(1.0, std::floor((visible - I) / I + 1e-6));
    return float(k * I);
}

bool CLogPage::ScrollLines(int lines) {
    const double I = MajorInterval();
    if (lines == 0 || !(I > 0.0)) return false;
    const float top = ClampTop(GridDepth(GridIndex(topDepth) + lines));
    const bool changed = top != topDepth;
    topDepth = top;
    PlaceThumb();
    return changed;
}

void CLogPage::ScrollTo(float d) {
    // A depth off the grid (the document's rounded first depth at a metric ratio) goes
    // to the grid depth at or above it, so that every step from it lands on the grid.
    // Only scrolling clamps: a view may open above the data's first grid depth.
    topDepth = SnapToGrid(d + 1e-4f * MajorInterval());
    PlaceThumb();
}

// ---- zoom --------------------------------------------------------------------------

std::vector<float> CLogPage::ZoomScales() const {
    std::vector<float> out;
    const bool metre = doc_.VerticalUnit() == kMeters;
    for (const CScaleEntry& e : ScaleListFor(doc_.VerticalUnit()))
        if (!metre || e.interval > 0.0f) out.push_back(e.depthScale);
    return out;
}

void CLogPage::SetScale(float depthScale, float top) {
    const std::vector<CScaleEntry> list = ScaleListFor(doc_.VerticalUnit());
    const int i = FindScaleEntry(list, depthScale);
    CScaleEntry e{"", depthScale, doc_.majorSpacing};
    if (i >= 0) e = list[size_t(i)];
    SetDocumentScale(doc_, e);
    LayoutHeader();
    visibleHeight = windowHeight + TrackTop();
    UpdateScrollRange();
    topDepth = ClampTop(SnapToGrid(top + 1e-4f * MajorInterval()));
    PlaceThumb();
}

bool CLogPage::Zoom(int steps, std::optional<float> anchor) {
    const std::vector<float> scales = ZoomScales();
    if (scales.empty() || steps == 0) return false;
    const float ds = DepthScaleOf(doc_);
    // The entry now shown, or the nearest one on the side the zoom goes to.
    int at = -1;
    for (size_t i = 0; i < scales.size(); ++i)
        if (scales[i] == ds) at = int(i);
    int target;
    if (at >= 0) {
        target = at - steps;
    } else if (steps > 0) {
        target = -1;
        for (size_t i = 0; i < scales.size(); ++i)
            if (scales[i] < ds) target = int(i);
        target -= steps - 1;
    } else {
        target = int(scales.size());
        for (size_t i = scales.size(); i-- > 0;)
            if (scales[i] > ds) target = int(i);
        target += -steps - 1;
    }
    target = std::clamp(target, 0, int(scales.size()) - 1);
    const float next = scales[size_t(target)];
    if (next == ds) return false;
    const double visible = double(visibleHeight) * ds / 100.0;
    const double a = anchor ? double(*anchor) : double(topDepth) + visible / 2.0;
    // The anchor keeps its distance from the window's top in page units.
    const double top = a - (a - double(topDepth)) * double(next) / double(ds);
    SetScale(next, float(top));
    return true;
}

bool CLogPage::ZoomToFit() {
    const double first = doc_.FirstDepthMin(), last = doc_.LastDepthMax();
    const double V = double(visibleHeight);
    if (!(last > first) || !(V > 0.0)) return false;
    // The round intervals from fine to coarse: the first whose lines lie far enough
    // apart at the scale that shows the whole scroll range (from the grid depth at or
    // above the first depth to one interval below the grid depth of the last).
    double interval = 0.0, scale = 0.0;
    for (int e = -1; e <= 9 && interval == 0.0; ++e)
        for (double m : {1.0, 2.0, 5.0}) {
            const double I = m * std::pow(10.0, e);
            const double range = (std::floor(last / I + 1e-9) + 1.0 - std::floor(first / I + 1e-9)) * I;
            const double spacing = std::floor(V * I / range);  // page units per interval
            if (spacing >= kFitLabelSpacing) {
                interval = I;
                scale = I * 100.0 / spacing;
                break;
            }
        }
    if (interval == 0.0 || !(scale > 0.0) || scale > 1e7) return false;
    const float ds = float(scale);
    const bool changed = ds != DepthScaleOf(doc_);
    CScaleEntry e{"", ds, static_cast<int32_t>(std::lround(interval * 100.0 / scale))};
    SetDocumentScale(doc_, e);
    LayoutHeader();
    visibleHeight = windowHeight + TrackTop();
    UpdateScrollRange();
    topDepth = RangeTop();
    PlaceThumb();
    return changed;
}

// ---- mouse -------------------------------------------------------------------------

bool CLogPage::InHeaderBand(CPoint p) const { return doc_.header.headerBox.Contains(p.x, p.y); }

int CLogPage::HitTestHeader(CPoint p) {
    LayoutHeader();
    return doc_.header.HitTest(p);
}

bool CLogPage::Click(CPoint p) {
    LayoutHeader();
    doc_.header.extendSelection = ctrlDown ? 1 : 0;
    return doc_.header.ToggleSelectionAt(p);
}

float CLogPage::DepthAtY(int32_t y) const {
    if (y >= TrackTop()) return 0.0f;
    return topDepth - DepthScaleOf(doc_) * float(y - TrackTop()) * 0.01f;
}

CTrace* CLogPage::SingleSelectedTrace() const {
    const CHeader& h = doc_.header;
    if (h.SelectedCount() != 1) return nullptr;
    for (size_t i = 0; i < doc_.traces.size(); ++i)
        if (h.IsSelected(i)) return doc_.traces[i].get();
    return nullptr;
}

float CLogPage::ValueAtPoint(CPoint p) const {
    const CTrace* t = SingleSelectedTrace();
    if (!t) return NullValue;
    if (t->Kind() == kLineTraceKind) return static_cast<const CLineTrace*>(t)->ValueAtDepth(cursorDepth);
    const auto* img = dynamic_cast<const CImageTrace*>(t);
    if (!img || !(img->FirstDepth() < cursorDepth && img->LastDepth() > cursorDepth)) return NullValue;
    const std::vector<uint16_t>* v = img->NearestVector(cursorDepth);
    if (!v || v->empty()) return NullValue;
    const int64_t count = static_cast<int64_t>(v->size());
    const int64_t x = p.x;
    if (const auto* sonic = dynamic_cast<const CSonicTrace*>(img)) {
        // The waveform sample under x as the sonic drawing spreads the time window (over
        // its column where receivers share the track).
        CRect tr;
        {
            const CSideBySideWaveforms columns(doc_);
            tr = sonic->TrackRect();
        }
        const int64_t T = int64_t(sonic->rxSampleCount1) * sonic->rxSampleRate1 +
                          int64_t(sonic->rxSampleCount2) * sonic->rxSampleRate2;
        const int64_t t0 = int64_t(sonic->rxHoldoff) * 10, last = count - 1;
        const int64_t W = int64_t(tr.right) - tr.left - 1;
        if (T == 0 || W <= 0 || x < tr.left || x >= tr.right) return NullValue;
        const int64_t i0 = std::clamp<int64_t>((TruncTo64(sonic->scaleMin) - t0) * last / T, 0, last);
        const int64_t i1 = std::clamp<int64_t>((TruncTo64(sonic->scaleMax) - t0) * last / T, 0, last);
        if (i0 >= i1) return NullValue;
        const int64_t j = std::clamp<int64_t>(i0 + (x - tr.left) * (i1 - i0) / W, i0, i1 - 1);
        return float(int((*v)[static_cast<size_t>(j)]) - 2047);
    }
    // The element under x across the trace's track (edges included): for the default
    // Left track x 0 to 250 gives count x x div 251.
    int64_t idx = -1;
    const CRect tr = t->TrackRect();
    if (x >= tr.left && x <= tr.right) idx = count * (x - tr.left) / (int64_t(tr.right) - tr.left + 1);
    if (idx < 0 || idx >= count) return NullValue;
    return float((*v)[static_cast<size_t>(idx)]);
}

void CLogPage::UpdateCursor(CPoint p) {
    if (InHeaderBand(p) || p.y >= TrackTop()) {
        cursorDepth = 0.0f;
        cursorValue = NullValue;  // no trace value over the header band
        return;
    }
    cursorDepth = DepthAtY(p.y);
    cursorValue = ValueAtPoint(p);
}

bool CLogPage::MouseMove(CPoint p, bool leftButton) {
    bool changed = false;
    doc_.propertyPage = 0;
    if (!InHeaderBand(p)) {
        cursorDepth = DepthAtY(p.y);
        if (editMode && leftButton) {
            if (!(lastEditPoint == CPoint{0, 0})) changed = StrokeEdit(lastEditPoint, p);
            lastEditPoint = p;
        } else {
            EndStroke();
        }
    }
    UpdateCursor(p);
    return changed;
}

bool CLogPage::ShiftDown() {
    editMode = doc_.header.SelectedCount() == 1;
    return editMode;
}

void CLogPage::ShiftUp() {
    editMode = false;
    lastEditPoint = CPoint{0, 0};
}

bool CLogPage::StrokeEdit(CPoint a, CPoint b) {
    auto* t = dynamic_cast<CLineTrace*>(SingleSelectedTrace());
    if (!t || t->SampleCount() == 0) return false;
    // x to a value through the trace's track and scale (by decades on a logarithmic one).
    const CRect tr = t->TrackRect();
    const double width = std::max(1, tr.right - tr.left);
    float drawnMin = 0.0f, drawnMax = 0.0f;
    t->DrawnScale(drawnMin, drawnMax);
    const double smin = drawnMin, range = double(drawnMax) - drawnMin;
    const CValueAxis axis(*t);
    auto valueAt = [&](int32_t x) -> double {
        const double f = (double(x) - tr.left) / width;
        return axis.log ? axis.ValueAtFraction(f) : smin + range * f;
    };
    double h = DepthAtY(a.y), l = DepthAtY(b.y), vh = valueAt(a.x), vl = valueAt(b.x);
    if (h > l) {
        std::swap(h, l);
        std::swap(vh, vl);
    }
    const double step = t->MeanStep(), first = t->FirstDepth(), last = t->LastDepth();
    const double span = std::fabs(h - l);
    const size_t n = t->SampleCount();
    if (t->values.size() < n) t->values.resize(n, NullValue);
    // New samples beyond the ends are limited so that a stroke far off the data
    // cannot make an unbounded trace.
    constexpr int kMaxNewSamples = 100000;
    auto within = [&](double d) { return d >= first - step / 2 && d <= last + step / 2; };
    if (within(l)) {
        int lo = 0, hi = 0;
        t->FindBracket(float(l), lo, hi);
        size_t i = static_cast<size_t>(std::clamp(lo, 0, int(n - 1)));
        double v = vl;
        const double dv = span > 0 ? (vh - vl) * step / span : 0.0;
        for (;;) {
            t->SetValue(i, float(v));
            v += dv;
            if (t->DepthAt(i) < h || i == 0) break;
            --i;
        }
        if (step > 0) {
            std::vector<float> newDepths, newValues;
            double d = t->FirstDepth();
            while (d > h && int(newDepths.size()) < kMaxNewSamples) {
                d -= step;
                newDepths.push_back(ToCanonical(t->verticalUnit, float(d)));
                newValues.push_back(float(v));
                v += dv;
            }
            std::reverse(newDepths.begin(), newDepths.end());
            std::reverse(newValues.begin(), newValues.end());
            t->depths.insert(t->depths.begin(), newDepths.begin(), newDepths.end());
            t->values.insert(t->values.begin(), newValues.begin(), newValues.end());
        }
    } else if (within(h)) {
        int lo = 0, hi = 0;
        t->FindBracket(float(h), lo, hi);
        size_t i = static_cast<size_t>(std::clamp(lo, 0, int(n - 1)));
        double v = vh;
        const double dv = span > 0 ? (vl - vh) * step / span : 0.0;
        for (;;) {
            t->SetValue(i, float(v));
            v += dv;
            if (t->DepthAt(i) > l || i + 1 >= n) break;
            ++i;
        }
        if (step > 0) {
            double d = t->LastDepth();
            for (int added = 0; d < l && added < kMaxNewSamples; ++added) {
                d += step;
                t->AppendSample(ToCanonical(t->verticalUnit, float(d)), float(v));
                v += dv;
            }
        }
    } else {
        return false;
    }
    doc_.SetModified();
    return true;
}

// ---- printing ----------------------------------------------------------------------

int CLogPage::PageCount(int32_t printableHeight) {
    CPrintingScope printing(printing_);
    LayoutHeader();
    const float ds = DepthScaleOf(doc_), I = MajorInterval();
    const int32_t band = doc_.header.headerBox.top - doc_.header.headerBox.bottom;
    const float lastDepth = doc_.LastDepthMax();
    float top = RangeTop();
    const int32_t cover = std::max(1, printableHeight - band);
    int pages = 0;
    constexpr int kMaxPages = 100000;
    while (lastDepth > top && pages < kMaxPages) {
        ++pages;
        float next = SnapToGrid(top + float(cover) * ds / 100.0f);
        if (!(next > top)) next = top + std::max(I, 1.0f);
        top = next;
    }
    return std::max(pages, 1);
}

float CLogPage::PageTop(int page, int32_t printableHeight) {
    CPrintingScope printing(printing_);
    LayoutHeader();
    const float ds = DepthScaleOf(doc_), I = MajorInterval();
    const int32_t band = doc_.header.headerBox.top - doc_.header.headerBox.bottom;
    float top = RangeTop();
    const int32_t cover = std::max(1, printableHeight - band);
    for (int p = 1; p < page; ++p) {
        float next = SnapToGrid(top + float(cover) * ds / 100.0f);
        if (!(next > top)) next = top + std::max(I, 1.0f);
        top = next;
    }
    return SnapToGrid(top);
}

void CLogPage::DrawPrintPage(CCanvas& dc, int page, int32_t printableHeight) {
    // The screen's window and scroll state survive the printed pages.
    const int32_t savedWindow = windowHeight, savedVisible = visibleHeight, savedMax = scrollMax;
    topDepth = PageTop(page, printableHeight);
    windowHeight = std::max(1, printableHeight);
    CDrawOptions o;
    o.printing = true;
    Draw(dc, o);
    windowHeight = savedWindow;
    visibleHeight = savedVisible;
    scrollMax = savedMax;
}

void CLogPage::EndPrinting() {
    topDepth = RangeTop();
    scrollPos = 0;
    LayoutHeader();
}

}  // namespace sq
