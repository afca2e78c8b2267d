/*
 * Shows one line of progress text in a parentless, modeless window that the working code updates
 * as it goes.
 */
#include "display/StatusDlg.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sq::ui {

CStatusDlg::CStatusDlg() : QDialog(nullptr) {
    setWindowTitle("Status");
    setModal(false);
    text_ = new QLabel("Current Status: Idle", this);
    text_->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
}

void CStatusDlg::ShowOnTop() {
    show();
    // The shift starts from the current position, so a second call moves the window another 100
    // pixels.
    move(pos() + QPoint(100, 0));
    raise();
    activateWindow();
}

void CStatusDlg::SetStatus(const std::string& text) {
    text_->setText(QString::fromStdString(text));
    text_->repaint();
}

QString CStatusDlg::StatusText() const { return text_->text(); }

}  // namespace sq::ui
