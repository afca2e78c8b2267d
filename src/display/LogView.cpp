#include "display/LogView.h"

#include <QMessageBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "display/CommandIds.h"
#include "render/LogPageRender.h"
#include "render/QtCanvas.h"
#include "display/QtClipboard.h"
#include "display/UndoHistory.h"

namespace sq::ui {

CStrataquillView::CStrataquillView(CStrataquillDoc* doc, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc), page_(std::make_unique<CLogPage>(*doc)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    setMinimumSize(200, 150);
    doc_->AddObserver(this);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CStrataquillView::OnScrollAction);
    // A view opens at the rounded shallowest position of its document.
    page_->topDepth = doc_->RoundedTopDepth();
    UpdateWindowHeight();
    page_->ScrollTo(page_->topDepth);
    SyncScrollBar();
}

CStrataquillView::~CStrataquillView() { DetachDocument(); }

void CStrataquillView::DetachDocument() {
    stroke_.reset();  // the document is going: no step for a stroke under way
    if (doc_) doc_->RemoveObserver(this);
    doc_ = nullptr;
    // The page refers to the document: it goes with it. Every handler checks doc_.
    page_.reset();
}

// ---- mapping -------------------------------------------------------------------------------
// The page is 800 units wide and always fills the window width; down the page a unit is
// a hundredth of an inch at the screen's logical resolution, so that the depth scale
// holds on screen as on paper. y grows upward and the top of the window is page y 0.

double CStrataquillView::PixelsPerUnit() const {
    const int w = viewport()->width();
    return w > 0 ? w / double(CLogPage::kPageWidth) : 1.0;
}

double CStrataquillView::PixelsPerUnitY() const {
    const int dpi = viewport()->logicalDpiY();
    return dpi > 0 ? dpi / 100.0 : PixelsPerUnit();
}

CPoint CStrataquillView::ToPage(QPoint pixel) const {
    const double sx = PixelsPerUnit(), sy = PixelsPerUnitY();
    return CPoint{static_cast<int32_t>(std::lround(pixel.x() / sx)), static_cast<int32_t>(std::lround(-pixel.y() / sy))};
}

QPoint CStrataquillView::ToPixel(CPoint p) const {
    const double sx = PixelsPerUnit(), sy = PixelsPerUnitY();
    return QPoint(static_cast<int>(std::lround(p.x * sx)), static_cast<int>(std::lround(-p.y * sy)));
}

void CStrataquillView::UpdateWindowHeight() {
    if (!doc_) return;
    const int h = std::max(1, viewport()->height());
    const auto height = static_cast<int32_t>(double(h) / PixelsPerUnitY());
    // Many curves: the header band keeps to a third of the window and scrolls.
    page_->headerRowLimit = CLogPage::HeaderRowLimitFor(height);
    page_->SetWindowHeight(height);
}

void CStrataquillView::SyncScrollBar() {
    if (!doc_) return;
    syncing_ = true;
    QScrollBar* sb = verticalScrollBar();
    sb->setRange(0, std::max(0, page_->scrollMax));
    sb->setPageStep(std::max(1, page_->visibleHeight));
    sb->setSingleStep(std::max(1, doc_ ? doc_->majorSpacing : 100));
    sb->setValue(page_->scrollPos);
    syncing_ = false;
}

// ---- document updates -------------------------------------------------------------------------

void CStrataquillView::OnDocumentUpdate(int hint) {
    if (!doc_) return;
    switch (hint) {
    case kHintRecomputePage:
        page_->UpdateScrollRange();
        page_->ScrollTo(page_->RangeTop());
        [[fallthrough]];
    case kHintRedraw:
    case kHintRedrawToo:
        page_->UpdateScrollRange();
        SyncScrollBar();
        viewport()->update();
        break;
    case kHintHeaderOnly: {
        // Only the header band is repainted (the clip keeps the tracks as they are).
        const int bottom = ToPixel(CPoint{0, doc_->header.headerBox.bottom}).y();
        viewport()->update(QRect(0, 0, viewport()->width(), bottom + 2));
        break;
    }
    default: break;  // the slider or a plot mode: nothing to show here
    }
}

