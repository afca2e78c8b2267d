/*
 * Draws one plot of the document's current depth sample in a child window, and handles its mouse,
 * keys and printing. The plot model holds the document pointer, the depth index and the content,
 * which does the computing; painting and printing draw from that model. Mouse and key input goes
 * to the content, and a change it reports goes through the document to all its views. The view
 * observes the document from construction until it is closed, detached or destroyed, and the
 * document must be detached from it before being destroyed.
 */
#include "display/CrossPlotView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "display/CommandIds.h"
#include "display/JobRunner.h"
#include "display/MainFrame.h"
#include "document/AutoScale.h"
#include "render/LogPageRender.h"
#include "render/QtCanvas.h"

namespace sq::ui {

CCrossPlotView::CCrossPlotView(CStrataquillDoc* doc, QWidget* parent) : QWidget(parent), model_(doc) {
    // Moves are reported without a pressed button too, so the mouse position that keys 1 to 3 use
    // stays current.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background for such a widget, so paintEvent has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 130);
    if (doc) {
        doc->AddObserver(this);
        attached_ = true;
    }
}

CCrossPlotView::~CCrossPlotView() { StopObserving(); }

// May be called repeatedly: closing, detaching and destruction each come through here, and
// attached_ lets only the first call remove the observer.
void CCrossPlotView::StopObserving() {
    if (attached_ && model_.document) model_.document->RemoveObserver(this);
    attached_ = false;
}

void CCrossPlotView::DetachDocument() {
    // Has to come before the pointer is cleared, since it needs the document to remove the
    // observer from.
    StopObserving();
    model_.document = nullptr;
    if (CProcess* content = Content()) {
        content->document = nullptr;
        // Keeps paintEvent from drawing a plot whose document is gone; the frame is still drawn.
        content->ready = false;
    }
    update();
}

void CCrossPlotView::closeEvent(QCloseEvent* e) {
    StopObserving();
    QWidget::closeEvent(e);
}

void CCrossPlotView::SetMode(int32_t mode) {
    model_.SetMode(mode);
    update();
}

CMainFrame* CCrossPlotView::MainFrame() const { return qobject_cast<CMainFrame*>(window()); }

// Brings the window to the front before computing, so a dialog of the content appears over the
// right plot. Returns 0 when there is no content or document, which StartMode reports as failure.
int CCrossPlotView::Process(bool fromMenu) {
    // Jobs that the content starts run behind the main frame's progress dialog.
    if (CMainFrame* frame = MainFrame()) InstallJobRunner(*frame);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        sub->show();
    } else {
        window()->activateWindow();
    }
    CProcess* content = Content();
    if (!content || !Document()) return 0;
    // The traces the content writes (its automatic mode) get a readable look.
    auto watch = std::make_shared<CNewTraceWatch>(*Document());
    const int result = content->Process(fromMenu);
    PresentAddedWhenDone(watch, *Document());
    return result;
}

void CCrossPlotView::SetDepthIndex(int32_t index) {
    model_.SetDepthIndex(index);
    // Calls the content directly rather than this view's Process, so stepping through depths does
    // not activate the window.
    if (CProcess* content = Content(); content && Document()) content->Process(false);
}

void CCrossPlotView::ShowDepthIndex(int index, bool compute) {
    if (compute) {
        SetDepthIndex(index);
    } else {
        // Moves only the index; the content keeps its last result until it is computed again.
        model_.SetDepthIndex(index);
    }
    update();
}

const CTrace* CCrossPlotView::DepthTrace() const {
    return Document() ? PlotDepthTrace(*Document(), Content()) : nullptr;
}

void CCrossPlotView::CloseWindow() {
    StopObserving();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void CCrossPlotView::OnDocumentUpdate(int hint) {
    // Selection, page and repeated-redraw hints do not concern a plot.
    if (hint == kHintRedrawToo || hint == kHintRecomputePage || hint == kHintHeaderOnly) return;
    // A hidden view can skip this, because Qt paints it anyway when it is shown.
    if (isVisible()) update();
}

void CCrossPlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const CSize extent = WindowExtent();
    // Logical units across the whole client area, y up from its top edge.
    CQtCanvas canvas(painter, QTransform::fromScale(double(width()) / extent.cx, -double(height()) / extent.cy));
    model_.DrawFrame(canvas);
    if (Content() && Content()->ready) {
        // Override cursors form a stack, so each set needs its restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        model_.DrawContent(canvas);
        QApplication::restoreOverrideCursor();
    }
}

void CCrossPlotView::PrintTo(QPrinter& printer) { PrintOn(printer); }

bool CCrossPlotView::PrintOn(QPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // The header (borehole, depth, method, parameters) across the top of the printable
    // page, then the plot as large as the rest of the page holds.
    const CPrintGeometry g = PrintGeometryOf(device);
    DrawPlotPage(model_, painter, QRect(0, 0, device.width(), device.height()), g.dpi);
    return painter.end();
}

