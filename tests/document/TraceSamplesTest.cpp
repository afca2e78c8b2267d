/*
 * Covers reading and editing the samples of line and image traces. Stored depths are converted to
 * the display unit by DepthAt, and MeanStep gives the typical spacing that decides how far from a
 * sample FindBracket still answers. Values are then read between samples, with missing ones kept
 * as gaps. Most tests build their trace with MakeLine and run a table of queries against it.
 */
#include <gtest/gtest.h>

#include "document/ImageTrace.h"
#include "document/LineTrace.h"

using namespace sq;

namespace {
// The vectors are set directly, without AppendSample, so a test can give depths and values of
// different lengths.
CLineTrace MakeLine(std::vector<float> depths, std::vector<float> values, int32_t unit = kMeters) {
    CLineTrace t("T", 0, 0, 0, 0, 100, "");
    t.verticalUnit = unit;
    t.depths = std::move(depths);
    t.values = std::move(values);
    return t;
}
}  // namespace

TEST(TraceSamples, DepthAtConvertsStoredUnits) {
    CLineTrace feet = MakeLine({100.0f}, {1}, kFeet);
    EXPECT_FLOAT_EQ(feet.DepthAt(0), 328.084f);
    CLineTrace hours = MakeLine({120.0f}, {1}, kHours);
    EXPECT_FLOAT_EQ(hours.DepthAt(0), 2.0f);
    // An index past the end gives 0 and reads nothing, and so do the first and last depth of an
    // empty trace.
    EXPECT_EQ(hours.DepthAt(5), 0.0f);
    CLineTrace empty = MakeLine({}, {});
    EXPECT_EQ(empty.FirstDepth(), 0.0f);
    EXPECT_EQ(empty.LastDepth(), 0.0f);
}

TEST(TraceSamples, MeanStepCases) {
    // The span is divided by the number of samples, not of intervals, so 0 to 3 over four samples
    // gives 0.75, negative when depths decrease. One sample or point data falls back to 0.01 m or
    // 0.1 s in the display unit, and several samples at one depth to 0.05 m, which is 0.164042 ft.
    struct Case {
        std::vector<float> depths;
        int32_t unit;
        bool points;
        float expected;
    } cases[] = {
        {{5.0f}, kFeet, false, 0.032808397f},
        {{1.0f, 1.0f, 1.0f}, kFeet, false, 0.164042f},
        {{0, 1, 2, 3}, kMeters, false, 0.75f},
        {{3, 2, 1, 0}, kMeters, false, -0.75f},
        {{0, 1, 2, 3}, kMeters, true, 0.01f},
        {{0.0f}, kSeconds, false, 0.1f},
        {{0.0f}, kDays, false, 0.0000011574074f},
        {{0.0f}, 9, false, 0.01f},
    };
    for (const auto& c : cases) {
        CLineTrace t = MakeLine(c.depths, std::vector<float>(c.depths.size(), 1.0f), c.unit);
        t.pointData = c.points;
        EXPECT_FLOAT_EQ(t.MeanStep(), c.expected) << "unit " << c.unit << " n " << c.depths.size();
    }
}

// The result is 0 on a sample, 1 between samples or just outside them, and -1 when nothing is
// near. With a mean step of 0.75, a query at -1 still gets the first pair while -2 does not.
TEST(TraceSamples, FindBracketCases) {
    CLineTrace t = MakeLine({0, 1, 2, 3}, {10, 20, 30, 40});
    struct Case {
        float d;
        int result, lo, hi;
    } cases[] = {
        {1.5f, 1, 1, 2}, {2.0f, 0, 2, 3}, {0.0f, 0, 0, 1}, {3.0f, 0, 3, 3},
        {10.0f, -1, -99, -99}, {3.5f, 1, 2, 3}, {-1.0f, 1, 0, 1}, {-2.0f, -1, -99, -99},
    };
    for (const auto& c : cases) {
        // The -99 marks rows whose result is -1, where the pair is not compared.
        int lo = -99, hi = -99;
        int r = t.FindBracket(c.d, lo, hi);
        EXPECT_EQ(r, c.result) << "d=" << c.d;
        if (c.lo != -99) {
            EXPECT_EQ(lo, c.lo) << "d=" << c.d;
            EXPECT_EQ(hi, c.hi) << "d=" << c.d;
        }
    }
    int lo, hi;
    EXPECT_EQ(MakeLine({}, {}).FindBracket(1, lo, hi), -1);
    EXPECT_EQ(MakeLine({2}, {1}).FindBracket(2, lo, hi), 0);
    // A single sample has no pair to offer, so anything but its exact depth fails.
    EXPECT_EQ(MakeLine({2}, {1}).FindBracket(2.001f, lo, hi), -1);
    EXPECT_EQ(MakeLine({0, 1}, {1, 2}).FindBracket(0.5f, lo, hi), 1);
}

