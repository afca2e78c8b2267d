#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/AutoScale.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

using namespace sq;

TEST(DocumentAutoScale, NiceBoundsTable) {
    struct Case {
        double min, max;
        double lo, hi;
    };
    const Case cases[] = {
        {3.2, 87.6, 0, 90},          // step 10
        {12, 148, 0, 160},           // step 20
        {0, 100, 0, 100},            // already round
        {0.05, 0.42, 0.05, 0.45},    // step 0.05
        {2.21, 2.64, 2.2, 2.65},
        {-80, -20, -80, -20},        // negative data
        {-12.5, 37.1, -20, 40},      // across zero
        {1670.13, 1670.88, 1670.1, 1670.9},
        {5, 5, 2.5, 7.5},            // constant: v ± |v|/2
        {-4, -4, -6, -2},
        {0, 0, -0.5, 0.5},
        {1.3e-6, 2.9e-6, 1.2e-6, 3e-6},
        {1.3e30, 8.7e30, 1e30, 9e30},
    };
    for (const auto& c : cases) {
        auto b = NiceScaleBounds(c.min, c.max);
        ASSERT_TRUE(b) << c.min << " " << c.max;
        EXPECT_NEAR(b->lo, c.lo, 1e-9 * std::max(1.0, std::fabs(c.lo))) << c.min << " " << c.max;
        EXPECT_NEAR(b->hi, c.hi, 1e-9 * std::max(1.0, std::fabs(c.hi))) << c.min << " " << c.max;
        // Always encloses the data, never degenerate.
        EXPECT_LE(b->lo, c.min);
        EXPECT_GE(b->hi, c.max);
        EXPECT_LT(b->lo, b->hi);
    }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(NiceScaleBounds(inf, 1));
    EXPECT_FALSE(NiceScaleBounds(0, std::nan("")));
    EXPECT_FALSE(NiceScaleBounds(2, 1));
}

// Many random ranges: the bounds enclose the data in at most ten round steps, and the
// float scale a trace stores still encloses its float values.
TEST(DocumentAutoScale, BoundsEncloseInFewRoundSteps) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed) / 4294967296.0;
    };
    for (int i = 0; i < 2000; ++i) {
        const double scale = std::pow(10.0, std::floor(next() * 12) - 6);
        float a = static_cast<float>((next() - 0.5) * scale), b = static_cast<float>((next() - 0.3) * scale);
        if (a > b) std::swap(a, b);
        auto bounds = NiceScaleBounds(a, b);
        ASSERT_TRUE(bounds);
        EXPECT_LE(static_cast<float>(bounds->lo), a);
        EXPECT_GE(static_cast<float>(bounds->hi), b);
        // The step is 1, 2 or 5 times a power of ten and the span at most ten steps.
        const double span = bounds->hi - bounds->lo;
        bool round = false;
        const int k0 = static_cast<int>(std::floor(std::log10(span)));
        for (int k = k0 - 2; k <= k0 + 1; ++k) {
            for (double m : {1.0, 2.0, 5.0}) {
                const double step = m * std::pow(10.0, k);
                const double n = span / step;
                if (n <= 10 + 1e-6 && std::fabs(n - std::round(n)) < 1e-6 &&
                    std::fabs(bounds->lo / step - std::round(bounds->lo / step)) < 1e-6)
                    round = true;
            }
        }
        EXPECT_TRUE(round) << a << " " << b << " -> " << bounds->lo << " " << bounds->hi;
    }
}

TEST(DocumentAutoScale, TraceScaleAndSelection) {
    CStrataquillDoc doc;
    auto add = [&](const char* name, std::vector<float> values, float lo, float hi) {
        auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, lo, hi, "");
        for (size_t i = 0; i < values.size(); ++i) t->AppendSample(float(i), values[i]);
        return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, 0));
    };
    CLineTrace* gr = add("GR", {NullValue, 12, 148, NullValue}, 0, 100);
    CLineTrace* nphi = add("NPHI", {0.05f, 0.42f}, 150, 0);  // reversed
    CLineTrace* none = add("NONE", {NullValue, NullValue}, 0, 100);
    CLineTrace* empty = add("EMPTY", {}, 0, 100);
    CLineTrace* other = add("OTHER", {1, 2}, 0, 100);  // not selected
    for (int i : {0, 1, 2, 3}) doc.header.selected[static_cast<size_t>(i)] = 1;
    EXPECT_EQ(AutoScaleSelected(doc), 2);
    EXPECT_EQ(gr->scaleMin, 0.0f);
    EXPECT_EQ(gr->scaleMax, 160.0f);
    EXPECT_EQ(nphi->scaleMin, 0.45f);  // stays reversed
    EXPECT_EQ(nphi->scaleMax, 0.05f);
    EXPECT_EQ(none->scaleMax, 100.0f);  // nothing to measure: unchanged
    EXPECT_EQ(empty->scaleMax, 100.0f);
    EXPECT_EQ(other->scaleMax, 100.0f);
    EXPECT_TRUE(doc.modified);

    CStrataquillDoc untouched;
    EXPECT_EQ(AutoScaleSelected(untouched), 0);
    EXPECT_FALSE(untouched.modified);

    CImageTrace image;
    EXPECT_FALSE(AutoScaleTrace(image));
}

