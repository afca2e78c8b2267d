// Mode velocity as a method: the plot view content of mode 1 and, on the command line,
// all depths (or the depth --index asks for) with its results saved.
#include <algorithm>
#include <thread>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "jobs/Job.h"
#include "view/PlotViewModel.h"
#include "processing/Method.h"
#include "sonic/SonicVelocityParams.h"
#include "sonic/SonicVelocityProcess.h"

namespace sq {
namespace {

class CModeVelocityMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "mode-velocity";
        i.menuText = "&Mode Velocity";
        i.commandId = 32786;
        i.menuPlace = "Sonic Logs";
        i.statusTip = "Compute P, S and Stoneley slowness by semblance over the receivers";
        i.summary = "P, S and Stoneley slownesses by semblance over 2 to 5 receivers (all depths unless --index)";
        i.dialogTitle = "Mode Velocity";
        i.helpTopic = 131209;
        i.plotMode = 1;
        i.settingsGroup = "SonicDialog";
        i.ownDialog = true;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override { return SonicVelocityParamSpecs(doc); }

    bool CanRun(const CStrataquillDoc* doc) const override { return doc != nullptr; }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        return ValidateSonicVelocity(doc, v);
    }

    // Runs the plot view's process without its window. The order matters: values are set first,
    // Accept must agree to them, tracking is reset, and then either one depth or the automatic run
    // follows.
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CSonicVelocityProcess proc(&ctx.doc);
        proc.sink = &ctx.sink;
        // The standard library may report 0 when the number of hardware threads is unknown; the
        // lower limit turns that into one thread, and the upper limit caps the run at eight.
        proc.threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
        // A copy, because a run over all depths overrides two of the caller's settings below.
        CParamValues values = v;
        const bool one = ctx.depthIndex >= 0;
        if (!one) {
            // All depths, results saved.
            for (const auto& spec : Params(&ctx.doc)) {
                CParamValue pv;
                std::string message;
                // Saving is switched on whatever the caller passed. The text goes through
                // ReadParam like a typed value, and if it cannot be read the caller's setting
                // stays.
                if (spec.Key() == velocity_keys::kSave &&
                    ReadParam(spec, "1", &ctx.doc, pv, message) == EParamRead::Ok)
                    values.Set(spec.Key(), pv);
                // Selects the second entry of the processing mode list, so the order of those
                // choices must not change without this line.
                if (spec.Key() == velocity_keys::kProcessingMode &&
                    ReadParam(spec, spec.choices[1], &ctx.doc, pv, message) == EParamRead::Ok)
                    values.Set(spec.Key(), pv);
            }
        }
        proc.SetValues(values);
        if (!proc.Accept(ctx.sink)) return false;
        proc.ResetTracking();
        if (one) {
            if (!proc.ProcessDepth(ctx.depthIndex, ctx.sink)) return false;
            const double S = proc.setup.maxSlownessDisplay;
            const int ns = proc.setup.ns;
            // A pick index of 0 means no pick and becomes the null value. Other indices are steps
            // of S / ns: with S = 300 and ns = 150, index 50 is a slowness of 100.
            auto slowness = [&](int idx) { return idx ? double(idx) * S / ns : double(NullValue); };
            result.SetResult("index", double(ctx.depthIndex));
            result.SetResult("depth", double(proc.OutputDepth(proc.setup)));
            result.SetResult("P", slowness(proc.picks.P));
            result.SetResult("S", slowness(proc.picks.S));
            result.SetResult("Stoneley", slowness(proc.picks.Stoneley));
            // Names the unit of the three slownesses above, which are not converted here.
            result.SetResult("slowness unit", proc.params.offsetUnits == 1 ? "us/m" : "us/ft");
        } else {
            // Without a job host (command line, tests) the job runs to its end here.
            proc.RunAutomatic(true);
            result.SetResult("depths", double(proc.DepthCount()));
            result.SetResult("skipped", double(proc.depthsSkipped));
        }
        // Passed on after both kinds of run, so the caller learns which traces were added or
        // changed.
        for (const auto& n : proc.addedNames) result.added.push_back(n);
        for (const auto& n : proc.changedNames) result.changed.push_back(n);
        return true;
    }

    // Uses the values as given, without the overrides that Run makes for a pass over all depths.
    std::unique_ptr<CProcess> MakePlotContent(CStrataquillDoc* doc, const CParamValues& values) const override {
        auto p = std::make_unique<CSonicVelocityProcess>(doc);
        p->SetValues(values);
        return p;
    }
};

CMethodRegistrar<CModeVelocityMethod> registrar;

// The method is looked up when content is asked for and not at registration, so the order in which
// the two registrars are built does not matter. The content starts with the method's default
// values, and is null if the method is not found.
CPlotContentRegistrar content{kPlotModeVelocity, [](CStrataquillDoc* doc) -> std::unique_ptr<CProcess> {
    const CMethod* m = FindMethod("mode-velocity");
    return m ? m->MakePlotContent(doc, DefaultParamValues(m->Params(doc), doc)) : nullptr;
}};

}  // namespace

}  // namespace sq
