// The plot windows of the main frame and the depth slider that drives them.
#include <QMdiArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "display/ChildFrame.h"
#include "display/DocumentView.h"
#include "display/MainFrame.h"
#include "document/StrataquillDoc.h"

namespace sq::ui {

namespace {
PlotViewFactory& PlotFactory() {
    static PlotViewFactory f;
    return f;
}
}  // namespace

void SetPlotViewFactory(PlotViewFactory factory) { PlotFactory() = std::move(factory); }
const PlotViewFactory& GetPlotViewFactory() { return PlotFactory(); }

// ---- plot views and the depth slider ------------------------------------------------------

CDocumentView* CMainFrame::OpenPlotWindow(int mode) {
    CStrataquillDoc* doc = ActiveDocument();
    if (!doc || !GetPlotViewFactory()) {
        services_->Sink().Warn("Command failed.");
        return nullptr;
    }
    CDocumentView* view = GetPlotViewFactory()(*doc, nullptr);
    if (!view) return nullptr;
    AddFrame(doc, view);
    view->SetPlotMode(mode);
    int n = doc->TraceCount() > 0 ? static_cast<int>(doc->TraceAt(0)->SampleCount()) - 1 : 0;
    sliderMax_ = n < 0 ? 0 : n;
    slider_->setRange(0, sliderMax_);
    return view;
}

void CMainFrame::RunPlotCommand(int mode) {
    CStrataquillDoc* doc = ActiveDocument();
    if (!doc) return;
    CDocumentView* view = nullptr;
    for (CChildFrame* f : FramesOf(doc))
        if (f->View() && f->View()->IsPlotView() && f->View()->PlotMode() == mode) {
            view = f->View();
            mdi_->setActiveSubWindow(f);
        }
    if (!view) view = OpenPlotWindow(mode);
    if (!view) return;
    if (view->StartMode()) {
        doc->UpdateAllViews(kHintSliderOrMode);
    } else {
        for (CChildFrame* f : FramesOf(doc))
            if (f->View() == view) f->ForceClose();
    }
}

void CMainFrame::SetSliderPosition(int i) {
    sliderPosition_ = i;
    const QSignalBlocker block(slider_);
    slider_->setValue(i);
}

void CMainFrame::ReadSlider(bool notify) {
    sliderPosition_ = slider_->value();
    if (notify)
        if (CStrataquillDoc* doc = ActiveDocument()) doc->NotifySliderPosition(sliderPosition_);
    UpdateStatusReadouts();
}

void CMainFrame::Step(bool forward) {
    const int p = slider_->value();
    if (forward && p < sliderMax_) SetSliderPosition(p + 1);
    if (!forward && p > 0) SetSliderPosition(p - 1);
    ReadSlider(true);
}

void CMainFrame::OnStepPressed(bool forward) {
    repeatForward_ = forward;
    repeatTimer_.stop();
    Step(forward);
    repeatDelay_.start();
}

void CMainFrame::OnStepReleased() {
    repeatDelay_.stop();
    repeatTimer_.stop();
}

}  // namespace sq::ui
