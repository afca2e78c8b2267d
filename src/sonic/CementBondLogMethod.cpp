// The cement bond log as methods: "Apply Model" (cement-bond-log) adds the steel
// arrivals and the bond log; "Use Current" (cement-bond-log-use-current) measures the
// model's two reference amplitudes at the bonded and unbonded depths.
#include <string>
#include <vector>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/LengthDefaults.h"
#include "processing/Method.h"
#include "repository/Repository.h"
#include "sonic/CementBondLog.h"
#include "sonic/CementBondLogParams.h"

namespace sq {

// Builds the parameter list for both methods. withModel = false leaves out the amplitudes and the
// model name, since that variant measures the amplitudes itself. Keys left out here must be read
// behind a Has test in CementBondLogParamsFrom.
std::vector<CParamSpec> CementBondLogParamSpecs(bool withModel, const CStrataquillDoc* doc) {
    std::vector<CParamSpec> specs{
        CParamSpec::Number("bonded_depth", kCblBondedDepthKey, 0.0)
            .Help("depth (display units) of a completely bonded casing"),
        CParamSpec::Number("unbonded_depth", kCblUnbondedDepthKey, 0.0)
            .Help("depth (display units) of free (unbonded) casing"),
        CParamSpec::Trace("fluid_velocity", kCblFluidVelocityKey, kLineTraces, true),
        CParamSpec::Trace("caliper", kCblCaliperKey, kLineTraces, true),
        CParamSpec::Trace("near_waveform", kCblNearKey, kSonicTraces, true),
        CParamSpec::Trace("far_waveform", kCblFarKey, kSonicTraces, true),
        CParamSpec::Number("near_offset", kCblNearOffsetKey, -3.0, -50.0, 50.0)
            .Help("negative for the lower transmitter, positive for the upper"),
        CParamSpec::Number("far_offset", kCblFarOffsetKey, -4.0, -50.0, 50.0),
        CParamSpec::Radio("offset_units", kCblOffsetUnitsKey, {"Feet", "Meters"}, 0),
    };
    // The amplitudes default to 0 for both, a pair ApplyCementBondModel refuses as equal, so a run
    // needs either typed amplitudes or a model name.
    if (withModel) {
        specs.push_back(CParamSpec::Number("bonded_amplitude", kCblBondedAmplitudeKey, 0.0)
                            .Help("counts; filled from the model when Name is given"));
        specs.push_back(CParamSpec::Number("unbonded_amplitude", kCblUnbondedAmplitudeKey, 0.0)
                            .Help("counts; filled from the model when Name is given"));
    }
    // A length of 0 is accepted, but then the window's two ends coincide and ReceiverAmplitude
    // returns 0.
    specs.push_back(CParamSpec::Integer("window_length", kCblWindowKey, 100, 0, 10000));
    if (withModel)
        specs.push_back(CParamSpec::Model("model", kCblModelKey, "CBL", true)
                            .Help("a CBL model of the repository: its amplitudes and window length are used"));
    // Both offsets are tied to the same units choice, where index 1 is "Meters"; they have to
    // switch together because OffsetMetres applies one unit to both.
    return WithLengthsInDocumentUnit(
        doc, {{kCblNearOffsetKey, kCblOffsetUnitsKey, 1}, {kCblFarOffsetKey, kCblOffsetUnitsKey, 1}},
        std::move(specs));
}

// Turns the control values into the struct the calculation takes. It checks nothing: an unselected
// trace goes through as a negative index, which TraceOf turns into null and CheckCementBondInputs
// reports.
CCementBondParams CementBondLogParamsFrom(const CParamValues& v) {
    CCementBondParams p;
    p.bondedDepth = v.Float(kCblBondedDepthKey);
    p.unbondedDepth = v.Float(kCblUnbondedDepthKey);
    p.fluidVelocity = v.Index(kCblFluidVelocityKey);
    p.caliper = v.Index(kCblCaliperKey);
    p.near = v.Index(kCblNearKey);
    p.far = v.Index(kCblFarKey);
    p.nearOffset = v.Float(kCblNearOffsetKey);
    p.farOffset = v.Float(kCblFarOffsetKey);
    // Anything but choice 1 becomes 0, feet. Without this an unset choice of -1 would count as
    // metres in OffsetMetres, which tests for 0 alone.
    p.offsetUnits = v.Index(kCblOffsetUnitsKey) == 1 ? 1 : 0;
    // The list for "Use Current" has no amplitude keys; there the struct's defaults of 0 stay
    // until they are measured.
    if (v.Has(kCblBondedAmplitudeKey)) p.bondedAmplitude = v.Number(kCblBondedAmplitudeKey);
    if (v.Has(kCblUnbondedAmplitudeKey)) p.unbondedAmplitude = v.Number(kCblUnbondedAmplitudeKey);
    p.windowLength = static_cast<int>(v.Integer(kCblWindowKey));
    return p;
}

namespace {

// Applies a model to the document. The amplitudes and window come from the parameters or, when a
// model is named, from its repository record.
class CCementBondLogMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "cement-bond-log";
        i.menuText = "&Cement Bond Log";
        i.commandId = 32819;
        i.menuPlace = "Sonic Logs";
        i.statusTip = "Cement bond log from near and far waveforms";
        i.summary = "Steel arrivals and percent of bond from near/far waveforms with a CBL model (Apply Model)";
        i.dialogTitle = "Cement Bond Log Processing";
        i.helpTopic = 131245;
        i.ownDialog = true;  // the model editor
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        return CementBondLogParamSpecs(true, doc);
    }