// The look of a method's new curves: a rounded scale of their data and the first colour
// (Black, Red, Blue, Green, Violet, Teal) that no other visible curve of the track uses.
TEST(DocumentAutoScale, AddedCurvesGetTheirScaleAndAColourOfTheirOwn) {
    CStrataquillDoc doc;
    auto line = [&](const std::string& name, int track, int color, std::vector<float> values) {
        auto t = std::make_unique<CLineTrace>(name, 0, 0, color, 0.0f, 100.0f, "");
        for (size_t i = 0; i < values.size(); ++i) t->AppendSample(float(i), values[i]);
        return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, track));
    };
    line("GR", 0, 0, {10, 20});
    line("CAL", 0, 1, {5, 6});
    CLineTrace* hidden = line("HID", 0, 3, {1, 2});
    hidden->hidden = true;  // a hidden curve's colour is free
    line("RES", 1, 0, {1, 2});

    CNewTraceWatch watch(doc);
    // A curve is removed and a new one takes its name: it counts as added.
    doc.RemoveTraceAt(static_cast<size_t>(doc.FindTrace("RES")));
    CLineTrace* t = line("RES", 0, 0, {1.2e-4f, 2.9e-4f, NullValue});
    CLineTrace* s = line("S", 0, 0, {3.0f, 3.0f});
    CLineTrace* right = line("R", 1, 0, {-40.0f, 7.0f});
    CLineTrace* own = line("OWN", 1, 0, {50.0f, 70.0f});
    own->scaleMax = 10000.0f;  // a scale the method chose
    CLineTrace* green = line("GREEN", 1, 2, {1.0f, 2.0f});  // and a colour
    EXPECT_EQ(watch.Added(), (std::vector<CTrace*>{t, s, right, own, green}));
    watch.PresentAdded();

    EXPECT_FLOAT_EQ(t->scaleMin, 1e-4f);
    EXPECT_FLOAT_EQ(t->scaleMax, 3e-4f);
    EXPECT_EQ(t->colorIndex, 3);  // Black and Red are taken, the hidden Blue is not
    EXPECT_EQ(t->color, ColorOfIndex(3));
    EXPECT_EQ(t->pen.color, ColorOfIndex(3));
    EXPECT_FLOAT_EQ(s->scaleMin, 1.5f);
    EXPECT_FLOAT_EQ(s->scaleMax, 4.5f);
    EXPECT_EQ(s->colorIndex, 2);  // then Green
    EXPECT_FLOAT_EQ(right->scaleMin, -40.0f);
    EXPECT_FLOAT_EQ(right->scaleMax, 10.0f);
    EXPECT_EQ(right->colorIndex, 0);  // the Right track is empty again
    EXPECT_EQ(own->scaleMin, 0.0f);
    EXPECT_EQ(own->scaleMax, 10000.0f);
    EXPECT_EQ(own->colorIndex, 1);
    EXPECT_EQ(green->colorIndex, 2);
}

TEST(DocumentAutoScale, LogarithmicTracesRoundOutToDecades) {
    struct Case {
        const char* what;
        std::vector<float> values;
        float lo, hi;  // scale before
        float wantLo, wantHi;
        bool changed;
    } cases[] = {
        {"resistivity", {3.2f, 18, 2500}, 1, 100, 1, 10000, true},
        {"exact decades stay", {1, 1000}, 0.5f, 2, 1, 1000, true},
        {"non-positive values left out", {0, -4, 0.02f, 0.3f}, 1, 10, 0.01f, 1, true},
        {"one value", {10}, 1, 2, 10, 100, true},
        {"reversed stays reversed", {5, 50}, 1000, 1, 100, 1, true},
        {"nothing positive: unchanged", {0, -1, NullValue}, 1, 10, 1, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLineTrace t("R", 0, 0, 0, c.lo, c.hi, "ohmm");
        t.scaleType = kScaleLogarithmic;
        for (size_t i = 0; i < c.values.size(); ++i) t.AppendSample(float(i), c.values[i]);
        EXPECT_EQ(AutoScaleTrace(t), c.changed);
        EXPECT_FLOAT_EQ(t.scaleMin, c.wantLo);
        EXPECT_FLOAT_EQ(t.scaleMax, c.wantHi);
    }
}
