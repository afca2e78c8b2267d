#pragma once
// Answers the modal windows of the program as a person at the keyboard would: a
// question box gets Yes (or No), a dialog its OK (or Cancel) button, a file dialog a
// path in the test's folder (or Cancel). It watches the application from a timer, so
// the program runs its own code from the click on: nothing is bypassed.
//
// A dialog that stays open after its OK (its values refused, with a message answered in
// between) gets Cancel next; one that stays open after that is reported as stuck.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "display/JobRunner.h"

namespace sqtest {

class CModalDriver : public QObject {
public:
    enum class EAnswer { Accept, Cancel };

    // outDir: where file dialogs that save are answered (each answer a new name).
    explicit CModalDriver(QString outDir) : outDir_(std::move(outDir)) {
        connect(&timer_, &QTimer::timeout, this, &CModalDriver::Poll);
        timer_.start(5);
    }

    EAnswer answer = EAnswer::Accept;
    // The file an open-file dialog is answered with (empty: Cancel).
    QString openPath;
    // What each answer was, one line per window ("message: ...", "dialog: ...").
    QStringList seen;
    // Windows that did not close when answered.
    QStringList stuck;
    // Called with a print preview before it is closed (accepting only).
    std::function<void(QPrintPreviewDialog*)> onPreview;
    // Called with a dialog before it is accepted: what a person fills in first (the
    // default: nothing, the dialog's own defaults).
    std::function<void(QDialog*)> beforeAccept;
    // Called with each modal window when it is first seen, before it is answered.
    std::function<void(QWidget*)> onShown;
    // The files that print dialogs were answered with.
    QStringList printedFiles;

    // No modal window is open and no answer is on its way.
    bool Idle() const {
        QWidget* w = QApplication::activeModalWidget();
        return !pending_ && (!w || !w->isVisible());
    }

private:
    static constexpr const char* kPresses = "sqDriverPresses";

    void Poll() {
        if (pending_) return;
        QWidget* w = QApplication::activeModalWidget();
        // The progress window of a job is left alone: the job runs to its end.
        if (!w || !w->isVisible() || qobject_cast<sq::ui::CProgressDlg*>(w)) return;
        pending_ = true;
        // The answer comes from the event loop, not from inside the timer: a window the
        // answer opens in turn (a message about refused values) is answered as well.
        QTimer::singleShot(0, this, [this, p = QPointer<QWidget>(w)] {
            pending_ = false;
            if (p && p->isVisible()) Answer(p);
        });
    }

    static QString Describe(QWidget* w) { return QString("%1 \"%2\"").arg(w->metaObject()->className(), w->windowTitle()); }

    // The first button of the box with one of the roles.
    static QAbstractButton* ButtonOf(QWidget* w, std::initializer_list<QDialogButtonBox::ButtonRole> roles) {
        for (QDialogButtonBox* box : w->findChildren<QDialogButtonBox*>())
            for (auto role : roles)
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == role && b->isVisible() && b->isEnabled()) return b;
        return nullptr;
    }
    static QAbstractButton* ButtonNamed(QWidget* w, std::initializer_list<const char*> texts) {
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            const QString t = b->text().remove('&');
            for (const char* want : texts)
                if (t.compare(QString::fromLatin1(want), Qt::CaseInsensitive) == 0 && b->isVisible() && b->isEnabled())
                    return b;
        }
        return nullptr;
    }

    void Answer(QWidget* w) {
        const int presses = w->property(kPresses).toInt();
        w->setProperty(kPresses, presses + 1);
        if (presses == 0 && onShown) onShown(w);
        const bool accept = answer == EAnswer::Accept && presses == 0;
        if (presses >= 3) {
            stuck << Describe(w);
            w->hide();
            if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            AnswerMessage(box, answer == EAnswer::Accept);
            return;
        }
        if (auto* fd = qobject_cast<QFileDialog*>(w)) {
            AnswerFile(fd, accept);
            return;
        }
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w)) {
            seen << "preview: " + Describe(w);
            if (accept && onPreview) onPreview(preview);
            preview->close();
            return;
        }
        if (auto* print = qobject_cast<QPrintDialog*>(w)) {
            AnswerPrint(print, accept);
            return;
        }
        auto* d = qobject_cast<QDialog*>(w);
        if (!d) {
            seen << "closed: " + Describe(w);
            w->close();
            return;
        }
        if (accept && beforeAccept) beforeAccept(d);
        QAbstractButton* b = accept ? ButtonOf(d, {QDialogButtonBox::AcceptRole, QDialogButtonBox::YesRole})
                                    : ButtonOf(d, {QDialogButtonBox::RejectRole, QDialogButtonBox::NoRole});
        if (!b) b = accept ? ButtonNamed(d, {"OK", "Yes", "Run", "Apply"}) : ButtonNamed(d, {"Cancel", "Close", "No"});
        seen << QString("dialog: %1 %2").arg(Describe(d), b ? b->text() : accept ? "accept()" : "reject()");
        if (b) b->click();
        else if (accept) d->accept();
        else d->reject();
    }

    void AnswerMessage(QMessageBox* box, bool yes) {
        using B = QMessageBox::StandardButton;
        const std::vector<B> order = yes ? std::vector<B>{B::Yes, B::YesToAll, B::Ok, B::Save, B::Open, B::Apply, B::Retry, B::Ignore}
                                         : std::vector<B>{B::No, B::NoToAll, B::Cancel, B::Abort, B::Close, B::Discard, B::Ok};
        QAbstractButton* b = nullptr;
        for (B s : order)
            if (!b && box->button(s)) b = box->button(s);
        if (!b) b = yes ? box->defaultButton() : box->escapeButton();
        if (!b && !box->buttons().isEmpty()) b = box->buttons().front();
        seen << QString("message: %1 [%2]").arg(box->text(), b ? b->text() : "-");
        if (b) b->click();
        else box->close();
    }

    void AnswerFile(QFileDialog* fd, bool accept) {
        QString path;
        if (accept && fd->acceptMode() == QFileDialog::AcceptSave) {
            const QString suffix = fd->defaultSuffix().isEmpty() ? QString("out") : fd->defaultSuffix();
            path = QString("%1/answer-%2.%3").arg(outDir_).arg(++saved_).arg(suffix);
        } else if (accept) {
            path = openPath;
        }
        seen << QString("file: %1 -> %2").arg(Describe(fd), path.isEmpty() ? "Cancel" : path);
        if (path.isEmpty()) {
            fd->reject();
            return;
        }
        // The path typed into the dialog's name field, as a person does.
        if (auto* name = fd->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
        else fd->selectFile(path);
        QMetaObject::invokeMethod(fd, "accept");
    }

    // A print dialog prints into a PDF file of the test's folder when it offers that
    // (the platform's "Print to File"); it is never sent to a printer.
    void AnswerPrint(QPrintDialog* pd, bool accept) {
        QLineEdit* file = pd->findChild<QLineEdit*>("filename");
        if (accept && file && file->isEnabled() && file->isVisible()) {
            const QString path = QString("%1/printed-%2.pdf").arg(outDir_).arg(++saved_);
            file->setText(path);
            printedFiles << path;
            QAbstractButton* ok = ButtonOf(pd, {QDialogButtonBox::AcceptRole});
            seen << "print: " + Describe(pd) + " -> " + path;
            if (ok) ok->click();
            else pd->accept();
            return;
        }
        seen << "print: " + Describe(pd) + (accept ? " cancelled: no printing to a file offered" : " cancelled");
        pd->reject();
    }

    QString outDir_;
    QTimer timer_;
    bool pending_ = false;
    int saved_ = 0;
};

}  // namespace sqtest
