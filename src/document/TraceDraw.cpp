// Drawing of the traces into their tracks and header boxes of the log view.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "canvas/Canvas.h"
#include "canvas/TraceDrawing.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/Track.h"

namespace sq {

namespace {

constexpr int32_t kNoPixel = 0x7FFFFFFF;

// Truncation toward zero into the page-unit range (NaN gives 0).
int32_t TruncPage(double v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -2.0e9, 2.0e9);
    return static_cast<int32_t>(v);
}

CFont HeaderFont() {
    CFont f;
    f.family = "Arial";
    f.height = 10;
    f.weight = 400;
    return f;
}

// Track centre x for header texts.
int32_t CentreX(const CRect& track) { return (track.left + track.right) / 2; }

// Draws the curve of a line trace point by point: wrapping, crossings of the track
// edges, arrowheads, ticks, dots and point symbols.
class CCurvePainter {
public:
    CCurvePainter(const CLineTrace& t, CCanvas& dc, const CRect& track, int32_t halo = 0)
        : t_(t), dc_(dc), left_(track.left), right_(track.right), top_(track.top), axis_(t),
          walker_(halo > 0 ? 0xFFFFFFFFu : DashPattern(t.penStyle)), halo_(halo > 0) {
        // Values are drawn at their axis positions: a reversed scale (minimum on the left
        // greater than the maximum on the right, as neutron porosity is shown) mirrors
        // them so that the minimum lands on the left and wrapping mirrors with it; a
        // logarithmic scale places and wraps them by decades.
        lo_ = axis_.lo;
        hi_ = axis_.hi;
        s_ = axis_.span;
        u_ = double(right_ - left_) / s_;
        linePen_ = halo > 0 ? CPen{kPenSolid, t.penWidth + halo, Rgb(255, 255, 255)} : CPen{kPenSolid, t.penWidth, t.color};
        dc_.SetPen(linePen_);
    }

    void Gap() { hasPrev_ = false; }

    void Point(float value, float d) {
        const double v = axis_.Position(value);
        if (!(v == v)) {  // no place on this scale (not positive on a logarithmic one)
            Gap();
            return;
        }
        const int n = WrapCount(v);
        const CPoint pt{PixelX(v, n), PixelY(d)};
        if (t_.pointData) {
            if (!halo_) DrawSymbol(pt);
        } else if (hasPrev_) {
            if (!(pt == prevPt_)) {
                if (std::abs(n) <= 1 && std::abs(prevN_) <= 1) {
                    if (n == prevN_)
                        walker_.Segment(dc_, prevPt_, pt);
                    else
                        Crossings(v, pt, n);
                } else if (std::abs(n) > 1) {
                    Arrowhead(pt.y, n > 0);
                } else {
                    Tick(pt, prevN_ > 0);
                }
            }
        } else if (value != 0.0f && std::abs(n) <= 1) {
            Tick(pt, true);  // a one-unit dot
        }
        hasPrev_ = true;
        prevV_ = v;
        prevN_ = n;
        prevPt_ = pt;
    }

    void Finish() { walker_.Flush(dc_); }

    int WrapCount(double v) const {
        const double sMin = lo_, sMax = hi_;
        if (v > sMax) return static_cast<int>(std::min(1000.0, std::ceil((double(v) - sMax) / s_)));
        if (v < sMin) return -static_cast<int>(std::min(1000.0, std::ceil((sMin - double(v)) / s_)));
        return 0;
    }

    int32_t PixelX(double v, int n) const {
        double x;
        if (n == 0)
            x = left_ + std::trunc((double(v) - lo_) * u_);
        else if (n > 0)
            x = left_ + std::trunc(u_ * ((double(v) - hi_) - (n - 1) * s_));
        else
            x = right_ - std::trunc(((lo_ - v) - (-n - 1) * s_) * u_);
        if (!(x == x)) x = left_;  // a NaN value
        x = std::clamp(x, double(left_), double(right_));
        return static_cast<int32_t>(x);
    }

    int32_t PixelY(float d) const {
        return TruncPage((double(d) - t_.topDepth) * -100.0 / double(t_.depthScale) + top_);
    }

private:
    // Value at the boundary between wrap regions m and m + 1.
    double Boundary(int m) const {
        return m >= 0 ? hi_ + m * s_ : lo_ + (m + 1) * s_;
    }

