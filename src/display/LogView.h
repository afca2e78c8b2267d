#pragma once
// The log view: a window onto the page of a document (header band, tracks, depth
// column, traces), scrolled vertically in steps of the major grid. The page itself
// (layout, drawing, scrolling arithmetic, hit tests, stroke edit, page count) is
// CLogPage; this widget maps it to the window, forwards mouse and keys, and prints.
#include <QAbstractScrollArea>
#include <QPageSize>
#include <memory>
#include <optional>

#include "view/DepthCursor.h"
#include "view/LogPage.h"
#include "display/DocumentView.h"
#include "document/StrataquillDoc.h"

class QPrinter;

namespace sq::ui {

class CUndoScope;

class CStrataquillView : public QAbstractScrollArea, public CDocumentView, public CDocObserver {
    Q_OBJECT
public:
    explicit CStrataquillView(CStrataquillDoc* doc, QWidget* parent = nullptr);
    ~CStrataquillView() override;

    // ---- CDocumentView ----------------------------------------------------------------
    QWidget* Widget() override { return this; }
    CStrataquillDoc* Document() const override { return doc_; }
    void DetachDocument() override;
    float CursorDepth() const override { return page_ ? page_->cursorDepth : 0.0f; }
    float CursorValue() const override { return page_ ? page_->cursorValue : 0.0f; }

    // ---- CDocObserver -----------------------------------------------------------------
    void OnDocumentUpdate(int hint) override;
    void OnPositionView(float topDepth) override;

    CLogPage* Page() const { return page_.get(); }
    // The depth cursor under the pointer (invalid when the pointer is not over the
    // tracks): the line across the tracks and the box of values drawn over the page.
    CDepthCursorReading DepthCursor() const;
    float TopDepth() const { return page_ ? page_->topDepth : 0.0f; }
    // Page point of a widget pixel, and back.
    CPoint ToPage(QPoint pixel) const;
    QPoint ToPixel(CPoint p) const;
    // Pixels of one page unit across (the page fills the window's width) and down (a
    // hundredth of an inch at the screen's logical resolution).
    double PixelsPerUnit() const;
    double PixelsPerUnitY() const;
    // Scrolls by wheel notches (positive: up), three grid intervals a notch; true when
    // the view moved.
    bool WheelBy(int notches);

    // ---- zoom ----------------------------------------------------------------------------
    // Steps the document's scale (positive: finer) around the depth at page point `at`
    // (nothing, or a point off the tracks: the middle of the window); every view of the
    // document redraws. Returns true when the scale changed.
    bool ZoomBy(int steps, std::optional<CPoint> at = std::nullopt);
    bool ZoomToFit();
    // The track border under a page point: 0 the Left track's right edge (or the Right
    // track's left edge), 1 the RLeft / RRight border while either holds a curve; -1 none.
    int TrackBorderAt(CPoint p) const;

    // ---- printing ---------------------------------------------------------------------
    // Prints every page on a printer that is already set up (one hundredth of an inch
    // per unit, y up). Returns the number of pages printed.
    // `from`..`to` limit the pages (1-based; to < 1: to the last page).
    int Print(QPrinter& printer, int from = 1, int to = 0);
    // Number of pages the printer's page size gives.
    int PageCount(QPrinter& printer);
    // Prints to a PDF file on `paper` without any printer (the pages the command line
    // renders for that paper); false when the file cannot be written.
    bool PrintToPdf(const QString& path, int* pages = nullptr, QPageSize::PageSizeId paper = QPageSize::Letter);
    // The print dialog, then printing; and the preview window.
    void PrintWithDialog(QPrinter& printer);
    void PrintPreview(QPrinter& printer);

signals:
    // A command of the context menu (Settings, Cut, Copy, Paste, Delete).
    void commandRequested(int id);
    void cursorMoved();
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void scrollContentsBy(int, int) override {}
    bool viewportEvent(QEvent* e) override;

private:
    void SyncScrollBar();
    void OnScrollAction(int action);
    void UpdateWindowHeight();
    void UpdateCursorShape(CPoint p);
    void ShowContextMenu(QPoint pixel, CPoint p);
    void FollowPointer();
    // Repaints where the depth cursor was and where it is now.
    void UpdateDepthCursor();
    QRect DepthCursorPixels(const CDepthCursorReading& r, CPoint pointer);

    CStrataquillDoc* doc_;
    std::unique_ptr<CLogPage> page_;
    bool syncing_ = false;
    std::optional<CPoint> pointer_;  // page point of the pointer over the viewport
    QRect cursorPixels_;             // where the depth cursor was drawn last
    int wheelDelta_ = 0;
    // The stroke under way (left button held in edit mode): its step of the history.
    std::unique_ptr<CUndoScope> stroke_;
    // The track border being dragged (-1: none) and its step of the history.
    int dragBorder_ = -1;
    int32_t dragOffset_ = 0;  // the border's x less the pointer's at the press
    std::unique_ptr<CUndoScope> borderDrag_;
};

}  // namespace sq::ui
