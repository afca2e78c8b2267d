// Density compensation: a compensated density from the near and far detector densities
// of a two-detector density probe.
#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"
#include "repository/CurveRoles.h"

namespace sq {
namespace {

// Turns a near and a far density reading into one compensated density, sample by sample on the
// near trace's depths, and adds the result to the document as a new line trace. Validate reports
// missing selections; Run checks them again, reads the far trace through a sampler at each near
// depth, and puts both values through one of two formulas picked by the tool index. The third tool
// choice skips the selection checks and ends in a notice and a failed run, with the document left
// unchanged.
constexpr const char* kNearKey = "Near Density Trace";
constexpr const char* kFarKey = "Far Density Trace";
constexpr const char* kCaliperKey = "Caliper Trace (four pi only)";
constexpr const char* kToolKey = "Select Logging Tool";

// Takes the natural logs of the near (x) and far (y) densities, not the densities themselves; the
// polynomial works in log space and exp brings the result back. Readings of 1.0 and 1.0 give x = y
// = 0, so only the constant counts and the result is exp(-0.0009091825), about 0.9991.
double HlpHfp(double x, double y) {
    return std::exp(-0.0009091825 - 2.302479 * x + 3.309621 * y + 2.109286 * x * x - 2.11132 * y * y +
                    3.361088 * x * x * x * x - 5.023414 * x * x * x * y + 1.659797 * y * y * y * y);
}

class CDensityCompensationMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "density-compensation";
        i.menuText = "&Density Compensation";
        i.commandId = 32816;
        i.menuPlace = "Common Logs";
        i.statusTip = "Compute compensated density from near and far density logs";
        i.summary = "Adds \"Comp Density\" (g/cc) from the near and far densities of a density probe";
        i.dialogTitle = "Density Compensation";
        i.helpTopic = 131248;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("near_density", kNearKey, kLineTraces, true),
            CParamSpec::Trace("far_density", kFarKey, kLineTraces, true),
            CParamSpec::Trace("caliper", kCaliperKey, kLineTraces, true).Role(kRoleCaliper),
            CParamSpec::Radio("tool", kToolKey, {"HLP/HFP", "2GDA-1000", "Four Pi"}, 0),
        };
    }

    bool CanRun(const CStrataquillDoc* doc) const override { return HasLineTrace(doc); }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> messages;
        // Index 2 passes without any trace selected, so that Run is reached and can show its own
        // notice instead of a selection error.
        if (v.Index(kToolKey) == 2) return messages;
        if (!LineTraceAt(doc, v.Index(kNearKey))) messages.emplace_back("Error: Near trace not selected!");
        if (!LineTraceAt(doc, v.Index(kFarKey))) messages.emplace_back("Error: Far trace not selected!");
        return messages;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        const int tool = v.Index(kToolKey);
        if (tool == 2) {
            // Nothing is computed for this tool: a failure, so that a script notices.
            ctx.sink.Notify("Four pi compensation not yet available.  Consult Ardelune for more information.");
            return false;
        }
        const CLineTrace* nearTrace = LineTraceAt(ctx.doc, v.Index(kNearKey));
        const CLineTrace* farTrace = LineTraceAt(ctx.doc, v.Index(kFarKey));
        if (!nearTrace || !farTrace) return false;
        auto out = MakeOutputTrace(ctx.doc, "Comp Density", "g/cc");
        CTraceSampler far(*farTrace);
        // The near trace sets the output grid, one output sample for each near sample; the far
        // trace may have other depths or another step because it is looked up by depth, not by
        // index.
        for (size_t i = 0; i < nearTrace->SampleCount(); ++i) {
            const float z = nearTrace->DepthAt(i);
            const float n = nearTrace->ValueAt(i), f = far.ValueAtDepth(z);
            // The sample starts as missing and is still appended when either reading is missing,
            // so a hole in the input stays a hole at the same depth.
            float rho = NullValue;
            if (!IsNull(n) && !IsNull(f)) {
                // Only tool 0 takes logs; tool 1 is linear in the densities as read. With 2.0 for
                // both, the linear form gives -0.014985 - 3.942343 + 5.950655, about 1.9933.
                if (tool == 0) rho = StoredValue(HlpHfp(std::log(double(n)), std::log(double(f))));
                else rho = StoredValue(-0.014985496 - 1.9711713 * n + 2.9753275 * f);
            }
            AppendAtDisplayDepth(*out, z, rho);
        }
        result.Added(*ctx.doc.AddTrace(std::move(out), kLineTraceKind, 0));
        ctx.doc.SetModified();
        ctx.doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

CMethodRegistrar<CDensityCompensationMethod> registrar;

}  // namespace
}  // namespace sq
