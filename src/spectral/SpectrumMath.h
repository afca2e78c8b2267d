#pragma once
// The arithmetic of gamma spectra shared by the spectrum job and the calibration
// models: expanding spectra to 1024 channels, rebinning them onto the common energy
// axis, window count rates, the two-point energy calibration that drifts with time or
// temperature, and the rounding of the plot's count-rate scale.
#include <cstddef>
#include <string>
#include <vector>

namespace sq {

// The common energy axis of basis spectra: 1024 channels from 0 to 3000 keV.
inline constexpr int kCommonChannels = 1024;
inline constexpr double kCommonKevPerChannel = 3000.0 / 1024.0;  // 2.9296875

// A spectrum of 256, 512 or 1024 channels spread over 1024 channels, each channel
// shared evenly among the channels it becomes (the total count rate is kept). Any
// other length that divides 1024 is spread the same way; a length that does not
// divide 1024 (or is 0) gives an empty vector.
std::vector<float> ExpandTo1024(const std::vector<float>& spectrum);

// Moves a 1024-channel spectrum recorded from `left` to `right` keV onto the common
// axis: each output channel takes the overlap-weighted input channels under it, and
// channels below `cutoff` keV become 0. A spectrum already on the common axis (whole
// parts of the ends 0 and 3000) is left as it is, without the cutoff.
void RebinToCommonAxis(std::vector<float>& spectrum, float left, float right, float cutoff);

// The count rate of the window [lower, upper] keV on a spectrum in counts per second
// whose channels span energyMin..energyMax; rawLength is the channel count used to map
// energies to channels (the stored spectrum's length). Channels outside the spectrum
// are passed over. counts (may be null) receives rate x liveTime.
float WindowRate(const std::vector<float>& spectrum, size_t rawLength, float energyMin, float energyMax, float lower,
                 float upper, float liveTime, float* counts = nullptr);

// The plot's top count rate rounded to one significant digit (0.37 -> 0.4,
// 2.5 -> 3, 1500 -> 2000). Values of 0 or below are returned unchanged.
float RoundPlottingScale(float scale);

// A two-point energy calibration at each of two times (or temperatures): gain and
// offset per point, and their straight-line drift between the two.
struct CEnergyCalibration {
    float gslope = 0.0f, gintercept = 0.0f, oslope = 0.0f, ointercept = 0.0f;

    // Bins b1, b2 with energies e1, e2 at time/temperature x1; bins c1, c2 with
    // energies f1, f2 at x2. False (and nothing set) when two bins of one point are
    // equal: the gain is then undefined. Equal x1 and x2 give a calibration without
    // drift, from the first point.
    bool Make(int b1, int b2, float e1, float e2, float x1, int c1, int c2, float f1, float f2, float x2);
    // The energies of the ends of an n-channel spectrum taken at x.
    void RangeAt(float x, size_t n, float& energyMin, float& energyMax) const;
};

// "%..." formatting into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sq
