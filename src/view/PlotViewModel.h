#pragma once
// The window-free half of the plot view: its mode, axis fields, depth index and owned
// content, the frame drawing with the mode's title and axis names, and the depth-index
// rule. The Qt view (display/CrossPlotView) and the command-line renderer sit on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/Canvas.h"
#include "canvas/PlotFrame.h"
#include "view/Process.h"

namespace sq {

class CStrataquillDoc;

// The plot modes.
enum PlotMode : int32_t {
    kPlotModeNone = -1,  // before Set mode: the generic view
    kPlotFrequency = 0,
    kPlotModeVelocity = 1,
    kPlotWaveView = 2,
    kPlotSpectrum = 3,
    kPlotCrossPlot = 4,
    kPlotFlow = 5,
};

// The title of a mode, trailing blanks included ("Generic View     " for none).
std::string PlotModeTitle(int32_t mode);

// Makes the content object of one mode for a document.
using PlotContentMaker = std::function<std::unique_ptr<CProcess>(CStrataquillDoc* doc)>;
// Registers the content of a mode; the method that brings the content registers it
// (with a static CPlotContentRegistrar), so this layer knows no method. An empty maker
// removes the registration. Returns the maker registered before (tests put it back).
PlotContentMaker RegisterPlotContent(int32_t mode, PlotContentMaker maker);
struct CPlotContentRegistrar {
    CPlotContentRegistrar(int32_t mode, PlotContentMaker maker) { RegisterPlotContent(mode, std::move(maker)); }
};
// The registered content of a mode; a mode without one gets a plain CProcess (usable,
// draws nothing).
std::unique_ptr<CProcess> MakePlotContent(int32_t mode, CStrataquillDoc* doc);

// The trace whose samples a plot's depth index counts: the trace the content plots
// when it names one (a sonic receiver, a spectral trace, the flow data), else the
// document's first trace; null without traces.
const CTrace* PlotDepthTrace(const CStrataquillDoc& doc, const CProcess* content = nullptr);
// The upper end of the depth slider: the sample count of that trace minus one, 0 when
// that is negative or there are no traces.
int32_t PlotSliderMax(const CStrataquillDoc& doc, const CProcess* content = nullptr);
// The depth index a plot view shows for a wanted index: with traces, the smaller of
// index and (sample count of that trace - 1); never below 0.
int32_t ClampDepthIndex(const CStrataquillDoc& doc, int32_t index, const CProcess* content = nullptr);

// The sample of the trace whose depth lies nearest a depth in the trace's stored units
// (metres or minutes); the first of equally near ones; -1 without samples.
int32_t NearestSampleIndex(const CTrace& trace, float storedDepth);
// The depth of sample index of the trace as a plot states it: "Depth:  133.20 m", or
// "Time:  12.50 s" on a time axis (display units); empty when the trace has no such
// sample.
std::string PlotDepthText(const CTrace& trace, int32_t index);

class CPlotViewModel {
public:
    explicit CPlotViewModel(CStrataquillDoc* doc) : document(doc) {}

    // Sets the mode (anything but 0..5 gives mode 2) and makes its content.
    void SetMode(int32_t newMode);
    // The wanted index, bounded as ClampDepthIndex says; the content's current index is
    // set and its result marked not ready. Returns the index set. The caller then runs
    // the content's Process(false).
    int32_t SetDepthIndex(int32_t index);

    // The trace whose samples the depth index counts (PlotDepthTrace); null without
    // a document or traces.
    const CTrace* ShownTrace() const;
    // The index the content computes for (its current index; the view's depth index
    // without a content).
    int32_t ShownIndex() const { return content ? content->currentIndex : depthIndex; }
    // The stored depth (metres or minutes) of the sample shown; false when there is none.
    bool ShownDepth(float& storedDepth) const;
    // The index of the sample nearest a stored depth on the trace the view counts (0
    // when it has no samples).
    int32_t IndexAtDepth(float storedDepth) const;
    // The depth line of the sample shown ("Depth:  133.20 m"); empty without one.
    std::string DepthText() const;
    // The title of the frame: the mode's title, the borehole identifier and the depth
    // shown.
    std::string Title() const;

    // The lines of a printed page's header: the borehole and the depth shown, the
    // method, and its parameters (several to a line, at most maxChars characters).
    std::vector<std::string> PrintHeaderLines(size_t maxChars) const;
    // Draws that header from (left, top) down, in lines that fit width units
    // (hundredths of an inch, y up), with a rule beneath; returns the height used.
    int32_t DrawPrintHeader(CCanvas& canvas, int32_t left, int32_t top, int32_t width);

    // Copies the axis fields from the content (and the names the mode fixes).
    void FillAxes();
    // The frame: title with the borehole identifier and the depth shown, axes, names,
    // units, end values.
    void DrawFrame(CCanvas& canvas);
    // The content, when it has a result for its current index.
    void DrawContent(CCanvas& canvas);
    void Draw(CCanvas& canvas) {
        DrawFrame(canvas);
        DrawContent(canvas);
    }

    CStrataquillDoc* document = nullptr;  // not owned
    CPlotAxes axes;
    int32_t mouseX = 0, mouseY = 0;  // last mouse position, device pixels
    int32_t depthIndex = 0;
    int32_t mode = kPlotModeNone;
    std::unique_ptr<CProcess> content;
};

}  // namespace sq
