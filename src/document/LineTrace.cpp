/*
 * Stores a curve as one value per depth, interpolates between samples, and works out the scale and
 * axis on which it is drawn. `pen` is a copy built from the style, width and colour fields, so
 * code that changes those must call RebuildPen, as the constructor, SetPen and both readers do.
 * For drawing, DrawnScale settles the two ends, DrawsLogarithmic tests them, and CValueAxis turns
 * the outcome into positions across the track.
 */
#include "document/LineTrace.h"

#include <algorithm>
#include <cmath>

#include "document/AutoScale.h"

namespace sq {

namespace {
// Red is the low byte, so 0x0000FF is red. Both tables are read with the same index and must keep
// the same order.
constexpr uint32_t kColors[7] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x00FFFF};
constexpr const char* kColorNames[7] = {"Black", "Red", "Green", "Blue", "Violet", "Teal", "Yellow"};
}  // namespace

uint32_t ColorOfIndex(int32_t index) {
    if (index >= 0 && index < 7) return kColors[index];
    return static_cast<uint32_t>(index);
}

const char* ColorName(int32_t index) { return index >= 0 && index < 7 ? kColorNames[index] : ""; }

CLineTrace::CLineTrace(const std::string& n, int32_t width, int32_t style, int32_t colorIdx, float smin,
                       float smax, const std::string& u)
    : penWidth(width), penStyle(style), colorIndex(colorIdx), color(ColorOfIndex(colorIdx)) {
    name = n;
    units = u;
    scaleMin = smin;
    scaleMax = smax;
    RebuildPen();
}

float CLineTrace::ValueAtDepth(float d) const {
    int lo = 0, hi = 0;
    int r = FindBracket(d, lo, hi);
    if (r == kBracketExact) return ValueAt(static_cast<size_t>(lo));
    if (r == kBracketBetween) {
        float vlo = ValueAt(static_cast<size_t>(lo)), vhi = ValueAt(static_cast<size_t>(hi));
        // One null neighbour makes the whole gap null, so no value is interpolated from the null
        // marker.
        if (IsNull(vlo) || IsNull(vhi)) return NullValue;
        float dlo = DepthAt(static_cast<size_t>(lo)), dhi = DepthAt(static_cast<size_t>(hi));
        float span = dhi - dlo;
        // With values 10 and 20 at depths 100 and 102, d = 100.5 gives a fraction of 0.25 and a
        // result of 12.5.
        float frac = (d - dlo) / span;
        float diff = vhi - vlo;
        float result = vlo + frac * diff;
        return result;
    }
    return NullValue;
}

void CLineTrace::ValueRange(float& min, float& max) const {
    // The start values are crossed over so that the first ordinary value replaces both; min above
    // max tells the caller that nothing was measured.
    min = 1000000.0f;
    max = -1000000.0f;
    for (float v : values) {
        if (IsNull(v)) continue;
        if (v < min) min = v;
        if (v > max) max = v;
    }
}

void CLineTrace::InsertSample(size_t i, float depth, float value) {
    size_t di = std::min(i, depths.size()), vi = std::min(i, values.size());
    depths.insert(depths.begin() + static_cast<std::ptrdiff_t>(di), depth);
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(vi), value);
}

void CLineTrace::DeleteSample(size_t i) {
    if (i < depths.size()) depths.erase(depths.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < values.size()) values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
    depths.shrink_to_fit();
    values.shrink_to_fit();
}

void CLineTrace::SetPen(int32_t style, int32_t width, uint32_t rgb) {
    penStyle = style;
    penWidth = width;
    color = rgb;
    RebuildPen();
}

void CLineTrace::WriteRecord(CBinaryWriter& w) const {
    WriteBaseRecord(w);
    // Here the value count comes before the pen fields, whereas the clipboard payload puts it
    // right before the values. Each reader must follow its own writer's order.
    w.I32(static_cast<int32_t>(values.size()));
    w.I32(penWidth);
    w.I32(penStyle);
    w.I32(colorIndex);
    // Stored beside the index because SetPen changes the colour and leaves colorIndex alone.
    w.I32(static_cast<int32_t>(color));
    w.Array(values);
}

