#pragma once
// Codes of the vertical axis and the conversion between stored (canonical) and
// display positions. Depth codes store metres, time codes store minutes.
#include <cstdint>

namespace sq {

constexpr float NullValue = -9999.99f;
inline bool IsNull(float v) { return v == NullValue; }

enum VerticalUnitCode : int32_t {
    kFeet = 0,
    kMeters = 1,
    kSeconds = 2,
    kMinutes = 3,
    kHours = 4,
    kDays = 5,
};

inline bool IsDepthUnit(int32_t code) { return code == kFeet || code == kMeters; }
inline bool IsTimeUnit(int32_t code) { return code >= kSeconds && code <= kDays; }

// Display value = stored value × factor.
inline float DisplayFactor(int32_t code) {
    switch (code) {
    case kFeet: return 3.28084f;
    case kSeconds: return 60.0f;
    case kHours: return 0.016666668f;
    case kDays: return 0.00069444446f;
    default: return 1.0f;
    }
}
inline float ToDisplay(int32_t code, float stored) { return stored * DisplayFactor(code); }

// Display value back to canonical units: feet × 0.3048, seconds ÷ 60, hours × 60,
// days × 1440; metres and minutes unchanged.
inline float ToCanonical(int32_t code, float display) {
    switch (code) {
    case kFeet: return display * 0.3048f;
    case kSeconds: return display / 60.0f;
    case kHours: return display * 60.0f;
    case kDays: return display * 1440.0f;
    default: return display;
    }
}

// Header label of the unit in the log view.
inline const char* VerticalUnitLabel(int32_t code) {
    switch (code) {
    case kFeet: return "Ft";
    case kMeters: return "Mtrs";
    case kSeconds: return "Sec";
    case kMinutes: return "Min";
    case kHours: return "Hrs";
    case kDays: return "Days";
    default: return "";
    }
}

// The unit's short symbol ("m", "ft", "s"), as readouts and scripts write it.
inline const char* VerticalUnitSymbol(int32_t code) {
    switch (code) {
    case kFeet: return "ft";
    case kMeters: return "m";
    case kSeconds: return "s";
    case kMinutes: return "min";
    case kHours: return "h";
    case kDays: return "d";
    default: return "";
    }
}

enum TraceKind : int32_t { kLineTraceKind = 0, kImageTraceKind = 1, kSonicTraceKind = 2, kSpectralTraceKind = 3 };

}  // namespace sq
