/*
 * Holds the sample positions of a trace and the lookups, records and factories around them. Depths
 * stay in their stored unit, and DepthAt converts them to the display unit as they are read, so
 * the searches, the mean step and the plot ratio work in display units while the records carry the
 * stored values. FindBracket takes its stride lengths and its gap tolerance from MeanStep. Each
 * Write function has a Read function that must take the same fields in the same order.
 */
#include "document/Trace.h"

#include <algorithm>
#include <cmath>

#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"

namespace sq {

// An index past the end gives 0, which a caller can't tell from a real depth of 0, so check
// SampleCount() where that matters.
float CTrace::DepthAt(size_t i) const {
    if (i >= depths.size()) return 0.0f;
    return ToDisplay(verticalUnit, depths[i]);
}

float CTrace::FirstDepth() const { return depths.empty() ? 0.0f : DepthAt(0); }
float CTrace::LastDepth() const { return depths.empty() ? 0.0f : DepthAt(depths.size() - 1); }

namespace {
// The four time cases are the same 0.1 second: 0.1 / 60 in minutes, 0.1 / 3600 in hours, 0.1 /
// 86400 in days.
float DefaultStep(int32_t unit, bool fewSamples) {
    switch (unit) {
    case kFeet: return fewSamples ? 0.032808397f : 0.164042f;
    case kMeters: return 0.01f;
    case kSeconds: return 0.1f;
    case kMinutes: return 0.0016666667f;
    case kHours: return 0.000027777778f;
    case kDays: return 0.0000011574074f;
    default: return 0.01f;
    }
}

// trunc(x / s) raised to 1 when not positive, and kept within limit.
int Stride(float x, float s, int limit) {
    double q = double(x) / double(s);
    if (!(q >= 1.0)) return 1;  // also catches NaN
    // Limiting before the cast keeps a tiny step from giving a quotient too large for int.
    if (q > double(limit)) return limit;
    return static_cast<int>(q);
}
}  // namespace

// Span over sample count, so depths 0, 1, 2, 3, 4 give 4 / 5 = 0.8. The result is never 0, which
// lets Stride divide by it, but it is negative when depths decrease. Point data takes the default
// step however many samples it has.
float CTrace::MeanStep() const {
    size_t n = depths.size();
    if (n >= 2 && !pointData) {
        float s = (LastDepth() - FirstDepth()) / static_cast<float>(n);
        if (s != 0.0f) return s;
        return DefaultStep(verticalUnit, false);
    }
    return DefaultStep(verticalUnit, true);
}

// Walks forward in strides of about 100, 10 and 1 display units, then sample by sample. With
// depths 0 to 4 and d = 2.5, the last pass stops before depth 3, giving lo = 2, hi = 3; the
// distance 0.5 is within 2 * 0.8, so the result is kBracketBetween. For d = 6 it stops at lo = 3,
// and the distance 3 exceeds 1.6: not found. lo and hi are set even then.
int CTrace::FindBracket(float d, int& lo, int& hi) const {
    const int n = static_cast<int>(std::min<size_t>(depths.size(), 0x7FFFFFFE));
    if (n == 0) {
        lo = hi = 0;
        return kBracketNotFound;
    }
    if (n == 1) {
        lo = hi = 0;
        return d == DepthAt(0) ? kBracketExact : kBracketNotFound;
    }
    const float step = MeanStep();
    if (n == 2) {
        lo = 0;
        hi = 1;
        if (d == DepthAt(0)) return kBracketExact;
        return 2.0f * step >= std::fabs(d - DepthAt(0)) ? kBracketBetween : kBracketNotFound;
    }
    const int L = n - 1;
    const int S1 = Stride(100.0f, step, n), S2 = Stride(10.0f, step, n), S3 = Stride(1.0f, step, n);
    int i = 0;
    const bool curve = !pointData;
    // One pass of a stride: curves stop below L at the first depth not below d,
    // point data may reach L and stop at the first depth beyond d.
    auto pass = [&](int S) {
        for (long g = long(i) + S; curve ? g < L : g <= L; g += S) {
            float dg = DepthAt(static_cast<size_t>(g));
            if (curve ? d <= dg : d < dg) break;
            i = static_cast<int>(g);
        }
    };
    if (curve ? S1 < L : S1 <= L) pass(S1);
    // Each pass resumes at the index the coarser one left, so the order must run from long strides
    // to short.
    pass(S2);
    pass(S3);
    pass(1);
    lo = i;
    hi = i + 1;
    // A sample recorded exactly at d just past the passes' stop is that sample.
    if (lo + 1 <= L && DepthAt(lo + 1) == d) {
        lo = lo + 1;
        hi = lo + 1;
    }
    if (d == DepthAt(lo)) {
        // An exact hit on the last sample has no successor, so hi falls back to lo.
        if (hi > L) hi = L;
        return kBracketExact;
    }
    if (2.0f * step >= std::fabs(d - DepthAt(lo))) {
        // Point data can stop on the last sample, which puts hi past the end; the pair moves back
        // together to stay adjacent.
        while (hi > L && lo > 0) {
            --hi;
            --lo;
        }
        return kBracketBetween;
    }
    return kBracketNotFound;
}

// Among equal depths the first is returned: 1, 2, 2, 3 with d = 2 gives index 1.
size_t CTrace::LowerBoundDepth(float d) const {
    // Compare in display units without converting every element: the factor is
    // positive, so the order of stored values is the order of display values.
    size_t lo = 0, hi = depths.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (DepthAt(mid) < d)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void CTrace::DeleteSample(size_t i) {
    if (i < depths.size()) depths.erase(depths.begin() + static_cast<std::ptrdiff_t>(i));
}

// A zero span, as with no samples or just one, gives 0 instead of a division by zero.
void CTrace::UpdatePlotRatio() {
    float span = std::fabs(LastDepth() - FirstDepth());
    plotRatio = span > 0.0f ? depthScale * 100.0f / span : 0.0f;
}

void CTrace::WriteBaseRecord(CBinaryWriter& w) const {
    w.FixedText(name);
    w.FixedText(units);
    // The count stands well ahead of the depths it describes, so the reader has to hold it until
    // the last field.
    w.I32(static_cast<int32_t>(depths.size()));
    w.F32(scaleMin);
    w.F32(scaleMax);
    w.I32(trackIndex);
    w.I32(GetFlagWord());
    w.I32(headerRect.left);
    w.I32(headerRect.top);
    w.I32(headerRect.right);
    w.I32(headerRect.bottom);
    w.F32(plotRatio);
    w.F32(depthScale);
    w.F32(topDepth);
    w.I32(verticalUnit);
    w.Array(depths);
}

void CTrace::ReadBaseRecord(CBinaryReader& r) {
    name = r.FixedText();
    units = r.FixedText();
    int32_t n = r.I32();
    scaleMin = r.F32();
    scaleMax = r.F32();
    trackIndex = r.I32();
    SetFlagWord(r.I32());
    headerRect.left = r.I32();
    headerRect.top = r.I32();
    headerRect.right = r.I32();
    headerRect.bottom = r.I32();
    plotRatio = r.F32();
    depthScale = r.F32();
    topDepth = r.F32();
    verticalUnit = r.I32();
    // Appends, so the trace must be empty beforehand or old depths would stay in front.
    r.AppendArray(depths, n);
}

// Differs from the document record: the flags are three separate integers, headerRect is left out,
// and the count comes directly before the depths.
void CTrace::WriteClipboardTail(CBinaryWriter& w) const {
    w.FixedText(name);
    w.FixedText(units);
    w.F32(scaleMin);
    w.F32(scaleMax);
    w.I32(trackIndex);
    w.I32(hidden ? 1 : 0);
    w.I32(timeAxis ? 1 : 0);
    w.I32(pointData ? 1 : 0);
    w.F32(plotRatio);
    w.F32(depthScale);
    w.F32(topDepth);
    w.I32(verticalUnit);
    w.I32(static_cast<int32_t>(depths.size()));
    w.Array(depths);
}

void CTrace::ReadClipboardTail(CBinaryReader& r) {
    name = r.FixedText();
    units = r.FixedText();
    scaleMin = r.F32();
    scaleMax = r.F32();
    trackIndex = r.I32();
    hidden = r.I32() != 0;
    timeAxis = r.I32() != 0;
    pointData = r.I32() != 0;
    plotRatio = r.F32();
    depthScale = r.F32();
    topDepth = r.F32();
    verticalUnit = r.I32();
    int32_t n = r.I32();
    r.AppendArray(depths, n);
}

std::unique_ptr<CTrace> MakeTrace(int32_t kind) {
    switch (kind) {
    case kLineTraceKind: return std::make_unique<CLineTrace>();
    case kImageTraceKind: return std::make_unique<CImageTrace>();
    case kSonicTraceKind: return std::make_unique<CSonicTrace>();
    case kSpectralTraceKind: return std::make_unique<CSpectralTrace>();
    default: return nullptr;
    }
}

std::unique_ptr<CTrace> MakeTraceByClassName(const std::string& className) {
    if (className == "CLineTrace") return MakeTrace(kLineTraceKind);
    if (className == "CImageTrace") return MakeTrace(kImageTraceKind);
    if (className == "CSonicTrace") return MakeTrace(kSonicTraceKind);
    if (className == "CSpectralTrace") return MakeTrace(kSpectralTraceKind);
    return nullptr;
}

// The relation is one-way and listed by hand: a stored CSonicTrace passes for CImageTrace, but not
// the reverse. A new class derived from CImageTrace has to be added here.
bool IsClassDerivedFrom(const std::string& stored, const std::string& wanted) {
    if (stored == wanted) return true;
    if (wanted == "CImageTrace") return stored == "CSonicTrace" || stored == "CSpectralTrace";
    return false;
}

}  // namespace sq
