#pragma once
// The help window of the program: the help pages shown in a QTextBrowser with Back,
// Forward and Contents, so that help needs no web browser. One window serves the whole
// program; opening a page raises it. Links to other sites go to the desktop's browser.
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace sq::ui {

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    // The program's help window, made on first use (null: none made yet, when create
    // is false).
    static CHelpWindow* Instance(bool create = true);
    // Shows a page (a local file URL) in the program's help window and raises it.
    static bool ShowPage(const QUrl& page);

    QTextBrowser* Browser() const { return browser_; }
    QUrl Page() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit CHelpWindow(QWidget* parent = nullptr);
    // While a modal dialog is open the window belongs to it (else it could take no
    // input); afterwards it is a window of its own again.
    void FollowModalDialog();
    void Open(const QUrl& page);

    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
};

}  // namespace sq::ui
