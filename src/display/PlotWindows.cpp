#include "display/PlotWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace sq::ui {

CCrossPlotView* FindPlotView(CStrataquillDoc* doc, int32_t mode) {
    if (!doc) return nullptr;
    for (CDocObserver* o : doc->Observers())
        if (auto* view = dynamic_cast<CCrossPlotView*>(o); view && view->Mode() == mode) return view;
    return nullptr;
}

CCrossPlotView* CreatePlotWindow(QMdiArea* area, CStrataquillDoc* doc, int32_t mode) {
    if (!area || !doc) return nullptr;
    auto* view = new CCrossPlotView(doc);
    QMdiSubWindow* sub = area->addSubWindow(view);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(QString::fromStdString(doc->title));
    view->SetMode(mode);
    sub->showMaximized();
    return view;
}

CCrossPlotView* RunPlotCommand(CStrataquillDoc* doc, int32_t mode, CMessageSink& sink,
                               const std::function<CCrossPlotView*(int32_t mode)>& openPlotWindow) {
    if (!doc) return nullptr;
    if (mode == kPlotSpectrum)
        sink.Warn("Notice: This is a beta release of the spectral gamma module and should be used for testing only!");
    else if (mode == kPlotFlow)
        sink.Warn("Notice: This is a beta release of the flow module and should be used for testing only!");
    CCrossPlotView* view = FindPlotView(doc, mode);
    if (!view && openPlotWindow) view = openPlotWindow(mode);
    if (!view) return nullptr;
    if (view->Process(true) != 0) {
        doc->UpdateAllViews(kHintSliderOrMode);
        return view;
    }
    view->CloseWindow();
    return nullptr;
}

}  // namespace sq::ui