    void Crossings(double v, CPoint pt, int n) {
        const int e = t_.penWidth / 2 + 1;
        const bool growing = n > prevN_;
        const int32_t exitX = growing ? right_ - e - 1 : left_ + e;
        const int32_t entryX = growing ? left_ + e : right_ - e - 1;
        CPoint start = prevPt_;
        const double dv = v - prevV_;
        for (int m = prevN_; m != n; m += growing ? 1 : -1) {
            double c = Boundary(growing ? m : m - 1);
            double f = dv != 0.0 ? (c - prevV_) / dv : 0.0;
            int32_t y = TruncPage(prevPt_.y + f * (double(pt.y) - prevPt_.y));
            walker_.Segment(dc_, start, CPoint{exitX, y});
            start = CPoint{entryX, y};
        }
        walker_.Segment(dc_, start, pt);
    }

    void Arrowhead(int32_t y, bool right) {
        if (halo_) return;
        walker_.Flush(dc_);
        dc_.SetPen(CPen{kPenSolid, 0, t_.color});
        dc_.SetBrush(CBrush{false, t_.color});
        if (right)
            dc_.Polygon({{right_ - 10, y + 4}, {right_ - 2, y}, {right_ - 10, y - 4}, {right_ - 8, y}});
        else
            dc_.Polygon({{left_ + 9, y + 4}, {left_ + 1, y}, {left_ + 9, y - 4}, {left_ + 7, y}});
        dc_.SetPen(linePen_);
    }

    void Tick(CPoint pt, bool towardRight) {
        walker_.Flush(dc_);
        dc_.MoveTo(pt.x, pt.y);
        dc_.LineTo(pt.x + (towardRight ? 1 : -1), pt.y);
    }

    void DrawSymbol(CPoint pt) {
        int32_t w = t_.penWidth == 3 ? 2 : t_.penWidth;
        int32_t r = w + 3;
        dc_.SetPen(CPen{kPenSolid, 0, Rgb(0, 0, 0)});
        dc_.SetBrush(CBrush{false, t_.color});
        dc_.Ellipse(CRect{pt.x - r, pt.y + r, pt.x + r, pt.y - r});
    }

    const CLineTrace& t_;
    CCanvas& dc_;
    int32_t left_, right_, top_;
    CValueAxis axis_;
    double s_ = 1.0, u_ = 1.0;
    double lo_ = 0.0, hi_ = 1.0;
    CPen linePen_;
    CDashWalker walker_;
    bool halo_ = false;
    bool hasPrev_ = false;
    double prevV_ = 0.0;
    int prevN_ = 0;
    CPoint prevPt_{kNoPixel, kNoPixel};
};

// The rows of an image trace: one per visible sample k, showing the vector of
// sample k - 1 (0 for k = 0), placed and sized as the image drawing rules say.
void ForEachImageRow(const CImageTrace& t, const CTraceDrawArea& area,
                     const std::function<void(const std::vector<uint16_t>&, int32_t y, int32_t h)>& row) {
    const CRect tr = t.TrackRect();
    const float topD = t.topDepth, bottom = area.bottomDepth;
    if (!(bottom > topD)) return;
    const double s = t.MeanStep();
    const int32_t top = tr.top;
    bool first = true;
    int32_t prevY = 0;
    for (size_t k = t.LowerBoundDepth(topD), n = t.SampleCount(); k < n; ++k) {
        const float d = t.DepthAt(k);
        if (d <= topD) continue;
        if (d >= bottom) break;
        const size_t p = k == 0 ? 0 : k - 1;
        int32_t y = TruncPage((double(t.DepthAt(p)) + s - topD) * -100.0 / double(t.depthScale) + top);
        if (y >= top - 1) y = top - 2;
        int32_t h = first ? 2 : (y < prevY ? prevY - y + 1 : 1);
        while (int64_t(y) + h >= top - 1 && h > 1) --h;
        row(t.VectorAt(p), y, h);
        first = false;
        prevY = y;
    }
}

// Cells of an image row: element j at x = left + j (right - left - 1) / (n - 1),
// widths bridging to the previous cell; the last element is not drawn.
template <class ColorFn>
void ImageRowCells(const std::vector<uint16_t>& v, const CRect& tr, ColorFn color, std::vector<CRowCell>& cells) {
    cells.clear();
    const size_t n = v.size();
    if (n < 2) return;
    const int64_t span = int64_t(tr.right) - tr.left - 1;
    int32_t prevX = 0;
    for (size_t j = 0; j + 1 < n; ++j) {
        int32_t x = tr.left + static_cast<int32_t>(int64_t(j) * span / int64_t(n - 1));
        int32_t w;
        if (j == 0) {
            w = 2;
        } else {
            w = x - prevX + 1;
            if (w <= 0) w = 2;
        }
        if (int64_t(x) + w >= tr.right) w = 1;
        cells.push_back({x, w, color(v[j])});
        prevX = x;
    }
}

}  // namespace

