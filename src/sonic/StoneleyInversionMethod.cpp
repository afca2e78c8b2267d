// The three Stoneley-wave inversions: formation shear velocity, formation density, or
// both from two frequencies, depth by depth over the compressional velocity trace, as
// background jobs.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "jobs/Job.h"
#include "processing/Method.h"
#include "sonic/SonicPropertyTraces.h"
#include "sonic/StoneleyModel.h"
#include "repository/CurveRoles.h"

namespace sq {
namespace {

// The kind decides which inputs are asked for, which solver runs and which output traces are made.
enum class EInversion { Shear, Density, ShearAndDensity };

// The inputs of an inversion, in the order their "no selection" messages come.
enum ERole { kVp, kVs, kRho, kRhoF, kVf, kVst, kVstHi, kVstLo, kCaliper, kRoleCount };

// The label is more than display text: Choose looks the parameter value up by it, so changing one
// also changes the key.
struct CInput {
    ERole role;
    const char* id;
    const char* label;
    const char* oldLabel = nullptr;  // a spelling the label had before, still a key
};

// Indexed by ERole, so the messages must stay in the order of that enum.
constexpr const char* kNoSelection[kRoleCount] = {
    "Error: No compressional velocity trace selected.",
    "Error: No shear velocity trace selected.",
    "Error: No density trace selected.",
    "Error: No fluid density trace selected.",
    "Error: No fluid velocity trace selected.",
    "Error: No Stoneley velocity trace selected.",
    "Error: No high frequency Stoneley velocity trace selected.",
    "Error: No low frequency Stoneley velocity trace selected.",
    "Error: No caliper trace selected.",
};

// Unit checks, in the order their messages come: role and message.
struct CUnitCheck {
    ERole role;
    bool length;  // else velocity
    const char* message;
};
// This order differs from ERole, with fluid velocity after the Stoneley velocities. The densities
// have no entry, since their values go to the model unconverted.
constexpr CUnitCheck kUnitChecks[] = {
    {kVp, false, "Error: Compressional velocity trace units must be of type velocity."},
    {kVs, false, "Error: Shear velocity trace units must be of type velocity."},
    {kVst, false, "Error: Stoneley velocity trace units must be of type velocity."},
    {kVstHi, false, "Error: Hi Stoneley velocity trace units must be of type velocity."},
    {kVstLo, false, "Error: Low Stoneley velocity trace units must be of type velocity."},
    {kVf, false, "Error: Fluid velocity trace units must be of type velocity."},
    {kCaliper, true, "Error: Caliper trace units must be of type length."},
};

// These labels are also the keys by which Validate and Run read the numbers, so all uses must
// share the constants.
constexpr const char* kHighFrequency = "High TX Frequency";
constexpr const char* kLowFrequency = "Low TX Frequency";
// Both limits are themselves accepted.
constexpr double kMinFrequency = 1000.0;
constexpr double kMaxFrequency = 40000.0;

// The list order is the order in which Params presents the inputs; the messages for missing ones
// follow ERole instead.
std::vector<CInput> InputsOf(EInversion kind) {
    switch (kind) {
    case EInversion::Shear:
        return {{kVp, "vp", "Compressional Velocity Trace"},
                {kRhoF, "fluid_density", "Fluid Density Trace"},
                {kRho, "density", "Formation Density Trace"},
                {kVf, "fluid_velocity", "Fluid Velocity Trace"},
                {kVst, "stoneley_velocity", "Stoneley Velocity Trace"},
                {kCaliper, "caliper", "Borehole Diameter Trace"}};
    case EInversion::Density:
        return {{kVp, "vp", "Compressional Velocity Trace"},
                {kVs, "vs", "Shear Velocity Trace"},
                {kRhoF, "fluid_density", "Fluid Density Trace"},
                {kVf, "fluid_velocity", "Fluid Velocity Trace"},
                {kVst, "stoneley_velocity", "Stoneley Velocity Trace"},
                {kCaliper, "caliper", "Borehole Diameter Trace"}};
    case EInversion::ShearAndDensity:
        return {{kVp, "vp", "Compressional Velocity Trace"},
                {kVf, "fluid_velocity", "Fluid Velocity Trace"},
                {kRhoF, "fluid_density", "Fluid Density Trace"},
                {kCaliper, "caliper", "Borehole Diameter Trace"},
                {kVstHi, "high_stoneley_velocity", "High Frequency Stoneley Velocity Trace"},
                {kVstLo, "low_stoneley_velocity", "Low Frequency Stoneley Velocity Trace",
                 "Low Frequency Stonely Velocity Trace"}};
    }
    // Reached only by a value outside the enum, since each kind returns above.
    return {};
}

// The returned text is also the parameter's key, so Params, Validate and Run all have to take it
// from here.
const char* FrequencyLabel(EInversion kind) {
    return kind == EInversion::Shear ? "TX Frequency (Hz)" : "TX Frequency (KHz)";
}

// The chosen line trace of each role (null when the role is not an input or nothing
// is chosen).
struct CChosen {
    // The pointers are borrowed from the document, so the chosen traces must stay there for as
    // long as a job reads them.
    const CLineTrace* trace[kRoleCount] = {};
};

CChosen Choose(EInversion kind, const CStrataquillDoc& doc, const CParamValues& v) {
    CChosen c;
    for (const CInput& in : InputsOf(kind)) {
        const int i = v.Has(in.label) ? v.Index(in.label) : -1;
        // A chosen trace that is not a line trace turns into null here, and Validate then reports
        // it as not selected.
        c.trace[in.role] = i >= 0 ? dynamic_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(i))) : nullptr;
    }
    return c;
}

