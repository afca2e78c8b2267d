// First arrivals as a method: the waveform view's content (plot view mode 2) and, on
// the command line, the picks of every depth saved (or of the depth --index asks for).
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "sonic/WaveformProcess.h"
#include "view/PlotViewModel.h"

namespace sq {
namespace {

// Offers the same CWaveformProcess in two ways: Run carries it out and returns the picks, while
// MakePlotContent hands it over loaded with values for the view to drive.
class CFirstArrivalMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "first-arrival";
        i.menuText = "First &Arrival (Wave View)";
        i.commandId = 32792;
        i.menuPlace = "Sonic Logs";
        i.statusTip = "Show the waveforms of one depth and pick their first arrivals";
        i.summary = "First-arrival times of each receiver by threshold and tangent (all depths unless --index)";
        i.dialogTitle = "First Arrival Parameters";
        i.helpTopic = 131213;
        i.plotMode = 2;
        i.ownDialog = true;
        return i;
    }
    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override { return WaveformParamSpecs(); }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CWaveformProcess proc(&ctx.doc);
        proc.sink = &ctx.sink;
        // A copy, because v is const and the all-depths case has to override two settings.
        CParamValues values = v;
        // A negative index means no depth was asked for: saving is switched on and the mode set to
        // its second choice. Going through ReadParam converts the text as the spec requires; if
        // that fails, the caller's value stays.
        if (ctx.depthIndex < 0) {
            for (const auto& spec : Params(&ctx.doc)) {
                CParamValue pv;
                std::string message;
                if (spec.Key() == wave_keys::kSave && ReadParam(spec, "1", &ctx.doc, pv, message) == EParamRead::Ok)
                    values.Set(spec.Key(), pv);
                if (spec.Key() == wave_keys::kMode &&
                    ReadParam(spec, spec.choices[1], &ctx.doc, pv, message) == EParamRead::Ok)
                    values.Set(spec.Key(), pv);
            }
        }
        proc.SetValues(values);
        // Accept has to follow SetValues and precede Run; on refusal nothing is computed.
        if (!proc.Accept(ctx.sink)) return false;
        proc.currentIndex = ctx.depthIndex < 0 ? 0 : ctx.depthIndex;
        proc.Run();
        std::vector<CJsonValue> arrivals;
        // Converts the pick from samples to time: sample 120 at an interval of 4 with start time
        // 100 gives 580. A receiver without a pick gets NullValue, so the list still has one entry
        // for each receiver.
        for (const auto& r : proc.receivers)
            arrivals.push_back(JsonObject({{"trace", JsonString(r.trace->name)},
                                           {"time", JsonNumber(r.arrival ? *r.arrival * r.interval + r.startTime
                                                                         : double(NullValue))}}));
        result.SetResult("index", double(proc.currentIndex));
        result.SetResult("arrivals", JsonArray(std::move(arrivals)));
        for (const auto& n : proc.addedNames) result.added.push_back(n);
        for (const auto& n : proc.changedNames) result.changed.push_back(n);
        return true;
    }

    std::unique_ptr<CProcess> MakePlotContent(CStrataquillDoc* doc, const CParamValues& values) const override {
        auto p = std::make_unique<CWaveformProcess>(doc);
        p->SetValues(values);
        return p;
    }
};

CMethodRegistrar<CFirstArrivalMethod> registrar;

// The method is looked up by name when the content is created, not when this object is
// constructed, so the order in which static objects are initialised does not matter.
CPlotContentRegistrar content{kPlotWaveView, [](CStrataquillDoc* doc) -> std::unique_ptr<CProcess> {
    const CMethod* m = FindMethod("first-arrival");
    return m ? m->MakePlotContent(doc, DefaultParamValues(m->Params(doc), doc)) : nullptr;
}};

}  // namespace
}  // namespace sq
