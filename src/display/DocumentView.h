#pragma once
// What the main frame needs of a window's view: its document, whether it is a log
// view or a plot view, the readouts of the status bar and, for plot views, the mode.
#include <functional>

class QWidget;

namespace sq {
class CStrataquillDoc;
class CTrace;
}

namespace sq::ui {

class CDocumentView {
public:
    virtual ~CDocumentView() = default;
    virtual QWidget* Widget() = 0;
    virtual CStrataquillDoc* Document() const = 0;
    // Called before the document is destroyed: the view stops observing it.
    virtual void DetachDocument() = 0;
    virtual bool IsPlotView() const { return false; }

    // Log views: depth and value under the mouse (value NullValue: none).
    virtual float CursorDepth() const { return 0.0f; }
    virtual float CursorValue() const { return 0.0f; }

    // Plot views: the mode (0 frequency content, 1 mode velocity, 2 wave view and
    // first arrivals, 3 spectrum, 4 cross plot, 5 flow), starting it (false: the
    // view declines and its window is closed) and the depth sample shown.
    virtual int PlotMode() const { return -1; }
    virtual void SetPlotMode(int /*mode*/) {}
    virtual bool StartMode() { return false; }
    // The trace whose samples the depth slider counts in this view; null: the
    // document's first trace.
    virtual const CTrace* DepthTrace() const { return nullptr; }
    // The index of the sample the view's content computes and draws (on DepthTrace).
    virtual int PlotDepthIndex() const { return 0; }
    // Moves the view to a sample index (bounded by its trace): compute, the content
    // recomputes and the view redraws; without, only the index is set (a view whose
    // content has not started yet).
    virtual void ShowDepthIndex(int /*index*/, bool /*compute*/) {}
    // The index of the sample nearest a stored depth (metres or minutes) on the trace
    // the view counts.
    virtual int IndexAtDepth(float /*storedDepth*/) const { return 0; }
};

// Makes the view of a plot-view window for a document; the plot view registers it
// once (SetPlotViewFactory). Without one, the plot-view commands stay disabled.
using PlotViewFactory = std::function<CDocumentView*(CStrataquillDoc& doc, QWidget* parent)>;
void SetPlotViewFactory(PlotViewFactory factory);
const PlotViewFactory& GetPlotViewFactory();

}  // namespace sq::ui
