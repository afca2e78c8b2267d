#include "display/UiServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace sq::ui {

namespace {

// A message asked while work runs under the wait cursor shows the arrow: the user is
// to read and answer it, and the program is not busy while it waits.
class CArrowWhileAsking {
public:
    CArrowWhileAsking() : busy_(QApplication::overrideCursor() != nullptr) {
        if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~CArrowWhileAsking() {
        if (busy_) QApplication::restoreOverrideCursor();
    }
    CArrowWhileAsking(const CArrowWhileAsking&) = delete;
    CArrowWhileAsking& operator=(const CArrowWhileAsking&) = delete;

private:
    bool busy_;
};

}  // namespace

void CMessageBoxSink::Warn(const std::string& text) {
    CArrowWhileAsking arrow;
    QMessageBox::warning(parent_, "Strataquill", QString::fromStdString(text));
}

void CMessageBoxSink::Notify(const std::string& text) {
    CArrowWhileAsking arrow;
    QMessageBox::information(parent_, "Strataquill", QString::fromStdString(text));
}

bool CMessageBoxSink::AskYesNo(const std::string& text) {
    CArrowWhileAsking arrow;
    return QMessageBox::warning(parent_, "Strataquill", QString::fromStdString(text),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

SaveAnswer CDialogServices::AskSaveChanges(const QString& title) {
    auto r = QMessageBox::question(parent_, "Strataquill", QString("Save changes to %1?").arg(title),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (r == QMessageBox::Yes) return SaveAnswer::Yes;
    if (r == QMessageBox::No) return SaveAnswer::No;
    return SaveAnswer::Cancel;
}

QString CDialogServices::GetOpenFileName(const QString& caption, const QString& filter) {
    QFileDialog dlg(parent_, caption, QString(), filter);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().front();
}

QString CDialogServices::GetSaveFileName(const QString& caption, const QString& suggested, const QString& filter) {
    QFileDialog dlg(parent_, caption, suggested, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without extension gets the suggested name's (".wcl" for a WellCAD
    // export), or the document's.
    const QString suffix = QFileInfo(suggested).suffix();
    dlg.setDefaultSuffix(suffix.isEmpty() ? QString("stv") : suffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().front();
}

}  // namespace sq::ui
