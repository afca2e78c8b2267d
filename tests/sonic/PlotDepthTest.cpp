// The plot views of the sonic and spectral methods on the synthetic borehole: at every
// depth index the view is moved to, the content computes that sample, the frame's
// title states its depth and the borehole, the printed header names the method and
// its parameters, and nothing of the waveforms is drawn outside the axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/MessageSink.h"
#include "canvas/RecordingCanvas.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "io/RawDataImport.h"
#include "processing/Method.h"
#include "sonic/SonicVelocityProcess.h"
#include "sonic/WaveformProcess.h"
#include "spectral/SpectrumProcess.h"
#include "testing/SyntheticBorehole.h"
#include "view/PlotViewModel.h"

namespace sq {
namespace {

using namespace fixtures;
using KV = std::vector<std::pair<std::string, std::string>>;

// Draws only the frame and returns the first recorded text that holds the borehole label. Without
// such a text the result is empty, so a comparison with an expected title fails.
std::string TitleOf(CPlotViewModel& model) {
    CRecordingCanvas canvas;
    model.DrawFrame(canvas);
    for (const std::string& t : canvas.Texts())
        if (t.find("Borehole ID:") != std::string::npos) return t;
    return {};
}

// Builds plot content by the method's name, from the same key and value pairs a run takes. An
// unknown method or refused parameters give null, which callers must check. They must also set the
// sink before calling Process.
std::unique_ptr<CProcess> ContentOf(const std::string& name, CStrataquillDoc& doc, const KV& given) {
    const CMethod* method = FindMethod(name);
    if (!method) return nullptr;
    CParamValues values;
    if (ReadMethodValues(*method, &doc, given, values).status != CMethodRunOutcome::Status::Ok) return nullptr;
    return method->MakePlotContent(&doc, values);
}

// Loads both synthetic files into one document, so the depth logs and the full waveforms are
// available together.
class SonicPlotDepth : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink));
        ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
        doc.header.boreholeId = "SYN-1";
        // A plain pointer into the document, which owns the trace. It stays usable when a test
        // adds further traces, because each trace is held through its own pointer.
        for (const auto& t : doc.traces)
            if (t->name == "RX 1") rx1 = t.get();
        ASSERT_NE(rx1, nullptr);
    }
    CStrataquillDoc doc;
    CRecordingSink sink;
    const CTrace* rx1 = nullptr;
};

