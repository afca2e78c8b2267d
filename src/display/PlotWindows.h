#pragma once
// Opening and starting plot views: what the main frame's OpenPlotWindow and the
// document's plot-view commands do with CCrossPlotView.
#include <functional>

#include "display/CrossPlotView.h"
#include "document/MessageSink.h"

class QMdiArea;

namespace sq::ui {

// The first plot view of the document in the mode, nullptr when none.
CCrossPlotView* FindPlotView(CStrataquillDoc* doc, int32_t mode);

// Opens a new child window in the area with a plot view of the document and sets its
// mode. The window is deleted when closed. (The main frame's OpenPlotWindow calls this
// for the active document and then sets the depth slider's range to PlotSliderMax.)
CCrossPlotView* CreatePlotWindow(QMdiArea* area, CStrataquillDoc* doc, int32_t mode);

// The document's command for a plot mode: the beta notice before modes 3 and 5; the
// document's plot view in that mode is reused, or one is opened with openPlotWindow;
// then its Process(true). When the content agrees, every view gets hint 4 and the view
// is returned; otherwise its window is closed (reused or not) and nullptr returned.
CCrossPlotView* RunPlotCommand(CStrataquillDoc* doc, int32_t mode, CMessageSink& sink,
                               const std::function<CCrossPlotView*(int32_t mode)>& openPlotWindow);

}  // namespace sq::ui
