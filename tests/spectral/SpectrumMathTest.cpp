#include <gtest/gtest.h>

#include <numeric>

#include "spectral/SpectrumMath.h"

namespace sq {
namespace {

TEST(SpectrumMath, ExpandSpreadsEachChannelEvenly) {
    std::vector<float> s256(256, 0.0f);
    s256[10] = 100.0f;
    const auto e = ExpandTo1024(s256);
    ASSERT_EQ(e.size(), 1024u);
    for (int i = 0; i < 1024; ++i) EXPECT_FLOAT_EQ(e[size_t(i)], i >= 40 && i <= 43 ? 25.0f : 0.0f) << i;

    std::vector<float> s512(512);
    std::iota(s512.begin(), s512.end(), 1.0f);
    const auto f = ExpandTo1024(s512);
    ASSERT_EQ(f.size(), 1024u);
    EXPECT_FLOAT_EQ(f[20], 5.5f);
    EXPECT_FLOAT_EQ(f[21], 5.5f);
    EXPECT_FLOAT_EQ(std::accumulate(f.begin(), f.end(), 0.0f), std::accumulate(s512.begin(), s512.end(), 0.0f));

    EXPECT_EQ(ExpandTo1024(std::vector<float>(1024, 2.0f)), std::vector<float>(1024, 2.0f));
    EXPECT_TRUE(ExpandTo1024(std::vector<float>(300, 1.0f)).empty());
    EXPECT_TRUE(ExpandTo1024({}).empty());
}

std::vector<float> Ramp() {
    std::vector<float> s(1024);
    for (size_t i = 0; i < s.size(); ++i) s[i] = float((i * 37) % 101) + 1.0f;
    return s;
}

TEST(SpectrumMath, RebinLeavesTheCommonAxisAloneWithoutCutoff) {
    auto s = Ramp();
    RebinToCommonAxis(s, 0.4f, 3000.9f, 500.0f);
    EXPECT_EQ(s, Ramp());
}

TEST(SpectrumMath, RebinOfAHalfChannelShiftSplitsEvenlyAndKeepsTheTotal) {
    const auto in = Ramp();
    auto s = in;
    const float half = float(kCommonKevPerChannel / 2);
    RebinToCommonAxis(s, half, 3000.0f + half, 0.0f);
    // Output channel i covers the upper half of input i-1 and the lower half of input i.
    EXPECT_FLOAT_EQ(s[0], 0.5f * in[0]);
    for (size_t i = 1; i < 1024; ++i) EXPECT_NEAR(s[i], 0.5f * (in[i - 1] + in[i]), 1e-3f) << i;
    const double before = std::accumulate(in.begin(), in.end(), 0.0);
    const double after = std::accumulate(s.begin(), s.end(), 0.0);
    EXPECT_NEAR(after, before - 0.5 * in[1023], 1e-2);
}

TEST(SpectrumMath, RebinStretchesAWiderAxisAndAppliesTheCutoff) {
    // 1024 channels of 6 keV (0..6144 keV) onto 2.93 keV channels: each output channel
    // takes about half an input channel.
    std::vector<float> in(1024, 0.0f);
    in[100] = 10.0f;  // 600..606 keV
    auto s = in;
    RebinToCommonAxis(s, 0.0f, 6144.0f, 0.0f);
    EXPECT_NEAR(std::accumulate(s.begin(), s.end(), 0.0), 10.0, 1e-4);
    EXPECT_GT(s[205], 0.0f);
    EXPECT_EQ(s[200], 0.0f);
    auto c = in;
    RebinToCommonAxis(c, 0.0f, 6144.0f, 700.0f);
    EXPECT_EQ(std::accumulate(c.begin(), c.end(), 0.0), 0.0);  // the line lies below the cutoff
}

TEST(SpectrumMath, WindowRateSumsTheChannelsOfTheWindow) {
    // 10 channels over 0..100 keV, 1 CPS per channel index.
    std::vector<float> s = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    float counts = 0.0f;
    // 20..40 keV: channels 2..4 (both ends included).
    EXPECT_FLOAT_EQ(WindowRate(s, 10, 0.0f, 100.0f, 20.0f, 40.0f, 50.0f, &counts), 9.0f);
    EXPECT_FLOAT_EQ(counts, 450.0f);
    // Channels beyond the spectrum are passed over.
    EXPECT_FLOAT_EQ(WindowRate(s, 10, 0.0f, 100.0f, 80.0f, 200.0f, 1.0f), 17.0f);
    EXPECT_FLOAT_EQ(WindowRate(s, 10, 50.0f, 150.0f, 0.0f, 60.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(WindowRate(s, 10, 0.0f, 0.0f, 0.0f, 60.0f, 1.0f), 0.0f);  // no energy range
}

TEST(SpectrumMath, PlottingScaleKeepsOneSignificantDigit) {
    struct {
        float in, out;
    } cases[] = {{0.37f, 0.4f}, {2.5f, 3.0f}, {1500.0f, 2000.0f}, {9.6f, 10.0f}, {100.0f, 100.0f}, {1.4f, 1.0f},
                 {0.01f, 0.01f}, {10.05f, 10.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(RoundPlottingScale(c.in), c.out) << c.in;
}

TEST(SpectrumMath, CalibrationGivesTheEnergyRangeAndDrifts) {
    CEnergyCalibration c;
    ASSERT_TRUE(c.Make(0, 113, 0, 662, 10, 0, 113, 0, 662, 25));
    float lo = 0, hi = 0;
    c.RangeAt(100.0f, 512, lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 3000.0f);
    ASSERT_TRUE(c.Make(0, 226, 0, 662, 10, 0, 226, 0, 662, 25));
    c.RangeAt(0.0f, 1024, lo, hi);
    EXPECT_EQ(hi, 3000.0f);
    // A gain of 6 keV per channel at x = 0 and 7 at x = 10, offsets 0 and 20.
    ASSERT_TRUE(c.Make(0, 100, 0, 600, 0, 10, 110, 90, 790, 10));
    c.RangeAt(5.0f, 100, lo, hi);
    EXPECT_EQ(lo, 10.0f);
    EXPECT_EQ(hi, 660.0f);
    EXPECT_FALSE(c.Make(5, 5, 0, 662, 10, 0, 226, 0, 662, 25));
}

}  // namespace
}  // namespace sq
