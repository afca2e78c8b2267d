// Mechanical properties: elastic moduli and ratios from compressional velocity, shear
// velocity and density traces, in one pass over the compressional trace.
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "processing/Method.h"
#include "sonic/MechanicalProperties.h"
#include "sonic/SonicPropertyTraces.h"

namespace sq {

// With density in g/cc and velocities in m/s, the factor 1e-6 gives GPa. For Vp 4000, Vs 2000 and
// density 2.5 the results are bulk modulus 26.67, lambda 20, mu 10 and Young's modulus 26.67 GPa,
// with a Poisson's ratio of 0.333. Divisions are not guarded here; the caller checks the results
// for finite values.
CMechanicalProperties ComputeMechanicalProperties(double vp, double vs, double rho) {
    const double vp2 = vp * vp, vs2 = vs * vs;
    CMechanicalProperties p;
    p.bulkModulus = (rho * vp2 - 1.3333334 * rho * vs2) * 1e-6;
    p.lambda = (rho * vp2 - 2.0 * rho * vs2) * 1e-6;
    p.shearModulus = rho * vs2 * 1e-6;
    p.muOverLambda = vs2 / (vp2 - 2.0 * vs2);
    // Density cancels out of both rho ratios, so they need the velocities alone; the factor 1e6
    // converts s^2/m^2 to us^2/m^2. Vp 4000 and Vs 2000 give 0.125 here and 0.25 for rho over mu.
    p.rhoOverLambda = 1e6 / (vp2 - 2.0 * vs2);
    p.rhoOverMu = 1e6 / vs2;
    // Numerator and denominator both carry the opposite sign of the usual form (Vp^2 - 2 Vs^2) /
    // (2 (Vp^2 - Vs^2)), so the value is the same.
    p.poissonsRatio = 0.5 * (2.0 * vs2 - vp2) / (vs2 - vp2);
    p.vpOverVs = vp / vs;
    p.youngsModulus = rho * vs2 * (3.0 * vp2 - 4.0 * vs2) / (vp2 - vs2) * 1e-6;
    return p;
}

// The comparisons are written negated so that NaN fails them too. Velocities are tested first, so
// a depth where both are bad is reported as BadVelocities. With Vs 2000, a Vp of 2300 is refused
// and 2310 passes, the limit being about 2309.
EElasticInputs CheckElasticInputs(double vp, double vs, double rho) {
    // A stable isotropic solid has a positive shear modulus and a positive bulk
    // modulus: Vs > 0 and Vp^2 > 4/3 Vs^2 (Poisson's ratio between -1 and 0.5).
    if (!(vp > 0.0) || !(vs > 0.0) || !(vp * vp > 4.0 / 3.0 * vs * vs)) return EElasticInputs::BadVelocities;
    if (!(rho > 0.0)) return EElasticInputs::BadDensity;
    return EElasticInputs::Physical;
}

namespace {

// These texts are the labels of the parameters and also the keys by which Validate, Run and the
// output table look the values up, so a changed text must stay one shared constant.
constexpr const char* kVpKey = "Compressional Velocity Trace (Vp)";
constexpr const char* kVsKey = "Shear Velocity Trace (Vs)";
constexpr const char* kRhoKey = "Formation Density Trace";
constexpr const char* kVpVsKey = "Vp/Vs";
constexpr const char* kPoissonKey = "Poisson's Ratio";
constexpr const char* kRatiosKey = "Lame Ratios (mu/lambda, rho/lambda, rho/mu)";
constexpr const char* kYoungKey = "Young's Modulus";
constexpr const char* kLameKey = "Lame Parameters (includes shear modulus)";
constexpr const char* kBulkKey = "Bulk Modulus";

// Used when the shear velocity or density trace is not there.
constexpr double kDefaultVs = 2000.0;
// In g/cc. It lets the shared computation and the input check go on when no density trace is
// chosen; the outputs that depend on density cannot be asked for then, because Validate refuses
// them.
constexpr double kDefaultRho = 2.3;

// One output: its name, unit, scale maximum, the box that asks for it and its value.
struct COutput {
    const char* name;
    const char* units;
    float scaleMax;
    // Several outputs can share one box: the Lame parameters box asks for two traces and the Lame
    // ratios box for three.
    const char* flag;
    // Decides whether a bad density makes this output missing; it must agree with the formula that
    // the value function reads.
    bool usesDensity;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    double (*value)(const CMechanicalProperties&);
};
// The row order is the order in which the output traces are added to the document.
const COutput kOutputs[] = {
    {"Bulk Modulus", "GPa", 100.0f, kBulkKey, true, [](const CMechanicalProperties& p) { return p.bulkModulus; }},
    {"Lambda", "GPa", 100.0f, kLameKey, true, [](const CMechanicalProperties& p) { return p.lambda; }},
    {"Shear Modulus - Mu", "GPa", 100.0f, kLameKey, true, [](const CMechanicalProperties& p) { return p.shearModulus; }},
    {"Mu/Lambda", "", 2.5f, kRatiosKey, false, [](const CMechanicalProperties& p) { return p.muOverLambda; }},
    {"Rho/Lambda", "us^2/m^2", 1.0f, kRatiosKey, false, [](const CMechanicalProperties& p) { return p.rhoOverLambda; }},
    {"Rho/Mu", "us^2/m^2", 1.0f, kRatiosKey, false, [](const CMechanicalProperties& p) { return p.rhoOverMu; }},
    {"Poisson's Ratio", "", 0.5f, kPoissonKey, false, [](const CMechanicalProperties& p) { return p.poissonsRatio; }},
    {"Vp/Vs", "", 1.0f, kVpVsKey, false, [](const CMechanicalProperties& p) { return p.vpOverVs; }},
    {"Young's Modulus", "GPa", 100.0f, kYoungKey, true, [](const CMechanicalProperties& p) { return p.youngsModulus; }},
};

// Gives null when nothing is chosen and also when the chosen trace is not a line trace, so callers
// treat both cases as no selection.
const CLineTrace* Chosen(const CStrataquillDoc& doc, const CParamValues& v, const char* key) {
    const int i = v.Index(key);
    return i >= 0 ? dynamic_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(i))) : nullptr;
}

class CMechanicalPropertiesMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "mechanical-properties";
        i.menuText = "Mechanical &Properties";
        i.commandId = 32828;
        i.menuPlace = "Sonic Logs";
        i.statusTip = "Calculate elastic moduli and ratios from velocity and density traces";
        i.summary = "Elastic moduli and ratios (bulk, Lame, Young's, Poisson's, Vp/Vs) from Vp, Vs and density";
        i.dialogTitle = "Calculate Mechanical Properties";
        i.helpTopic = 131244;
        return i;
    }

    // Which traces are needed depends on the boxes ticked, so that is tested in Validate and not
    // fixed in this list.
    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Trace("vp", kVpKey, kLineTraces, true),
            CParamSpec::Trace("vs", kVsKey, kLineTraces, true),
            CParamSpec::Trace("density", kRhoKey, kLineTraces, true).Help("g/cc"),
            CParamSpec::Flag("vp_vs", kVpVsKey, true).Help("needs Vp and Vs"),
            CParamSpec::Flag("poisson_ratio", kPoissonKey, true)
                .Alias("Poisson's Ration")
                .Help("Poisson's ratio; needs Vp and Vs"),
            CParamSpec::Flag("lame_ratios", kRatiosKey, true).Help("needs Vp and Vs"),
            CParamSpec::Flag("youngs_modulus", kYoungKey, true).Help("needs Vp, Vs and density"),
            CParamSpec::Flag("lame_parameters", kLameKey, true)
                .Help("Lambda and Shear Modulus - Mu; need Vp, Vs and density"),
            CParamSpec::Flag("bulk_modulus", kBulkKey, true).Help("needs Vp, Vs and density"),
        };
    }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        std::vector<std::string> out;
        const CLineTrace* vp = Chosen(doc, v, kVpKey);
        const CLineTrace* vs = Chosen(doc, v, kVsKey);
        const CLineTrace* rho = Chosen(doc, v, kRhoKey);
        // One box that needs density is enough to require the three traces. The else branch
        // handles the boxes that need velocities alone, so a missing velocity is not reported
        // twice. With no box ticked, no trace is required.
        if (v.Flag(kYoungKey) || v.Flag(kLameKey) || v.Flag(kBulkKey)) {
            if (!vp) out.push_back("Error: No compressional velocity trace selected.");
            if (!vs) out.push_back("Error: No shear velocity trace selected.");
            if (!rho) out.push_back("Error: No density trace selected.");
        } else if (v.Flag(kVpVsKey) || v.Flag(kPoissonKey) || v.Flag(kRatiosKey)) {
            if (!vp) out.push_back("Error: No compressional velocity trace selected.");
            if (!vs) out.push_back("Error: No shear velocity trace selected.");
        }
        // A chosen velocity trace must have a velocity unit even when no ticked box uses it; a
        // trace that is not chosen is passed over here.
        if (vp && !VelocityFactorToSI(vp->units))
            out.push_back("Error: Compressional velocity trace units must be of type velocity.");
        if (vs && !VelocityFactorToSI(vs->units))
            out.push_back("Error: Shear velocity trace units must be of type velocity.");
        return out;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        // Tested before any trace is added, so refused values leave the document without half-made
        // outputs.
        if (!Validate(ctx.doc, v).empty()) return false;
        const CLineTrace* vp = Chosen(ctx.doc, v, kVpKey);
        const CLineTrace* vs = Chosen(ctx.doc, v, kVsKey);
        const CLineTrace* rho = Chosen(ctx.doc, v, kRhoKey);
        // Pairs a table row with the trace that receives its values. The row pointers stay good
        // because the table has static storage.
        std::vector<std::pair<const COutput*, CLineTrace*>> outputs;
        for (const COutput& o : kOutputs) {
            if (!v.Flag(o.flag)) continue;
            auto* t = static_cast<CLineTrace*>(
                ctx.doc.AddTrace(NewOutputLineTrace(ctx.doc, o.name, o.units, 0.0f, o.scaleMax), kLineTraceKind, 0));
            result.Added(*t);
            outputs.push_back({&o, t});
        }
        // With no box ticked there is nothing to compute, which counts as success.
        if (outputs.empty() || !vp) return true;
        // Validate has already refused units without a factor, so a chosen trace gets its real
        // conversion factor here.
        const double vpFactor = VelocityFactorToSI(vp->units).value_or(1.0);
        const double vsFactor = vs ? VelocityFactorToSI(vs->units).value_or(1.0) : 1.0;
        // Optional because a sampler needs a trace to be built on. They are made once, before the
        // loop, and then asked at one depth after another.
        std::optional<CTraceSampler> vsAt, rhoAt;
        if (vs) vsAt.emplace(*vs);
        if (rho) rhoAt.emplace(*rho);
        int unphysical = 0;
        // The compressional trace sets the depths of the outputs; shear velocity and density are
        // sampled at those depths.
        for (size_t i = 0; i < vp->SampleCount(); ++i) {
            const float z = vp->DepthAt(i);
            const float vpRaw = vp->ValueAt(i);
            const float vsRaw = vsAt ? vsAt->ValueAtDepth(z) : 0.0f;
            const float rhoRaw = rhoAt ? rhoAt->ValueAtDepth(z) : 0.0f;
            // A null in one of the chosen traces makes the whole depth missing, including outputs
            // that do not use that trace: a null density also blanks Vp/Vs.
            const bool missing = IsNull(vpRaw) || IsNull(vsRaw) || IsNull(rhoRaw);
            const double vpSI = vpRaw * vpFactor, vsSI = vsAt ? vsRaw * vsFactor : kDefaultVs;
            // Density enters as it is stored, in g/cc, with no unit conversion, unlike the
            // velocities.
            const double rhoUsed = rhoAt ? static_cast<double>(rhoRaw) : kDefaultRho;
            const CMechanicalProperties p = ComputeMechanicalProperties(vpSI, vsSI, rhoUsed);
            // Missing depths pass as Physical so that gaps in the logs are not counted in the
            // warning; their values are still stored as null below.
            const EElasticInputs check = missing ? EElasticInputs::Physical : CheckElasticInputs(vpSI, vsSI, rhoUsed);
            bool refused = false;
            for (auto& [o, t] : outputs) {
                // Bad velocities spoil every output, bad density just those that use it. With a
                // density of 0, Vp/Vs is still stored while the bulk modulus is not.
                const bool unusable = check == EElasticInputs::BadVelocities ||
                                      (check == EElasticInputs::BadDensity && o->usesDensity);
                // Collected over the outputs so that a depth counts once, and just when an output
                // that was asked for is affected.
                refused = refused || unusable;
                const double value = o->value(p);
                const float stored =
                    missing || unusable || !std::isfinite(value) ? NullValue : static_cast<float>(value);
                // A sample is appended even when its value is null, so the outputs get one sample
                // for each depth of the compressional trace and stay in step with one another.
                t->AppendSample(ToCanonical(t->verticalUnit, z), stored);
            }
            if (refused) ++unphysical;
        }
        // One message with a count replaces a message per depth. The 1.155 in the text is the
        // square root of 4/3, the limit that CheckElasticInputs applies to Vp / Vs.
        if (unphysical > 0) {
            char buf[260];
            std::snprintf(buf, sizeof buf,
                          "Warning: At %d depths the velocities or the density fit no elastic rock (Vp not above "
                          "1.155 x Vs, or a value not above zero); the mechanical properties are missing there.",
                          unphysical);
            ctx.sink.Warn(buf);
        }
        return true;
    }
};

CMethodRegistrar<CMechanicalPropertiesMethod> registrar;

}  // namespace
}  // namespace sq
