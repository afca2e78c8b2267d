// Depth cutoff: the samples of a trace above the top limit and below the bottom limit
// are removed.
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"

namespace sq {
namespace {

// Trims a trace in place to the samples between two depth limits. Validate makes sure that the
// chosen index leads to a trace; Run looks the trace up again, narrows a half-open index range
// from both ends, drops what lies outside it and then refreshes the plot ratio and the views. The
// scans stop at the first sample inside each limit, so the result depends on the samples being in
// increasing depth order.
constexpr const char* kTraceKey = "Select Trace";
constexpr const char* kTopKey = "Enter top depth limit";
constexpr const char* kBottomKey = "Enter bottom depth limit";

class CDepthCutoffMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "depth-cutoff";
        i.menuText = "&Depth Cutoff";
        i.commandId = 32798;
        i.menuPlace = "Trace Tools";
        i.statusTip = "Remove the samples of a trace outside a depth range";
        i.summary = "Removes the samples of a trace above the top and below the bottom limit, in place";
        i.dialogTitle = "Depth Cutoff Dialog";
        i.helpTopic = 131223;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("trace", kTraceKey, kAnyTraces, true).Help("the trace to cut"),
            CParamSpec::Number("top_depth", kTopKey, 0.0)
                .Help("samples shallower than this are removed (display units)"),
            CParamSpec::Number("bottom_depth", kBottomKey, 10000.0).Help("samples deeper than this are removed"),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return doc && doc->TraceCount() > 0; }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        // The sign is tested before the cast: a negative index turned into size_t would become a
        // huge position.
        if (v.Index(kTraceKey) < 0 || !doc.TraceAt(static_cast<size_t>(v.Index(kTraceKey))))
            return {"Error: You must select a trace."};
        return {};
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        if (v.Index(kTraceKey) < 0) return false;
        CTrace* t = ctx.doc.TraceAt(static_cast<size_t>(v.Index(kTraceKey)));
        if (!t) return false;
        const float top = v.Float(kTopKey), bottom = v.Float(kBottomKey);
        // From the front while shallower than the top, then from the back while deeper
        // than the bottom; removed in one pass.
        size_t begin = 0, end = t->SampleCount();
        while (begin < end && t->DepthAt(begin) < top) ++begin;
        while (end > begin && t->DepthAt(end - 1) > bottom) --end;
        KeepSamples(*t, begin, end);
        t->UpdatePlotRatio();
        result.Changed(*t);
        ctx.doc.SetModified();
        ctx.doc.PositionViews();
        ctx.doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

CMethodRegistrar<CDepthCutoffMethod> registrar;

}  // namespace
}  // namespace sq