void CLineTrace::ReadRecord(CBinaryReader& r) {
    ReadBaseRecord(r);
    int32_t m = r.I32();
    penWidth = r.I32();
    penStyle = r.I32();
    colorIndex = r.I32();
    color = static_cast<uint32_t>(r.I32());
    r.AppendArray(values, m);
    RebuildPen();
}

void CLineTrace::WriteClipboardPayload(CBinaryWriter& w) const {
    w.I32(penWidth);
    w.I32(penStyle);
    w.I32(colorIndex);
    w.I32(static_cast<int32_t>(color));
    w.I32(static_cast<int32_t>(values.size()));
    w.Array(values);
    WriteClipboardTail(w);
}

void CLineTrace::ReadClipboardPayload(CBinaryReader& r) {
    penWidth = r.I32();
    penStyle = r.I32();
    colorIndex = r.I32();
    color = static_cast<uint32_t>(r.I32());
    int32_t m = r.I32();
    r.AppendArray(values, m);
    ReadClipboardTail(r);
    RebuildPen();
}

bool CLineTrace::HasUsableScale() const { return std::isfinite(scaleMin) && std::isfinite(scaleMax); }

void CLineTrace::DrawnScale(float& min, float& max) const {
    min = scaleMin;
    max = scaleMax;
    // One end that is not finite is enough to replace both.
    if (HasUsableScale()) return;
    const auto bounds = AutoScaleBounds(*this, scaleType == kScaleLogarithmic);
    min = bounds ? static_cast<float>(bounds->lo) : 0.0f;
    max = bounds ? static_cast<float>(bounds->hi) : 100.0f;
}

bool CLineTrace::DrawsLogarithmic() const {
    if (scaleType != kScaleLogarithmic) return false;
    float lo = 0.0f, hi = 0.0f;
    // Tests the drawn ends, not the stored ones: an unusable scale with no values to enclose
    // becomes 0 to 100, and its zero end makes the curve linear.
    DrawnScale(lo, hi);
    return lo > 0.0f && hi > 0.0f;
}

CValueAxis::CValueAxis(const CLineTrace& t) {
    // Must be settled first: it guarantees that both ends are positive before their logarithms are
    // taken.
    log = t.DrawsLogarithmic();
    float smin = 0.0f, smax = 0.0f;
    t.DrawnScale(smin, smax);
    // Noted before the ends are sorted, since lo and hi no longer show the direction. A
    // logarithmic scale of 1000 to 1 gives reversed, lo = 0, hi = 3.
    reversed = smin > smax;
    const double a = log ? std::log10(double(smin)) : double(smin);
    const double b = log ? std::log10(double(smax)) : double(smax);
    lo = std::min(a, b);
    hi = std::max(a, b);
    span = hi - lo;
    // Keeps Fraction from dividing by zero when both ends are equal.
    if (span == 0.0 || !std::isfinite(span)) span = 1.0;
}

double CValueAxis::Position(double v) const {
    if (log) {
        // Written as a negation so that NaN is caught along with zero and negative values.
        if (!(v > 0.0)) return std::nan("");
        const double p = std::log10(v);
        return reversed ? lo + hi - p : p;
    }
    // Linear positions keep the single precision of the values they mirror.
    return reversed ? double(static_cast<float>(lo + hi - v)) : v;
}

// Inverse of Fraction. On a linear scale of 150 to 0, value 30 sits at position 120, fraction 0.8;
// going back, 0.8 gives 120, mirrored to 30. On a logarithmic scale the mirroring is done on the
// logarithms, before the power is taken.
double CValueAxis::ValueAtFraction(double f) const {
    double p = lo + f * span;
    if (reversed) p = lo + hi - p;
    return log ? std::pow(10.0, p) : p;
}

}  // namespace sq
