#include "document/AutoScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/MessageSink.h"
#include "base/Text.h"

#include "document/DocumentChange.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

namespace {

constexpr int kMaxSteps = 10;

// The largest k with k × step <= x, and the smallest with k × step >= x, computed so
// that the products enclose x even where x ÷ step is off by a rounding. (Where step is
// too small beside x for k × step to resolve it, the result may miss; the caller checks.)
double FloorMultiple(double x, double step) {
    double k = std::round(x / step);
    for (int i = 0; i < 3 && k * step > x; ++i) k -= 1.0;
    return k;
}
double CeilMultiple(double x, double step) {
    double k = std::round(x / step);
    for (int i = 0; i < 3 && k * step < x; ++i) k += 1.0;
    return k;
}

}  // namespace

std::optional<CScaleBounds> NiceScaleBounds(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max) || min > max) return std::nullopt;
    if (min == max) {
        const double half = min == 0.0 ? 0.5 : std::fabs(min) / 2.0;
        min -= half;
        max += half;
    }
    const double span = max - min;
    if (!std::isfinite(span) || span <= 0.0) return std::nullopt;
    // Start one decade below the step that would give ten steps, then walk 1, 2, 5.
    double decade = std::pow(10.0, std::floor(std::log10(span / kMaxSteps)) - 1.0);
    static constexpr std::array<double, 3> kMultipliers = {1.0, 2.0, 5.0};
    for (int guard = 0; guard < 12; ++guard, decade *= 10.0) {
        for (double m : kMultipliers) {
            const double step = m * decade;
            const double a = FloorMultiple(min, step);
            const double b = CeilMultiple(max, step);
            if (b - a <= kMaxSteps && a * step <= min && b * step >= max) return CScaleBounds{a * step, b * step};
        }
    }
    return CScaleBounds{min, max};
}

std::optional<CScaleBounds> DecadeScaleBounds(double min, double max) {
    if (!(min > 0.0) || !(max >= min) || !std::isfinite(max)) return std::nullopt;
    // The tolerance keeps a value that is a decade (1000 read as 999.9999) on it.
    const double a = std::floor(std::log10(min) + 1e-6), b = std::ceil(std::log10(max) - 1e-6);
    const double lo = std::pow(10.0, a), hi = std::pow(10.0, b > a ? b : a + 1.0);
    if (!(lo > 0.0) || !std::isfinite(hi) || hi > 3.0e38) return std::nullopt;
    return CScaleBounds{lo, hi};
}

std::optional<CScaleBounds> AutoScaleBounds(const CLineTrace& line, bool logarithmic) {
    // A logarithmic scale encloses the positive values in whole decades.
    bool any = false;
    double lo = 0.0, hi = 0.0;
    for (float v : line.values) {
        if (v == NullValue || !std::isfinite(v) || (logarithmic && !(v > 0.0f))) continue;
        if (!any || v < lo) lo = v;
        if (!any || v > hi) hi = v;
        any = true;
    }
    if (!any) return std::nullopt;
    auto bounds = logarithmic ? DecadeScaleBounds(lo, hi) : NiceScaleBounds(lo, hi);
    // The ends are stored as floats: round bounds past the float range are no scale.
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    if (!bounds || !(std::fabs(bounds->lo) <= kFloatMax) || !(std::fabs(bounds->hi) <= kFloatMax)) return std::nullopt;
    return bounds;
}

bool AutoScaleTrace(CTrace& trace) {
    auto* line = dynamic_cast<CLineTrace*>(&trace);
    if (!line) return false;
    const auto bounds = AutoScaleBounds(*line, line->scaleType == kScaleLogarithmic);
    if (!bounds) return false;
    const float a = static_cast<float>(bounds->lo), b = static_cast<float>(bounds->hi);
    if (line->scaleMin > line->scaleMax) {
        line->scaleMin = b;
        line->scaleMax = a;
    } else {
        line->scaleMin = a;
        line->scaleMax = b;
    }
    return true;
}

void WarnUnusableScales(const CStrataquillDoc& doc, CMessageSink& sink) {
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        const auto* line = dynamic_cast<const CLineTrace*>(doc.TraceAt(i));
        if (!line) continue;
        if (!line->HasUsableScale())
            sink.Warn("Warning: The scale of \"" + ShownInMessage(line->name) +
                      "\" is not a pair of finite numbers; the curve is drawn on an automatic scale until its scale "
                      "is set.");
        if (line->fill.kind == CCurveFill::Value && !std::isfinite(line->fill.value))
            sink.Warn("Warning: The fill cut-off of \"" + ShownInMessage(line->name) +
                      "\" is not a finite number; the fill is not drawn until it is set.");
    }
}