void CStrataquillView::OnPositionView(float topDepth) {
    if (!doc_) return;
    page_->UpdateScrollRange();
    page_->topDepth = topDepth;
    page_->ScrollTo(topDepth);
    SyncScrollBar();
    viewport()->update();
    FollowPointer();
}

bool CStrataquillView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Leave && doc_) {
        // The pointer left the page: nothing is under it.
        pointer_.reset();
        page_->cursorDepth = 0.0f;
        page_->cursorValue = NullValue;
        UpdateDepthCursor();
        emit cursorMoved();
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// ---- drawing ------------------------------------------------------------------------------------

void CStrataquillView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!doc_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CLogPage::CDrawOptions o;
    CQtCanvas canvas(painter, CQtCanvas::ScreenTransform(viewport()->width(), viewport()->logicalDpiY()), false);
    const bool pageChanged = page_->Draw(canvas, o);
    if (pointer_) {
        const CDepthCursorReading r = DepthCursor();
        DrawDepthCursor(canvas, r, *pointer_, ToPage(QPoint(0, viewport()->height())).y);
    }
    QApplication::restoreOverrideCursor();
    SyncScrollBar();
    if (pageChanged) QMetaObject::invokeMethod(this, [this] {
        if (doc_) doc_->UpdateAllViews(kHintRedraw);
    }, Qt::QueuedConnection);
}

void CStrataquillView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    if (!doc_) return;
    UpdateWindowHeight();
    page_->ScrollTo(page_->topDepth);
    SyncScrollBar();
}

// ---- scrolling -------------------------------------------------------------------------------------

void CStrataquillView::OnScrollAction(int action) {
    if (syncing_ || !doc_) return;
    QScrollBar* sb = verticalScrollBar();
    bool changed = false;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: changed = page_->Scroll(ScrollCode::LineDown); break;
    case QAbstractSlider::SliderSingleStepSub: changed = page_->Scroll(ScrollCode::LineUp); break;
    case QAbstractSlider::SliderPageStepAdd: changed = page_->Scroll(ScrollCode::PageDown); break;
    case QAbstractSlider::SliderPageStepSub: changed = page_->Scroll(ScrollCode::PageUp); break;
    case QAbstractSlider::SliderToMinimum: changed = page_->Scroll(ScrollCode::Top); break;
    case QAbstractSlider::SliderToMaximum: changed = page_->Scroll(ScrollCode::Bottom); break;
    case QAbstractSlider::SliderMove: changed = page_->Scroll(ScrollCode::ThumbTrack, sb->sliderPosition()); break;
    default: break;
    }
    // The thumb lands where the page put it (on a grid depth), not where Qt moved it;
    // moving it is no new action of the scroll bar.
    syncing_ = true;
    sb->setSliderPosition(page_->scrollPos);
    syncing_ = false;
    if (changed) {
        doc_->UpdateAllViews(kHintRedraw);
        FollowPointer();
    }
}

bool CStrataquillView::WheelBy(int notches) {
    if (!doc_ || notches == 0) return false;
    const int lines = std::max(1, QApplication::wheelScrollLines());
    if (!page_->ScrollLines(-notches * lines)) return false;
    SyncScrollBar();
    doc_->UpdateAllViews(kHintRedraw);
    FollowPointer();
    return true;
}

void CStrataquillView::FollowPointer() {
    // The page moved under a pointer that stood still: the readouts name what is now
    // under it.
    if (!doc_ || !pointer_) return;
    page_->UpdateCursor(*pointer_);
    UpdateDepthCursor();
    emit cursorMoved();
}

CDepthCursorReading CStrataquillView::DepthCursor() const {
    if (!doc_ || !pointer_) return {};
    page_->LayoutHeader();
    return ReadDepthCursor(*page_, *pointer_);
}

QRect CStrataquillView::DepthCursorPixels(const CDepthCursorReading& r, CPoint pointer) {
    if (!r.valid) return {};
    // The box lies within its own height above or below the pointer, anywhere across:
    // the strip of the page that holds the line and both places of the box.
    const int32_t reach = static_cast<int32_t>(r.lines.size()) * (kDepthCursorFont + 2) + 30;
    const int top = ToPixel(CPoint{0, std::max(r.y, pointer.y) + reach}).y();
    const int bottom = ToPixel(CPoint{0, std::min(r.y, pointer.y) - reach}).y();
    return QRect(0, top - 3, viewport()->width(), bottom - top + 6);
}

