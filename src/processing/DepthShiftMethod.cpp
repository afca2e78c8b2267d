// Depth shift: every sample of one trace moved to displayed depth x multiplier + shift.
#include <cmath>
#include <vector>

#include "base/MessageSink.h"
#include "base/Text.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"

namespace sq {
namespace {

constexpr const char* kTraceKey = "Select Trace";
constexpr const char* kShiftKey = "Enter amount to depth shift trace";
constexpr const char* kMultiplierKey = "Enter Depth Multiplier";

class CDepthShiftMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "depth-shift";
        i.menuText = "Depth &Shift Trace";
        i.commandId = 32795;
        i.menuPlace = "Trace Tools";
        i.statusTip = "Shift and stretch the depths of a trace";
        i.summary = "Moves every sample of a trace to depth x multiplier + shift, in place";
        i.dialogTitle = "Depth Shift Trace";
        i.helpTopic = 131219;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("trace", kTraceKey, kAnyTraces, true).Help("the trace to shift"),
            CParamSpec::Number("shift", kShiftKey, 0.0, -10000.0, 10000.0).Help("added to every depth (display units)"),
            CParamSpec::Number("multiplier", kMultiplierKey, 1.0, -10000.0, 10000.0)
                .Help("every depth is multiplied first"),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return doc && doc->TraceCount() > 0; }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> messages;
        if (!doc.TraceAt(static_cast<size_t>(v.Index(kTraceKey))) || v.Index(kTraceKey) < 0)
            messages.emplace_back("Error: You must select a trace.");
        // A multiplier of 0 would put every sample at one depth.
        if (v.Number(kMultiplierKey) == 0.0) messages.emplace_back("Error: The depth multiplier must not be 0.");
        return messages;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CTrace* t = ctx.doc.TraceAt(static_cast<size_t>(v.Index(kTraceKey)));
        if (!t || v.Index(kTraceKey) < 0) return false;
        const double shift = v.Number(kShiftKey), multiplier = v.Number(kMultiplierKey);
        // Every new depth first: one that is no finite number (3e38 x 2) refuses the
        // shift and leaves the trace as it was.
        std::vector<float> depths(t->depths.size());
        for (size_t i = 0; i < depths.size(); ++i) {
            const double d = static_cast<double>(t->DepthAt(i)) * multiplier + shift;
            depths[i] = ToCanonical(t->verticalUnit, static_cast<float>(d));
            if (!std::isfinite(depths[i])) {
                ctx.sink.Warn("Error: The shifted depths of \"" + EscapeForMessage(t->name) +
                              "\" would not be finite numbers; the trace was not changed.");
                return false;
            }
        }
        t->depths = std::move(depths);
        // A negative multiplier turns the order round; the samples follow, so that the
        // trace stays in increasing depth order as every lookup expects.
        if (multiplier < 0.0) ReverseSamples(*t);
        t->UpdatePlotRatio();
        result.Changed(*t);
        ctx.doc.SetModified();
        ctx.doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

CMethodRegistrar<CDepthShiftMethod> registrar;

}  // namespace
}  // namespace sq
