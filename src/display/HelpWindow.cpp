#include "display/HelpWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include "display/HelpPages.h"

namespace sq::ui {

namespace {
QPointer<CHelpWindow>& TheWindow() {
    static QPointer<CHelpWindow> window;
    return window;
}
}  // namespace

CHelpWindow* CHelpWindow::Instance(bool create) {
    if (!TheWindow() && create) TheWindow() = new CHelpWindow;
    return TheWindow();
}

bool CHelpWindow::ShowPage(const QUrl& page) {
    if (!page.isLocalFile() || !QFileInfo(page.toLocalFile()).isFile()) return false;
    CHelpWindow* w = Instance();
    w->FollowModalDialog();
    w->Open(page);
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the main window ends the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Strataquill Help");
    resize(760, 640);
    browser_ = new QTextBrowser(this);
    // Pages of the help folder open here; other sites in the desktop's browser.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QUrl target = browser_->source().resolved(url);
        if (target.isLocalFile()) browser_->setSource(target);
        else QDesktopServices::openUrl(target);
    });
    auto button = [this](const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        return b;
    };
    back_ = button("Back", "Back (Alt+Left)");
    forward_ = button("Forward", "Forward (Alt+Right)");
    QToolButton* contents = button("Contents", "The contents of the help");
    back_->setShortcut(QKeySequence::Back);
    forward_->setShortcut(QKeySequence::Forward);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    connect(contents, &QToolButton::clicked, this, [this] {
        const QString page = HelpContentsPage();
        if (!page.isEmpty()) Open(QUrl::fromLocalFile(page));
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QString("Strataquill Help") : title + " - Strataquill Help");
    });
    auto* bar = new QHBoxLayout;
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(contents);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_, 1);
}

void CHelpWindow::FollowModalDialog() {
    // A modal dialog blocks every window but its own: while one is open, help is a
    // window of that dialog, in front of it and taking input beside it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this || modal == parentWidget()) return;
    const QRect frame = geometry();
    const bool placed = isVisible() || testAttribute(Qt::WA_Moved);
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    setParent(modal, Qt::Window);
    if (placed) setGeometry(frame);
    if (modal) modal->installEventFilter(this);
}

bool CHelpWindow::eventFilter(QObject* watched, QEvent* e) {
    // The dialog closes: help stays open on its own (it would go with the dialog).
    if (watched == parentWidget() && (e->type() == QEvent::Hide || e->type() == QEvent::Close)) {
        // Hidden with the dialog, but not by the reader: shown again on its own.
        const bool shown = !isHidden();
        const QRect frame = geometry();
        watched->removeEventFilter(this);
        setParent(nullptr, Qt::Window);
        setGeometry(frame);
        if (shown) show();
    }
    return QWidget::eventFilter(watched, e);
}

void CHelpWindow::Open(const QUrl& page) {
    if (browser_->source() == page) browser_->reload();
    else browser_->setSource(page);
}

QUrl CHelpWindow::Page() const { return browser_->source(); }

}  // namespace sq::ui
