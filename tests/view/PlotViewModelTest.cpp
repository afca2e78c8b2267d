/*
 * Checks the plot view model through the text and rectangles it sends to a recording canvas, and
 * through its mode, axes and depth index. The fixture swaps the content maker of each plot mode
 * for one that builds a fixed content, so expected axis values come from this file and not from
 * real computations. SetMode triggers a maker, Draw or DrawFrame then paints, and SetDepthIndex is
 * checked against the sample count of the document's first trace.
 */
#include <gtest/gtest.h>

#include <map>

#include "canvas/RecordingCanvas.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "view/PlotViewModel.h"
#include "support/TestTraces.h"

using namespace sq;

namespace {

// A content with fixed ranges that draws one rectangle when ready.
class CFixedContent : public CProcess {
public:
    using CProcess::CProcess;
    void FillAxes(CPlotAxes& a) const override {
        a.xMin = 0.0004f;
        a.xMax = 2000.0f;
        a.yMin = 7.0f;  // modes 0 and 1 start their y axis at 0 whatever the content says
        a.yMax = 0.05f;
        a.xName = "Content X";
        a.xUnit = "cx";
        a.yName = "Content Y";
        a.yUnit = "us/m";
    }
    void Draw(CCanvas& c) override { c.Rectangle(CRect{30, -20, 700, -400}); }
};

class PlotFrameModel : public testing::Test {
protected:
    void SetUp() override {
        // Registering returns the maker that was there before, which is kept so TearDown can put
        // it back.
        for (int32_t mode = kPlotFrequency; mode <= kPlotFlow; ++mode)
            previous_[mode] = RegisterPlotContent(mode, [this, mode](CStrataquillDoc* doc) {
                madeModes.push_back(mode);
                madeFor = doc;
                return std::make_unique<CFixedContent>(doc);
            });
        doc.header.boreholeId = "BH-1";
    }
    // The test makers capture this fixture, so they must be out of the registry before it is
    // destroyed.
    void TearDown() override {
        for (auto& [mode, maker] : previous_) RegisterPlotContent(mode, std::move(maker));
    }

    void AddTrace(int samples) {
        test::AddLine(doc, test::MakeEvenLine("", "", size_t(samples), 100.0f, 1.0f, [](size_t) { return 1.0f; }));
    }

    CStrataquillDoc doc;
    std::vector<int32_t> madeModes;
    CStrataquillDoc* madeFor = nullptr;

private:
    // Makers displaced by SetUp, keyed by mode; TearDown moves them out.
    std::map<int32_t, PlotContentMaker> previous_;
};

TEST_F(PlotFrameModel, ModesOutsideTheTableGiveTheWaveView) {
    // 6, -1 and 99 lie outside 0 to 5 and fall back to mode 2, which is why madeModes ends in
    // three extra 2s.
    for (int32_t m : {0, 1, 2, 3, 4, 5, 6, -1, 99}) {
        CPlotViewModel model(&doc);
        model.SetMode(m);
        EXPECT_EQ(model.mode, (m >= 0 && m <= 5) ? m : 2) << m;
        ASSERT_NE(model.content, nullptr);
        EXPECT_EQ(model.content->document, &doc);
    }
    EXPECT_EQ(madeModes, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 2, 2, 2}));
    EXPECT_EQ(madeFor, &doc);
}

TEST_F(PlotFrameModel, GenericViewBeforeSetMode) {
    CPlotViewModel model(&doc);
    CRecordingCanvas canvas;
    model.Draw(canvas);
    EXPECT_EQ(canvas.Texts(), (std::vector<std::string>{"Generic View     Borehole ID:  BH-1", "Time Offset (us)",
                                                        "   0.0", "40000.0", "Frequency (Hz)", "   0.0", "1024.0"}));
    // The end values drawn above, such as 40000.0 and 1024.0, are not written back to the model's
    // axes.
    EXPECT_EQ(model.axes, CPlotAxes{});
    EXPECT_TRUE(madeModes.empty());
}

