#include "view/PlotViewModel.h"

#include <algorithm>
#include <map>

#include "canvas/PlotAxisLabels.h"
#include "document/StrataquillDoc.h"

namespace sq {

namespace {

std::map<int32_t, PlotContentMaker>& Makers() {
    static std::map<int32_t, PlotContentMaker> makers;
    return makers;
}

}  // namespace

std::string PlotModeTitle(int32_t mode) {
    switch (mode) {
        case kPlotFrequency: return "Frequency vs. Offset     ";
        case kPlotModeVelocity: return "Velocity vs. Offset     ";
        case kPlotWaveView: return "Acoustic Waveforms     ";
        case kPlotSpectrum: return "Energy Spectrum     ";
        case kPlotCrossPlot:
        case kPlotFlow: return "";
        default: return "Generic View     ";
    }
}

PlotContentMaker RegisterPlotContent(int32_t mode, PlotContentMaker maker) {
    auto& makers = Makers();
    PlotContentMaker old;
    if (auto it = makers.find(mode); it != makers.end()) {
        old = std::move(it->second);
        makers.erase(it);
    }
    if (maker) makers[mode] = std::move(maker);
    return old;
}

std::unique_ptr<CProcess> MakePlotContent(int32_t mode, CStrataquillDoc* doc) {
    const auto& makers = Makers();
    if (auto it = makers.find(mode); it != makers.end()) {
        if (auto content = it->second(doc)) return content;
    }
    return std::make_unique<CProcess>(doc);
}

const CTrace* PlotDepthTrace(const CStrataquillDoc& doc, const CProcess* content) {
    if (content)
        if (const CTrace* own = content->DepthTrace())
            for (const auto& t : doc.traces)
                if (t.get() == own) return own;  // only while the document still holds it
    return doc.TraceAt(0);
}

int32_t PlotSliderMax(const CStrataquillDoc& doc, const CProcess* content) {
    const CTrace* trace = PlotDepthTrace(doc, content);
    if (!trace) return 0;
    const int64_t max = static_cast<int64_t>(trace->SampleCount()) - 1;
    return max < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(max, INT32_MAX));
}

int32_t ClampDepthIndex(const CStrataquillDoc& doc, int32_t index, const CProcess* content) {
    if (const CTrace* trace = PlotDepthTrace(doc, content)) {
        const int64_t last = static_cast<int64_t>(trace->SampleCount()) - 1;
        if (index > last) index = static_cast<int32_t>(std::max<int64_t>(last, 0));
    }
    return std::max(index, 0);
}

void CPlotViewModel::SetMode(int32_t newMode) {
    mode = (newMode >= kPlotFrequency && newMode <= kPlotFlow) ? newMode : kPlotWaveView;
    content = MakePlotContent(mode, document);
    if (content) content->SetCurrentIndex(depthIndex);
}

int32_t CPlotViewModel::SetDepthIndex(int32_t index) {
    depthIndex = document ? ClampDepthIndex(*document, index, content.get()) : std::max(index, 0);
    if (content) content->SetCurrentIndex(depthIndex);
    return depthIndex;
}

void CPlotViewModel::FillAxes() {
    if (mode == kPlotModeNone || !content) return;  // the generic view keeps its fields
    content->FillAxes(axes);
    switch (mode) {
        case kPlotFrequency:
            axes.xName = "Time Offset", axes.xUnit = "us";
            axes.yName = "Frequency", axes.yUnit = "Hz";
            axes.yMin = 0.0f;
            break;
        case kPlotModeVelocity:
            axes.xName = "Time Offset", axes.xUnit = "us";
            axes.yName = "Slowness";
            axes.yMin = 0.0f;
            break;
        case kPlotWaveView:
            axes.xName = "Time", axes.xUnit = "us";
            axes.yName = "Waveforms", axes.yUnit = "amplitude";
            break;
        case kPlotSpectrum:
            axes.xName = "Energy", axes.xUnit = "KeV";
            axes.yName = "Counts", axes.yUnit = "CPS";
            break;
        case kPlotFlow:
            axes.xName = "Time";
            break;
        default:
            break;
    }
}

void CPlotViewModel::DrawFrame(CCanvas& canvas) {
    FillAxes();
    const std::string borehole = document ? document->header.boreholeId : std::string();
    DrawPlotFrame(canvas, PlotModeTitle(mode) + "Borehole ID:  " + borehole, axes, mode != kPlotWaveView);
}

void CPlotViewModel::DrawContent(CCanvas& canvas) {
    if (mode != kPlotModeNone && content && content->ready) {
        content->Draw(canvas);
        DrawPlotAxisLabels(canvas, axes);  // again, over the content
    }
}

}  // namespace sq