void CStrataquillView::UpdateDepthCursor() {
    const CDepthCursorReading r = DepthCursor();
    const QRect now = pointer_ ? DepthCursorPixels(r, *pointer_) : QRect();
    viewport()->update(QRegion(cursorPixels_) | QRegion(now));
    cursorPixels_ = now;
}

bool CStrataquillView::ZoomBy(int steps, std::optional<CPoint> at) {
    if (!doc_) return false;
    std::optional<float> anchor;
    if (at && !page_->InHeaderBand(*at) && at->y < page_->TrackTop()) anchor = page_->DepthAtY(at->y);
    if (!page_->Zoom(steps, anchor)) return false;
    SyncScrollBar();
    doc_->UpdateAllViews(kHintRedraw);
    FollowPointer();
    return true;
}

bool CStrataquillView::ZoomToFit() {
    if (!doc_) return false;
    const bool changed = page_->ZoomToFit();
    SyncScrollBar();
    doc_->UpdateAllViews(kHintRedraw);
    FollowPointer();
    return changed;
}

int CStrataquillView::TrackBorderAt(CPoint p) const {
    if (!doc_ || page_->InHeaderBand(p) || p.y >= page_->TrackTop()) return -1;
    // Three pixels either side of a border take it.
    const int32_t reach = std::max<int32_t>(3, static_cast<int32_t>(std::lround(3.0 / PixelsPerUnit())));
    const auto& t = doc_->tracks;
    if (std::abs(p.x - t[0].trackRect.right) <= reach || std::abs(p.x - t[1].trackRect.left) <= reach) return 0;
    bool halves = false;
    for (const auto& tr : doc_->traces) halves = halves || (!tr->hidden && (tr->trackIndex == 2 || tr->trackIndex == 3));
    if (halves && std::abs(p.x - t[2].trackRect.right) <= reach) return 1;
    return -1;
}

void CStrataquillView::wheelEvent(QWheelEvent* e) {
    if (doc_ && (e->modifiers() & Qt::ControlModifier)) {
        // Ctrl and the wheel zoom around the depth under the pointer: up finer.
        wheelDelta_ += e->angleDelta().y();
        const CPoint at = ToPage(e->position().toPoint());
        while (wheelDelta_ >= 120) {
            wheelDelta_ -= 120;
            ZoomBy(1, at);
        }
        while (wheelDelta_ <= -120) {
            wheelDelta_ += 120;
            ZoomBy(-1, at);
        }
        e->accept();
        return;
    }
    // Over a header band with more rows than it shows, the wheel scrolls its rows.
    if (doc_ && page_->HeaderRowsShown() < page_->HeaderRowCount() &&
        page_->InHeaderBand(ToPage(e->position().toPoint()))) {
        const int notches = e->angleDelta().y() / 120;
        if (notches != 0 && page_->ScrollHeaderRows(notches)) {
            page_->UpdateScrollRange();
            viewport()->update();
        }
        e->accept();
        return;
    }
    // One notch of the wheel scrolls the desktop's wheel lines (three) of one major
    // interval each.
    wheelDelta_ += e->angleDelta().y();
    const int notches = wheelDelta_ / 120;
    wheelDelta_ -= notches * 120;
    if (doc_ && notches != 0) WheelBy(notches);
    e->accept();
}

// ---- mouse and keys ----------------------------------------------------------------------------------

void CStrataquillView::UpdateCursorShape(CPoint p) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (page_->InHeaderBand(p)) shape = Qt::UpArrowCursor;
    else if (page_->editMode) shape = Qt::CrossCursor;
    else if (dragBorder_ >= 0 || TrackBorderAt(p) >= 0) shape = Qt::SplitHCursor;
    if (viewport()->cursor().shape() != shape) viewport()->setCursor(shape);
}