TEST_F(SonicPlotDepth, WaveViewComputesAndStatesTheIndexItIsMovedTo) {
    CPlotViewModel model(&doc);
    model.SetMode(kPlotWaveView);
    // A short time axis: the waveforms go on well past its end.
    model.content = ContentOf("first-arrival", doc, {{"max_plot_time", "500"}, {"vertical_multiplier", "40"}});
    ASSERT_NE(model.content, nullptr);
    model.content->sink = &sink;
    // The static cast relies on the first-arrival method making a CWaveformProcess.
    auto* wave = static_cast<CWaveformProcess*>(model.content.get());
    const int32_t last = int32_t(rx1->SampleCount()) - 1;
    // The indices jump forwards, backwards and to both ends, so content left over from the
    // previous position would be noticed.
    for (int32_t index : {0, 110, 37, last, 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(model.SetDepthIndex(index), index);
        ASSERT_EQ(model.content->Process(false), 1);
        EXPECT_EQ(model.content->currentIndex, index);
        // Every receiver shows its own waveform of that depth.
        ASSERT_EQ(wave->receivers.size(), 4u);
        for (const CWaveformReceiver& r : wave->receivers) {
            // The expected waveform is looked up by depth, not by index, so a receiver's samples
            // need not line up with those of RX 1.
            const auto* w = r.trace->NearestVector(rx1->DepthAt(size_t(index)));
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(r.waveform, *w);
        }
        EXPECT_EQ(TitleOf(model), "Acoustic Waveforms     Borehole ID:  SYN-1     " + PlotDepthText(*rx1, index));
        CRecordingCanvas canvas;
        model.Draw(canvas);
        size_t polylines = 0;
        for (const auto* item : canvas.Of(CRecordingCanvas::Op::Polyline)) {
            ++polylines;
            // Canvas y runs negative downwards: the plot area spans -25 at the top to -475 at the
            // bottom, and 25 to 790 across.
            for (const CPoint& p : item->points) {
                EXPECT_GE(p.x, 25);
                EXPECT_LE(p.x, 790);
                EXPECT_LE(p.y, -25);
                EXPECT_GE(p.y, -475);
            }
            // Each waveform reaches the axis's end.
            EXPECT_EQ(item->points.back().x, 790);
        }
        EXPECT_EQ(polylines, 4u);
        for (const auto* item : canvas.Of(CRecordingCanvas::Op::LineTo))
            for (const CPoint& p : item->points) EXPECT_LE(p.x, 790);
    }
}

TEST_F(SonicPlotDepth, ModeVelocityComputesTheIndexItIsMovedTo) {
    std::vector<float> depths;
    for (size_t i = 0; i < rx1->SampleCount(); ++i) depths.push_back(rx1->depths[i]);
    // A constant fluid velocity of 1500 m/s at every depth of RX 1, so that each index the view
    // moves to has a value.
    auto fluid = std::make_unique<CLineTrace>("Vf", 0, 0, 0, 0.0f, 2000.0f, "m/s");
    for (float d : depths) fluid->AppendSample(d, 1500.0f);
    doc.AddTrace(std::move(fluid), kLineTraceKind, 0);
    KV given = {{"Borehole Diameter Trace", "Caliper"}, {"Fluid Velocity Trace", "Vf"},
                {"TX-RX Depth Offset Units", "Meters"},  {"Probe Diameter", "38.1"},
                {"Probe Diameter Units", "Millimeters"},  {"Maximum Slowness", "1000"},
                {"Resolution Multiplier", "4"}};
    // The parameter keys count receivers from 1, the offsets table from 0.
    for (int k = 0; k < kSonicReceivers; ++k) {
        given.push_back({"Wave Traces " + std::to_string(k + 1), "RX " + std::to_string(k + 1)});
        given.push_back({"TX-RX Offset " + std::to_string(k + 1), std::to_string(kSonicOffsets[k])});
    }
    CPlotViewModel model(&doc);
    model.SetMode(kPlotModeVelocity);
    model.content = ContentOf("mode-velocity", doc, given);
    ASSERT_NE(model.content, nullptr);
    model.content->sink = &sink;
    auto* velocity = static_cast<CSonicVelocityProcess*>(model.content.get());
    // The printed header further down expects 133.20 m, so the test first makes sure that the
    // nearest sample really lies there.
    const int32_t at1332 = NearestSampleIndex(*rx1, 133.2f);
    ASSERT_NEAR(rx1->depths[size_t(at1332)], 133.2f, 0.01f);
    // Ends on the index it began with. That shows the content is recomputed on return, and leaves
    // the view at 133.2 m for the header check.
    for (int32_t index : {at1332, 0, at1332 - 1, at1332}) {
        SCOPED_TRACE(index);
        model.SetDepthIndex(index);
        ASSERT_EQ(model.content->Process(false), 1);
        EXPECT_EQ(velocity->setup.index, index);
        EXPECT_EQ(model.ShownIndex(), index);
        EXPECT_EQ(TitleOf(model), "Velocity vs. Offset     Borehole ID:  SYN-1     " + PlotDepthText(*rx1, index));
        // The slowness axis is named with its unit.
        EXPECT_EQ(model.axes.yUnit, "us/m");
    }
    // The printed header: borehole and depth, the method, its parameters as run.
    const std::vector<std::string> header = model.PrintHeaderLines(100);
    ASSERT_GE(header.size(), 3u);
    EXPECT_EQ(header[0], "Borehole ID:  SYN-1     Depth:  133.20 m");
    EXPECT_EQ(header[1], "Method:  Mode Velocity");
    std::string all;
    // Lines are joined with a newline, so the searches below also fail if a name is wrapped apart
    // from its value.
    for (size_t i = 2; i < header.size(); ++i) {
        EXPECT_LE(header[i].size(), 100u);
        all += header[i] + "\n";
    }
    EXPECT_NE(all.find("Resolution Multiplier: 4"), std::string::npos) << all;
    EXPECT_NE(all.find("Wave Traces 1: RX 1"), std::string::npos) << all;
    EXPECT_NE(all.find("Borehole Diameter Trace: Caliper"), std::string::npos) << all;
}

TEST(SpectrumPlotDepth, SpectrumViewShowsTheRecordOfItsIndex) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticSpectralFile().Bytes(), "synthetic-spectral.rd", sink));
    doc.header.boreholeId = "SP-2";
    const CSpectralTrace* trace = nullptr;
    // Stops at the first spectral trace. The kind is tested before the cast, since the document
    // can hold other trace types.
    for (size_t i = 0; i < doc.TraceCount() && !trace; ++i)
        if (doc.KindAt(i) == kSpectralTraceKind) trace = static_cast<const CSpectralTrace*>(doc.TraceAt(i));
    ASSERT_NE(trace, nullptr);
    // Makes sure that 25 and 26 are valid indices and differ from the last one.
    ASSERT_GT(trace->SampleCount(), 30u);
    CPlotViewModel model(&doc);
    model.SetMode(kPlotSpectrum);
    // Setting the mode has already created the content here, unlike the sonic tests, which assign
    // it themselves.
    auto* spectrum = dynamic_cast<CSpectrumProcess*>(model.content.get());
    ASSERT_NE(spectrum, nullptr);
    // The settings are filled in directly, without reading method parameters, so the content has
    // to be marked as valid by hand.
    spectrum->settings.spectrumTraceName = trace->name;
    spectrum->parametersValid = true;
    const int32_t last = int32_t(trace->SampleCount()) - 1;
    for (int32_t index : {25, 0, last, 26}) {
        SCOPED_TRACE(index);
        model.SetDepthIndex(index);
        ASSERT_EQ(spectrum->Process(false), 1);
        // The line under the plot and the spectrum are those of the record at the index.
        EXPECT_EQ(spectrum->titleLine, CSpectrumProcess::TitleLine(*trace, size_t(index)));
        ASSERT_EQ(spectrum->displaySpectrum.size(), trace->vectors[size_t(index)].size());
        EXPECT_EQ(TitleOf(model), "Energy Spectrum     Borehole ID:  SP-2     " + PlotDepthText(*trace, index));
    }
}