// ---- CTrace ---------------------------------------------------------------------

bool CTrace::Draw(CCanvas&, const CTraceDrawArea&) const { return true; }
bool CTrace::DrawHeader(CCanvas&, const CRect&) const { return true; }

CRect CTrace::TrackRect() const {
    if (track) return track->trackRect;
    return CRect{0, -60, 250, -1100};
}

// ---- CLineTrace -----------------------------------------------------------------

bool CLineTrace::Draw(CCanvas& dc, const CTraceDrawArea& area) const {
    const float topD = topDepth, bottom = area.bottomDepth;
    if (!(bottom > topD)) return true;
    CCurvePainter painter(*this, dc, TrackRect(), area.halo);
    for (size_t i = LowerBoundDepth(topD), n = SampleCount(); i < n; ++i) {
        const float d = DepthAt(i);
        if (d <= topD) continue;
        if (d >= bottom) break;
        const float v = ValueAt(i);
        if (IsNull(v))
            painter.Gap();
        else
            painter.Point(v, d);
    }
    painter.Finish();
    return true;
}

void CLineTrace::DrawFill(CCanvas& dc, const CTraceDrawArea& area, const CLineTrace* other) const {
    if (!fill.Used() || (fill.color == kNoFill && fill.otherColor == kNoFill)) return;
    if (fill.kind == CCurveFill::Curve && !other) return;
    // A cut-off that is no number (an older or hand-made file) has no place to fill to.
    if (fill.kind == CCurveFill::Value && !std::isfinite(fill.value)) return;
    const float topD = topDepth, bottom = area.bottomDepth;
    if (!(bottom > topD)) return;
    const CRect tr = TrackRect();
    const double left = tr.left, right = tr.right, width = right - left;
    const CValueAxis axis(*this);
    const std::optional<CValueAxis> otherAxis =
        other ? std::optional<CValueAxis>(CValueAxis(*other)) : std::nullopt;
    // x of a value as the curve places it, kept inside the track (NaN: no place).
    auto xOf = [&](const CValueAxis& a, double v) {
        const double off = (a.Position(v) - a.lo) * (width / a.span);
        return off == off ? std::clamp(left + std::trunc(off), left, right) : off;
    };
    const double cutX = xOf(axis, fill.value);

    // One point of a run: y, the curve's x and the reference's x.
    struct P {
        double y, xc, xr;
    };
    std::vector<P> run;
    auto side = [](const P& p) { return p.xc > p.xr ? 1 : p.xc < p.xr ? -1 : 0; };
    dc.SetPen(CPen{kPenNull, 0, 0});
    // Shades a run's stretch of one side: the curve down, the reference back up.
    auto shade = [&](const std::vector<P>& pts, int s) {
        // A fill to an edge has one side and one colour; the others colour each side.
        const bool edge = fill.kind == CCurveFill::LeftEdge || fill.kind == CCurveFill::RightEdge;
        const uint32_t c = edge || s > 0 ? fill.color : fill.otherColor;
        if (c == kNoFill || pts.size() < 2) return;
        std::vector<CPoint> poly;
        poly.reserve(pts.size() * 2);
        for (const P& p : pts) poly.push_back({int32_t(p.xc), TruncPage(p.y)});
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) poly.push_back({int32_t(it->xr), TruncPage(it->y)});
        dc.SetBrush(CBrush{false, c});
        dc.Polygon(poly);
    };
    // A run is cut where the curve crosses its reference; each stretch lies on one side.
    auto flush = [&]() {
        std::vector<P> part;
        int s = 0;
        for (size_t i = 0; i < run.size(); ++i) {
            const P& p = run[i];
            const int ps = side(p);
            if (s != 0 && ps != 0 && ps != s) {
                const P& q = run[i - 1];
                const double dq = q.xc - q.xr, dp = p.xc - p.xr;
                const double f = dq / (dq - dp);
                const double x = q.xc + f * (p.xc - q.xc);
                const P cross{q.y + f * (p.y - q.y), x, x};
                part.push_back(cross);
                shade(part, s);
                part.assign(1, cross);
            }
            if (ps != 0) s = ps;
            part.push_back(p);
        }
        shade(part, s);
        run.clear();
    };
    for (size_t i = LowerBoundDepth(topD), n = SampleCount(); i < n; ++i) {
        const float d = DepthAt(i);
        if (d <= topD) continue;
        if (d >= bottom) break;
        const float v = ValueAt(i);
        const double xc = IsNull(v) ? std::nan("") : xOf(axis, v);
        double xr = std::nan("");
        switch (fill.kind) {
        case CCurveFill::LeftEdge: xr = left; break;
        case CCurveFill::RightEdge: xr = right; break;
        case CCurveFill::Value: xr = cutX; break;
        case CCurveFill::Curve: {
            const float ov = other->ValueAtDepth(d);
            if (!IsNull(ov)) xr = xOf(*otherAxis, ov);
            break;
        }
        default: break;
        }
        if (!(xc == xc) || !(xr == xr)) {  // a gap in either curve ends the run
            flush();
            continue;
        }
        run.push_back(P{(double(d) - topD) * -100.0 / double(depthScale) + tr.top, xc, xr});
    }
    flush();
}

