// The plot windows of the main frame and the depth slider that drives them.
#include <QMdiArea>
#include <algorithm>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "display/ChildFrame.h"
#include "display/DocumentView.h"
#include "display/JobRunner.h"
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

namespace {

// The trace a plot view counts: its own, else its document's first.
const CTrace* CountedTrace(const CDocumentView* view) {
    if (!view) return nullptr;
    if (const CTrace* t = view->DepthTrace()) return t;
    return view->Document() ? view->Document()->TraceAt(0) : nullptr;
}

bool HoldsTrace(const CStrataquillDoc& doc, const CTrace* trace) {
    if (!trace) return false;
    for (const auto& t : doc.traces)
        if (t.get() == trace) return true;
    return false;
}

bool JobRunning() {
    auto* runner = dynamic_cast<CJobRunner*>(ApplicationJobHost());
    return runner && runner->IsBusy();
}

}  // namespace

void CMainFrame::SetSliderRangeFor(CDocumentView* view) {
    if (!view || !view->IsPlotView()) return;
    const CTrace* trace = CountedTrace(view);
    sliderTrace_ = trace;
    const int64_t n = trace ? static_cast<int64_t>(trace->SampleCount()) - 1 : 0;
    sliderMax_ = static_cast<int>(std::clamp<int64_t>(n, 0, INT32_MAX));
    {
        const QSignalBlocker block(slider_);
        slider_->setRange(0, sliderMax_);
        // The slider stands where the view is: the depth shown is the depth read out.
        slider_->setValue(std::clamp(view->PlotDepthIndex(), 0, sliderMax_));
    }
    ReadSlider(false);
}

bool CMainFrame::SliderDepth(const CStrataquillDoc* doc, float& storedDepth) const {
    if (!doc) return false;
    const CTrace* trace = HoldsTrace(*doc, sliderTrace_) ? sliderTrace_ : doc->TraceAt(0);
    if (!trace || sliderPosition_ < 0 || static_cast<size_t>(sliderPosition_) >= trace->SampleCount()) return false;
    storedDepth = trace->depths[static_cast<size_t>(sliderPosition_)];
    return true;
}

void CMainFrame::GiveSliderToPlotViews(CStrataquillDoc* doc, int position) {
    if (!doc) return;
    const CTrace* counted = HoldsTrace(*doc, sliderTrace_) ? sliderTrace_ : doc->TraceAt(0);
    float depth = 0.0f;
    const bool haveDepth = SliderDepth(doc, depth);
    for (CChildFrame* f : FramesOf(doc)) {
        CDocumentView* view = f->View();
        if (!view || !view->IsPlotView()) continue;
        // A view over another trace (other depths, another sampling) goes to its own
        // sample nearest the slider's depth, never to the same number of a sample.
        const int index = haveDepth && CountedTrace(view) != counted ? view->IndexAtDepth(depth) : position;
        view->ShowDepthIndex(index, true);
    }
    doc->UpdateAllViews(kHintSliderOrMode);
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
    // The depth to show: the one the slider reads (for a reused view, the one it shows,
    // to which the slider has just moved with its window).
    float wanted = 0.0f;
    const bool haveWanted = SliderDepth(doc, wanted);
    if (!view) {
        view = OpenPlotWindow(mode);
        if (!view) return;
        // A new view starts at the slider's depth, not at the first sample.
        if (haveWanted) {
            view->ShowDepthIndex(view->IndexAtDepth(wanted), false);
            SetSliderRangeFor(view);  // the readout says that depth while the dialog is open
        }
    }
    if (view->StartMode()) {
        // The dialog may have chosen the trace the content counts (receivers, a
        // spectrum trace of other depths): the view shows the same depth on it. A
        // job started by the dialog moves the view itself.
        if (haveWanted && !JobRunning()) {
            const int index = view->IndexAtDepth(wanted);
            if (index != view->PlotDepthIndex()) view->ShowDepthIndex(index, true);
        }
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
        if (CStrataquillDoc* doc = ActiveDocument()) GiveSliderToPlotViews(doc, sliderPosition_);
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