void CStrataquillView::mousePressEvent(QMouseEvent* e) {
    if (!doc_) return;
    const CPoint p = ToPage(e->position().toPoint());
    page_->ctrlDown = (e->modifiers() & Qt::ControlModifier) != 0;
    if (e->button() == Qt::LeftButton && !page_->editMode && TrackBorderAt(p) >= 0) {
        // A drag of a track border widens one track and narrows its neighbour.
        dragBorder_ = TrackBorderAt(p);
        dragOffset_ = doc_->tracks[dragBorder_ == 0 ? 0 : 2].trackRect.right - p.x;
        borderDrag_ = std::make_unique<CUndoScope>(*doc_, "Track Width");
        return;
    }
    if (e->button() == Qt::LeftButton) {
        page_->LayoutHeader();
        if (page_->Click(p)) {
            doc_->UpdateAllViews(kHintHeaderOnly);
            emit selectionChanged();
        }
        // A Shift-drag edits the selected curve: one step of the history per stroke.
        if (page_->editMode && !page_->InHeaderBand(p) && doc_->SelectedCount() == 1) {
            const int i = doc_->FirstSelectedTrace();
            if (const CTrace* t = doc_->TraceAt(static_cast<size_t>(i < 0 ? 0 : i)); t && i >= 0) {
                stroke_ = std::make_unique<CUndoScope>(*doc_, "Stroke Edit");
                stroke_->KeepPriorState(*t);
            }
        }
    } else if (e->button() == Qt::RightButton) {
        if (page_->InHeaderBand(p)) {
            page_->LayoutHeader();
            const int hit = page_->HitTestHeader(p);
            doc_->propertyPage = hit;
            // The menu acts on the trace under the pointer: a trace outside the
            // selection becomes the only one selected first.
            if (hit > 0 && !doc_->header.IsSelected(static_cast<size_t>(hit - 1))) {
                doc_->header.ClearSelections();
                doc_->header.Select(static_cast<size_t>(hit - 1));
                doc_->UpdateAllViews(kHintHeaderOnly);
                emit selectionChanged();
            }
            ShowContextMenu(e->position().toPoint(), p);
        }
    }
}

void CStrataquillView::ShowContextMenu(QPoint pixel, CPoint p) {
    QMenu menu(this);
    struct Entry {
        const char* text;
        int id;
        bool enabled;
    };
    const bool sel = doc_->SelectedCount() > 0;
    const Entry entries[] = {
        {"Settings", ID_TRACE_PROPERTIES, true}, {"Cut", ID_EDIT_CUT, sel},       {"Copy", ID_EDIT_COPY, sel},
        {"Paste", ID_EDIT_PASTE, ClipboardHasTraceData()}, {"Delete", ID_EDIT_DELETE, sel},
        {"Auto Scale", ID_AUTO_SCALE, sel},
    };
    for (const Entry& en : entries) {
        QAction* a = menu.addAction(en.text);
        a->setEnabled(en.enabled);
        a->setData(en.id);
    }
    // Clicks in the right half of the page open the menu right-aligned at the click,
    // others 10 pixels to its right; both 50 pixels lower.
    QPoint at = pixel + QPoint(10, 50);
    if (p.x >= 400) at = pixel + QPoint(-menu.sizeHint().width(), 50);
    QAction* chosen = menu.exec(viewport()->mapToGlobal(at));
    if (chosen) emit commandRequested(chosen->data().toInt());
}

void CStrataquillView::mouseReleaseEvent(QMouseEvent* e) {
    if (!doc_) return;
    if (e->button() == Qt::LeftButton && dragBorder_ >= 0) {
        dragBorder_ = -1;
        if (borderDrag_) borderDrag_->Commit();
        borderDrag_.reset();
        UpdateCursorShape(ToPage(e->position().toPoint()));
        return;
    }
    if (e->button() == Qt::LeftButton) {
        page_->EndStroke();
        if (stroke_) {
            stroke_->Commit();
            stroke_.reset();
        }
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void CStrataquillView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!doc_) return;
    const CPoint p = ToPage(e->position().toPoint());
    if (e->button() == Qt::LeftButton && page_->InHeaderBand(p)) {
        page_->LayoutHeader();
        int hit = page_->HitTestHeader(p);
        doc_->propertyPage = hit < 0 ? 0 : hit;
        emit commandRequested(ID_TRACE_PROPERTIES);
    }
}

