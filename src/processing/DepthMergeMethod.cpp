// Depth merge: two line traces joined into one, the shallower above and the deeper
// below, their overlap taken from one of them and a gap between them bridged or left
// open.
#include <algorithm>
#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"

namespace sq {
namespace {

// Builds a new line trace on one regular grid that spans two chosen logs, and leaves both sources
// as they are. MergeGrid fixes the range and step for AddedSamples and Run alike, so the size
// estimate follows the grid that is really filled. Run gives the logs their top and bottom roles,
// finds the split depth and any gap, then walks the grid and resamples from one log, the bridge or
// the other through Sample. The trace is added to the document only after it has been filled.
constexpr const char* kFirstKey = "Select logs to merge 1";
constexpr const char* kSecondKey = "Select logs to merge 2";
constexpr const char* kNameKey = "Enter name for merged log";
constexpr const char* kOverlapKey = "Overlapping interval";
constexpr const char* kOpenKey = "Open interval";

// A sampler's value, with a non-finite one (a trace with repeated depths) as missing.
float Sample(CTraceSampler& s, float d) {
    float v = s.ValueAtDepth(d);
    return std::isfinite(v) ? v : NullValue;
}

// The merged log's grid: from the shallower first depth to the deeper last depth by
// the smaller of the two sample steps.
struct CMergeGrid {
    double start = 0.0, end = 0.0, step = 0.01;
};
CMergeGrid MergeGrid(const CLineTrace& a, const CLineTrace& b) {
    CMergeGrid g;
    g.start = std::min(a.FirstDepth(), b.FirstDepth());
    g.end = std::max(a.LastDepth(), b.LastDepth());
    // The absolute value lets a log with decreasing depths still give a usable step. Logs over 100
    // to 200 by 0.5 and 180 to 300 by 0.25 give a grid from 100 to 300 by 0.25.
    g.step = std::min(std::fabs(a.MeanStep()), std::fabs(b.MeanStep()));
    // Written as a negated comparison so that NaN is caught along with zero. The step must be
    // positive, since AddedSamples divides by it and the loop in Run advances by it.
    if (!(g.step > 0.0) || !std::isfinite(g.step)) g.step = 0.01;
    return g;
}

class CDepthMergeMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "depth-merge";
        i.menuText = "Depth &Merge Logs";
        i.commandId = 32866;
        i.menuPlace = "Trace Tools";
        i.statusTip = "Merge two logs of different depth intervals into one";
        i.summary = "Joins two line traces into a new one over both their depth ranges";
        i.dialogTitle = "Depth Merge Logs Dialog";
        i.helpTopic = 131258;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("log_1", kFirstKey, kLineTraces, true).Help("the first log"),
            CParamSpec::Trace("log_2", kSecondKey, kLineTraces, true).Help("the second log"),
            CParamSpec::Text("name", kNameKey, "", 25),
            CParamSpec::Radio("overlap", kOverlapKey, {"Use shallow log values", "Use deeper log values"}, 0),
            CParamSpec::Radio("open_interval", kOpenKey, {"Interpolate between values", "Leave interval open"}, 0),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return HasLineTrace(doc); }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> messages;
        const CLineTrace* a = LineTraceAt(doc, v.Index(kFirstKey));
        const CLineTrace* b = LineTraceAt(doc, v.Index(kSecondKey));
        if (!a || !b) messages.emplace_back("Error: you must select 2 logs to merge.");
        else if (a == b) messages.emplace_back("Error: you must select 2 different logs to merge.");
        if (v.Text(kNameKey).empty()) messages.emplace_back("Error: you must name the merged log.");
        return messages;
    }

    double AddedSamples(const CStrataquillDoc& doc, const CParamValues& v) const override {
        const CLineTrace* a = LineTraceAt(doc, v.Index(kFirstKey));
        const CLineTrace* b = LineTraceAt(doc, v.Index(kSecondKey));
        if (!a || !b || a == b) return 0.0;
        const CMergeGrid g = MergeGrid(*a, *b);
        // Both end samples count, hence the extra one: 100 to 300 by 0.25 is 800 steps and 801
        // samples.
        return (g.end - g.start) / g.step + 1.0;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        const CLineTrace* a = LineTraceAt(ctx.doc, v.Index(kFirstKey));
        const CLineTrace* b = LineTraceAt(ctx.doc, v.Index(kSecondKey));
        if (!a || !b || a == b) return false;
        const bool useDeeper = v.Index(kOverlapKey) == 1;
        const bool leaveOpen = v.Index(kOpenKey) == 1;

        // The top log starts shallower, the bottom log ends deeper (the first log on a
        // tie of either). The split and the gap are taken between these two, whichever
        // order the logs were chosen in.
        const CLineTrace* top = b->FirstDepth() < a->FirstDepth() ? b : a;
        // On equal last depths the second log becomes the bottom one, so two logs with identical
        // ranges still fill both roles. A log that starts shallower and also ends deeper than the
        // other holds both roles, and the values then all come from it.
        const CLineTrace* bottom = b->LastDepth() >= a->LastDepth() ? b : a;
        const CMergeGrid grid = MergeGrid(*a, *b);
        const double start = grid.start, end = grid.end, step = grid.step;

        double split = 0.0, gapEnd = 0.0;
        // Logs that just touch count as overlapping, so in the other branch gapEnd is strictly
        // deeper than split and the bridge never divides by zero.
        const bool overlap = top->LastDepth() >= bottom->FirstDepth();
        if (overlap) {
            // The split is the last depth read from the top log. With a top log down to 200 and a
            // bottom log from 180, the shallow choice splits at 200 and the deeper choice at 180.
            split = useDeeper ? bottom->FirstDepth() : top->LastDepth();
            gapEnd = split;
        } else {
            split = top->LastDepth();
            gapEnd = bottom->FirstDepth();
        }

        // Scale, units, track and depth scale follow the top log, while the vertical unit and time
        // axis come from the log chosen first, whichever role it has.
        auto merged = std::make_unique<CLineTrace>(v.Text(kNameKey), 0, 0, 0, top->scaleMin, top->scaleMax, top->units);
        merged->trackIndex = top->trackIndex;
        merged->verticalUnit = a->verticalUnit;
        merged->timeAxis = a->timeAxis;
        merged->depthScale = top->depthScale;

        CTraceSampler topValues(*top), bottomValues(*bottom);
        // The two ends of the bridge, read once before the loop. They matter only when there is a
        // gap to interpolate; a missing value at either end leaves the whole gap missing.
        const float splitValue = Sample(topValues, static_cast<float>(split));
        const float gapEndValue = Sample(bottomValues, static_cast<float>(gapEnd));
        // With a NaN or infinite end the break test below might never be true, so the loop is
        // skipped and the merged trace stays empty.
        if (std::isfinite(start) && std::isfinite(end)) {
            const double expected = (end - start) / step + 2.0;
            // The reservation only saves reallocations. The bounds keep an absurd estimate from
            // asking for a huge block or overflowing the cast.
            if (expected > 0.0 && expected < 1e9) {
                merged->depths.reserve(static_cast<size_t>(expected));
                merged->values.reserve(static_cast<size_t>(expected));
            }
            for (int64_t k = 0;; ++k) {
                // Computed from k and not by repeated addition, so rounding errors do not pile up
                // over a long log.
                const double zd = start + static_cast<double>(k) * step;
                const float z = static_cast<float>(zd);
                // Both sides are rounded to float before comparing, so a last sample that exceeds
                // the end only by double rounding is kept.
                if (z > static_cast<float>(end)) break;
                float value = NullValue;
                // The sample at the split itself belongs to the top log. In a gap from 200 (value
                // 10) to 220 (value 30), the branch below gives 10 + 20 x 5 / 20 = 15 at depth
                // 205.
                if (z <= static_cast<float>(split)) {
                    value = Sample(topValues, z);
                } else if (!overlap && z <= static_cast<float>(gapEnd)) {
                    // Straight between the top log's last value and the bottom log's
                    // first, at the depth of the sample.
                    if (!leaveOpen && !IsNull(splitValue) && !IsNull(gapEndValue))
                        value = StoredValue(splitValue + (gapEndValue - splitValue) * (zd - split) / (gapEnd - split));
                } else {
                    value = Sample(bottomValues, z);
                }
                AppendAtDisplayDepth(*merged, z, value);
            }
        }
        merged->UpdatePlotRatio();
        // Read before the move, because merged no longer points to the trace once it has been
        // handed over.
        const int32_t track = merged->trackIndex;
        result.Added(*ctx.doc.AddTrace(std::move(merged), kLineTraceKind, track));
        ctx.doc.SetModified();
        ctx.doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

CMethodRegistrar<CDepthMergeMethod> registrar;

}  // namespace
}  // namespace sq
