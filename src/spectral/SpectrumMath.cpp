/*
 * Plain arithmetic on vectors of count rates, with no stored state except the four coefficients
 * that CEnergyCalibration::Make sets and RangeAt reads. RebinToCommonAxis leaves a vector of any
 * length but 1024 untouched, so a shorter spectrum has to pass through ExpandTo1024 first.
 * Unusable input gives an empty or unchanged result, a zero rate or false, and no message.
 */
#include "spectral/SpectrumMath.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace sq {

std::vector<float> ExpandTo1024(const std::vector<float>& spectrum) {
    const size_t n = spectrum.size();
    if (n == 0 || n > static_cast<size_t>(kCommonChannels) || kCommonChannels % n != 0) return {};
    const size_t f = kCommonChannels / n;
    if (f == 1) return spectrum;
    // With 256 channels f is 4, so a channel of 8 cps becomes four channels of 2 cps.
    const float share = 1.0f / static_cast<float>(f);
    std::vector<float> out(kCommonChannels);
    for (size_t q = 0; q < n; ++q)
        for (size_t k = 0; k < f; ++k) out[q * f + k] = spectrum[q] * share;
    return out;
}

void RebinToCommonAxis(std::vector<float>& spectrum, float left, float right, float cutoff) {
    if (std::floor(left) == 0.0f && std::floor(right) == 3000.0f) return;
    if (spectrum.size() != static_cast<size_t>(kCommonChannels) || !(right > left)) return;
    // A copy is needed because the loop overwrites spectrum while later channels still read the
    // old values.
    const std::vector<float> in = spectrum;
    const double scale = kCommonChannels / (static_cast<double>(right) - left);
    auto inputAt = [&](double q) -> float {
        return q >= 0.0 && q < kCommonChannels ? in[static_cast<size_t>(q)] : 0.0f;
    };
    for (int i = 0; i < kCommonChannels; ++i) {
        // The lower edge of the output channel decides: at a cutoff of 200, channel 68 (from 199.2
        // keV) is cleared and channel 69 (from 202.1 keV) is kept.
        if (kCommonKevPerChannel * i < cutoff) {
            spectrum[static_cast<size_t>(i)] = 0.0f;
            continue;
        }
        // g and m are the edges of output channel i in input channels. For a spectrum from 0 to
        // 1500 keV, channel 10 runs from 20 to 22 and so sums inputs 20 and 21.
        const double g = (kCommonKevPerChannel * i - left) * scale;
        const double m = (kCommonKevPerChannel * (i + 1) - left) * scale;
        const double fg = std::floor(g), fm = std::floor(m);
        double sum = 0.0;
        // When g is whole and the range reaches further channels, this adds nothing and the loop
        // below takes that channel in full, so it is not counted twice.
        if (g < kCommonChannels) sum += inputAt(fg) * (fm == fg ? m - g : std::ceil(g) - g);
        const double from = std::max(std::ceil(g), 0.0), to = std::min(fm, double(kCommonChannels));
        for (double q = from; q < to; q += 1.0) sum += inputAt(q);
        // The partly covered channel at the top of the range; any input channel may
        // be it (the top channel 1023 included).
        if (fm > fg && m != fm) sum += inputAt(fm) * (m - fm);
        spectrum[static_cast<size_t>(i)] = static_cast<float>(sum);
    }
}

float WindowRate(const std::vector<float>& spectrum, size_t rawLength, float energyMin, float energyMax, float lower,
                 float upper, float liveTime, float* counts) {
    const double d = static_cast<double>(energyMax) - energyMin;
    float rate = 0.0f;
    if (d != 0.0 && std::isfinite(d)) {
        const double n = static_cast<double>(rawLength);
        // Edges are rounded to the nearest channel and both ends are included. For 1024 channels
        // over 0 to 3000 keV, a window of 1370 to 1570 sums channels 468 to 536.
        const double first = std::trunc(n * (lower - energyMin) / d + 0.5);
        const double last = std::trunc(n * (upper - energyMin) / d + 0.5);
        const double lo = std::max(first, 0.0);
        const double hi = std::min(last, static_cast<double>(spectrum.size()) - 1.0);
        for (double i = lo; i <= hi; i += 1.0) rate += spectrum[static_cast<size_t>(i)];
    }
    if (counts) *counts = rate * liveTime;
    return rate;
}

float RoundPlottingScale(float scale) {
    if (!(scale > 0.0f) || !std::isfinite(scale)) return scale;
    float s = scale;
    int e = 0;
    // The limits lie slightly outside 1 to 10, so float error in the scaling does not force an
    // extra step. 960 becomes 9.6 with e = 2, passes every k and ends as 10, which gives 1000.
    while (s > 10.1f) {
        s *= 0.1f;
        ++e;
    }
    while (s < 0.99f) {
        s *= 10.0f;
        --e;
    }
    float r = 10.0f;
    for (int k = 1; k <= 9; ++k)
        if (s < static_cast<float>(k) + 0.5f) {
            r = static_cast<float>(k);
            break;
        }
    // Powers of ten in double, so that 0.4 stays 0.4 and not 0.39999998.
    return static_cast<float>(r * std::pow(10.0, e));
}

bool CEnergyCalibration::Make(int b1, int b2, float e1, float e2, float x1, int c1, int c2, float f1, float f2,
                              float x2) {
    if (b1 == b2 || c1 == c2) return false;
    const float gain1 = (e1 - e2) / static_cast<float>(b1 - b2);
    const float offset1 = e1 - static_cast<float>(b1) * gain1;
    const float gain2 = (f1 - f2) / static_cast<float>(c1 - c2);
    const float offset2 = f1 - static_cast<float>(c1) * gain2;
    if (x1 == x2) {
        gslope = oslope = 0.0f;
    } else {
        // Gains of 3.0 at x1 = 10 and 3.3 at x2 = 25 give a slope of 0.02 and an intercept of 2.8.
        gslope = (gain1 - gain2) / (x1 - x2);
        oslope = (offset1 - offset2) / (x1 - x2);
    }
    gintercept = gain1 - gslope * x1;
    ointercept = offset1 - oslope * x1;
    return true;
}

void CEnergyCalibration::RangeAt(float x, size_t n, float& energyMin, float& energyMax) const {
    const float offset = oslope * x + ointercept;
    const float gain = gslope * x + gintercept;
    energyMin = std::ceil(offset);
    // Built on the already rounded energyMin: offset 0.2 and gain 2.93 over 1024 channels give 1
    // and 3002.
    energyMax = std::ceil(static_cast<float>(n) * gain + energyMin);
}

std::string FormatText(const char* format, ...) {
    // Longer text is cut to 1023 characters.
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

}  // namespace sq
