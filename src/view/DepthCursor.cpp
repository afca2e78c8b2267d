/*
 * Reads the depth and the trace values under the pointer and draws them as a line across the page
 * with a text box. ReadDepthCursor turns a page point into a reading made of finished text lines;
 * DrawDepthCursor draws such a reading without going back to the document and has DepthCursorBox
 * place the box. The number of decimals follows from what one page unit is worth at the current
 * scale. Page y grows upward, so later text lines lie at smaller y.
 */
#include "view/DepthCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "canvas/TraceDrawing.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "view/LogPage.h"

namespace sq {

namespace {

const char* DepthUnitText(int32_t unit) { return VerticalUnitSymbol(unit); }

constexpr int32_t kPad = 4;
constexpr int32_t kLineGap = 2;
constexpr ColorRef kCursorColor = Rgb(200, 0, 0);

CFont CursorFont() {
    CFont f;
    f.height = kDepthCursorFont;
    return f;
}

// Decimals that show a step of `step` units and no finer (0 to 6).
int DecimalsFor(double step) {
    if (!(step > 0.0) || !std::isfinite(step)) return 2;
    // A step of 0.02 has -log10 = 1.7 and gets 2 decimals; for a step of 5 it is negative and
    // clamps to 0. Taking off 1e-9 keeps rounding noise from pushing an exact power such as 0.01
    // to 3 decimals.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

int ReadoutDecimals(const CLineTrace& t, float value) {
    // The value that one page unit across the curve's track stands for at this value.
    const CRect tr = t.TrackRect();
    const double width = std::max(1, tr.right - tr.left);
    const CValueAxis axis(t);
    double step = axis.span / width;
    // On a logarithmic axis the span counts decades, so a step is worth value × ln 10 times as
    // much: 2 decades over 250 units give 0.018 at value 1 (2 decimals) and 1.8 at value 100
    // (none). A value of 0 makes the step 0, which gets the fallback of 2.
    if (axis.log) step *= std::fabs(double(value)) * std::log(10.0);
    return DecimalsFor(step);
}

int DepthReadoutDecimals(float depthScale) { return DecimalsFor(double(depthScale) / 100.0); }

CDepthCursorReading ReadDepthCursor(const CLogPage& page, CPoint p) {
    CDepthCursorReading r;
    const CStrataquillDoc& doc = page.Doc();
    // Leaving on an empty document also protects the front() call below.
    if (page.InHeaderBand(p) || p.y >= page.TrackTop() || doc.traces.empty()) return r;
    r.valid = true;
    r.y = p.y;
    r.depth = page.DepthAtY(p.y);
    char buf[64];
    const int32_t unit = doc.traces.front()->verticalUnit;
    // As many digits as a page unit of the scale holds.
    std::snprintf(buf, sizeof buf, "%.*f", DepthReadoutDecimals(doc.depthScale > 0 ? doc.depthScale : 10.0f),
                  static_cast<double>(r.depth));
    std::string head = std::string(unit >= kSeconds ? "Time  " : "Depth  ") + buf;
    if (*DepthUnitText(unit)) head += std::string(" ") + DepthUnitText(unit);
    r.lines.push_back({head, 0});
    for (const auto& t : doc.traces) {
        const auto* line = dynamic_cast<const CLineTrace*>(t.get());
        if (!line || line->hidden) continue;
        const float v = line->ValueAtDepth(r.depth);
        std::string text =
            line->name + "  " + (IsNull(v) ? std::string("--") : Fixed(double(v), ReadoutDecimals(*line, v)));
        if (!IsNull(v) && !line->units.empty()) text += " " + line->units;
        r.lines.push_back({text, line->color});
    }
    return r;
}

CRect DepthCursorBox(CCanvas& dc, const CDepthCursorReading& r, CPoint pointer, int32_t windowBottom) {
    dc.SetFont(CursorFont());
    int32_t width = 0;
    for (const auto& l : r.lines) width = std::max(width, dc.TextExtent(l.text).cx);
    // Three lines give 3 × (13 + 2) + 2 × 4 = 53 page units.
    const int32_t height = static_cast<int32_t>(r.lines.size()) * (kDepthCursorFont + kLineGap) + 2 * kPad;
    width += 2 * kPad;
    int32_t left = pointer.x + 14;
    if (left + width > CLogPage::kPageWidth - 1) left = std::max(0, pointer.x - 14 - width);
    int32_t top = pointer.y - 14;  // below the pointer (y up)
    if (top - height < windowBottom) top = std::min(pointer.y + 14 + height, windowBottom + height);
    return CRect{left, top, left + width, top - height};
}

void DrawDepthCursor(CCanvas& dc, const CDepthCursorReading& r, CPoint pointer, int32_t windowBottom) {
    if (!r.valid) return;
    dc.SetPen(CPen{kPenSolid, 0, kCursorColor});
    dc.MoveTo(0, r.y);
    dc.LineTo(CLogPage::kPageWidth - 1, r.y);
    // This call also selects the cursor font into dc, which the TextOut calls below rely on.
    const CRect box = DepthCursorBox(dc, r, pointer, windowBottom);
    dc.SetPen(CPen{kPenSolid, 0, Rgb(96, 96, 96)});
    dc.SetBrush(CBrush{false, Rgb(255, 255, 240)});
    dc.Rectangle(box);
    dc.SetBackground(false, Rgb(255, 255, 255));
    dc.SetTextAlign(kAlignLeft | kAlignTop);
    int32_t y = box.top - kPad;
    for (const auto& l : r.lines) {
        dc.SetTextColor(l.color);
        dc.TextOut(box.left + kPad, y, l.text);
        y -= kDepthCursorFont + kLineGap;
    }
}

}  // namespace sq