TEST(TraceSamples, FindBracketOnLongTraceUsesStrides) {
    // 20,000 samples every 0.01 m: the coarse passes must land on the right pair.
    std::vector<float> d, v;
    for (int i = 0; i < 20000; ++i) {
        d.push_back(i * 0.01f);
        v.push_back(static_cast<float>(i));
    }
    CLineTrace t = MakeLine(d, v);
    for (int k : {1, 777, 12345, 19990}) {
        int lo, hi;
        // 0.004 m is less than half of the 0.01 m step, so the query lies strictly between k and k
        // + 1.
        float q = t.DepthAt(k) + 0.004f;
        ASSERT_EQ(t.FindBracket(q, lo, hi), 1) << k;
        EXPECT_EQ(lo, k);
        EXPECT_EQ(hi, k + 1);
        // The query is taken from DepthAt, not computed again, so that it equals the stored float
        // exactly.
        EXPECT_EQ(t.FindBracket(t.DepthAt(k), lo, hi), 0);
        EXPECT_EQ(lo, k);
    }
}

TEST(TraceSamples, FindBracketPointData) {
    CLineTrace t = MakeLine({0, 1, 2, 3}, {10, 20, 30, 40});
    t.pointData = true;  // mean step falls back to 0.01 m: only near points are found
    int lo, hi;
    EXPECT_EQ(t.FindBracket(3.0f, lo, hi), 0);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(t.FindBracket(3.015f, lo, hi), 1);
    EXPECT_EQ(lo, 2);  // the pair is moved back inside the samples
    EXPECT_EQ(hi, 3);
    // The depth lies between two samples, but point data is not joined up, so the gap has no
    // answer.
    EXPECT_EQ(t.FindBracket(1.5f, lo, hi), -1);
}

TEST(TraceSamples, ValueAtDepthInterpolatesAndKeepsGaps) {
    CLineTrace t = MakeLine({0, 1, 2, 3}, {10, 20, NullValue, 40});
    EXPECT_FLOAT_EQ(t.ValueAtDepth(0.5f), 15.0f);
    EXPECT_EQ(t.ValueAtDepth(1.5f), NullValue);  // next to a missing value
    EXPECT_EQ(t.ValueAtDepth(3.0f), 40.0f);       // exact sample after a missing one
    EXPECT_EQ(t.ValueAtDepth(20.0f), NullValue);
    // A file may carry fewer values than depths: no read past the values.
    CLineTrace shortValues = MakeLine({0, 1, 2, 3}, {1});
    EXPECT_EQ(shortValues.ValueAtDepth(2.0f), NullValue);
}

TEST(TraceSamples, ValueRangeSkipsNull) {
    float mn, mx;
    MakeLine({0, 1, 2}, {5, NullValue, 7}).ValueRange(mn, mx);
    EXPECT_EQ(mn, 5.0f);
    EXPECT_EQ(mx, 7.0f);
    MakeLine({}, {}).ValueRange(mn, mx);
    // With no valid value the minimum stays above the maximum, which tells a caller that the range
    // is empty.
    EXPECT_EQ(mn, 1000000.0f);
    EXPECT_EQ(mx, -1000000.0f);
}

TEST(TraceSamples, InsertDeleteAndFlags) {
    CLineTrace t = MakeLine({1, 2}, {10, 20});
    t.InsertSample(0, 0.5f, 5);
    // An index past the end appends the sample.
    t.InsertSample(99, 3, 30);
    EXPECT_EQ(t.depths, (std::vector<float>{0.5f, 1, 2, 3}));
    EXPECT_EQ(t.values, (std::vector<float>{5, 10, 20, 30}));
    t.DeleteSample(1);
    EXPECT_EQ(t.values, (std::vector<float>{5, 20, 30}));
    // 6 is 2 + 4, the two bits that timeAxis and pointData take between them.
    t.SetFlagWord(6);
    EXPECT_FALSE(t.hidden);
    EXPECT_TRUE(t.timeAxis);
    EXPECT_TRUE(t.pointData);
    EXPECT_EQ(t.GetFlagWord(), 6);
    EXPECT_EQ(CLineTrace("x", 0, 0, 9, 0, 1, "").color, 9u);  // index outside 0..6
    EXPECT_EQ(CLineTrace("x", 0, 0, 3, 0, 1, "").color, 0xFF0000u);
}

TEST(TraceSamples, NearestVectorAndImageDelete) {
    CImageTrace im("img", 0, 100, "");
    im.AppendVector(0.0f, std::vector<uint16_t>{1});
    im.AppendVector(1.0f, std::vector<uint16_t>{2});
    im.AppendVector(2.0f, std::vector<uint16_t>{3});
    // This check stops the test before the null result would be dereferenced below.
    ASSERT_NE(im.NearestVector(0.5f), nullptr);
    EXPECT_EQ((*im.NearestVector(0.5f))[0], 2);  // halfway: the deeper one
    EXPECT_EQ((*im.NearestVector(1.2f))[0], 2);
    EXPECT_EQ(im.NearestVector(50.0f), nullptr);
    im.DeleteSample(0);
    EXPECT_EQ(im.depths.size(), 2u);
    // Depths and vectors are matched by index, so a delete has to shorten both.
    EXPECT_EQ(im.vectors.size(), 2u);
    EXPECT_FLOAT_EQ(im.plotRatio, 10.0f * 100.0f / 1.0f);
}