namespace {
// A plot is wider than high: its page is offered in landscape; the printer (shared with
// the log view's pages) gets its orientation back afterwards.
class CLandscapeWhilePrinting {
public:
    // The old orientation is saved in the initializer list, before the body changes it, and the
    // destructor restores it even when the dialog is cancelled.
    explicit CLandscapeWhilePrinting(QPrinter& printer) : printer_(printer), was_(printer.pageLayout().orientation()) {
        printer_.setPageOrientation(QPageLayout::Landscape);
    }
    ~CLandscapeWhilePrinting() { printer_.setPageOrientation(was_); }

private:
    QPrinter& printer_;
    QPageLayout::Orientation was_;
};
}  // namespace

void CCrossPlotView::PrintWithDialog(QPrinter& printer) {
    // Declared before the dialog, so the dialog opens in landscape and is destroyed before the
    // orientation is put back.
    CLandscapeWhilePrinting landscape(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle("Print");
    if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
}

void CCrossPlotView::PrintPreview(QPrinter& printer) {
    CLandscapeWhilePrinting landscape(printer);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for the page whenever it needs it, for instance after a change of page
    // setup, so the drawing must be repeatable.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintTo(*p); });
    preview.exec();
}

void CCrossPlotView::FilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    PrintWithDialog(printer);
}

void CCrossPlotView::FilePrintPreview() {
    QPrinter printer(QPrinter::HighResolution);
    PrintPreview(printer);
}

void CCrossPlotView::UpdateDocument(int hint, bool modified) {
    CStrataquillDoc* doc = Document();
    if (!doc) return;
    // Marked as modified before the views are told, so they already find the new state when they
    // update.
    if (modified) doc->SetModified();
    doc->UpdateAllViews(hint);
}

void CCrossPlotView::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    CProcess* content = Content();
    if (content && e->button() == Qt::LeftButton) {
        switch (Mode()) {
            case kPlotWaveView:  // the pick of a first arrival
                // The document is updated only if Click returns true. A pick or a moved energy
                // cursor marks the document as modified; the cross plot's read-out does not.
                if (content->Click(p.x(), p.y(), ClientRect())) UpdateDocument(kHintRedraw, true);
                break;
            case kPlotSpectrum:  // the energy cursor
                if (content->Click(p.x(), p.y(), ClientRect())) UpdateDocument(kHintSliderOrMode, true);
                break;
            case kPlotCrossPlot:  // the read-out of the values under the cursor
                if (content->Click(p.x(), p.y(), ClientRect())) UpdateDocument(kHintSliderOrMode, false);
                break;
            default:
                break;
        }
    } else if (content && e->button() == Qt::RightButton) {
        // The content's dialog again; it may start the automatic mode.
        std::shared_ptr<CNewTraceWatch> watch;
        if (Document()) watch = std::make_shared<CNewTraceWatch>(*Document());
        content->OnRightButton();
        // The document is checked again because it may have been detached while the dialog was
        // open.
        if (watch && Document()) PresentAddedWhenDone(watch, *Document());
        // The dialog may have chosen another trace to plot.
        if (CMainFrame* frame = MainFrame()) frame->SetSliderRangeFor(this);
    }
    QWidget::mousePressEvent(e);
}

void CCrossPlotView::mouseReleaseEvent(QMouseEvent* e) {
    CProcess* content = Content();
    if (content && e->button() == Qt::LeftButton && (Mode() == kPlotSpectrum || Mode() == kPlotCrossPlot)) {
        // The position (0, 0) stands for a release, so the content must not take it for a real
        // point.
        content->Click(0, 0, ClientRect());  // release
        UpdateDocument(kHintSliderOrMode, false);
    }
    QWidget::mouseReleaseEvent(e);
}

// A spectrum plot that loses the focus gets the same release as from the mouse button, in case the
// button comes up elsewhere.
void CCrossPlotView::focusOutEvent(QFocusEvent* e) {
    CProcess* content = Content();
    if (content && Mode() == kPlotSpectrum) {
        content->Click(0, 0, ClientRect());
        UpdateDocument(kHintSliderOrMode, false);
    }
    QWidget::focusOutEvent(e);
}

void CCrossPlotView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    model_.mouseX = p.x();
    model_.mouseY = p.y();
    QWidget::mouseMoveEvent(e);
}

void CCrossPlotView::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_N:
            if (CMainFrame* frame = MainFrame()) frame->ExecuteCommand(ID_STEP_FORWARD);
            else emit stepForwardRequested();
            break;
        case Qt::Key_P:
            if (CMainFrame* frame = MainFrame()) frame->ExecuteCommand(ID_STEP_BACK);
            else emit stepBackRequested();
            break;
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
            if (Mode() == kPlotModeVelocity && Content()) {
                // The digit keys have consecutive codes, so Key_2 - Key_0 gives 2, the number of
                // the pick.
                const int which = e->key() - Qt::Key_0;
                if (Content()->PickAtMouse(which, model_.mouseX, model_.mouseY, ClientRect()))
                    UpdateDocument(kHintRedraw, true);
            }
            break;
        default: break;
    }
    QWidget::keyPressEvent(e);
}

// Must run before the main frame opens its first plot window, since it supplies the function that
// creates the views.
void RegisterCrossPlotView() {
    SetPlotViewFactory([](CStrataquillDoc& doc, QWidget* parent) -> CDocumentView* {
        return new CCrossPlotView(&doc, parent);
    });
}

}  // namespace sq::ui