    // Leaves out the reference depths, which the calculation does not use, and the amplitudes,
    // which are not final until Run has looked up the model. ApplyCementBondModel tests the
    // amplitudes later.
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        return CheckCementBondInputs(doc, CementBondLogParamsFrom(v), false);
    }

    // Resolves the model first and touches the document last, so a missing repository, table or
    // model leaves the document as it was.
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CCementBondParams p = CementBondLogParamsFrom(v);
        // Without a name the repository is not needed at all, and the typed amplitudes stand.
        const std::string model = v.Has(kCblModelKey) ? v.Text(kCblModelKey) : std::string();
        if (!model.empty()) {
            CRepository* repo = ctx.Repository();
            if (!repo) return false;
            CCementBondModels models(*repo);
            if (!models.Open(ctx.sink)) return false;
            const auto record = models.Find(model);
            if (!record) {
                ctx.sink.Warn("Error: No CBL model named \"" + model + "\" in the repository.");
                return false;
            }
            // The record replaces all three values together, even those the caller typed: with 100
            // us entered and 150 us stored, 150 is used. Amplitudes and window belong together,
            // because the amplitudes depend on the window they were measured in.
            p.bondedAmplitude = record->bondedAmplitude;
            p.unbondedAmplitude = record->unbondedAmplitude;
            p.windowLength = record->windowLength;
        }
        std::vector<std::string> added;
        // Repeats the checks of Validate on its own, so Run refuses bad inputs even when called
        // directly.
        if (!ApplyCementBondModel(ctx.doc, p, ctx.sink, &added)) return false;
        for (const auto& name : added) result.added.push_back(name);
        // Reports the values actually used, which shows the caller what a named model supplied.
        result.SetResult("bonded amplitude", p.bondedAmplitude);
        result.SetResult("unbonded amplitude", p.unbondedAmplitude);
        result.SetResult("window length", static_cast<double>(p.windowLength));
        return true;
    }
};

// Measures the references without changing the document or the repository; the values leave
// through the result alone, and the caller decides whether to keep them as a model.
class CCementBondUseCurrentMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "cement-bond-log-use-current";
        i.menuText = "Use Current";
        i.commandId = 32819;  // a button of the cement bond log's dialog, which that command opens
        i.menuPlace = "Sonic Logs > Cement Bond Log";
        i.summary = "The CBL model's bonded and unbonded amplitudes measured at two depths (the Use Current button)";
        i.dialogTitle = "Cement Bond Log Processing";
        i.helpTopic = 131245;
        i.ownDialog = true;  // a button of the cement bond log's dialog
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        return CementBondLogParamSpecs(false, doc);
    }

    // Unlike the apply method, this one needs both depths inside the document's range, as the
    // waveforms are read there.
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        return CheckCementBondInputs(doc, CementBondLogParamsFrom(v), true);
    }

    // UseCurrentCementBond writes the amplitudes into the local p, which is why p is not const.
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CCementBondParams p = CementBondLogParamsFrom(v);
        if (!UseCurrentCementBond(ctx.doc, p, ctx.sink)) return false;
        result.SetResult("bonded amplitude", p.bondedAmplitude);
        result.SetResult("unbonded amplitude", p.unbondedAmplitude);
        // The window length is the one passed in, not a measurement. It is returned so that the
        // result holds the three numbers a CBL model is made of.
        result.SetResult("window length", static_cast<double>(p.windowLength));
        return true;
    }
};

// The classes are in an unnamed namespace, so these objects, constructed during static
// initialisation, are what connects them to the rest of the program. A further method needs its
// own registrar.
CMethodRegistrar<CCementBondLogMethod> applyRegistrar;
CMethodRegistrar<CCementBondUseCurrentMethod> useCurrentRegistrar;

}  // namespace
}  // namespace sq
