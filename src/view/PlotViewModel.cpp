/*
 * Backs a plot view without touching a window: it keeps the mode, the depth index and the content
 * object that computes the plot, and draws the frame, the content and a printed header onto a
 * canvas. Contents come from a registry keyed by mode, which SetMode consults whenever it replaces
 * the content. The depth index counts samples of one trace, picked by PlotDepthTrace, and the
 * clamping, slider and depth text all go through that choice. Drawing starts with the frame,
 * because that step refreshes the axis fields which the content step reuses for its labels.
 */
#include "view/PlotViewModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "canvas/PlotAxisLabels.h"
#include "document/StrataquillDoc.h"
#include "document/VerticalUnit.h"

namespace sq {

namespace {

// The map is a local static so that it exists on first use; registrars that are static objects in
// other source files may run before this file's own statics are initialized.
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

// The old maker is moved out before its entry is erased, so the caller can register it again
// later. An empty maker skips the insertion and leaves the mode unregistered.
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

// A maker that returns null is treated like a missing one, so the caller receives an object in
// either case.
std::unique_ptr<CProcess> MakePlotContent(int32_t mode, CStrataquillDoc* doc) {
    const auto& makers = Makers();
    if (auto it = makers.find(mode); it != makers.end()) {
        if (auto content = it->second(doc)) return content;
    }
    return std::make_unique<CProcess>(doc);
}

// The content's pointer is only compared with the document's traces and not dereferenced, since
// the trace may have been removed meanwhile. Without a match the first trace counts instead.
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
    // Widened to signed 64 bits before subtracting: an unsigned count of 0 would wrap round
    // instead of giving -1.
    const int64_t max = static_cast<int64_t>(trace->SampleCount()) - 1;
    return max < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(max, INT32_MAX));
}

// With 5 samples, 9 becomes 4 and -3 becomes 0. A trace without samples gives last = -1, which the
// inner max turns into 0. Without a trace there is no upper bound.
int32_t ClampDepthIndex(const CStrataquillDoc& doc, int32_t index, const CProcess* content) {
    if (const CTrace* trace = PlotDepthTrace(doc, content)) {
        const int64_t last = static_cast<int64_t>(trace->SampleCount()) - 1;
        if (index > last) index = static_cast<int32_t>(std::max<int64_t>(last, 0));
    }
    return std::max(index, 0);
}

int32_t NearestSampleIndex(const CTrace& trace, float storedDepth) {
    const size_t n = trace.SampleCount();
    if (n == 0) return -1;
    size_t best = 0;
    double bestGap = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n && i <= size_t(INT32_MAX); ++i) {
        const double gap = std::fabs(double(trace.depths[i]) - double(storedDepth));
        // The strict comparison keeps the first of equal gaps. A NaN depth never compares less, so
        // it is passed over; if no gap qualifies, the result stays 0.
        if (gap < bestGap) bestGap = gap, best = i;
    }
    return static_cast<int32_t>(best);
}

std::string PlotDepthText(const CTrace& trace, int32_t index) {
    if (index < 0 || size_t(index) >= trace.SampleCount()) return {};
    const int32_t unit = trace.verticalUnit;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s:  %.2f", IsTimeUnit(unit) ? "Time" : "Depth",
                  double(trace.DepthAt(size_t(index))));
    std::string text = buf;
    if (*VerticalUnitSymbol(unit)) text += std::string(" ") + VerticalUnitSymbol(unit);
    return text;
}

const CTrace* CPlotViewModel::ShownTrace() const {
    return document ? PlotDepthTrace(*document, content.get()) : nullptr;
}

// On false, storedDepth is left as the caller had it.
bool CPlotViewModel::ShownDepth(float& storedDepth) const {
    const CTrace* trace = ShownTrace();
    const int32_t i = ShownIndex();
    if (!trace || i < 0 || size_t(i) >= trace->SampleCount()) return false;
    storedDepth = trace->depths[size_t(i)];
    return true;
}

// NearestSampleIndex reports an empty trace as -1; that is raised to 0 so the result can serve as
// an index.
int32_t CPlotViewModel::IndexAtDepth(float storedDepth) const {
    const CTrace* trace = ShownTrace();
    return trace ? std::max(NearestSampleIndex(*trace, storedDepth), 0) : 0;
}

std::string CPlotViewModel::DepthText() const {
    const CTrace* trace = ShownTrace();
    return trace ? PlotDepthText(*trace, ShownIndex()) : std::string();
}

std::string CPlotViewModel::Title() const {
    const std::string borehole = document ? document->header.boreholeId : std::string();
    std::string title = PlotModeTitle(mode) + "Borehole ID:  " + borehole;
    // A view before its mode (the generic view) has no content that computes a depth.
    if (mode != kPlotModeNone)
        if (const std::string depth = DepthText(); !depth.empty()) title += "     " + depth;
    return title;
}

