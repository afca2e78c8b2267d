#include <gtest/gtest.h>

#include <cmath>

#include "SonicPropsTestUtil.h"
#include "canvas/RecordingCanvas.h"
#include "sonic/FrequencyProcess.h"

using namespace sq;
using namespace sq::test;

namespace {

// A waveform of n samples: a sine of `cycles` periods per `window` samples around 2048.
std::vector<uint16_t> Sine(size_t n, double cyclesPerSample, double amplitude) {
    std::vector<uint16_t> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = static_cast<uint16_t>(std::lround(2048.0 + amplitude * std::sin(2.0 * M_PI * cyclesPerSample * double(i))));
    return w;
}

TEST(FrequencyContent, APureSinePeaksAtItsFrequencyInEveryColumn) {
    // 4 us sampling (250 kHz), 64-sample windows: rows 3906.25 Hz apart. A sine at
    // 5 rows (19531.25 Hz) and one between rows 2 and 3 (10 kHz, which spreads).
    for (double hz : {19531.25, 10000.0}) {
        SCOPED_TRACE(hz);
        CStrataquillDoc doc;
        CSonicTrace* t = AddSonic(doc, "RX", {100.0f}, {Sine(450, hz * 4e-6, 1500.0)}, 4, 11);
        CFrequencyImage im;
        ASSERT_TRUE(ComputeFrequencyImage(*t, 0, 64, 0.0f, 0.0f, im));
        EXPECT_EQ(im.rows, 16);
        EXPECT_EQ(im.columns, (450 - 64) / 8);
        EXPECT_EQ(im.image.size(), 49u);  // o = 0, 8, ... < 386: one more than shown
        EXPECT_FLOAT_EQ(im.xStart, 32 * 4 + 110);
        EXPECT_FLOAT_EQ(im.xEnd, (450 - 32) * 4 + 110);
        EXPECT_FLOAT_EQ(im.yMaximum, 62500.0f);
        const int expected = static_cast<int>(std::lround(hz / 3906.25));
        uint16_t largest = 0;
        for (const auto& column : im.image) {
            const auto peak = std::max_element(column.begin(), column.end()) - column.begin();
            EXPECT_NEAR(peak, expected, hz == 10000.0 ? 1 : 0);
            largest = std::max(largest, *std::max_element(column.begin(), column.end()));
        }
        EXPECT_EQ(largest, 4090);  // scaled to the image's largest value
    }
}

TEST(FrequencyContent, PowerOfTheUnnormalisedTransformTruncated) {
    // Sines of 0.2 and 0.1 full scale on rows 4 and 2 of a 32-sample window:
    // |X_4| = 0.2 * 32 / 2, P_4 = 10.24 -> 10; P_2 = 2.56 -> 2. Scaled so that 10 is
    // 4090, row 2 shows 2 * 4090 / 10 = 818.
    CStrataquillDoc doc;
    std::vector<uint16_t> wave(40);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<uint16_t>(2048 + std::lround(409.6 * std::sin(2 * M_PI * 4 * i / 32.0) +
                                                           204.8 * std::cos(2 * M_PI * 2 * i / 32.0)));
    CSonicTrace* t = AddSonic(doc, "RX", {1.0f}, {wave}, 2, 0);
    CFrequencyImage im;
    ASSERT_TRUE(ComputeFrequencyImage(*t, 0, 32, 0.0f, 0.0f, im));
    ASSERT_EQ(im.image.size(), 1u);  // o = 0 only (< 40 - 32)
    EXPECT_EQ(im.columns, 1);
    EXPECT_EQ(im.image[0][4], 4090);
    EXPECT_EQ(im.image[0][2], 818);
    EXPECT_EQ(im.image[0][1], 0);
    EXPECT_FLOAT_EQ(im.yMaximum, 125000.0f);
    // No waveform at that index, or a window that is no power of two: nothing.
    EXPECT_FALSE(ComputeFrequencyImage(*t, 1, 32, 0.0f, 0.0f, im));
    EXPECT_FALSE(ComputeFrequencyImage(*t, 0, 24, 0.0f, 0.0f, im));
}

TEST(FrequencyContent, DrawingPlacesCellsAndGrid) {
    CFrequencyImage im;
    im.rows = 2;
    im.columns = 2;
    im.image = {{4090, 0}, {2048, 100}};
    im.xStart = 150.0f;
    im.xEnd = 550.0f;
    im.yMaximum = 250.0f;
    CRecordingCanvas canvas;
    DrawFrequencyImage(canvas, im);
    std::vector<CRecordingCanvas::Item> cells;
    for (const auto& it : canvas.items)
        if (it.op == CRecordingCanvas::Op::FillRect) cells.push_back(it);
    ASSERT_EQ(cells.size(), 4u);
    // Row 0 from y -475 to -325 (450 / 3 high), columns at x 26 and 401.
    EXPECT_EQ(cells[0].rect.left, 26);
    EXPECT_EQ(cells[0].rect.right, 401);
    EXPECT_EQ(cells[0].rect.bottom, -475);
    EXPECT_EQ(cells[0].rect.top, -325);
    EXPECT_EQ(cells[0].color, Rgb(255, 0, 128));         // 4090: red
    EXPECT_EQ(cells[1].color, Rgb(128, 127, 128));       // 2048
    EXPECT_EQ(cells[2].color, Rgb(0, 255, 128));         // 0: green
    EXPECT_EQ(cells[2].rect.bottom, -325);
    EXPECT_EQ(cells[2].rect.top, -175);
    // Grid: frequencies 0, 10, ..., 250 (g = 10), times 200, 300, 400, 500 (g = 100).
    int horizontal = 0, vertical = 0;
    for (const auto& it : canvas.items) {
        if (it.op != CRecordingCanvas::Op::LineTo) continue;
        if (it.points[0].y == it.points[1].y) {
            ++horizontal;
            EXPECT_EQ(it.points[0].x, 25);
            EXPECT_EQ(it.points[1].x, 775);
        } else {
            ++vertical;
            EXPECT_EQ(it.points[0].y, -30);
            EXPECT_EQ(it.points[1].y, -475);
        }
    }
    EXPECT_EQ(horizontal, 26);
    EXPECT_EQ(vertical, 4);
}

TEST(FrequencyContent, DialogChecksAndTheWindowList) {
    CStrataquillDoc empty;
    AddConstant(empty, "GR", "API", {1.0f}, 1.0f);
    CMethodRun r = RunMethod(empty, "frequency-content", {});
    EXPECT_EQ(r.outcome.messages, (std::vector<std::string>{"Error: no sonic logs available."}));

    CStrataquillDoc doc;
    AddSonic(doc, "RX", {1.0f}, {std::vector<uint16_t>(40, 2048)}, 2, 0);
    const CMethod* m = FindMethod("frequency-content");
    ASSERT_NE(m, nullptr);
    // 2 us sampling, 40 samples: 2^k x 2 us for 2^k <= 40.
    const auto specs = m->Params(&doc);
    EXPECT_EQ(specs[1].choices, (std::vector<std::string>{"4 us", "8 us", "16 us", "32 us", "64 us"}));
    r = RunMethod(doc, "frequency-content", {});
    EXPECT_EQ(r.outcome.messages,
              (std::vector<std::string>{"Error: you must select a trace.", "Error: you must select a window."}));
    // The third entry (16 us) analyses windows of 8 samples: 16 us at 2 us sampling.
    r = RunMethod(doc, "frequency-content", {{"Trace to analyze:", "RX"}, {"Window Length:", "16 us"}});
    ASSERT_EQ(r.outcome.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(r.messages);
    const auto& res = r.outcome.result.results.members;
    ASSERT_GE(res.size(), 2u);
    EXPECT_EQ(res[1].key, "window");
    EXPECT_EQ(res[1].value.number, 8.0);
}

}  // namespace
