#include "sonic/SonicVelocityParams.h"

#include <cmath>

#include "document/StrataquillDoc.h"
#include "document/Trace.h"
#include "processing/LengthDefaults.h"
#include "units/Units.h"
#include "repository/CurveRoles.h"

namespace sq {

namespace velocity_keys {
std::string WaveTraceKey(int k) { return "Wave Traces " + std::to_string(k + 1); }
std::string OffsetKey(int k) { return "TX-RX Offset " + std::to_string(k + 1); }
}  // namespace velocity_keys

std::vector<CParamSpec> SonicVelocityParamSpecs(const CStrataquillDoc* doc) {
    using namespace velocity_keys;
    std::vector<CParamSpec> s;
    s.push_back(CParamSpec::Trace("caliper", kCaliper, kLineTraces, true).Role(kRoleCaliper)
        .Help("caliper trace (a length unit)"));
    s.push_back(
        CParamSpec::Trace("fluid_velocity", kFluid, kLineTraces, true).Role(kRoleFluidVelocity)
            .Help("fluid velocity or slowness trace"));
    for (int k = 0; k < 5; ++k)
        s.push_back(CParamSpec::Trace("wave_trace_" + std::to_string(k + 1), WaveTraceKey(k), kSonicTraces, true)
                        .Help("receiver, nearest first"));
    const double offsets[5] = {-3, -4, -5, -6, -7};
    for (int k = 0; k < 5; ++k)
        // A length, bounded like the offsets of the arrival-time velocity: an offset
        // beyond the float range would put the outputs at a depth that is no number.
        s.push_back(CParamSpec::Number("offset_" + std::to_string(k + 1), OffsetKey(k), offsets[k], -1000, 1000)
                        .Stored("Offset" + std::to_string(k + 1))
                        .Help("transmitter to receiver depth offset in the offset units; negative for a lower TX"));
    s.push_back(CParamSpec::Number("high_pass", kHighPass, 0, 0, 40, "kHz")
                    .Stored("HPFreq")
                    .Alias("High Pass Filter Frequncy (KHz)  (0 = none)"));
    s.push_back(CParamSpec::Number("low_pass", kLowPass, 0, 0, 40, "kHz")
                    .Stored("LPFreq")
                    .Alias("Low Pass Filter Frequncy (KHz)  (0 = none)"));
    s.push_back(CParamSpec::Radio("offset_units", kOffsetUnits, {"Feet", "Meters"}, 0).Stored("Units"));
    s.push_back(CParamSpec::Number("probe_diameter", kProbeDiameter, 1.5, 0, 1000).Stored("ProbeDiameter"));
    s.push_back(CParamSpec::Radio("probe_units", kProbeUnits, {"Inches", "Millimeters"}, 0).Stored("ProbeUnits"));
    std::vector<std::string> windows = {"25 us", "50 us"};
    for (int w = 100; w <= 1000; w += 100) windows.push_back(std::to_string(w) + " us");
    s.push_back(CParamSpec::Choice("window_length", kWindowLength, windows, 2).Stored("WindowLength"));
    s.push_back(CParamSpec::Choice("resolution_multiplier", kMultiplier, {"1", "2", "3", "4"}, 3)
                    .Stored("SemblanceMultiplier"));
    s.push_back(CParamSpec::Number("max_slowness", kMaxSlowness, 300, 0, 50000)
                    .Stored("MaxSlowness")
                    .Help("in us/ft (offsets in feet) or us/m (metres)"));
    s.push_back(CParamSpec::Number("max_time", kMaxTime, 1000, 0, 50000, "us").Stored("MaxOffset"));
    s.push_back(
        CParamSpec::Radio("new_trace_types", kNewTraceTypes, {"Slowness Image and Traces", "Velocity Traces"}, 0)
            .Stored("NewTraces"));
    s.push_back(
        CParamSpec::Radio("mode", kProcessingMode, {"Interactive (one depth at a time)", "Automatic (all depths)"}, 0)
            .Stored("AutoProcess"));
    s.push_back(
        CParamSpec::Flag("no_semblance_outside_windows", kNoOutside, true).Alias("No Semblace Outside Windows"));
    s.push_back(CParamSpec::Flag("pick_p", kPickP, true).Stored("Pick1"));
    s.push_back(CParamSpec::Flag("pick_s", kPickS, true).Stored("Pick2"));
    s.push_back(CParamSpec::Flag("pick_stoneley", kPickStoneley, true).Stored("Pick3"));
    s.push_back(CParamSpec::Flag("no_auto_picks", kNoAutoPicks, false).Stored("NoAutoPick"));
    s.push_back(CParamSpec::Flag("save_results", kSave, false).Stored("Save"));
    std::vector<CLengthParam> lengths = {{kMaxSlowness, kOffsetUnits, -1}, {kProbeDiameter, kProbeUnits, 1}};
    for (int k = 0; k < 5; ++k) lengths.push_back({OffsetKey(k), kOffsetUnits, 1});
    return WithLengthsInDocumentUnit(doc, lengths, std::move(s));
}

bool DiameterUnitFactor(const std::string& units, float& factor) {
    const CUnitClass c = ClassifyUnit(units);
    if (c.family != kUnitLength) return false;
    if (c.canonical == "ft") factor = 0.3048f;
    else if (c.canonical == "in") factor = 0.0254f;
    else if (c.canonical == "m") factor = 1.0f;
    else if (c.canonical == "cm") factor = 0.01f;
    else if (c.canonical == "mm") factor = 0.001f;
    else return false;
    return true;
}

bool FluidVelocityUnitFactor(const std::string& units, float& factor, bool& isSlowness) {
    const CUnitClass c = ClassifyUnit(units);
    if (c.family != kUnitVelocitySlowness) return false;
    isSlowness = false;
    if (c.canonical == "m/s") factor = 1.0f;
    else if (c.canonical == "ft/s") factor = 0.3048f;
    else if (c.canonical == "m/min") factor = 1.0f / 60.0f;
    else if (c.canonical == "ft/min") factor = 0.00508f;
    else if (c.canonical == "us/m") {
        factor = 1000000.0f;
        isSlowness = true;
    } else if (c.canonical == "us/ft") {
        factor = 304800.0f;
        isSlowness = true;
    } else {
        return false;
    }
    return true;
}

std::vector<std::string> ValidateSonicVelocity(const CStrataquillDoc& doc, const CParamValues& v) {
    using namespace velocity_keys;
    std::vector<std::string> m;
    if (v.Index(WaveTraceKey(0)) < 0 || v.Index(WaveTraceKey(1)) < 0)
        m.push_back("Error: you must select at least two sonic traces.");
    const CTrace* caliper = v.Index(kCaliper) >= 0 ? doc.TraceAt(size_t(v.Index(kCaliper))) : nullptr;
    const CTrace* fluid = v.Index(kFluid) >= 0 ? doc.TraceAt(size_t(v.Index(kFluid))) : nullptr;
    if (!caliper) m.push_back("Error: you must select a borehole diameter trace.");
    if (!fluid) m.push_back("Error: you must select a fluid velocity trace.");
    float f = 1.0f;
    bool slowness = false;
    if (caliper && !DiameterUnitFactor(caliper->units, f))
        m.push_back("Error: Diameter trace units must be of type length.");
    if (fluid && !FluidVelocityUnitFactor(fluid->units, f, slowness)) {
        m.push_back("Error: Fluid velocity trace units must be of type velocity-slowness.");
        return m;
    }
    // Values that would leave the scan without a slowness axis.
    if (!(v.Number(kMaxSlowness) > 0.0)) m.push_back("Error: The maximum slowness must be greater than zero.");
    int last = -1;
    for (int k = 0; k < 5; ++k)
        if (v.Index(WaveTraceKey(k)) >= 0) last = k;
    const int first = v.Index(WaveTraceKey(0)) >= 0 ? 0 : -1;
    if (first == 0 && last > 0 && v.Number(OffsetKey(0)) == v.Number(OffsetKey(last)))
        m.push_back("Error: The first and last TX-RX offsets must differ.");
    return m;
}

}  // namespace sq
