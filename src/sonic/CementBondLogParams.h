#pragma once
// The cement bond log dialog's controls as method parameters (keys are the labels),
// shared by the methods and the dialog.
#include <vector>

#include "document/MethodParams.h"
#include "sonic/CementBondLog.h"

namespace sq {

inline constexpr const char* kCblBondedDepthKey = "Enter depth exhibiting the completely bonded case";
inline constexpr const char* kCblUnbondedDepthKey = "Enter depth exhibiting the completely unbonded case";
inline constexpr const char* kCblFluidVelocityKey = "Fluid Velocity Trace";
inline constexpr const char* kCblCaliperKey = "Caliper Trace";
inline constexpr const char* kCblNearKey = "Near Waveform Trace";
inline constexpr const char* kCblFarKey = "Far Waveform Trace";
inline constexpr const char* kCblNearOffsetKey = "Near TX-RX Offset";
inline constexpr const char* kCblFarOffsetKey = "Far TX-RX Offset";
inline constexpr const char* kCblOffsetUnitsKey = "Offset Units";
inline constexpr const char* kCblBondedAmplitudeKey = "Completely bonded amplitude";
inline constexpr const char* kCblUnbondedAmplitudeKey = "Unbonded amplitude";
inline constexpr const char* kCblWindowKey = "Window length (us)";
inline constexpr const char* kCblModelKey = "Name";

class CStrataquillDoc;

// The parameters; withModel adds the current model's amplitudes and the model name. In a
// metre document the offsets default to metres.
std::vector<CParamSpec> CementBondLogParamSpecs(bool withModel, const CStrataquillDoc* doc = nullptr);
CCementBondParams CementBondLogParamsFrom(const CParamValues& values);

}  // namespace sq
