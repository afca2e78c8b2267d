/*
 * Tests the band-pass filter at two levels: the gains of the designed coefficients, then the
 * effect on whole waveforms. Sines builds 12-bit test signals from known frequencies, and the
 * expected result is built the same way from the parts that should survive. MaxErrorInTheMiddle
 * compares the two away from the ends. BandPassFilter works in place, so the tests keep a copy of
 * the input or rebuild it. Its frequency arguments are the low-pass cutoff first, then the
 * high-pass cutoff, in kHz.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "sonic/BandPassFilter.h"

using namespace sq;

namespace {

// Sum of sines a_i sin(2 pi f_i t) around a base level, t = k * dt (µs), f in kHz.
std::vector<uint16_t> Sines(size_t n, int dt, double base, std::vector<std::pair<double, double>> parts) {
    std::vector<uint16_t> s(n);
    for (size_t k = 0; k < n; ++k) {
        // kHz times microseconds is a thousandth of a cycle, hence 1e-3: 10 kHz at 10 us advances
        // 0.1 cycle per sample.
        double v = base;
        for (auto [f, a] : parts) v += a * std::sin(2.0 * std::numbers::pi * f * 1e-3 * k * dt);
        // Limited to 0..4095 before the cast, since a negative value would not fit an unsigned
        // sample.
        s[k] = static_cast<uint16_t>(std::lround(std::clamp(v, 0.0, 4095.0)));
    }
    return s;
}

double Mean(const std::vector<uint16_t>& s) {
    return std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size());
}

// Largest deviation of the filtered waveform from the expected one over the middle
// samples; the filter gives sample k the value of the input at k + 1.
double MaxErrorInTheMiddle(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want) {
    double err = 0.0;
    // Leaves out 120 samples at both ends, where the filter lacks real neighbours, and keeps k + 1
    // in range. For 512 samples k runs from 120 to 391. Inputs of 240 samples or fewer compare
    // nothing and return 0.
    for (size_t k = 120; k + 120 < got.size(); ++k)
        err = std::max(err, std::abs(double(got[k]) - double(want[k + 1])));
    return err;
}

TEST(BandPassDesign, PassAndStopGains) {
    // Cutoffs are fractions of the sampling rate, so 0.5 is Nyquist: the low-pass there passes
    // everything and the high-pass nothing.
    const FilterCoefficients all = DesignFirFilter(0.5, false);
    const FilterCoefficients none = DesignFirFilter(0.5, true);
    const FilterCoefficients low = DesignFirFilter(0.1, false);
    const FilterCoefficients high = DesignFirFilter(0.1, true);
    for (int i = 0; i < kFilterTaps; ++i) {
        EXPECT_NEAR(low[i], low[kFilterTaps - 1 - i], 1e-12);  // linear phase
        EXPECT_DOUBLE_EQ(none[i], 0.0);
    }
    // Magnitude of the frequency response at f cycles per sample, summed directly from the
    // coefficients.
    auto gainAt = [](const FilterCoefficients& h, double f) {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < kFilterTaps; ++i) {
            re += h[i] * std::cos(2.0 * std::numbers::pi * f * i);
            im += h[i] * std::sin(2.0 * std::numbers::pi * f * i);
        }
        return std::hypot(re, im);
    };
    EXPECT_NEAR(gainAt(all, 0.0), 1.0, 0.02);
    EXPECT_NEAR(gainAt(all, 0.25), 1.0, 0.02);
    EXPECT_NEAR(gainAt(low, 0.02), 1.0, 0.02);
    EXPECT_LT(gainAt(low, 0.2), 0.01);
    EXPECT_LT(gainAt(high, 0.0), 0.01);
    EXPECT_LT(gainAt(high, 0.02), 0.01);
    EXPECT_NEAR(gainAt(high, 0.3), 1.0, 0.02);
}

TEST(BandPassFilter, FirstSampleIsTheLimitedMean) {
    struct Case {
        std::vector<uint16_t> wave;
        double fL, fH;
        int dt;
    };
    std::vector<Case> cases = {
        {Sines(300, 10, 2047.6, {{8.0, 900.0}, {1.0, 300.0}}), 20.0, 3.0, 10},
        {Sines(300, 4, 1000.0, {{30.0, 700.0}}), 0.0, 10.0, 4},
        {Sines(80, 10, 3000.0, {{5.0, 1000.0}}), 15.0, 0.0, 10},
        {std::vector<uint16_t>(120, 5000), 20.0, 2.0, 10},  // over the range: limited to 4095
        {std::vector<uint16_t>(120, 0), 20.0, 2.0, 10},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        auto s = cases[i].wave;
        // Taken before the call, which overwrites s.
        const double mean = Mean(s);
        ASSERT_TRUE(BandPassFilter(s, cases[i].fL, cases[i].fH, cases[i].dt));
        // The cast truncates, so a mean of 2047.6 would give 2047; the 5000 case gives 4095.
        EXPECT_EQ(s[0], static_cast<uint16_t>(std::min(mean, 4095.0))) << "case " << i;
    }
}

TEST(BandPassFilter, RecoversASineWithinThePassBand) {
    const int dt = 10;  // 100 kHz sampling, Nyquist 50 kHz
    const auto in = Sines(512, dt, 2048.0, {{10.0, 1000.0}});
    auto s = in;
    ASSERT_TRUE(BandPassFilter(s, 25.0, 2.0, dt));
    EXPECT_LE(MaxErrorInTheMiddle(s, in), 15.0);

    // The same sine outside the band (below the high-pass, then above the low-pass) is removed.
    for (double fLow : {3.0, 6.0}) {
        auto t = in;
        // First a low-pass at 3 kHz with a high-pass at 20 kHz, both of which reject 10 kHz; then
        // a low-pass at 6 kHz alone, as 0 leaves the high-pass out.
        const double fHigh = fLow == 3.0 ? 20.0 : 0.0;
        ASSERT_TRUE(BandPassFilter(t, fLow, fHigh, dt));
        // With no parts, Sines gives a constant: removing the wave must leave the mean level, not
        // zero.
        const auto flat = Sines(512, dt, Mean(in), {});
        EXPECT_LE(MaxErrorInTheMiddle(t, flat), 20.0) << fLow;
    }
}

TEST(BandPassFilter, HighPassAloneKeepsTheFastAndRemovesTheSlow) {
    const int dt = 10;
    const auto in = Sines(600, dt, 2048.0, {{0.5, 800.0}, {20.0, 400.0}});
    auto s = in;
    ASSERT_TRUE(BandPassFilter(s, 0.0, 5.0, dt));  // low-pass at Nyquist: passes everything
    // The base is the mean of the whole input, because the high-pass must take out the 0.5 kHz
    // wave but keep the level.
    const auto fastOnly = Sines(600, dt, Mean(in), {{20.0, 400.0}});
    EXPECT_LE(MaxErrorInTheMiddle(s, fastOnly), 20.0);
    // The slow wave alone would have moved samples by up to 800.
    EXPECT_GT(MaxErrorInTheMiddle(in, fastOnly), 700.0);
}

TEST(BandPassFilter, ShortWaveformsStayInsideAndKeepAConstant) {
    for (size_t n : {1, 2, 5, 50, 51, 52, 200}) {
        std::vector<uint16_t> s(n, 1234);
        ASSERT_TRUE(BandPassFilter(s, 20.0, 2.0, 10));
        // Exact equality at every sample, ends included: a filter that read zeros past the ends
        // would pull the level down there.
        for (size_t k = 0; k < n; ++k) ASSERT_EQ(s[k], 1234) << n << " at " << k;

        auto wave = Sines(n, 10, 2000.0, {{7.0, 1500.0}});
        ASSERT_TRUE(BandPassFilter(wave, 20.0, 2.0, 10));
        // The input is generated again because wave now holds the filtered samples.
        EXPECT_EQ(wave[0], static_cast<uint16_t>(Mean(Sines(n, 10, 2000.0, {{7.0, 1500.0}})))) << n;
        for (uint16_t v : wave) ASSERT_LE(v, 4095);
    }
}

TEST(BandPassFilter, NothingIsDoneWithoutAFilterOrAnInterval) {
    const auto in = Sines(100, 10, 2048.0, {{10.0, 500.0}});
    std::vector<uint16_t> empty;
    EXPECT_FALSE(BandPassFilter(empty, 10.0, 2.0, 10));
    // One copy goes through all three refused calls, so the final comparison shows that none of
    // them touched it.
    auto s = in;
    EXPECT_FALSE(BandPassFilter(s, 0.0, 0.0, 10));
    EXPECT_FALSE(BandPassFilter(s, 10.0, 2.0, 0));
    EXPECT_FALSE(BandPassFilter(s, 10.0, 2.0, -5));
    EXPECT_EQ(s, in);
}

}  // namespace