// Tells a role that this kind does not use from one that was left unchosen, as both are null in
// CChosen.
bool IsInput(EInversion kind, ERole role) {
    for (const CInput& in : InputsOf(kind))
        if (in.role == role) return true;
    return false;
}

void CheckFrequency(double f, const char* prefix, std::vector<std::string>& out) {
    if (f < kMinFrequency) out.push_back(std::string("Error: ") + prefix + " must be greater than or equal to 1000 Hz..");
    else if (f > kMaxFrequency) out.push_back(std::string("Error: ") + prefix + " must be less than or equal to 40000 Hz..");
}

// The job: one depth sample of the compressional trace per step.
class CStoneleyInversionJob : public CDepthJob {
public:
    // Prepares what each sample needs: a depth sampler for every chosen trace but the
    // compressional one, and a factor to SI units per role. The compressional trace is read by
    // index because its own samples set the depths of the run.
    CStoneleyInversionJob(EInversion kind, CStrataquillDoc& doc, const CChosen& in, double freq, double freqHi,
                          double freqLo, CLineTrace* vsOut, CLineTrace* rhoOut, CMessageSink* sink, bool ownsItself)
        : kind_(kind), doc_(doc), in_(in), freq_(freq), freqHi_(freqHi), freqLo_(freqLo), vsOut_(vsOut),
          rhoOut_(rhoOut), sink_(sink), ownsItself_(ownsItself) {
        for (int r = 0; r < kRoleCount; ++r) {
            if (r == kVp || !in.trace[r]) continue;
            samplers_[r] = std::make_unique<CTraceSampler>(*in.trace[r]);
        }
        for (int r = 0; r < kRoleCount; ++r) {
            const CLineTrace* t = in.trace[r];
            if (!t) continue;
            // Densities keep their own unit, hence the factor 1. The fallback of 1.0 for the
            // others is not reached from Run, which refuses traces whose units have no factor.
            factor_[r] = r == kCaliper ? LengthFactorToSI(t->units).value_or(1.0)
                         : (r == kRho || r == kRhoF) ? 1.0
                                                     : VelocityFactorToSI(t->units).value_or(1.0);
        }
    }

    // The base step may finish the job, so the running state is tested after it. Nothing may touch
    // the object once it is deleted, and a job on the stack must be built with ownsItself false.
    void Step() override {
        CDepthJob::Step();
        // A job that the program runs owns itself and goes when it has finished; the
        // runner does not touch it after its step returns.
        if (ownsItself_ && !IsRunning()) delete this;
    }

