#pragma once
// A cased borehole with near and far waveforms whose casing arrivals have known
// amplitudes, for the cement bond log's tests.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SonicPropsTestUtil.h"

namespace sq::test {

using Given = std::vector<std::pair<std::string, std::string>>;

// The steel arrival (us) for a fluid velocity (m/s), caliper (m) and offset (m), from
// the refraction geometry: the fluid path at the critical angle, then along the casing.
inline double SteelArrival(double vf, double caliper, double offset) {
    const double s = 0.00018700787;
    const double theta = std::asin(vf * s);
    const double g = caliper - 0.0381;
    return (g / (std::cos(theta) * vf) + (std::fabs(offset) - std::tan(theta) * g) * s) * 1e6;
}

// A waveform (2 us sampling, from t = 0) with a casing arrival of `amplitude` counts
// peak to peak 10..60 us after `arrival`, and a stronger formation arrival after the
// 100 us window.
inline std::vector<uint16_t> CasingWave(double arrival, int amplitude) {
    std::vector<uint16_t> w(500, 2048);
    const int start = static_cast<int>(std::lround(arrival));
    for (int t = start + 10; t < start + 60; t += 2)
        w[static_cast<size_t>(t / 2)] = static_cast<uint16_t>(2048 + ((t / 2) % 2 ? amplitude / 2 : -amplitude / 2));
    for (int t = start + 140; t < start + 200; t += 2)
        w[static_cast<size_t>(t / 2)] = static_cast<uint16_t>((t / 2) % 2 ? 4000 : 100);
    return w;
}

// Four depths in a cased hole: 200 counts where the cement is bonded (depth 10),
// 2000 free (depth 11), 1100 half bonded (12), and 2000 with a missing fluid velocity (13).
struct CCasedHole {
    CStrataquillDoc doc;
    std::vector<float> depths = DepthRange(10.0f, 1.0f, 4);
    double nearArrival = SteelArrival(1500.0, 0.2, 3 * 0.3048);
    double farArrival = SteelArrival(1500.0, 0.2, 4 * 0.3048);
    CCasedHole() {
        AddLine(doc, "VF", "FT/S", depths, {4921.26f, 4921.26f, 4921.26f, NullValue});  // 1500 m/s
        AddConstant(doc, "CAL", "mm", depths, 200.0f);
        std::vector<std::vector<uint16_t>> nearWaves, farWaves;
        for (int a : {200, 2000, 1100, 2000}) {
            nearWaves.push_back(CasingWave(nearArrival, a));
            farWaves.push_back(CasingWave(farArrival, a));
        }
        AddSonic(doc, "Near", depths, nearWaves, 2, 0, 2);
        AddSonic(doc, "Far", depths, farWaves, 2, 0, 3);
    }
    Given Inputs() const {
        return {{"Fluid Velocity Trace", "VF"}, {"Caliper Trace", "CAL"}, {"Near Waveform Trace", "Near"},
                {"Far Waveform Trace", "Far"},  {"Enter depth exhibiting the completely bonded case", "10"},
                {"Enter depth exhibiting the completely unbonded case", "11"}};
    }
};

}  // namespace sq::test