TEST_F(PlotFrameModel, TitlesNamesAndEndValuesOfEachMode) {
    struct Case {
        int32_t mode;
        std::vector<std::string> texts;
    };
    // End values are padded to at least six characters, so 7 becomes "   7.0". Modes 0 and 1 show
    // 0.0 in place of the content's 7, mode 2 prints no y end values, and mode 5 replaces the x
    // name but keeps the unit cx.
    const Case cases[] = {
        {0, {"Frequency vs. Offset     Borehole ID:  BH-1", "Time Offset (us)", "0.0004", "2000.0", "Frequency (Hz)",
             "   0.0", "  0.05"}},
        {1, {"Velocity vs. Offset     Borehole ID:  BH-1", "Time Offset (us)", "0.0004", "2000.0", "Slowness (us/m)",
             "   0.0", "  0.05"}},
        {2, {"Acoustic Waveforms     Borehole ID:  BH-1", "Time (us)", "0.0004", "2000.0", "Waveforms (amplitude)"}},
        {3, {"Energy Spectrum     Borehole ID:  BH-1", "Energy (KeV)", "0.0004", "2000.0", "Counts (CPS)", "   7.0",
             "  0.05"}},
        {4, {"Borehole ID:  BH-1", "Content X (cx)", "0.0004", "2000.0", "Content Y (us/m)", "   7.0", "  0.05"}},
        {5, {"Borehole ID:  BH-1", "Time (cx)", "0.0004", "2000.0", "Content Y (us/m)", "   7.0", "  0.05"}},
    };
    for (const auto& c : cases) {
        CPlotViewModel model(&doc);
        model.SetMode(c.mode);
        CRecordingCanvas canvas;
        model.DrawFrame(canvas);
        EXPECT_EQ(canvas.Texts(), c.texts) << "mode " << c.mode;
    }
}

TEST_F(PlotFrameModel, ContentDrawsOnlyWhenReady) {
    CPlotViewModel model(&doc);
    model.SetMode(0);
    CRecordingCanvas notReady;
    model.Draw(notReady);
    EXPECT_TRUE(notReady.Of(CRecordingCanvas::Op::Rectangle).empty());

    // Set by hand, since the fixed content never computes anything.
    model.content->ready = true;
    CRecordingCanvas ready;
    model.Draw(ready);
    EXPECT_EQ(ready.Of(CRecordingCanvas::Op::Rectangle).size(), 1u);

    // A new depth index makes the result stale again.
    model.SetDepthIndex(0);
    EXPECT_FALSE(model.content->ready);
}

TEST_F(PlotFrameModel, DepthIndexIsBoundedByTheFirstTrace) {
    CPlotViewModel model(&doc);
    model.SetMode(1);
    // No traces: the index is kept (not below 0).
    EXPECT_EQ(model.SetDepthIndex(12), 12);
    EXPECT_EQ(model.SetDepthIndex(-4), 0);

    AddTrace(5);
    EXPECT_EQ(model.SetDepthIndex(3), 3);
    EXPECT_EQ(model.content->currentIndex, 3);
    // Five samples give a last index of 4, so 10 is cut to 4 in both the model and its content.
    EXPECT_EQ(model.SetDepthIndex(10), 4);
    EXPECT_EQ(model.content->currentIndex, 4);
    EXPECT_EQ(model.depthIndex, 4);
}

TEST_F(PlotFrameModel, SliderMaxFromTheFirstTrace) {
    EXPECT_EQ(PlotSliderMax(doc), 0);
    AddTrace(0);
    EXPECT_EQ(PlotSliderMax(doc), 0);
    // A trace without samples still bounds the index to 0, whereas a document without traces
    // leaves 12 as it is.
    EXPECT_EQ(ClampDepthIndex(doc, 3), 0);
    CStrataquillDoc other;
    test::AddLine(other, test::MakeEvenLine("", "", 500, 0.0f, 1.0f, [](size_t) { return 0.0f; }));
    EXPECT_EQ(PlotSliderMax(other), 499);
}

}  // namespace