bool CLineTrace::DrawHeader(CCanvas& dc, const CRect& b) const {
    const int32_t e = penWidth / 2 + 1;
    const int32_t xl = b.left + e, xr = b.right - e, yl = b.bottom + 16;
    // A sample of the line in its pen and pattern.
    dc.SetPen(CPen{kPenSolid, penWidth, color});
    CDashWalker walker(DashPattern(penStyle));
    walker.Segment(dc, {xl, yl}, {xr, yl});
    walker.Flush(dc);
    // Arrowheads at both ends.
    dc.Polyline({{xl + 9, b.bottom + 9}, {xl, yl}, {xl + 9, b.bottom + 23}});
    dc.Polyline({{xr - 9, b.bottom + 9}, {xr, yl}, {xr - 9, b.bottom + 23}});
    // Separators of the half tracks.
    dc.SetPen(CPen{kPenSolid, 2, Rgb(0, 0, 0)});
    if (inRRight) {
        dc.MoveTo(xl - e, yl - penWidth - 7);
        dc.LineTo(xl - e, b.bottom + 23 + penWidth);
    }
    if (inRLeft) {
        dc.MoveTo(xr + e + 1, yl - penWidth - 7);
        dc.LineTo(xr + e + 1, b.bottom + 23 + penWidth);
    }
    // Name, scale and units in the trace colour.
    const int32_t cx = CentreX(TrackRect());
    dc.SetFont(HeaderFont());
    dc.SetBackground(false, Rgb(255, 255, 255));
    dc.SetTextColor(color);
    dc.SetTextAlign(kAlignCenter | kAlignBaseline);
    dc.TextOut(cx, b.bottom + 21, name);
    dc.SetTextAlign(kAlignLeft | kAlignTop);
    float shownMin = 0.0f, shownMax = 0.0f;
    DrawnScale(shownMin, shownMax);
    dc.TextOut(xl + 16, b.bottom + 14, FormatScaleValue(shownMin));
    dc.SetTextAlign(kAlignRight | kAlignTop);
    dc.TextOut(xr - 16, b.bottom + 14, FormatScaleValue(shownMax));
    dc.SetTextAlign(kAlignCenter | kAlignTop);
    dc.TextOut(cx, b.bottom + 14, units);
    return true;
}

// ---- CImageTrace ----------------------------------------------------------------

bool CImageTrace::Draw(CCanvas& dc, const CTraceDrawArea& area) const {
    const CRect tr = TrackRect();
    std::vector<CRowCell> cells;
    ForEachImageRow(*this, area, [&](const std::vector<uint16_t>& v, int32_t y, int32_t h) {
        ImageRowCells(v, tr, [](uint16_t t) { return ImageCellColor(t); }, cells);
        if (!cells.empty()) dc.FillRow(y, h, cells);
    });
    return true;
}