std::vector<std::string> CPlotViewModel::PrintHeaderLines(size_t maxChars) const {
    std::vector<std::string> lines;
    const std::string borehole = document ? document->header.boreholeId : std::string();
    std::string first = "Borehole ID:  " + borehole;
    if (const std::string depth = DepthText(); !depth.empty()) first += "     " + depth;
    lines.push_back(first);
    std::string method = content ? content->MethodName() : std::string();
    // Without a method name the mode's title stands in, less its trailing blanks. Cross plot and
    // flow have empty titles, so they then get no method line.
    if (method.empty()) {
        method = PlotModeTitle(mode);
        while (!method.empty() && method.back() == ' ') method.pop_back();
    }
    if (!method.empty()) lines.push_back("Method:  " + method);
    if (!content) return lines;
    std::string line;
    for (const std::string& text : content->ParameterTexts()) {
        // Only a line that already holds text is broken, so a single text longer than maxChars
        // still gets a line to itself.
        if (!line.empty() && line.size() + 4 + text.size() > maxChars) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : ";    ") + text;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Wrapping is measured with the 11-unit font of the parameter lines. Since y points up, each line
// subtracts its height plus 4: three lines take 20 + 17 + 15 = 52, the rule lies 2 lower, and the
// returned height is 54 + 8 = 62.
int32_t CPlotViewModel::DrawPrintHeader(CCanvas& canvas, int32_t left, int32_t top, int32_t width) {
    const CPen oldPen = canvas.Pen();
    const CFont oldFont = canvas.Font();
    CFont font = PlotFrameFont();
    font.height = 11;
    font.weight = 400;
    canvas.SetFont(font);
    // As many characters as an average one of the font lets into the width.
    const CSize sample = canvas.TextExtent("abcdefghijklmnopqrstuvwxyz0123456789");
    // The sample has 36 characters: if it measures 180 units, a width of 750 gives 150 characters.
    // At least 20 are allowed, and 120 are assumed when the font reports no width.
    const size_t perLine = sample.cx > 0 ? size_t(std::max<int64_t>(20, int64_t(width) * 36 / sample.cx)) : 120;
    const std::vector<std::string> lines = PrintHeaderLines(perLine);
    canvas.SetTextAlign(kAlignLeft | kAlignTop);
    canvas.SetTextColor(Rgb(0, 0, 0));
    canvas.SetBackground(false, Rgb(255, 255, 255));
    int32_t y = top;
    for (size_t i = 0; i < lines.size(); ++i) {
        CFont f = font;
        f.height = i == 0 ? 16 : i == 1 ? 13 : 11;
        f.weight = i < 2 ? 700 : 400;
        canvas.SetFont(f);
        canvas.TextOut(left, y, lines[i]);
        y -= f.height + 4;
    }
    y -= 2;
    canvas.SetPen(CPen{});
    canvas.MoveTo(left, y);
    canvas.LineTo(left + width, y);
    canvas.SetFont(oldFont);
    canvas.SetPen(oldPen);
    return top - y + 8;
}

// The previous content is destroyed here, so pointers to it end with this call. The new one
// receives the present depthIndex unclamped, although its trace may be shorter; SetDepthIndex
// applies the bound.
void CPlotViewModel::SetMode(int32_t newMode) {
    mode = (newMode >= kPlotFrequency && newMode <= kPlotFlow) ? newMode : kPlotWaveView;
    content = MakePlotContent(mode, document);
    if (content) content->SetCurrentIndex(depthIndex);
}

int32_t CPlotViewModel::SetDepthIndex(int32_t index) {
    // The bound depends on the content's trace, so the mode has to be set before the index.
    depthIndex = document ? ClampDepthIndex(*document, index, content.get()) : std::max(index, 0);
    if (content) content->SetCurrentIndex(depthIndex);
    return depthIndex;
}

void CPlotViewModel::FillAxes() {
    if (mode == kPlotModeNone || !content) return;  // the generic view keeps its fields
    // The content fills the fields first because the switch then overrides some of them; cross
    // plot keeps everything the content supplied.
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
    DrawPlotFrame(canvas, Title(), axes, mode != kPlotWaveView);
}

void CPlotViewModel::DrawContent(CCanvas& canvas) {
    // A content that is not ready is skipped, which leaves just the frame visible.
    if (mode != kPlotModeNone && content && content->ready) {
        content->Draw(canvas);
        DrawPlotAxisLabels(canvas, axes);  // again, over the content
    }
}

}  // namespace sq
