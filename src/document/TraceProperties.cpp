/*
 * Carries trace and scale settings between a document and the plain structs that a property sheet
 * edits. Filling makes one page per trace in document order, choosing the page kind from the
 * trace's type, and applying pairs page i with trace i again. The trace list must therefore stay
 * the same between the two. The scale tables tie each scale to a grid spacing and are searched by
 * exact float value. Sonic time limits travel as label text, which is parsed back when the sheet
 * is applied.
 */
#include "document/TraceProperties.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "canvas/TraceDrawing.h"

#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

// A ratio 1:N has depthScale N / 12, the feet on paper per inch: 1:100 gives 100 / 12 = 8.333333.
// The spacing of 120 then makes the grid interval round, 8.333333 x 120 / 100 = 10. Because
// lookups compare floats exactly, changing a digit here means that documents already holding the
// old value no longer find their entry.
const std::array<CScaleEntry, 18> kScaleEntries = {{
    {"1:10", 0.8333333f, 120},
    {"1:12 (1 ft/inch)", 1.0f, 100},
    {"1:20", 1.6666666f, 120},
    {"1:24 (2 ft/inch)", 2.0f, 100},
    {"1:50", 4.1666665f, 120},
    {"1:60 (5 ft/inch)", 5.0f, 100},
    {"1:100", 8.333333f, 120},
    {"1:120 (10 ft/inch)", 10.0f, 100},
    {"1:200", 16.666666f, 120},
    {"1:240 (20 ft/inch)", 20.0f, 100},
    {"1:500", 41.666668f, 120},
    {"1:600 (50 ft/inch)", 50.0f, 100},
    {"1:1000", 83.333336f, 120},
    {"1:1200 (100 ft/inch)", 100.0f, 100},
    {"1:2000", 166.66667f, 120},
    {"1:2400 (200 ft/inch)", 200.0f, 100},
    {"1:5000", 416.66666f, 120},
    {"1:6000 (500 ft/inch)", 500.0f, 100},
}};

// depthScale = ratio x 0.0254 m per inch; the spacing is the interval's page units
// rounded (what a reader that knows only the spacing draws).
const std::array<CScaleEntry, 17> kMetricScaleEntries = {{
    {"1:10", 0.254f, 79, 0.2f},
    {"1:20", 0.508f, 98, 0.5f},
    {"1 m/inch", 1.0f, 100},
    {"1:50", 1.27f, 79, 1.0f},
    {"2 m/inch", 2.0f, 100},
    {"1:100", 2.54f, 197, 5.0f},
    {"5 m/inch", 5.0f, 100},
    {"1:200", 5.08f, 197, 10.0f},
    {"10 m/inch", 10.0f, 100},
    {"1:500", 12.7f, 79, 10.0f},
    {"20 m/inch", 20.0f, 100},
    {"1:1000", 25.4f, 197, 50.0f},
    {"50 m/inch", 50.0f, 100},
    {"1:2000", 50.8f, 98, 50.0f},
    {"100 m/inch", 100.0f, 100},
    {"1:5000", 127.0f, 79, 100.0f},
    {"1:10000", 254.0f, 197, 500.0f},
}};

// The bytes run blue, green, red from the high end: 0x64E6FF is blue 0x64, green 0xE6 and red
// 0xFF, hence yellow.
const std::array<CFillColor, 11> kFillColors = {{
    {"None", kNoFill},
    {"Yellow", 0x64E6FF},      // sand
    {"Light Green", 0x8CDCAA},
    {"Green", 0x50AA3C},
    {"Grey", 0xB4B4B4},        // shale
    {"Brown", 0x4682B4},
    {"Light Blue", 0xF0C896},
    {"Blue", 0xDC6E3C},
    {"Red", 0x3C50E6},
    {"Orange", 0x3CAAFA},
    {"Pink", 0xC8AAF0},
}};

const std::array<const char*, 5> kFillKindNames = {"None", "To the left edge", "To the right edge",
                                                   "To a cut-off value", "To another curve"};

// Any code but metres, also one outside 0..5, gets the feet and time list. An entry index means
// something only together with the unit its list was made for.
std::vector<CScaleEntry> ScaleListFor(int32_t verticalUnit) {
    if (verticalUnit == kMeters) return {kMetricScaleEntries.begin(), kMetricScaleEntries.end()};
    return {kScaleEntries.begin(), kScaleEntries.end()};
}

// Exact comparison works because the scale setters here copy the float straight from a table. A
// scale from elsewhere, such as 2.5, matches nothing, and the sheet then has no entry selected.
int FindScaleEntry(const std::vector<CScaleEntry>& list, float scale) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].depthScale == scale) return static_cast<int>(i);
    return -1;
}

