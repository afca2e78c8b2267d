// Create or edit a line trace as a straight ramp of values between two depths.
#include <algorithm>
#include <cmath>
#include <utility>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"

namespace sq {
namespace {

constexpr const char* kLogKey = "Log to create or change";
constexpr const char* kUnitsKey = "Units for new trace";
constexpr const char* kMaxDepthKey = "Use maximum existing depth settings";
constexpr const char* kTopKey = "Beginning depth";
constexpr const char* kBottomKey = "Ending depth";
constexpr const char* kTopValueKey = "Beginning log value";
constexpr const char* kBottomValueKey = "Ending log value";

// The value change per sample of a ramp from `from` to `to` over |bottom - top|, for a
// sample step s. A range of no extent gives a flat ramp.
double RampDelta(double s, double from, double to, double top, double bottom) {
    const double extent = std::fabs(bottom - top);
    if (!(extent > 0.0)) return 0.0;
    return s * (to - from) / extent;
}

// Edits an existing trace over [top, bottom]; false when the range does not meet it.
bool EditTrace(CLineTrace& t, double top, double bottom, double vb, double ve) {
    const size_t n = t.SampleCount();
    if (n == 0) return false;
    if (t.values.size() < n) t.values.resize(n, NullValue);
    const double s = t.MeanStep();
    if (!(s > 0.0) || !std::isfinite(s)) return false;  // depths not increasing
    const double half = s / 2.0, first = t.FirstDepth(), last = t.LastDepth();
    // The last sample not deeper than d (the first sample when all lie deeper).
    auto lastNotDeeper = [&](double d) -> size_t {
        size_t i = t.LowerBoundDepth(static_cast<float>(d));
        while (i < n && t.DepthAt(i) <= d) ++i;
        return i == 0 ? 0 : i - 1;
    };
    if (first - half <= bottom && bottom <= last + half) {
        const double delta = RampDelta(s, ve, vb, top, bottom);
        double v = ve;
        bool reachedTop = false;
        for (size_t i = lastNotDeeper(bottom) + 1; i-- > 0;) {
            t.values[i] = StoredValue(v);
            v += delta;
            if (t.DepthAt(i) < top) {
                reachedTop = true;
                break;
            }
        }
        if (!reachedTop) {
            std::vector<float> depths, values;  // new samples, deepest first
            for (double d = t.FirstDepth() - s; d + s > top; d -= s) {
                depths.push_back(ToCanonical(t.verticalUnit, static_cast<float>(d)));
                values.push_back(StoredValue(v));
                v += delta;
                if (!(d > top)) break;
            }
            std::reverse(depths.begin(), depths.end());
            std::reverse(values.begin(), values.end());
            t.depths.insert(t.depths.begin(), depths.begin(), depths.end());
            t.values.insert(t.values.begin(), values.begin(), values.end());
        }
        return true;
    }
    if (first - half <= top && top <= last + half) {
        const double delta = RampDelta(s, vb, ve, top, bottom);
        double v = vb;
        bool reachedBottom = false;
        for (size_t i = lastNotDeeper(top); i < n; ++i) {
            t.values[i] = StoredValue(v);
            v += delta;
            if (t.DepthAt(i) > bottom) {
                reachedBottom = true;
                break;
            }
        }
        if (!reachedBottom) {
            for (double d = t.LastDepth() + s; d - s < bottom; d += s) {
                AppendAtDisplayDepth(t, d, StoredValue(v));
                v += delta;
                if (!(d < bottom)) break;
            }
        }
        return true;
    }
    return false;
}

// The depth range of the ramp: the document's whole range with the option, otherwise
// the two depths entered, in increasing order.
std::pair<double, double> RampRange(const CStrataquillDoc& doc, const CParamValues& v) {
    if (v.Flag(kMaxDepthKey)) return {doc.FirstDepthMin(), doc.LastDepthMax()};
    const double top = v.Number(kTopKey), bottom = v.Number(kBottomKey);
    return {std::min(top, bottom), std::max(top, bottom)};
}

// The sample step of a new log: that of the document's first trace (0.05 without one).
double NewLogStep(const CStrataquillDoc& doc) {
    double step = 0.05;
    if (!doc.traces.empty()) step = std::fabs(doc.traces.front()->MeanStep());
    if (!(step > 0.0) || !std::isfinite(step)) step = 0.05;
    return step;
}

class CCreateLogMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "create-log";
        i.menuText = "Create/Edit &Log";
        i.commandId = 32793;
        i.menuPlace = "Trace Tools";
        i.statusTip = "Create a new log or edit an existing one with a ramp of values";
        i.summary = "Creates a line trace, or sets a depth range of one, as a ramp from one value to another";
        i.dialogTitle = "Create or Edit Log";
        i.helpTopic = 131217;
        i.ownDialog = true;  // Apply keeps the dialog open; Done closes it
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Text("log", kLogKey).Help("an existing line trace's name edits it; a new name creates a log"),
            CParamSpec::Text("units", kUnitsKey, "", 20),
            CParamSpec::Flag("whole_depth_range", kMaxDepthKey, false).Help("the document's whole depth range"),
            CParamSpec::Number("start_depth", kTopKey, 0.0, -100.0, 1000000.0).Alias("Begining depth"),
            CParamSpec::Number("end_depth", kBottomKey, 0.0, -100.0, 1000000.0),
            CParamSpec::Number("start_value", kTopValueKey, 0.0).Alias("Begining log value"),
            CParamSpec::Number("end_value", kBottomValueKey, 0.0),
        };
    }

    // A new log: its grid from the top to one step below the bottom. An edit: the
    // samples it adds above the log's first or below its last depth.
    double AddedSamples(const CStrataquillDoc& doc, const CParamValues& v) const override {
        if (v.Flag(kMaxDepthKey) && doc.traces.empty()) return 0.0;
        const auto [top, bottom] = RampRange(doc, v);
        if (const CLineTrace* existing = FindLineTrace(doc, v.Text(kLogKey))) {
            const double s = existing->MeanStep();
            if (existing->SampleCount() == 0 || !(s > 0.0) || !std::isfinite(s)) return 0.0;
            const double above = std::max(0.0, double(existing->FirstDepth()) - top);
            const double below = std::max(0.0, bottom - double(existing->LastDepth()));
            return std::max(above, below) / s + 1.0;
        }
        return (bottom - top) / NewLogStep(doc) + 2.0;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CStrataquillDoc& doc = ctx.doc;
        const bool useMax = v.Flag(kMaxDepthKey);
        if (useMax && doc.traces.empty()) {
            ctx.sink.Warn("Error: At least one trace must be present to use the maximum depth option.");
            return false;
        }
        const auto [top, bottom] = RampRange(doc, v);
        const double vb = v.Number(kTopValueKey), ve = v.Number(kBottomValueKey);
        const std::string& name = v.Text(kLogKey);

        if (CLineTrace* existing = FindLineTrace(doc, name)) {
            if (!EditTrace(*existing, top, bottom, vb, ve)) {
                ctx.sink.Warn("Error: Depths must be contiguous.");
                return false;
            }
            existing->UpdatePlotRatio();
            result.Changed(*existing);
        } else {
            auto t = MakeOutputTrace(doc, name, v.Text(kUnitsKey));
            const double step = NewLogStep(doc);
            const double delta = RampDelta(step, vb, ve, top, bottom);
            // Samples from the top while not deeper than one step below the bottom; a
            // thousandth of a step spares the last sample from rounding.
            const double limit = bottom + step + step * 1e-3;
            for (int64_t k = 0;; ++k) {
                const double z = top + static_cast<double>(k) * step;
                if (z > limit) break;
                AppendAtDisplayDepth(*t, z, StoredValue(vb + static_cast<double>(k) * delta));
            }
            t->UpdatePlotRatio();
            result.Added(*doc.AddTrace(std::move(t), kLineTraceKind, 0));
        }
        doc.SetModified();
        doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

CMethodRegistrar<CCreateLogMethod> registrar;

}  // namespace
}  // namespace sq