bool CImageTrace::DrawHeader(CCanvas& dc, const CRect& b) const {
    // Colour legend from green on the left to red on the right.
    const int32_t span = b.right - b.left;
    if (span > 0) {
        std::vector<CRowCell> cells;
        cells.reserve(static_cast<size_t>(span));
        for (int32_t x = b.left; x < b.right; ++x) {
            int red = static_cast<int>(256LL * (x - b.left) / span);
            cells.push_back({x, 1, Rgb(red, 255 - red, 128)});
        }
        dc.FillRow(b.bottom + 14, 4, cells);
        // What the ends of the legend stand for, over its ends.
        std::string low, high;
        LegendEnds(low, high);
        CFont f = HeaderFont();
        f.height = 8;
        dc.SetFont(f);
        dc.SetBackground(false, Rgb(255, 255, 255));
        dc.SetTextColor(Rgb(0, 0, 0));
        dc.SetTextAlign(kAlignLeft | kAlignBaseline);
        dc.TextOut(b.left + 2, b.bottom + 20, low);
        dc.SetTextAlign(kAlignRight | kAlignBaseline);
        dc.TextOut(b.right - 2, b.bottom + 20, high);
    }
    dc.SetPen(CPen{kPenSolid, 2, Rgb(0, 0, 0)});
    if (inRRight) {
        dc.MoveTo(b.left, b.bottom + 7);
        dc.LineTo(b.left, b.bottom + 25);
    }
    if (inRLeft) {
        dc.MoveTo(b.right + 1, b.bottom + 7);
        dc.LineTo(b.right + 1, b.bottom + 25);
    }
    const int32_t cx = CentreX(TrackRect());
    dc.SetFont(HeaderFont());
    dc.SetBackground(false, Rgb(255, 255, 255));
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.SetTextAlign(kAlignCenter | kAlignBaseline);
    dc.TextOut(cx, b.bottom + 21, name);
    dc.SetTextAlign(kAlignLeft | kAlignTop);
    dc.TextOut(b.left + 16, b.bottom + 14, FormatScaleValue(scaleMin));
    dc.SetTextAlign(kAlignRight | kAlignTop);
    dc.TextOut(b.right - 16, b.bottom + 14, FormatScaleValue(scaleMax));
    dc.SetTextAlign(kAlignCenter | kAlignTop);
    // A spectrum's scale runs over its channels (0 to the channel count), whatever the
    // energy unit its units name: the header names the axis it shows.
    dc.TextOut(cx, b.bottom + 14, dynamic_cast<const CSpectralTrace*>(this) ? std::string("Channel") : units);
    return true;
}

// ---- CSonicTrace ----------------------------------------------------------------

bool CSonicTrace::Draw(CCanvas& dc, const CTraceDrawArea& area) const {
    const CRect tr = TrackRect();
    const int64_t T = int64_t(rxSampleCount1) * rxSampleRate1 + int64_t(rxSampleCount2) * rxSampleRate2;
    const int64_t t0 = int64_t(rxHoldoff) * 10;
    const int32_t multiplier = IntensityMultiplier();
    const int64_t W = int64_t(tr.right) - tr.left - 1;
    auto truncScale = [](float v) -> int64_t {
        if (!(v == v)) return 0;
        return static_cast<int64_t>(std::clamp(double(v), -1.0e12, 1.0e12));
    };
    const int64_t smin = truncScale(scaleMin), smax = truncScale(scaleMax);
    std::vector<CRowCell> cells;
    ForEachImageRow(*this, area, [&](const std::vector<uint16_t>& wf, int32_t y, int32_t h) {
        if (wf.empty() || T == 0 || W <= 0) return;
        const int64_t last = static_cast<int64_t>(wf.size()) - 1;
        const int64_t i0 = std::clamp<int64_t>((smin - t0) * last / T, 0, last);
        const int64_t i1 = std::clamp<int64_t>((smax - t0) * last / T, 0, last);
        if (i0 >= i1) return;
        const int64_t cnt = i1 - i0;
        cells.clear();
        int32_t prevX = 0;
        for (int64_t j = i0; j < i1; ++j) {
            int32_t x = tr.left + static_cast<int32_t>(std::lround(double(W) * double(j - i0) / double(cnt)));
            int32_t w;
            if (j == i0) {
                w = static_cast<int32_t>(std::lround(double(W) / double(cnt)));
            } else if (j == i1 - 1) {
                w = tr.right - x - 1;
            } else {
                w = x > prevX ? x - prevX + 1 : 2;
                if (int64_t(x) + w >= tr.right) w = 1;
            }
            cells.push_back({x, w, SonicCellColor(wf[static_cast<size_t>(j)], multiplier)});
            prevX = x;
        }
        dc.FillRow(y, h, cells);
    });
    return true;
}

// ---- CSpectralTrace -------------------------------------------------------------

bool CSpectralTrace::Draw(CCanvas& dc, const CTraceDrawArea& area) const {
    const CRect tr = TrackRect();
    uint32_t m = 0;  // running maximum of the counts drawn so far
    std::vector<CRowCell> cells;
    ForEachImageRow(*this, area, [&](const std::vector<uint16_t>& v, int32_t y, int32_t h) {
        for (uint16_t c : v) m = std::max<uint32_t>(m, c);
        ImageRowCells(v, tr, [m](uint16_t c) { return SpectralCellColor(c, m); }, cells);
        if (!cells.empty()) dc.FillRow(y, h, cells);
    });
    return true;
}

}  // namespace sq
