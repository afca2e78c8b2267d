// Fluid velocity: the velocity of the borehole fluid from two arrival-time traces, the
// caliper and the probe diameter, by inverting the travel time of the refracted wave.
#include <cmath>
#include <cstdio>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/LengthDefaults.h"
#include "processing/Method.h"
#include "sonic/ArrivalVelocityMethod.h"
#include "sonic/SonicPropertyTraces.h"
#include "sonic/VelocityOutputTraces.h"

namespace sq {

// Two arrivals fix a straight line of time against offset. Its slope gives the formation velocity
// V, and Q is V times the time intercept, equal to 2a times the cotangent of the critical angle.
// The fluid velocity is V times that angle's sine, 2a / sqrt(Q^2 + 4a^2). Offsets 3 and 4 ft,
// times 225 and 275 us and a = 0.2 ft give V = 20000, Q = 1.5 and about 5153 ft/s. The offsets and
// a must share one length unit, which the result inherits.
float RefractedFluidVelocity(float z1, float z2, float t1us, float t2us, float a) {
    // Equal times would divide by zero in V, and a negative a means the probe is wider than the
    // hole.
    if (IsNull(t1us) || IsNull(t2us) || IsNull(a) || t1us == t2us || a < 0.0f) return NullValue;
    const double t1 = t1us * 1e-6, t2 = t2us * 1e-6;
    const double V = (double(z2) - z1) / (t2 - t1);
    const double Q = V * t1 - z1;
    const double den = std::sqrt(Q * Q + 4.0 * double(a) * a);
    // Reached when Q and a are both 0; a = 0 alone gives a velocity of 0.
    if (den == 0.0) return NullValue;
    // The sign comes from Q alone, since V enters by its absolute value.
    return float((Q < 0 ? -1.0 : 1.0) * std::fabs(V) * 2.0 * a / den);
}

namespace {

// These strings are both the labels and the keys under which Validate and Run read the values, so
// Params has to use the same constants.
constexpr const char* kArrival1 = "Arrival Time Traces 1";
constexpr const char* kArrival2 = "Arrival Time Traces 2";
constexpr const char* kOffset1 = "TX-RX Offset 1";
constexpr const char* kOffset2 = "TX-RX Offset 2";
constexpr const char* kCaliper = "Caliper Trace";
constexpr const char* kUnits = "Units";
constexpr const char* kProbe = "Probe Diameter";
constexpr const char* kProbeUnits = "Probe Diameter Units";

// Writes one velocity for each sample of the first arrival trace; the second arrival and the
// caliper are looked up at those depths, so their sampling may differ.
class CFluidVelocityMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "fluid-velocity";
        i.menuText = "&Fluid Velocity";
        i.commandId = 32787;
        i.menuPlace = "Sonic Logs";
        i.statusTip = "Compute the borehole fluid velocity from two arrival time traces";
        i.summary = "Borehole fluid velocity (trace \"Fluid Velocity\") from two refracted arrival times";
        i.dialogTitle = "Calculate Fluid Velocity";
        return i;
    }
    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        // Each length is paired with the choice that holds its unit; index 1 is the metric one in
        // both. The probe has its own unit because it is given in inches or millimetres.
        return WithLengthsInDocumentUnit(
            doc, {{kOffset1, kUnits, 1}, {kOffset2, kUnits, 1}, {kProbe, kProbeUnits, 1}},
            {CParamSpec::Trace("arrival_1", kArrival1, kLineTraces, true)
                .Help("arrival times of the near receiver (us)"),
            CParamSpec::Trace("arrival_2", kArrival2, kLineTraces, true).Help("arrival times of the far receiver (us)"),
            CParamSpec::Number("offset_1", kOffset1, 3, 0, 100),
            CParamSpec::Number("offset_2", kOffset2, 4, 0, 100),
            CParamSpec::Trace("caliper", kCaliper, kLineTraces, true).Help("borehole diameter, in the offset units"),
            CParamSpec::Radio("offset_units", kUnits, {"Feet", "Meters"}, 0),
            CParamSpec::Number("probe_diameter", kProbe, 1.5, 0, 1000),
             CParamSpec::Radio("probe_units", kProbeUnits, {"Inches", "Millimeters"}, 0)});
    }
    std::vector<std::string> Validate(const CStrataquillDoc&, const CParamValues& v) const override {
        std::vector<std::string> m;
        if (v.Index(kArrival1) < 0 || v.Index(kArrival2) < 0) m.push_back("Error: you must select an arrival trace.");
        if (v.Index(kCaliper) < 0) m.push_back("Error: you must select a caliper trace.");
        // The negated comparison also refuses NaN.
        if (!(v.Number(kProbe) >= 0.0)) m.push_back("Error: you must enter the probe diameter.");
        return m;
    }
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CStrataquillDoc& doc = ctx.doc;
        // The casts to size_t need indices of 0 or more, which Validate checks; the null test
        // below catches traces that are not line traces.
        const auto* a1 = dynamic_cast<const CLineTrace*>(doc.TraceAt(size_t(v.Index(kArrival1))));
        const auto* a2 = dynamic_cast<const CLineTrace*>(doc.TraceAt(size_t(v.Index(kArrival2))));
        const auto* cal = dynamic_cast<const CLineTrace*>(doc.TraceAt(size_t(v.Index(kCaliper))));
        if (!a1 || !a2 || !cal) return false;
        const bool metres = v.Index(kUnits) == 1;
        const bool mm = v.Index(kProbeUnits) == 1;
        const double probe = v.Number(kProbe);
        // Brings the probe diameter to the offset unit: 1.5 in and 38.1 mm both become 0.125 ft,
        // or 0.0381 m.
        const float d = float(metres ? (mm ? probe * 0.001 : probe * 0.0254) : (mm ? probe * 0.00328084 : probe * 0.083333336));
        const float z1 = v.Float(kOffset1), z2 = v.Float(kOffset2);
        // A caliper in a length unit is converted to the chosen unit (a caliper in
        // millimetres read as metres would make the annulus a thousand times too wide);
        // a caliper without a length unit is taken to be in the chosen unit.
        float caliperFactor = 1.0f;
        // Goes through metres: a caliper in inches with offsets in feet gets 0.0254 / 0.3048,
        // about 0.0833.
        if (const auto f = LengthFactorToSI(cal->units)) caliperFactor = float(*f / (metres ? 1.0 : 0.3048));
        // Computed first, so that a trace that is also an input is read before it is emptied.
        std::vector<std::pair<float, float>> samples;
        int narrow = 0;
        for (size_t i = 0; i < a1->depths.size(); ++i) {
            const float z = a1->depths[i];
            const float c = ValueAtMetres(*cal, z);
            // Half the diameter difference, the gap on one side of a centred probe. An 8 in
            // caliper and a 1.5 in probe give (0.6667 - 0.125) / 2, about 0.271 ft.
            const float ann = IsNull(c) ? NullValue : (c * caliperFactor - d) / 2.0f;
            // The null test comes first so that a missing caliper reading is not counted as a
            // narrow hole.
            if (!IsNull(ann) && ann < 0.0f) ++narrow;
            samples.push_back({z, RefractedFluidVelocity(z1, z2, a1->ValueAt(i), ValueAtMetres(*a2, z), ann)});
        }
        // An existing trace of this name is emptied and refilled, so repeated runs do not pile up
        // copies. Its units are set again because the chosen unit may have changed since the last
        // run.
        CLineTrace* out = FindLineTrace(doc, "Fluid Velocity");
        if (out) {
            out->ClearSamples();
            out->units = metres ? "m/s" : "ft/s";
            result.Changed(*out);
        } else {
            out = AddOutputLineTrace(doc, "Fluid Velocity", 0.0f, 10000.0f, metres ? "m/s" : "ft/s", a1);
            result.Added(*out);
        }
        for (const auto& [z, vf] : samples) out->AppendSample(z, vf);
        // One warning with a count after the loop, instead of one message per depth. The velocity
        // is null there because RefractedFluidVelocity refuses a negative gap.
        if (narrow > 0) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "Warning: The caliper is smaller than the probe diameter at %d depths; the fluid velocity "
                          "is missing there.",
                          narrow);
            ctx.sink.Warn(buf);
        }
        doc.SetModified();
        return true;
    }
};

CMethodRegistrar<CFluidVelocityMethod> registrar;

}  // namespace
}  // namespace sq
