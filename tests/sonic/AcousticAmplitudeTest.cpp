/*
 * Checks the amplitude method from its arithmetic up to its input checks. The helpers
 * PeakToPeakPercent and WindowIndex are called directly first. The method is then run by name on a
 * small document with a start-time trace and three identical waveforms, so differences between
 * depths come from the window alone. The last test gives incomplete or out-of-range input and
 * expects messages and no new trace.
 */
#include <gtest/gtest.h>

#include "SonicPropsTestUtil.h"
#include "sonic/AcousticAmplitude.h"

using namespace sq;
using namespace sq::test;

namespace {

using Given = std::vector<std::pair<std::string, std::string>>;

// 100 samples at 4 us from t = 0: flat, a burst of 2000 counts peak to peak in
// samples 20..29 (80..116 us) and a stronger one of 4000 counts in samples 60..69.
std::vector<uint16_t> Burst() {
    std::vector<uint16_t> w(100, 2048);
    // Odd samples go high and even ones low, so a window needs two neighbouring samples to see the
    // full swing: 3048 - 1048 = 2000.
    for (int i = 20; i < 30; ++i) w[static_cast<size_t>(i)] = i % 2 ? 3048 : 1048;
    for (int i = 60; i < 70; ++i) w[static_cast<size_t>(i)] = i % 2 ? 4048 : 48;
    return w;
}

struct CAmplitudeDoc {
    CStrataquillDoc doc;
    std::vector<float> depths = DepthRange(50.0f, 1.0f, 3);
    CAmplitudeDoc() {
        // The three starts select the weak burst, no window and the strong burst: 80 / 4 = sample
        // 20 and 240 / 4 = sample 60.
        AddLine(doc, "Start", "us", depths, {80.0f, NullValue, 240.0f});
        AddSonic(doc, "RX1", depths, {Burst(), Burst(), Burst()}, 4, 0, 2);
    }
};

TEST(AcousticAmplitude, PeakToPeakInPercentOfFullScale) {
    const auto w = Burst();
    EXPECT_NEAR(PeakToPeakPercent(w, 20, 30), 2000.0 * 100.0 / 4095.0, 1e-4);
    EXPECT_NEAR(PeakToPeakPercent(w, 0, 100), 4000.0 * 100.0 / 4095.0, 1e-4);  // last limited to 99
    // An empty window and a negative first index both give 0 rather than an error.
    EXPECT_EQ(PeakToPeakPercent(w, 30, 30), 0.0);
    EXPECT_EQ(PeakToPeakPercent(w, -1, 30), 0.0);
    // -9999 / 4 = -2499.75, which flooring would turn into -2500.
    EXPECT_EQ(WindowIndex(-9999.0, 4), -2499);  // truncated towards zero
    // A huge time is capped, so the conversion to an integer stays in range.
    EXPECT_EQ(WindowIndex(1e300, 4), 250000000);
    // A sampling interval of 0 gives -1, an index that PeakToPeakPercent answers with 0.
    EXPECT_EQ(WindowIndex(100.0, 0), -1);
}

TEST(AcousticAmplitude, WindowFromTheStartTrace) {
    struct Case {
        const char* what;
        Given given;
        std::vector<float> values;
        // Half the transmitter-receiver offset: -3 ft is -0.9144 m, so -0.4572, and 2 m gives 1.0.
        // The last case names no offset and expects the same shift as -3 ft.
        float depthShift;  // metres
    };
    // The factor is 100 / 4095, so the bursts come to about 48.84 and 97.68 percent.
    const float first = 2000.0f * 0.024420025f, second = 4000.0f * 0.024420025f;
    const Case cases[] = {
        {"start times 80 and 240 us, 40 us long; a missing start gives no window",
         {{"Window Start Time Trace (us)", "Start"}, {"Window Length (us)", "40"}, {"TX-RX Offset", "-3"},
          {"Offset Units", "Feet"}},
         {first, 0.0f, second}, -0.4572f},
        {"fixed start 80 us, upper transmitter 2 m",
         {{"Window Start Time Offset (us)", "80"}, {"Window Length (us)", "40"}, {"TX-RX Offset", "2"},
          {"Offset Units", "Meters"}},
         {first, first, first}, 1.0f},
        {"a window of 0 us", {{"Window Start Time Trace (us)", "Start"}, {"Window Length (us)", "0"}},
         {0.0f, 0.0f, 0.0f}, -0.4572f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAmplitudeDoc a;
        Given given = c.given;
        given.push_back({"Name of New Amplitude Trace", "AMP"});
        given.push_back({"Select Sonic Waveform Trace", "RX1"});
        CMethodRun r = RunMethod(a.doc, "amplitude", given);
        ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(r.messages);
        const CLineTrace* t = LineNamed(a.doc, "AMP");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->units, "%F.S.");
        EXPECT_EQ(t->trackIndex, 2);  // the waveform trace's
        ASSERT_EQ(t->SampleCount(), 3u);
        // The rounded range of the amplitudes, not the 0 to 100 it started with.
        for (size_t i = 0; i < 3; ++i) {
            // Missing values lie outside any scale and are left out of the range check.
            if (!IsNull(t->values[i])) {
                EXPECT_TRUE(t->scaleMin <= t->values[i] && t->values[i] <= t->scaleMax) << i;
            }
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(t->values[i], c.values[i], 1e-3f) << i;
            EXPECT_NEAR(t->depths[i], a.depths[i] + c.depthShift, 1e-4f) << i;
        }
    }
}

TEST(AcousticAmplitude, DialogChecks) {
    CAmplitudeDoc a;
    CMethodRun r = RunMethod(a.doc, "amplitude", {{"Window Start Time Trace (us)", ""}});
    EXPECT_EQ(r.outcome.messages, (std::vector<std::string>{"Error: You must select a waveform trace.",
                                                            "Error: You must select a start window trace."}));
    r = RunMethod(a.doc, "amplitude", {{"Select Sonic Waveform Trace", "RX1"}, {"Window Length (us)", "10001"}});
    EXPECT_EQ(r.outcome.messages, (std::vector<std::string>{"Enter an integer between 0 and 10000."}));
    // Just past the lower limit, as 10001 above is just past the upper one.
    r = RunMethod(a.doc, "amplitude", {{"Select Sonic Waveform Trace", "RX1"}, {"TX-RX Offset", "-50.5"}});
    EXPECT_EQ(r.outcome.messages, (std::vector<std::string>{"Enter a number between -50 and 50."}));
    // Still the start trace and the waveform: none of the three runs added an output.
    EXPECT_EQ(a.doc.TraceCount(), 2u);
}

}  // namespace