void CStrataquillView::mouseMoveEvent(QMouseEvent* e) {
    if (!doc_) return;
    const CPoint p = ToPage(e->position().toPoint());
    pointer_ = p;
    if (dragBorder_ >= 0 && (e->buttons() & Qt::LeftButton)) {
        // The edge follows the pointer (the depth column keeps its width).
        if (MoveTrackBorder(*doc_, dragBorder_, p.x + dragOffset_)) {
            doc_->SetModified();
            doc_->UpdateAllViews(kHintRedraw);
        }
        return;
    }
    UpdateCursorShape(p);
    // Only a drag with the left button held redraws the selected curve.
    if (page_->MouseMove(p, (e->buttons() & Qt::LeftButton) != 0)) doc_->UpdateAllViews(kHintRedraw);
    doc_->propertyPage = 0;
    UpdateDepthCursor();
    emit cursorMoved();
}

void CStrataquillView::keyPressEvent(QKeyEvent* e) {
    if (!doc_) return;
    switch (e->key()) {
    case Qt::Key_Control: page_->ctrlDown = true; break;
    case Qt::Key_Shift:
        if (!e->isAutoRepeat() && page_->ShiftDown()) viewport()->setCursor(Qt::CrossCursor);
        break;
    case Qt::Key_Up: OnScrollAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Down: OnScrollAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: OnScrollAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: OnScrollAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: OnScrollAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: OnScrollAction(QAbstractSlider::SliderToMaximum); break;
    default: QAbstractScrollArea::keyPressEvent(e); break;
    }
}

void CStrataquillView::keyReleaseEvent(QKeyEvent* e) {
    if (!doc_) return;
    if (e->key() == Qt::Key_Control) page_->ctrlDown = false;
    else if (e->key() == Qt::Key_Shift && !e->isAutoRepeat()) {
        page_->ShiftUp();
        viewport()->setCursor(Qt::ArrowCursor);
        doc_->UpdateAllViews(kHintRedraw);
    } else {
        QAbstractScrollArea::keyReleaseEvent(e);
    }
}

void CStrataquillView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    if (doc_) doc_->UpdateAllViews(kHintRedraw);
}

void CStrataquillView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    if (doc_ && page_->editMode) {
        page_->ShiftUp();
        viewport()->setCursor(Qt::ArrowCursor);
        doc_->UpdateAllViews(kHintRedraw);
    }
}

// ---- printing --------------------------------------------------------------------------------------------

int CStrataquillView::PageCount(QPrinter& printer) {
    if (!doc_) return 0;
    return PrintedPageCount(*page_, printer);
}

int CStrataquillView::Print(QPrinter& printer, int from, int to) {
    if (!doc_) return 0;
    // A depth range far beyond the data would print thousands of empty pages.
    const int count = PrintedPageCount(*page_, printer);
    if (count > PrintPageBound(*doc_) &&
        QMessageBox::question(this, "Print",
                              QString("The document would print %1 pages, far more than its data fill. "
                                      "Print them anyway?")
                                  .arg(count)) != QMessageBox::Yes)
        return 0;
    // Pages as printing counts them, at one hundredth of an inch per unit; the view
    // then returns to the first depth of the document.
    const int pages = PrintLogPages(*page_, printer, from, to);
    SyncScrollBar();
    doc_->UpdateAllViews(kHintRedraw);
    return pages < 0 ? 0 : pages;
}

bool CStrataquillView::PrintToPdf(const QString& path, int* pages, QPageSize::PageSizeId paper) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(StandardPageLayout(paper));
    int n = Print(printer);
    if (pages) *pages = n;
    return n > 0;
}

void CStrataquillView::PrintWithDialog(QPrinter& printer) {
    QPrintDialog dlg(&printer, this);
    dlg.setWindowTitle("Print");
    dlg.setMinMax(1, std::max(1, PageCount(printer)));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dlg.exec() != QDialog::Accepted) return;
    if (printer.printRange() == QPrinter::PageRange) Print(printer, printer.fromPage(), printer.toPage());
    else Print(printer);
}

void CStrataquillView::PrintPreview(QPrinter& printer) {
    QPrintPreviewDialog dlg(&printer, this);
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { Print(*p); });
    dlg.exec();
}

}  // namespace sq::ui