int AutoScaleSelected(CStrataquillDoc& doc) {
    int changed = 0;
    const int n = doc.SelectedCount();
    if (n == 0) return 0;
    doc.header.FirstSelected();
    for (int k = 0; k < n; ++k) {
        const int pos = doc.header.NextSelected();
        CTrace* t = doc.TraceAt(static_cast<size_t>(pos));
        if (t && AutoScaleTrace(*t)) ++changed;
    }
    if (changed > 0) {
        doc.SetModified();
        doc.UpdateAllViews(kHintRedraw);
    }
    return changed;
}

int ImportColorIndex(size_t n) {
    static constexpr std::array<int, 6> kOrder = {0, 1, 3, 2, 4, 5};
    return kOrder[n % kOrder.size()];
}

void PresentImportedCurves(CStrataquillDoc& doc, size_t first, const std::vector<bool>& keepScale) {
    std::array<size_t, 4> perTrack{};
    for (size_t i = first; i < doc.TraceCount(); ++i) {
        auto* line = dynamic_cast<CLineTrace*>(doc.TraceAt(i));
        if (!line) continue;
        if (!(i - first < keepScale.size() && keepScale[i - first])) AutoScaleTrace(*line);
        const size_t track = line->trackIndex >= 0 && line->trackIndex < 4 ? static_cast<size_t>(line->trackIndex) : 0;
        line->colorIndex = ImportColorIndex(perTrack[track]++);
        line->SetPen(line->penStyle, line->penWidth, ColorOfIndex(line->colorIndex));
    }
}

void PresentAddedTraces(CStrataquillDoc& doc, const std::vector<CTrace*>& added) {
    auto isAdded = [&](const CTrace* t) { return std::find(added.begin(), added.end(), t) != added.end(); };
    std::vector<const CLineTrace*> presented;
    for (CTrace* t : added) {
        auto* line = dynamic_cast<CLineTrace*>(t);
        if (!line) continue;
        bool inDoc = false;
        for (const auto& d : doc.traces) inDoc = inDoc || d.get() == t;
        if (!inDoc) continue;
        // 0 to 100 is where every new output starts; a scale the method chose (an
        // input's scale, a range of its own) is kept.
        if (line->scaleMin == 0.0f && line->scaleMax == 100.0f) AutoScaleTrace(*line);
        // Colours in use in the track: the traces that were there, and the new ones
        // already given theirs.
        std::array<bool, 8> used{};
        size_t inTrack = 0;
        for (const auto& d : doc.traces) {
            const auto* other = dynamic_cast<const CLineTrace*>(d.get());
            if (!other || other == line || other->hidden || other->trackIndex != line->trackIndex) continue;
            if (isAdded(other) && std::find(presented.begin(), presented.end(), other) == presented.end()) continue;
            ++inTrack;
            if (other->colorIndex >= 0 && other->colorIndex < static_cast<int>(used.size()))
                used[static_cast<size_t>(other->colorIndex)] = true;
        }
        int color = ImportColorIndex(inTrack);
        for (size_t k = 0; k < 6; ++k)
            if (!used[static_cast<size_t>(ImportColorIndex(k))]) {
                color = ImportColorIndex(k);
                break;
            }
        // Black is where every new output starts; a colour the method chose is kept.
        if (line->colorIndex == 0) {
            line->colorIndex = color;
            line->SetPen(line->penStyle, line->penWidth, ColorOfIndex(color));
        }
        presented.push_back(line);
    }
}

CNewTraceWatch::CNewTraceWatch(CStrataquillDoc& doc) : doc_(doc) {
    for (const auto& t : doc.traces) before_.push_back(t.get());
    if (!RemovedTraceKeeper(doc)) {
        SetRemovedTraceKeeper(doc, &removed_);
        keeping_ = true;
    }
}

CNewTraceWatch::~CNewTraceWatch() {
    if (keeping_ && RemovedTraceKeeper(doc_) == &removed_) SetRemovedTraceKeeper(doc_, nullptr);
}

std::vector<CTrace*> CNewTraceWatch::Added() const {
    std::vector<CTrace*> added;
    for (const auto& t : doc_.traces)
        if (std::find(before_.begin(), before_.end(), t.get()) == before_.end()) added.push_back(t.get());
    return added;
}

void CNewTraceWatch::PresentAdded() { PresentAddedTraces(doc_, Added()); }

}  // namespace sq
