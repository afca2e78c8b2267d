#include <gtest/gtest.h>

#include <cmath>

#include "canvas/PlotFrame.h"
#include "canvas/RecordingCanvas.h"

using namespace sq;

namespace {

struct FormatCase {
    double value;
    std::string minimum;  // x and y minimum
    std::string yMaximum;
    std::string xMaximum;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value; }

class PlotFrameFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(PlotFrameFormat, EndValueTexts) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatMinimumEndValue(c.value), c.minimum);
    EXPECT_EQ(FormatYMaximumEndValue(c.value), c.yMaximum);
    EXPECT_EQ(FormatXMaximumEndValue(c.value), c.xMaximum);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PlotFrameFormat,
    testing::Values(FormatCase{0.0, "   0.0", "0.000000", "   0.0"},
                    FormatCase{1024.0, "1024.0", "1024.0", "1024.0"},
                    FormatCase{40000.0, "40000.0", "40000.0", "40000.0"},
                    FormatCase{12.34, "  12.3", "  12.3", "  12.3"},
                    FormatCase{0.1, "   0.1", "   0.1", "   0.1"},
                    // 0.05 rounds up at one decimal, so its minimum text stops there.
                    FormatCase{0.05, "   0.1", "  0.05", "   0.1"},
                    FormatCase{0.005, "  0.01", " 0.005", "   0.0"},
                    // The first format whose text no longer reads back as zero.
                    FormatCase{0.0004, "0.0004", "0.0004", "   0.0"},
                    FormatCase{0.00004, "0.00004", "0.00004", "   0.0"},
                    FormatCase{0.000004, "0.000004", "0.000004", "   0.0"},
                    // Nothing reads back non-zero: the last format shows zero digits.
                    FormatCase{0.0000004, "0.000000", "0.000000", "   0.0"},
                    FormatCase{-0.0004, "-0.0004", "-0.000400", "  -0.0"},
                    FormatCase{-250.0, "-250.0", "-250.000000", "-250.0"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return "Case" + std::to_string(info.index); });

TEST(PlotFrameExtent, KeepsTheWholeFrameVisible) {
    // Proportions of the frame itself, and taller: 800 wide, as high as the client asks.
    EXPECT_EQ(PlotWindowExtent(800, 525), (CSize{800, 525}));
    EXPECT_EQ(PlotWindowExtent(400, 500), (CSize{800, 1000}));
    // Wider than 800:525: the height stays 525 and the width grows.
    EXPECT_EQ(PlotWindowExtent(1600, 525), (CSize{1603, 525}));
    EXPECT_EQ(PlotWindowExtent(3000, 300), (CSize{5250, 525}));
    // Degenerate clients never divide by zero.
    EXPECT_EQ(PlotWindowExtent(0, 0), (CSize{800, 525}));
    EXPECT_EQ(PlotWindowExtent(10000, 1), (CSize{800, 525}));
    EXPECT_EQ(PlotWindowExtent(100, 0), (CSize{800, 525}));
}

TEST(PlotFrameExtent, FrameFitsForManyClientSizes) {
    for (int w = 1; w <= 2000; w += 37)
        for (int h = 1; h <= 2000; h += 41) {
            CSize e = PlotWindowExtent(w, h);
            ASSERT_GE(e.cx, 800) << w << "x" << h;
            ASSERT_GE(e.cy, 525) << w << "x" << h;
        }
}

const CRecordingCanvas::Item* TextItem(const CRecordingCanvas& c, const std::string& text) {
    for (const auto& i : c.items)
        if (i.op == CRecordingCanvas::Op::Text && i.text == text) return &i;
    return nullptr;
}

