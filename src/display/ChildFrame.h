#pragma once
// A document window inside the main frame: a log view or a plot view.
#include <QMdiSubWindow>

#include "display/DocumentView.h"

namespace sq::ui {

class CMainFrame;

// A window's title as the window shows it: Qt's "[*]" mark becomes "*" while the
// window is modified and disappears otherwise.
QString ShownWindowTitle(const QWidget* w);

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CMainFrame* mainFrame, CDocumentView* view);
    CDocumentView* View() const { return view_; }
    CStrataquillDoc* Document() const { return view_ ? view_->Document() : nullptr; }
    // Closes the window without asking (its document is being closed).
    void ForceClose();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    CMainFrame* mainFrame_;
    CDocumentView* view_;
    bool forced_ = false;
};

}  // namespace sq::ui
