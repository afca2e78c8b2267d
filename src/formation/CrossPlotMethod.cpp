// The cross plot as a method: the plot view's content in mode 4, and on the command
// line the plotted samples of every depth (or of the window around --index) with the
// Pickett fit, and the fraction logs of a graphical model.
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "base/Text.h"
#include "document/StrataquillDoc.h"
#include "formation/CrossPlotProcess.h"
#include "view/PlotViewModel.h"
#include "processing/Method.h"

namespace sq {
namespace {

// A scale of an axis: empty unless given, and then the axis's curve brings it (its
// display scale, else the range of its values; 0 to 1000 without either). An axis
// given one end keeps 0 or 1000 for the other.
CParamSpec FromCurve(CParamSpec spec, const std::string& axis) {
    // CrossPlotSettingsFromValues takes an empty text as "not given". If 0 or 1000 stayed here as
    // the default, the scale would count as given and the curve's own scale would not be used.
    spec.defaultValue.clear();
    spec.help = spec.kind == EParamKind::Flag
                    ? "default: as the " + axis + " trace is drawn when its scale is taken from it, else 0"
                    : "default: the " + axis + " trace's own scale when neither end is given (its display scale, "
                      "else the range of its values), else 0 to 1000";
    return spec;
}

// The plot view and the command line share one implementation: Run drives a CCrossPlotProcess
// without a canvas, and MakePlotContent hands one to the view, so both choose scales and samples
// alike.
class CCrossPlotMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        // CCrossPlotProcess finds the method by this name for its dialog, its default values and
        // its parameter texts, so a change here must be made there too.
        i.name = "cross-plot";
        i.helpTopic = 131250;  // 0x20000 + the dialog's number (178)
        i.menuText = "&Cross Plot";
        i.commandId = 32857;
        i.menuPlace = "Formation Evaluation";
        i.statusTip = "Cross plot two traces, with Pickett fits and graphical models";
        i.summary = "Cross plot of two line traces (X-Y, Pickett with m and Rw, X-Y-Z, graphical model and its "
                    "fraction logs)";
        i.dialogTitle = "Cross Plot Processing";
        i.plotMode = kPlotCrossPlot;
        i.ownDialog = true;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("x_trace", kCrossHTraceKey, kLineTraces, true).Help("the horizontal (X) trace"),
            FromCurve(CParamSpec::Number("x_min", kCrossHMinKey, 0.0), "X"),
            FromCurve(CParamSpec::Number("x_max", kCrossHMaxKey, 1000.0), "X"),
            FromCurve(CParamSpec::Flag("x_logarithmic", kCrossHLogKey, false), "X"),
            CParamSpec::Trace("y_trace", kCrossVTraceKey, kLineTraces, true).Help("the vertical (Y) trace"),
            FromCurve(CParamSpec::Number("y_min", kCrossVMinKey, 0.0), "Y"),
            FromCurve(CParamSpec::Number("y_max", kCrossVMaxKey, 1000.0), "Y"),
            FromCurve(CParamSpec::Flag("y_logarithmic", kCrossVLogKey, false), "Y"),
            CParamSpec::Number("depth_interval", kCrossIntervalKey, 0.0, 0.0, 10000.0)
                .Help("height of the depth window of plotted samples (display units); with --index only"),
            CParamSpec::Choice("mode", kCrossModeKey, CrossPlotModeNames(), 0)
                .Help("0 X-Y, 1 Pickett (X: resistivity, Y: porosity), 2 X-Y-Z, 3 graphical model"),
            CParamSpec::Trace("z_trace", kCrossZTraceKey, kLineTraces, true)
                .Help("the colouring trace of the X-Y-Z plot"),
            FromCurve(CParamSpec::Number("z_min", kCrossZMinKey, 0.0), "Z"),
            FromCurve(CParamSpec::Number("z_max", kCrossZMaxKey, 1000.0), "Z"),
            CParamSpec::Model("model", kCrossModelKey, "GraphicalModels", true).Help("the graphical model of mode 3"),
            CParamSpec::Flag("generate_logs", kCrossGenerateKey, false)
                .Help("mode 3: add one fraction log per constituent"),
        };
    }

    // The range is checked as entered, before Accept widens a logarithmic axis: 5 to 5 is refused,
    // although widening would make it 1 to 10.
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        return ValidateCrossPlotSettings(CrossPlotSettingsFromValues(&doc, v));
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CCrossPlotProcess content(&ctx.doc);
        content.sink = &ctx.sink;
        // Replaces the content's own way of opening a repository. It must be set before Accept,
        // which is where the graphical model is loaded.
        content.repository = [&ctx](CMessageSink&) { return ctx.Repository(); };
        // Accept also marks the content as accepted; without that, Process below would ask for the
        // parameters in a dialog.
        content.Accept(v, ctx.sink);
        const CCrossPlotSettings& s = content.settings;
        // Accept leaves the model as it was when no record has the name, so comparing the names
        // shows whether the load succeeded.
        if (s.mode == kCrossPlotModel && !s.modelName.empty() && content.model.name != s.modelName) {
            ctx.sink.Warn("Error: The repository holds no graphical model named \"" + ShownInMessage(s.modelName) + "\".");
            return false;
        }
        // A negative index means that no depth was chosen: the samples of the whole vertical trace
        // are taken and the depth interval has no effect.
        content.allDepths = ctx.depthIndex < 0;
        content.currentIndex = ctx.depthIndex < 0 ? 0 : ctx.depthIndex;
        // Copied now because s refers to the content's settings, and Process clears the flag there
        // once it has acted on it.
        const bool generate = s.generateLogs;
        content.Process(false);
        for (const auto& name : content.addedLogs) result.added.push_back(name);
        // Logs were asked for but none was added, so the run counts as failed.
        if (generate && s.mode == kCrossPlotModel && content.addedLogs.empty()) return false;

        std::vector<float> h, vv;
        content.WindowSamples(h, vv);
        int plotted = 0;
        for (size_t k = 0; k < h.size(); ++k) {
            const auto x = CrossPlotX(h[k], s.hMin, s.hMax, s.hLog);
            const auto y = CrossPlotY(vv[k], s.vMin, s.vMax, s.vLog);
            // The same test as in DrawPoints. On linear axes from 0 to 1000 a horizontal value of
            // 0 lands on 25 and is not counted, while a vertical 0 lands on -474 and is.
            if (x && y && *x > 25 && *y >= -474) ++plotted;
        }
        result.SetResult("samples", static_cast<double>(h.size()));
        result.SetResult("plotted", static_cast<double>(plotted));
        // The scales after Accept, so a logarithmic axis reports its widened decades and not the
        // numbers entered.
        result.SetResult("horizontal minimum", s.hMin);
        result.SetResult("horizontal maximum", s.hMax);
        result.SetResult("vertical minimum", s.vMin);
        result.SetResult("vertical maximum", s.vMax);
        if (s.mode == kCrossPlotPickett) {
            // The fit takes the window's samples whether or not they fall inside the axes, so
            // "points" can differ from "plotted".
            const CPickettFit fit = FitPickett(h, vv);
            result.SetResult("points", static_cast<double>(fit.points));
            result.SetResult("slope", fit.a);
            result.SetResult("a", fit.a);
            result.SetResult("intercept", fit.b);
            result.SetResult("m", fit.m);
            result.SetResult("Rw", fit.rw);
            result.SetResult("text", fit.Text());
        }
        return true;
    }

    std::unique_ptr<CProcess> MakePlotContent(CStrataquillDoc* doc, const CParamValues& v) const override {
        auto content = std::make_unique<CCrossPlotProcess>(doc);
        // Only the values are handed over, without Accept, so they are what the dialog starts from
        // when Process asks for the parameters.
        content->values = v;
        return content;
    }
};

CMethodRegistrar<CCrossPlotMethod> registrar;

// The plot view's mode 4 holds a cross plot.
CPlotContentRegistrar contentRegistrar{kPlotCrossPlot, [](CStrataquillDoc* doc) -> std::unique_ptr<CProcess> {
    return std::make_unique<CCrossPlotProcess>(doc);
}};

}  // namespace
}  // namespace sq