TEST(PlotFrameDraw, TitleAxesNamesAndEndValuesInPlace) {
    CRecordingCanvas canvas;
    CPen pen{kPenDash, 3, Rgb(255, 0, 0)};
    canvas.SetPen(pen);
    CFont font;
    font.family = "Courier";
    canvas.SetFont(font);

    CPlotAxes axes;
    axes.xMin = 0.0004f;
    axes.xMax = 1500.0f;
    axes.yMin = 0.0f;
    axes.yMax = 0.05f;
    axes.xName = "Time";
    axes.xUnit = "us";
    axes.yName = "Counts";
    axes.yUnit = "CPS";
    DrawPlotFrame(canvas, "Energy Spectrum     Borehole ID:  BH-7", axes, true);

    struct Expect {
        std::string text;
        CPoint at;
        bool rotated;
    };
    const Expect expected[] = {
        {"Energy Spectrum     Borehole ID:  BH-7", {200, -5}, false},
        {"Time (us)", {375, -480}, false},
        {"0.0004", {20, -480}, false},
        {"1500.0", {700, -480}, false},
        {"Counts (CPS)", {3, -350}, true},
        {"   0.0", {3, -490}, true},
        {"  0.05", {3, -80}, true},
    };
    ASSERT_EQ(canvas.Texts().size(), std::size(expected));
    for (const auto& e : expected) {
        const auto* item = TextItem(canvas, e.text);
        ASSERT_NE(item, nullptr) << e.text;
        EXPECT_EQ(item->points[0], e.at) << e.text;
        EXPECT_EQ(item->font.family, "Arial");
        EXPECT_EQ(item->font.height, 17);
        EXPECT_EQ(item->font.weight, 500);
        EXPECT_EQ(item->font.escapement, e.rotated ? 900 : 0) << e.text;
        EXPECT_EQ(item->align, kAlignLeft | kAlignTop);
    }

    auto lines = canvas.Of(CRecordingCanvas::Op::LineTo);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->points, (std::vector<CPoint>{{25, -475}, {790, -475}}));
    EXPECT_EQ(lines[1]->points, (std::vector<CPoint>{{25, -10}, {25, -475}}));
    EXPECT_EQ(lines[0]->pen, CPen{});  // a thin black solid pen

    // The caller's pen and font come back.
    EXPECT_EQ(canvas.Pen(), pen);
    EXPECT_EQ(canvas.Font(), font);
}

TEST(PlotFrameDraw, WithoutYEndValues) {
    CRecordingCanvas canvas;
    DrawPlotFrame(canvas, "T", CPlotAxes{}, false);
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"T", "Time Offset (us)", "   0.0", "40000.0",
                                                        "Frequency (Hz)"}));
}

}  // namespace

// Labels between the ends: one per decade of a logarithmic axis, one per major division
// of a linear one, where the content says its axis ends lie.
TEST(PlotFrameDraw, AxesLabelEveryDecadeOrMajorDivision) {
    EXPECT_EQ(AxisLabelValues(1, 1e6, true), (std::vector<double>{10, 100, 1000, 1e4, 1e5}));
    EXPECT_EQ(AxisLabelValues(0.003, 0.5, true), (std::vector<double>{0.01, 0.1}));
    EXPECT_EQ(AxisLabelValues(0, 3000, false), (std::vector<double>{500, 1000, 1500, 2000, 2500}));
    EXPECT_EQ(AxisLabelValues(-1, 1, false), (std::vector<double>{-0.5, 0, 0.5}));
    EXPECT_TRUE(AxisLabelValues(0, 10, true).empty());  // no logarithm of 0
    EXPECT_TRUE(AxisLabelValues(5, 5, false).empty());
    EXPECT_EQ(AxisLabelText(1e6), "1e6");
    EXPECT_EQ(AxisLabelText(1e-5), "1e-5");
    EXPECT_EQ(AxisLabelText(1000), "1000");
    EXPECT_EQ(AxisLabelText(0.01), "0.01");
    EXPECT_EQ(AxisLabelText(2500), "2500");

    CPlotAxes axes;
    axes.xMin = 1, axes.xMax = 1e6;
    axes.yMin = 1e-6f, axes.yMax = 1e-3f;
    axes.xLabels = CAxisLabels{true, true, 25, 800};
    axes.yLabels = CAxisLabels{true, true, -475, -25};
    CRecordingCanvas dc;
    DrawPlotFrame(dc, "", axes, true);
    auto textAt = [&](const std::string& text) -> const CRecordingCanvas::Item* {
        for (const auto& it : dc.items)
            if (it.op == CRecordingCanvas::Op::Text && it.text == text) return &it;
        return nullptr;
    };
    // x decades at 25 + 775 k / 6; the end values stay where they were.
    for (int k = 1; k <= 5; ++k) {
        const auto* label = textAt(AxisLabelText(std::pow(10.0, k)));
        ASSERT_NE(label, nullptr) << k;
        EXPECT_EQ(label->points[0].x, static_cast<int32_t>(std::lround(25 + 775.0 * k / 6))) << k;
    }
    // y decades 1e-5 and 1e-4 at -475 + 450 k / 3.
    const auto* y5 = textAt("1e-5");
    ASSERT_NE(y5, nullptr);
    EXPECT_EQ(y5->points[0].y, -325 - 4);
    ASSERT_NE(textAt("1e-4"), nullptr);
    EXPECT_EQ(textAt("1e-4")->points[0].y, -175 - 4);
    // A frame whose content asks for none has only its end values.
    CRecordingCanvas plain;
    DrawPlotFrame(plain, "", CPlotAxes{}, true);
    EXPECT_EQ(plain.Texts().size(), 7u);  // title, two names, four end values
}