    // Each processed sample raises exactly one of the two, so their sum is the number of depths
    // done.
    int solved = 0, missing = 0;

protected:
    // Solves one depth: reads all inputs there, converts them, runs the solver of the kind and
    // appends the result. A null input or a failed solution still appends a null sample, which
    // keeps the outputs on the same depths as the compressional trace.
    void ProcessSample(int32_t index) override {
        const CLineTrace& vpTrace = *in_.trace[kVp];
        const float z = vpTrace.DepthAt(static_cast<size_t>(index));
        // Entries of roles that are not inputs stay unset, so each case below may read only the
        // roles listed for its kind in InputsOf.
        float raw[kRoleCount];
        bool complete = true;
        for (int r = 0; r < kRoleCount; ++r) {
            if (!in_.trace[r]) continue;
            raw[r] = r == kVp ? vpTrace.ValueAt(static_cast<size_t>(index)) : samplers_[r]->ValueAtDepth(z);
            // One null is enough to skip the solver, but the loop goes on through the other
            // inputs.
            if (IsNull(raw[r])) complete = false;
        }
        float vsValue = NullValue, rhoValue = NullValue;
        if (complete) {
            CStoneleyModel m;
            auto si = [&](ERole r) { return static_cast<double>(raw[r]) * factor_[r]; };
            m.vp = si(kVp);
            m.vf = si(kVf);
            m.rhoF = raw[kRhoF];
            // The caliper is a diameter, so it is halved before the fixed 0.01905 m is taken off:
            // 0.2 m gives a radius of 0.08095 m.
            m.r = si(kCaliper) / 2.0 - 0.01905;
            // Each case fills in the known properties and leaves the unknown one or two to the
            // solver.
            switch (kind_) {
            case EInversion::Shear:
                m.rho = raw[kRho];
                m.vst = si(kVst);
                m.f = freq_;
                // The solver works in m/s, and the output trace carries the compressional trace's
                // unit, so the factor is divided out again: 1524 m/s becomes 5000 when that unit
                // is ft/s.
                if (auto vs = m.SolveShear(sink_)) vsValue = static_cast<float>(*vs / factor_[kVp]);
                break;
            case EInversion::Density:
                m.vs = si(kVs);
                m.vst = si(kVst);
                m.f = freq_;
                if (auto rho = m.SolveDensity(sink_)) rhoValue = static_cast<float>(*rho);
                break;
            case EInversion::ShearAndDensity:
                m.vstHi = si(kVstHi);
                m.vstLo = si(kVstLo);
                m.fHi = freqHi_;
                m.fLo = freqLo_;
                // This solver leaves both results in the model itself, and they are read only when
                // it reports success.
                if (m.SolveShearAndDensity(sink_)) {
                    vsValue = static_cast<float>(m.vs / factor_[kVp]);
                    rhoValue = static_cast<float>(m.rho);
                }
                break;
            }
        }
        // The combined inversion counts as solved only when both values are present.
        const bool ok = kind_ == EInversion::Shear     ? !IsNull(vsValue)
                        : kind_ == EInversion::Density ? !IsNull(rhoValue)
                                                       : !IsNull(vsValue) && !IsNull(rhoValue);
        ok ? ++solved : ++missing;
        // An output that the kind does not make is null and skipped; the depth is converted by
        // each output's own vertical unit.
        if (vsOut_) vsOut_->AppendSample(ToCanonical(vsOut_->verticalUnit, z), vsValue);
        if (rhoOut_) rhoOut_->AppendSample(ToCanonical(rhoOut_->verticalUnit, z), rhoValue);
    }

    // Integer percentage, capped because the last sample can pass 100: index 99 with lastIndex 99
    // gives 101. A run of one sample has lastIndex 0 and returns 100, which also avoids dividing
    // by zero. The 64-bit product cannot overflow for large indices.
    int Percent() const override {
        if (lastIndex <= 0) return 100;
        const int64_t p = (int64_t{currentIndex} + 1) * 100 / lastIndex;
        return static_cast<int>(p > 100 ? 100 : p);
    }

