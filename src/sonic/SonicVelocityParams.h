#pragma once
// The "Mode Velocity" dialog's controls, described once: labels (the command line's
// keys), kinds, defaults, ranges and the value names of the stored defaults.
#include <string>
#include <vector>

#include "document/MethodParams.h"

namespace sq {

namespace velocity_keys {
inline constexpr const char* kCaliper = "Borehole Diameter Trace";
inline constexpr const char* kFluid = "Fluid Velocity Trace";
inline constexpr const char* kHighPass = "High Pass Filter Frequency (KHz)  (0 = none)";
inline constexpr const char* kLowPass = "Low Pass Filter Frequency (KHz)  (0 = none)";
inline constexpr const char* kOffsetUnits = "TX-RX Depth Offset Units";
inline constexpr const char* kProbeDiameter = "Probe Diameter";
inline constexpr const char* kProbeUnits = "Probe Diameter Units";
inline constexpr const char* kWindowLength = "Window Length";
inline constexpr const char* kMultiplier = "Resolution Multiplier";
inline constexpr const char* kMaxSlowness = "Maximum Slowness";
inline constexpr const char* kMaxTime = "Maximum Time";
inline constexpr const char* kNewTraceTypes = "New Trace Types";
inline constexpr const char* kProcessingMode = "Processing Mode";
inline constexpr const char* kNoOutside = "No Semblance Outside Windows";
inline constexpr const char* kPickP = "Pick P Wave";
inline constexpr const char* kPickS = "Pick S Wave";
inline constexpr const char* kPickStoneley = "Pick Stoneley Wave";
inline constexpr const char* kNoAutoPicks = "No Automatic Picks - Use Existing Values";
inline constexpr const char* kSave = "Save Results";
// "Wave Traces 1" .. "Wave Traces 5", "TX-RX Offset 1" .. "TX-RX Offset 5" (k = 0..4).
std::string WaveTraceKey(int k);
std::string OffsetKey(int k);
}  // namespace velocity_keys

std::vector<CParamSpec> SonicVelocityParamSpecs(const CStrataquillDoc* doc = nullptr);

// The dialog's OK checks, in order (the last one ends the checks at once).
std::vector<std::string> ValidateSonicVelocity(const class CStrataquillDoc& doc, const CParamValues& values);

// Factors of a diameter unit to metres and of a fluid velocity or slowness unit to
// m/s (slowness: velocity = factor / value). False for a unit of neither kind.
bool DiameterUnitFactor(const std::string& units, float& factor);
bool FluidVelocityUnitFactor(const std::string& units, float& factor, bool& isSlowness);
inline void VelocityUnitFactors(const std::string& diameterUnits, const std::string& fluidUnits, float& diameter,
                                float& fluid, bool& isSlowness) {
    if (!DiameterUnitFactor(diameterUnits, diameter)) diameter = 1.0f;
    if (!FluidVelocityUnitFactor(fluidUnits, fluid, isSlowness)) {
        fluid = 1.0f;
        isSlowness = false;
    }
}

}  // namespace sq
