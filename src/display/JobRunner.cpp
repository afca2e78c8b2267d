/*
 * Runs a job on the GUI thread as a chain of zero-delay timers. A posted percent updates the bar
 * and then queues one step of the registered job, so the event loop gets a turn between steps. A
 * cancel travels the same way, and closing_ and cancelQueued_ settle what happens when these
 * queued calls overlap. The dialog pointer doubles as the busy state, which work put off until a
 * job's end relies on.
 */
#include "display/JobRunner.h"

#include <QCloseEvent>
#include <algorithm>

#include "display/DocumentView.h"
#include "display/MainFrame.h"
#include "document/AutoScale.h"
#include "document/StrataquillDoc.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sq::ui {

CProgressDlg::CProgressDlg() : QDialog(nullptr) {
    setWindowTitle("Strataquill: Processing Progress...");
    setWindowModality(Qt::ApplicationModal);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    text_ = new QLabel("Processing..., Please Wait.", this);
    text_->setWordWrap(true);
    cancel_ = new QPushButton("Cancel", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(text_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel_);
    layout->addLayout(row);
    connect(cancel_, &QPushButton::clicked, this, &CProgressDlg::OnCancel);
    setMinimumWidth(360);
}

void CProgressDlg::SetPercent(int percent) { bar_->setValue(std::clamp(percent, 0, 100)); }

void CProgressDlg::OnCancel() {
    // Nothing resets cancelling_, so each dialog sends at most one request, whether it comes from
    // the button, Esc or the close box.
    if (cancelling_) return;
    cancelling_ = true;
    emit cancelRequested();
    text_->setText("Waiting for processing to complete at current depth; this may take a minute or two...");
}

void CProgressDlg::reject() {
    if (finished_) QDialog::reject();
    else OnCancel();
}

void CProgressDlg::closeEvent(QCloseEvent* e) {
    if (finished_) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    OnCancel();
}

void CProgressDlg::Finish() {
    finished_ = true;
    hide();
}

CJobRunner::CJobRunner(QWidget* mainWindow, QObject* parent) : QObject(parent), mainWindow_(mainWindow) {}

CJobRunner::~CJobRunner() {
    if (job_) job_->Abandon();
    // Another runner may have been installed since; its registration must survive this one.
    if (ApplicationJobHost() == this) SetApplicationJobHost(nullptr);
    if (dialog_) {
        dialog_->Finish();
        delete dialog_;
    }
    if (mainWindow_) mainWindow_->setEnabled(true);
}

void CJobRunner::OpenProgress() {
    if (dialog_) OnClose();  // the window of a job that has just finished
    dialog_ = new CProgressDlg;
    closing_ = false;
    cancelQueued_ = false;
    connect(dialog_, &CProgressDlg::cancelRequested, this, [this] {
        // Posted to the main window; the next step also looks for it.
        cancelQueued_ = true;
        // Whichever comes first, this call or the next step, handles the request and clears the
        // flag, so the job is cancelled once.
        QTimer::singleShot(0, this, &CJobRunner::OnCancelRequested);
    });
    if (mainWindow_) mainWindow_->setEnabled(false);
    dialog_->show();
    dialog_->raise();
}

void CJobRunner::PostProgress(int percent) {
    QTimer::singleShot(0, this, [this, percent] { OnProgress(percent); });
}

void CJobRunner::PostClose() {
    // Set at once although the close itself is queued: HasProgressWindow turns false here, while
    // IsBusy stays true until OnClose.
    closing_ = true;
    QTimer::singleShot(0, this, &CJobRunner::OnClose);
}

void CJobRunner::OnProgress(int percent) {
    // A percent still queued when the close was posted is dropped here, and no further step
    // follows from it.
    if (!dialog_ || closing_) return;
    dialog_->SetPercent(percent);
    QTimer::singleShot(0, this, &CJobRunner::OnNextStep);
}

void CJobRunner::OnCancelRequested() {
    if (!cancelQueued_) return;  // already handled by a step
    cancelQueued_ = false;
    if (job_) job_->Cancel();
}

void CJobRunner::OnNextStep() {
    // The cancel goes first so that the job knows of it before stepping; job_ is tested afterwards
    // because it may be unregistered meanwhile.
    if (cancelQueued_) OnCancelRequested();
    if (job_) job_->Step();
}

void CJobRunner::OnClose() {
    if (!dialog_) return;
    if (mainWindow_) mainWindow_->setEnabled(true);
    dialog_->Finish();
    dialog_->deleteLater();
    dialog_ = nullptr;
    closing_ = false;
    cancelQueued_ = false;
    // Emitted last, when dialog_ is already null: receivers find the runner idle.
    emit jobFinished();
}

CJobRunner* InstallJobRunner(CMainFrame& frame) {
    // A second call finds the existing runner, so the connections below are made only once per
    // frame.
    auto* runner = frame.findChild<CJobRunner*>(QString(), Qt::FindDirectChildrenOnly);
    if (!runner) {
        runner = new CJobRunner(&frame, &frame);
        QObject::connect(runner, &CJobRunner::sliderPositionRequested, &frame, [f = &frame](int index) {
            f->SetSliderPosition(index);
            f->ReadSlider(false);
        });
        // A finished or cancelled job leaves its view where the content put it (back at
        // the first sample after a run): the slider then stands at that sample too.
        QObject::connect(runner, &CJobRunner::jobFinished, &frame, [f = &frame] {
            if (CDocumentView* view = f->ActiveView(); view && view->IsPlotView()) f->SetSliderRangeFor(view);
        });
    }
    SetApplicationJobHost(runner);
    return runner;
}

void PresentAddedWhenDone(std::shared_ptr<CNewTraceWatch> watch, CStrataquillDoc& doc, std::function<void()> then) {
    // doc is captured by reference and must outlive a postponed run, whereas the shared pointer
    // keeps watch alive.
    auto finish = [watch, &doc, then = std::move(then)] {
        const bool any = !watch->Added().empty();
        watch->PresentAdded();
        if (any) doc.UpdateAllViews(kHintRedraw);
        if (then) then();
    };
    if (auto* runner = dynamic_cast<CJobRunner*>(ApplicationJobHost()); runner && runner->IsBusy()) {
        // Single-shot, or finish would run again after every later job.
        QObject::connect(runner, &CJobRunner::jobFinished, runner, finish, Qt::SingleShotConnection);
        return;
    }
    finish();
}

}  // namespace sq::ui
