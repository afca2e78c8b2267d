/*
 * Wraps a document view in an MDI child window and settles how that window closes. A close by the
 * user is first put to the main frame, while ForceClose skips that question; on both paths the
 * view lets go of its document before the main frame hears that the window is gone.
 */
#include "display/ChildFrame.h"

#include <QCloseEvent>

#include "display/MainFrame.h"

namespace sq::ui {

QString ShownWindowTitle(const QWidget* w) {
    QString t = w->windowTitle();
    t.replace("[*]", w->isWindowModified() ? "*" : "");
    return t;
}

CChildFrame::CChildFrame(CMainFrame* mainFrame, CDocumentView* view) : mainFrame_(mainFrame), view_(view) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view->Widget());
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
}

void CChildFrame::ForceClose() {
    // Must be set before close(), which runs closeEvent at once and would otherwise ask the main
    // frame.
    forced_ = true;
    if (view_) view_->DetachDocument();
    close();
    mainFrame_->FrameClosed(this, nullptr);
}

void CChildFrame::closeEvent(QCloseEvent* e) {
    if (forced_) {
        QMdiSubWindow::closeEvent(e);
        return;
    }
    // The main frame decides: a plot-view window closes alone, a log-view window
    // closes its whole document (after the save prompt).
    if (mainFrame_->CanCloseFrame(this)) {
        // Read before the view detaches, since Document() asks the view.
        CStrataquillDoc* doc = Document();
        if (view_) view_->DetachDocument();
        QMdiSubWindow::closeEvent(e);
        mainFrame_->FrameClosed(this, doc);
    } else {
        e->ignore();
    }
}

}  // namespace sq::ui