namespace {
// Finds the metric ratio that the document stands at. Entries with interval 0, such as "5 m/inch",
// are passed over because depthScale x spacing / 100 is already exact for them. The pointer refers
// to a constant table, so it stays valid.
const CScaleEntry* MetricEntryOf(const CStrataquillDoc& doc) {
    if (doc.VerticalUnit() != kMeters) return nullptr;
    for (const CScaleEntry& e : kMetricScaleEntries)
        if (e.interval > 0.0f && e.depthScale == doc.depthScale) return &e;
    return nullptr;
}
}  // namespace

bool HasMetricGrid(const CStrataquillDoc& doc) { return MetricEntryOf(doc) != nullptr; }

// At 1:100 in metres the product would be 2.54 x 197 / 100 = 5.0038, so the table's interval of 5
// is used instead. Elsewhere a scale or spacing that is not positive is replaced by 10 or 100,
// which keeps the result above zero for callers that step or divide by it.
double GridIntervalOf(const CStrataquillDoc& doc) {
    if (const CScaleEntry* e = MetricEntryOf(doc)) return e->interval;
    const float ds = doc.depthScale > 0.0f ? doc.depthScale : 10.0f;
    const int32_t spacing = doc.majorSpacing > 0 ? doc.majorSpacing : 100;
    return ds * float(spacing) / 100.0f;
}

// The plot ratio is updated after the trace has its new scale. Neither the modified flag nor a
// redraw is requested here, unlike in ApplyPropertySheet, so that is left to the caller.
void SetDocumentScale(CStrataquillDoc& doc, const CScaleEntry& e) {
    doc.depthScale = e.depthScale;
    doc.majorSpacing = e.spacing;
    for (auto& track : doc.tracks) track.majorSpacing = e.spacing;
    for (auto& t : doc.traces) {
        t->depthScale = e.depthScale;
        t->UpdatePlotRatio();
    }
}

// Searches the feet and time table only. Its index must not be used with the metric list: 5.0 is
// entry 5 here and entry 6 there.
int FindScaleEntry(float scale) {
    for (size_t i = 0; i < kScaleEntries.size(); ++i)
        if (kScaleEntries[i].depthScale == scale) return static_cast<int>(i);
    return -1;
}

// For sonic pages this text is also the store of the time limits, read back by ParseRangeLabel, so
// rounding it for looks would move the range that the window is held to.
std::string RangeLabel(double v) { return "(" + ShortestFloatText(static_cast<float>(v)) + ")"; }

// strtod stops at the closing parenthesis, so "(92.6)" gives 92.6; text that is no number after
// the parenthesis gives 0.
double ParseRangeLabel(const std::string& label) {
    size_t open = label.find('(');
    if (open == std::string::npos) return 0.0;
    return std::strtod(label.c_str() + open + 1, nullptr);
}