    // Marks the document and redraws the views once for the whole run; ProcessSample does neither.
    void Finish() override {
        doc_.SetModified();
        doc_.UpdateAllViews(kHintRedraw);
    }

private:
    EInversion kind_;
    CStrataquillDoc& doc_;
    CChosen in_;
    // The single-frequency kinds use freq_ and the combined kind uses the other two; those not in
    // use are zero.
    double freq_, freqHi_, freqLo_;
    CLineTrace* vsOut_;
    CLineTrace* rhoOut_;
    CMessageSink* sink_;
    bool ownsItself_;
    // Null for the compressional trace and for roles without a trace, so ProcessSample must test
    // the role before using one.
    std::unique_ptr<CTraceSampler> samplers_[kRoleCount];
    double factor_[kRoleCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
};

// One template serves all three menu commands; the kind is fixed at compile time and the object
// holds no state, so what a run needs is passed to the job.
template <EInversion Kind>
class CStoneleyInversionMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.menuPlace = "Sonic Logs > Stoneley Inversion";
        switch (Kind) {
        case EInversion::Shear:
            i.name = "shear-velocity";
            i.menuText = "&Shear Velocity";
            i.commandId = 32830;
            i.statusTip = "Invert the Stoneley velocity for the formation shear velocity";
            i.summary = "Formation shear velocity from the Stoneley velocity (borehole Stoneley-wave model)";
            i.dialogTitle = "Inverse Stoneley Model for Shear Velocity";
            i.helpTopic = 131232;
            break;
        case EInversion::Density:
            i.name = "density";
            i.menuText = "&Density";
            i.commandId = 32831;
            i.statusTip = "Invert the Stoneley velocity for the formation density";
            i.summary = "Formation density from the Stoneley velocity (borehole Stoneley-wave model)";
            i.dialogTitle = "Inverse Stoneley Model for Density";
            i.helpTopic = 131233;
            break;
        case EInversion::ShearAndDensity:
            i.name = "shear-and-density";
            i.menuText = "Shear &and Density";
            i.commandId = 32832;
            i.statusTip = "Invert the Stoneley velocities at two frequencies for shear velocity and density";
            i.summary = "Formation shear velocity and density from Stoneley velocities at two frequencies";
            i.dialogTitle = "Inverse Stoneley Model for Shear Velocity and Density";
            i.helpTopic = 131234;
            break;
        }
        return i;
    }

    // The parameter list depends only on the kind, which is why the document argument is ignored.
    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        std::vector<CParamSpec> specs;
        for (const CInput& in : InputsOf(Kind)) {
            specs.push_back(CParamSpec::Trace(in.id, in.label, kLineTraces, true));
            if (in.role == kVf) specs.back().Role(kRoleFluidVelocity);
            if (in.role == kCaliper) specs.back().Role(kRoleCaliper);
            if (in.role == kRho) specs.back().Role(kRoleBulkDensity);
            // The alias lets values stored under the former spelling still be found.
            if (in.oldLabel) specs.back().Alias(in.oldLabel);
        }
        if (Kind == EInversion::ShearAndDensity) {
            // The default of 0 is below the lower limit, so Validate rejects it until a frequency
            // is entered.
            specs.push_back(CParamSpec::Number("high_frequency", kHighFrequency, 0.0).Help("in Hz, 1000 to 40000"));
            specs.push_back(CParamSpec::Number("low_frequency", kLowFrequency, 0.0).Help("in Hz, 1000 to 40000"));
        } else {
            specs.push_back(CParamSpec::Number("frequency", FrequencyLabel(Kind), 0.0).Help("in Hz, 1000 to 40000"));
        }
        return specs;
    }

    // Collects all messages instead of stopping at the first, in the order selections,
    // frequencies, units. An empty list means that Run may go ahead.
    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> out;
        const CChosen c = Choose(Kind, doc, v);
        for (int r = 0; r < kRoleCount; ++r)
            if (IsInput(Kind, static_cast<ERole>(r)) && !c.trace[r]) out.push_back(kNoSelection[r]);
        if (Kind == EInversion::ShearAndDensity) {
            CheckFrequency(v.Number(kHighFrequency), "High frequency", out);
            CheckFrequency(v.Number(kLowFrequency), "Low frequency", out);
        } else {
            CheckFrequency(v.Number(FrequencyLabel(Kind)), "Frequency", out);
        }
        for (const CUnitCheck& u : kUnitChecks) {
            const CLineTrace* t = c.trace[u.role];
            // A missing trace has no unit to check, and if it was needed it has been reported
            // above.
            if (!t) continue;
            const bool ok = u.length ? LengthFactorToSI(t->units).has_value() : VelocityFactorToSI(t->units).has_value();
            if (!ok) out.push_back(u.message);
        }
        return out;
    }

    // Validates again before touching the document, so a refused run adds no traces. The outputs
    // are created before the job starts because the job appends to them. With a job runner, true
    // means that the job was started, not that it has finished.
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        if (!Validate(ctx.doc, v).empty()) return false;
        const CChosen c = Choose(Kind, ctx.doc, v);
        // Safe to dereference, as every kind lists this input and Validate has found it chosen.
        const CLineTrace& vp = *c.trace[kVp];
        CLineTrace* vsOut = nullptr;
        CLineTrace* rhoOut = nullptr;
        // The new trace takes the compressional trace's unit, which must match the factor that
        // ProcessSample divides by.
        if (Kind != EInversion::Density)
            vsOut = static_cast<CLineTrace*>(
                ctx.doc.AddTrace(NewOutputLineTrace(ctx.doc, "Vs", vp.units, 0.0f, 10000.0f), kLineTraceKind, 0));
        if (Kind != EInversion::Shear)
            rhoOut = static_cast<CLineTrace*>(
                ctx.doc.AddTrace(NewOutputLineTrace(ctx.doc, "Density", "g/cc", 1.0f, 3.0f), kLineTraceKind, 0));
        if (vsOut) result.Added(*vsOut);
        if (rhoOut) result.Added(*rhoOut);

        const bool two = Kind == EInversion::ShearAndDensity;
        // Only the frequencies that this kind declares are read; the others have no parameter and
        // are passed as zero.
        const double f = two ? 0.0 : v.Number(FrequencyLabel(Kind));
        const double fHi = two ? v.Number(kHighFrequency) : 0.0;
        const double fLo = two ? v.Number(kLowFrequency) : 0.0;
        const int64_t samples = static_cast<int64_t>(vp.SampleCount());
        if (ctx.jobs) {
            // The program: the job runs step by step behind the progress window and
            // deletes itself when it has finished.
            auto* job = new CStoneleyInversionJob(Kind, ctx.doc, c, f, fHi, fLo, vsOut, rhoOut, &ctx.sink, true);
            // The pointer must not be used after this call, as the job deletes itself on
            // finishing.
            job->Start(*ctx.jobs, samples);
            return true;
        }
        // Without a runner the job lives on the stack and completes inside this call, so its
        // counters can be reported; the background branch returns no such results.
        CStoneleyInversionJob job(Kind, ctx.doc, c, f, fHi, fLo, vsOut, rhoOut, &ctx.sink, false);
        CSynchronousJobRunner runner;
        job.Start(runner, samples);
        runner.Run();
        result.SetResult("depths", static_cast<double>(job.solved + job.missing));
        result.SetResult("solved", static_cast<double>(job.solved));
        result.SetResult("missing", static_cast<double>(job.missing));
        return true;
    }
};

// One registrar per kind makes that variant available as a method. A further kind would need an
// entry here as well as its cases in InputsOf, Info and ProcessSample.
CMethodRegistrar<CStoneleyInversionMethod<EInversion::Shear>> shearRegistrar;
CMethodRegistrar<CStoneleyInversionMethod<EInversion::Density>> densityRegistrar;
CMethodRegistrar<CStoneleyInversionMethod<EInversion::ShearAndDensity>> bothRegistrar;

}  // namespace
}  // namespace sq
