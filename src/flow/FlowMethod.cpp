// Transmissivity and storage of flow units: the method of the flow plot view. On the
// command line and in tests it runs the automatic job over every unit (or, with a
// depth index, processes the unit at that index) and reports the fitted figures.
#include <memory>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "flow/FlowParams.h"
#include "flow/FlowProcess.h"
#include "view/PlotViewModel.h"
#include "processing/Method.h"
#include "repository/CurveRoles.h"

namespace sq {

std::vector<CParamSpec> FlowParamSpecs() {
    using namespace flowkeys;
    return {
        CParamSpec::Radio("model_type", kModelType, {kFitFlow, kEstimateLevel}, 0),
        CParamSpec::Flag("transmissivity", kTransmissivity, true).Help("always written (the check box is disabled)"),
        CParamSpec::Flag("storage_output", kStorageOut, false)
            .Help("invert for storage too and write a Storage trace; off: storage held fixed"),
        CParamSpec::Flag("rms_output", kRmsOut, false).Help("write an RMS Error trace"),
        CParamSpec::Trace("flow", kFlowTrace, kLineTraces, true).Help("flowmeter readings (a flow unit)"),
        CParamSpec::Trace("time", kTimeTrace, kLineTraces, true).Help("time of each reading (a time unit)"),
        CParamSpec::Trace("water_level", kLevelTrace, kLineTraces, true)
            .Help("depth to water at each reading (a length unit)"),
        CParamSpec::Trace("unit_delimiter", kDelimiterTrace, kLineTraces, true)
            .Help("positive inside a flow unit, 0 between units"),
        CParamSpec::Trace("diameter", kDiameterTrace, kLineTraces, true).Role(kRoleCaliper)
            .Help("borehole diameter (a length unit)"),
        CParamSpec::Text("begin_time", kBeginTime, "00:00:00").Help("h:m:s, or seconds"),
        CParamSpec::Number("storage", kStorage, 0.001, 0.0, 1000.0)
            .Help("fixed storage, or the start of its inversion"),
        CParamSpec::Number("y_max", kYMax, 10.0, 0.001, 1000000.0),
        CParamSpec::Number("x_max", kXMax, 1000000.0, 0.001, 1000000.0, "s"),
        CParamSpec::Integer("y_decades", kYDecades, 6, 1, 10),
        CParamSpec::Integer("x_decades", kXDecades, 6, 1, 10).Alias("X axix decades"),
        CParamSpec::Flag("slug_curves", kSlugCurves, false),
        CParamSpec::Number("slug_size", kSlugSize, 0.1, 0.0, 1000000.0, "m3"),
        CParamSpec::Flag("pump_curves", kPumpCurves, false),
        CParamSpec::Number("pump_rate", kPumpRate, 0.001, 0.0, 1000000.0, "m3/s"),
        CParamSpec::Radio("mode", kMode, {kViewOnly, kAutomatic}, 0),
    };
}

namespace {

CJsonValue UnitJson(const CFlowProcess& p, const CFlowUnitResult& r) {
    const CFlowUnit& u = p.data.units[static_cast<size_t>(r.unit)];
    return JsonObject({{"unit", JsonNumber(r.unit + 1)},
                       {"top", JsonNumber(u.top)},
                       {"bottom", JsonNumber(u.bottom)},
                       {"T", JsonNumber(r.T)},
                       {"S", JsonNumber(r.S)},
                       {"RMS", JsonNumber(r.rms)},
                       {"converged", [&] {
                            CJsonValue b;
                            b.type = CJsonValue::Type::Bool;
                            b.boolean = r.converged;
                            return b;
                        }()},
                       {"evaluations", JsonNumber(static_cast<double>(r.evaluations))}});
}

class CFlowMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "flow";
        i.menuText = "&Transmissivity and Storage";
        i.commandId = 32821;
        i.menuPlace = "Flow Logs";
        i.notice = "Notice: This is a beta release of the flow module and should be used for testing only!";
        i.statusTip = "Invert flowmeter and water level data for transmissivity and storage";
        i.summary = "Transmissivity and storage of each flow unit from flow and water-level records";
        i.dialogTitle = "Flow Modeling Dialog";
        i.helpTopic = 131260;
        i.plotMode = kPlotFlow;
        i.ownDialog = true;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override { return FlowParamSpecs(); }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        return ValidateFlowValues(doc, v);
    }

    bool Run(CMethodContext& ctx, const CParamValues& values, CMethodResult& result) const override {
        CFlowProcess p(&ctx.doc);
        p.sink = &ctx.sink;
        CParamValues v = values;
        // Without a depth index the command line runs every unit and writes the logs.
        const bool automatic = ctx.depthIndex < 0 || v.Index(flowkeys::kMode) == 1;
        CParamValue mode = v.Get(flowkeys::kMode);
        mode.index = automatic ? 1 : 0;
        mode.text = automatic ? flowkeys::kAutomatic : flowkeys::kViewOnly;
        v.Set(flowkeys::kMode, mode);
        const size_t before = ctx.doc.TraceCount();
        if (!p.Accept(v, ctx.sink)) return false;
        std::vector<CJsonValue> units;
        if (automatic) {
            p.StartAutomatic(ctx.jobs, ctx.sink);
            if (p.results.size() != p.data.units.size()) return false;
            for (const auto& r : p.results) units.push_back(UnitJson(p, r));
            for (size_t i = 0; i < ctx.doc.TraceCount(); ++i) {
                const CTrace* t = ctx.doc.TraceAt(i);
                if (t->producer == kFlowProducer) result.Added(*t);
            }
            (void)before;
        } else {
            p.SetCurrentIndex(ctx.depthIndex);
            const int unit = p.UnitAtCurrentIndex();
            if (unit < 0 || !p.ProcessUnit(static_cast<size_t>(unit), false, ctx.sink)) return false;
            CFlowUnitResult r;
            r.unit = unit;
            r.T = p.T, r.S = p.S, r.rms = p.rms;
            r.evaluations = p.evaluations;
            r.converged = true;
            units.push_back(UnitJson(p, r));
        }
        result.SetResult("units", JsonArray(units));
        result.SetResult("evaluations", static_cast<double>(p.evaluations));
        result.SetResult("transmissivityUnits", std::string("m2/s"));
        result.SetResult("rmsUnits", std::string(p.settings.modelType == EFlowModelType::FitFlow ? "m3/s" : "m"));
        return true;
    }

    std::unique_ptr<CProcess> MakePlotContent(CStrataquillDoc* doc, const CParamValues& values) const override {
        auto p = std::make_unique<CFlowProcess>(doc);
        static CNullSink quiet;
        if (doc && ValidateFlowValues(*doc, values).empty()) {
            CParamValues v = values;
            CParamValue mode = v.Get(flowkeys::kMode);
            mode.index = 0;
            mode.text = flowkeys::kViewOnly;
            v.Set(flowkeys::kMode, mode);
            p->Accept(v, quiet);
        }
        return p;
    }
};

CMethodRegistrar<CFlowMethod> registrar;

// The plot view's flow mode holds a flow content.
CPlotContentRegistrar contentRegistrar{kPlotFlow, [](CStrataquillDoc* doc) -> std::unique_ptr<CProcess> {
                                           return std::make_unique<CFlowProcess>(doc);
                                       }};

}  // namespace
}  // namespace sq
