// The plot windows of the main frame and the depth slider that drives them.
#include <QMdiArea>
#include <algorithm>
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
    SetSliderRangeFor(view);
    return view;
}

void CMainFrame::SetSliderRangeFor(CDocumentView* view) {
    if (!view || !view->IsPlotView()) return;
    const CStrataquillDoc* doc = view->Document();
    const CTrace* trace = view->DepthTrace();
    if (!trace && doc) trace = doc->TraceAt(0);
    const int64_t n = trace ? static_cast<int64_t>(trace->SampleCount()) - 1 : 0;
    sliderMax_ = static_cast<int>(std::clamp<int64_t>(n, 0, INT32_MAX));
    {
        const QSignalBlocker block(slider_);
        slider_->setRange(0, sliderMax_);
    }
    ReadSlider(false);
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
        // The content now knows the trace it plots: the slider counts its samples.
        SetSliderRangeFor(view);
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