// Depths are stored in metres and converted only for display: 133.2 / 0.3048 = 437.008, shown as
// 437.01 ft. An index outside the samples gives an empty text.
TEST(PlotDepthText, StatesDepthOrTimeInTheTracesUnits) {
    CLineTrace metres("A", 0, 0, 0, 0.0f, 1.0f, "");
    metres.AppendSample(133.2f, 1.0f);
    EXPECT_EQ(PlotDepthText(metres, 0), "Depth:  133.20 m");
    EXPECT_EQ(PlotDepthText(metres, 1), "");
    EXPECT_EQ(PlotDepthText(metres, -1), "");
    CLineTrace feet = metres;
    feet.verticalUnit = kFeet;
    EXPECT_EQ(PlotDepthText(feet, 0), "Depth:  437.01 ft");
    CLineTrace minutes = metres;
    minutes.depths = {2.5f};
    minutes.verticalUnit = kMinutes;
    // Time is not converted. The rfind from position 0 tests only the start of the text, leaving
    // the unit's wording open.
    EXPECT_EQ(PlotDepthText(minutes, 0).rfind("Time:  2.50 ", 0), 0u) << PlotDepthText(minutes, 0);
    // The nearest sample, the first of equally near ones.
    CLineTrace even("B", 0, 0, 0, 0.0f, 1.0f, "");
    for (float d : {10.0f, 10.5f, 11.0f}) even.AppendSample(d, 0.0f);
    // 10.74 is 0.24 from 10.5 and 0.26 from 11.0. The next line is an exact tie, 0.25 on either
    // side, and takes the lower index.
    EXPECT_EQ(NearestSampleIndex(even, 10.74f), 1);
    EXPECT_EQ(NearestSampleIndex(even, 10.25f), 0);
    // A depth beyond the data gives the last sample, and a trace without samples gives -1.
    EXPECT_EQ(NearestSampleIndex(even, 99.0f), 2);
    EXPECT_EQ(NearestSampleIndex(CLineTrace("C", 0, 0, 0, 0.0f, 1.0f, ""), 1.0f), -1);
}

}  // namespace
}  // namespace sq