namespace {

// The format must hold exactly one conversion for a long, as %li does. Output beyond 127
// characters is cut.
std::string Format(const char* fmt, long v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// A width outside the table, such as 1, gives -1. ApplyPropertySheet skips a thickness of -1, so
// an unusual width survives an OK.
int ThicknessOfWidth(int32_t width) {
    for (int i = 0; i < 3; ++i)
        if (kThicknessWidths[i] == width) return i;
    return -1;
}

// A sonic trace carrying the acquisition words a spectral trace shows on the page.
CSonicTrace SonicViewOfSpectral(const CSpectralTrace& s) {
    // Only these two fields are carried over; the others keep the defaults of CSonicTrace, and the
    // page's time range and multiplier are worked out from those.
    CSonicTrace t;
    t.toolType = s.probeName;
    t.rxSampleCount1 = s.channelCount;
    return t;
}

// The scale is passed apart from the acquisition data because for a spectral trace `acq` is a
// temporary whose own scale is not that of the trace. A holdoff of 200 and a record length of 1000
// give the labels "(200)" and "(1200)".
void FillSonicPage(CTracePageValues& p, const CSonicTrace& acq, float scaleMin, float scaleMax) {
    p.kind = TracePageKind::Sonic;
    const double t0 = acq.HoldoffTime();
    p.loLabel = RangeLabel(t0);
    p.hiLabel = RangeLabel(t0 + acq.RecordLength());
    p.intensityMultiplier = acq.IntensityMultiplier();
    p.acquisitionText = SonicAcquisitionText(acq, &p.windowReadOnly);
    p.scaleMin = scaleMin;
    p.scaleMax = scaleMax;
}

}  // namespace

std::string SonicAcquisitionText(const CSonicTrace& t, bool* windowReadOnly) {
    std::string s = "Acquisition Properties:\n";
    char buf[512];
    std::snprintf(buf, sizeof buf, "Tool Type: %s\n", t.toolType.c_str());
    s += buf;
    // These two tool types, matched exactly and with case, list only their sample count and make
    // the window read-only.
    const bool fixed = t.toolType == "2SNA-1000-S" || t.toolType == "2GSA-1000";
    // Set on both paths and before the early return, so a caller that passes a pointer gets a
    // value whatever the tool.
    if (windowReadOnly) *windowReadOnly = fixed;
    if (fixed) {
        s += Format("Num Samples: %li\n", t.rxSampleCount1);
        return s;
    }
    s += Format("TX Frequency: %li KHz\n", t.txFrequency);
    s += t.txMode == 0 ? "TX Mode: Monopole/Dipole\n" : "TX Mode: Reverse Dipole Stacking\n";
    s += Format("TX Num Stacks: %li\n", t.txStackCount);
    s += Format("TX Stack Interval: %li ms\n", t.txStackInterval);
    s += t.rxMode == 0 ? "RX Mode: Monopole\n" : t.rxMode == 1 ? "RX Mode: Dipole\n" : "RX Mode: Reverse Dipole Stacking\n";
    s += Format("RX Num Samples 1: %li\n", t.rxSampleCount1);
    s += Format("RX Num Samples 2: %li\n", t.rxSampleCount2);
    s += Format("RX Sample Rate 1: %li us\n", t.rxSampleRate1);
    s += Format("RX Sample Rate 2: %li us\n", t.rxSampleRate2);
    // One holdoff count stands for 10 microseconds: 25 is shown as 250 us.
    s += Format("RX Holdoff Time: %li us\n", long(t.rxHoldoff) * 10);
    // The last two digits of rxGain are the gain proper and the hundreds hold the multiplier, see
    // ResolveSonicWindow. A stored 232 is therefore also AGC, since 232 % 100 = 32.
    if (t.rxGain % 100 == 32) s += "RX Gain: AGC";
    else s += Format("RX Gain: %li\n", t.rxGain % 100);
    return s;
}

// Each end is judged on its own and falls back to its limit when it is outside the range or not in
// order with the other. With limits 200 and 1200, an entry of 100 to 800 becomes 200 to 800. A NaN
// fails the comparisons and is replaced as well.
CSonicWindowResult ResolveSonicWindow(float enteredMin, float enteredMax, double lo, double hi, int32_t oldGain,
                                      int multiplier) {
    CSonicWindowResult r{};
    if (hi > lo) {
        r.scaleMin = (lo <= enteredMin && enteredMin <= hi && enteredMin < enteredMax) ? enteredMin : float(lo);
        r.scaleMax = (lo <= enteredMax && enteredMax <= hi && enteredMax > enteredMin) ? enteredMax : float(hi);
        // One replaced end can meet the other: limits 200 and 1200 with an entry of 1200 to 1500
        // give 1200 for both, so the whole range is taken instead of an empty window.
        if (r.scaleMin >= r.scaleMax) {
            r.scaleMin = float(lo);
            r.scaleMax = float(hi);
        }
    } else {
        // No record length is known (a trace made without acquisition data, or a
        // spectral trace): there is no range to hold the window to, so a window that
        // makes sense is kept as entered rather than collapsed to an empty one.
        r.scaleMin = enteredMin;
        r.scaleMax = enteredMax;
    }
    // Drops the old multiplier and keeps the gain, so the new multiplier replaces it and does not
    // add to it.
    const int32_t gain = oldGain % 100;
    // Multiplier 5 on an old value of 232 gives 32 + 4 x 100 = 432. Above 10 the added part stays
    // at 1000, and 0 or less stores the plain gain, the same as multiplier 1.
    if (multiplier >= 1 && multiplier <= 10) r.rxGain = gain + (multiplier - 1) * 100;
    else if (multiplier > 10) r.rxGain = gain + 1000;
    else r.rxGain = gain;
    return r;
}

// Returns the first problem found, and pages other than line pages pass unchecked. The finite test
// comes first because infinity would pass the test for values above 0. Reversed ends are accepted
// on both scale types; only equal ends are refused, and only on a logarithmic scale.
std::string CheckTracePage(const CTracePageValues& p) {
    if (p.kind != TracePageKind::Line) return {};
    if (!std::isfinite(p.scaleMin) || !std::isfinite(p.scaleMax))
        return "Error: The minimum and maximum of a scale must be finite numbers.";
    // The cut-off is judged only while that fill kind is chosen, so a useless number in an unused
    // field does not block the page.
    if (p.fillKind == CCurveFill::Value && !std::isfinite(p.fillValue))
        return "Error: The fill cut-off must be a finite number.";
    if (p.scaleType != kScaleLogarithmic) return {};
    if (!(p.scaleMin > 0.0f) || !(p.scaleMax > 0.0f))
        return "Error: A logarithmic scale needs a minimum and a maximum above 0.";
    if (p.scaleMin == p.scaleMax) return "Error: The minimum and maximum of a logarithmic scale must differ.";
    return {};
}

// Reads without changing the document. Values that the page has no choice for become -1 or a
// default, and ApplyPropertySheet leaves the stored value alone for several of those.
CPropertySheetValues FillPropertySheet(const CStrataquillDoc& doc) {
    CPropertySheetValues v;
    const int32_t unit = doc.VerticalUnit();
    CDepthPageValues& d = v.depth;
    d.tabTitle = IsDepthUnit(unit) ? "Depth" : "Time";
    d.boreholeId = doc.header.boreholeId;
    d.scaleList = ScaleListFor(unit);
    d.scaleEntry = FindScaleEntry(d.scaleList, doc.depthScale);
    d.textHorizontal = doc.textHorizontal == 1 ? 1 : 0;
    // An unknown unit selects no radio; if it is still -1 on OK, metres are stored.
    d.verticalUnit = (unit >= 0 && unit <= 5) ? unit : -1;
    d.depthGroupEnabled = IsDepthUnit(unit);
    d.timeGroupEnabled = IsTimeUnit(unit);

    for (const auto& up : doc.traces) {
        const CTrace* t = up.get();
        CTracePageValues p;
        p.tabTitle = t->name;
        p.name = t->name;
        p.units = t->units;
        p.description = t->description;
        p.scaleMin = t->scaleMin;
        p.scaleMax = t->scaleMax;
        p.trackIndex = t->trackIndex;
        p.hidden = t->hidden;
        if (auto* lt = dynamic_cast<const CLineTrace*>(t)) {
            p.kind = TracePageKind::Line;
            // A scale no number can be (an older or hand-made file) is offered as the
            // one the curve is drawn on; a fill cut-off likewise as the scale's middle.
            lt->DrawnScale(p.scaleMin, p.scaleMax);
            float mn = 0, mx = 0;
            lt->ValueRange(mn, mx);
            p.minLabel = RangeLabel(mn);
            p.maxLabel = RangeLabel(mx);
            p.thickness = ThicknessOfWidth(lt->penWidth);
            // A style or colour index out of range becomes -1, which ApplyPropertySheet skips, so
            // the trace keeps what it had.
            p.penStyle = (lt->penStyle >= 0 && lt->penStyle <= 4) ? lt->penStyle : -1;
            p.colorIndex = (lt->colorIndex >= 0 && lt->colorIndex <= 6) ? lt->colorIndex : -1;
            p.scaleType = lt->scaleType == kScaleLogarithmic ? kScaleLogarithmic : kScaleLinear;
            p.fillKind = lt->fill.kind;
            p.fillValue = std::isfinite(lt->fill.value) ? lt->fill.value : (p.scaleMin + p.scaleMax) / 2.0f;
            p.fillCurve = lt->fill.curve;
            p.fillColor = lt->fill.color;
            p.fillOtherColor = lt->fill.otherColor;
            // The trace itself is left out by address, not by name, so another line trace of the
            // same name is still offered.
            for (const auto& other : doc.traces)
                if (other.get() != t && other->Kind() == kLineTraceKind) p.curveNames.push_back(other->name);
        } else if (auto* st = dynamic_cast<const CSonicTrace*>(t)) {
            FillSonicPage(p, *st, t->scaleMin, t->scaleMax);
        } else if (auto* sp = dynamic_cast<const CSpectralTrace*>(t)) {
            FillSonicPage(p, SonicViewOfSpectral(*sp), t->scaleMin, t->scaleMax);
        } else {
            p.kind = TracePageKind::Image;
        }
        v.traces.push_back(std::move(p));
    }
    // Page 0 is the depth page, so the largest valid number equals the trace count: with 3 traces,
    // 3 opens the last trace and 4 falls back to 0.
    int start = doc.propertyPage < 0 ? 0 : doc.propertyPage;
    v.startPage = start > static_cast<int>(doc.traces.size()) ? 0 : start;
    return v;
}

// Writes document settings first, then each trace, and notifies the views last. A line page is
// stored even when CheckTracePage would refuse it, though not with a logarithmic scale, so callers
// should run that check beforehand.
void ApplyPropertySheet(CStrataquillDoc& doc, const CPropertySheetValues& values) {
    const CDepthPageValues& d = values.depth;
    int32_t unit = (d.verticalUnit >= 0 && d.verticalUnit <= 5) ? d.verticalUnit : kMeters;
    // The current scale and spacing remain when no list entry is selected, which preserves a scale
    // that is in no table.
    float scale = doc.depthScale;
    int32_t spacing = doc.majorSpacing;
    // The entry of the list of the unit chosen on the page (the page shows that list).
    const std::vector<CScaleEntry> list = ScaleListFor(unit);
    // The index belongs to the list of the chosen unit: entry 9 is 1:500 for metres (12.7, spacing
    // 79) but 1:240 for feet.
    if (d.scaleEntry >= 0 && d.scaleEntry < static_cast<int>(list.size())) {
        scale = list[static_cast<size_t>(d.scaleEntry)].depthScale;
        spacing = list[static_cast<size_t>(d.scaleEntry)].spacing;
    }
    doc.depthScale = scale;
    doc.textHorizontal = d.textHorizontal == 1 ? 1 : 0;
    doc.header.boreholeId = d.boreholeId;
    doc.majorSpacing = spacing;
    for (auto& track : doc.tracks) track.majorSpacing = spacing;

    for (size_t i = 0; i < doc.traces.size(); ++i) {
        CTrace* t = doc.traces[i].get();
        // Scale and unit are set before the page test, so a trace without a page still agrees with
        // the rest of the document.
        t->depthScale = scale;
        t->verticalUnit = unit;
        if (i >= values.traces.size()) continue;
        const CTracePageValues& p = values.traces[i];
        t->name = p.name;
        t->units = p.units;
        t->trackIndex = (p.trackIndex >= 0 && p.trackIndex <= 3) ? p.trackIndex : 0;
        // Points into doc.tracks and has to be renewed together with trackIndex, or the trace
        // would go on using its former track.
        t->track = &doc.tracks[static_cast<size_t>(t->trackIndex)];
        t->hidden = p.hidden;
        if (auto* lt = dynamic_cast<CLineTrace*>(t)) {
            lt->scaleMin = p.scaleMin;
            lt->scaleMax = p.scaleMax;
            if (p.thickness >= 0 && p.thickness <= 2) lt->penWidth = kThicknessWidths[p.thickness];
            if (p.penStyle >= 0 && p.penStyle <= 4) lt->penStyle = p.penStyle;
            if (p.colorIndex >= 0 && p.colorIndex <= 6) {
                lt->colorIndex = p.colorIndex;
                // The colour is stored beside its index, so both change together.
                lt->color = ColorOfIndex(p.colorIndex);
            }
            // Runs after width, style and colour are set, because a pen built earlier would show
            // the old values.
            lt->RebuildPen();
            // A logarithmic scale needs positive ends (the sheet refuses others).
            lt->scaleType = p.scaleType == kScaleLogarithmic && CheckTracePage(p).empty() ? kScaleLogarithmic
                                                                                          : kScaleLinear;
            lt->fill.kind = p.fillKind >= CCurveFill::None && p.fillKind <= CCurveFill::Curve ? p.fillKind
                                                                                                : CCurveFill::None;
            lt->fill.value = p.fillValue;
            lt->fill.curve = p.fillCurve;
            lt->fill.color = p.fillColor;
            lt->fill.otherColor = p.fillOtherColor;
        } else if (p.kind == TracePageKind::Sonic) {
            // The page kind leads here rather than the trace type, since spectral traces use the
            // sonic page too. They have no rxGain: 0 goes in as the old gain and the resulting
            // gain is dropped.
            auto r = ResolveSonicWindow(p.scaleMin, p.scaleMax, ParseRangeLabel(p.loLabel),
                                        ParseRangeLabel(p.hiLabel),
                                        dynamic_cast<CSonicTrace*>(t) ? dynamic_cast<CSonicTrace*>(t)->rxGain : 0,
                                        p.intensityMultiplier);
            t->scaleMin = r.scaleMin;
            t->scaleMax = r.scaleMax;
            if (auto* st = dynamic_cast<CSonicTrace*>(t)) st->rxGain = r.rxGain;
        }
        // Other image traces show their scale read-only: it is not taken back.
    }
    // Set on every OK, even when no value differs. The views are told last, so they redraw from a
    // fully updated document.
    doc.SetModified(true);
    doc.UpdateAllViews(kHintRecomputePage);
}

}  // namespace sq
