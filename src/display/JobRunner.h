#pragma once
// Runs background jobs on the GUI thread: each step is posted to the event loop, a
// modal progress dialog shows the percent and offers Cancel, and the main window is
// disabled while the job runs. A cancel takes effect at the job's next step.
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "jobs/Job.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace sq {
class CNewTraceWatch;
class CStrataquillDoc;
}  // namespace sq

namespace sq::ui {

// The progress window: "Strataquill: Processing Progress..." with its bar, text and
// Cancel. It has no parent, so that it stays usable while the main window is disabled.
class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    CProgressDlg();

    void SetPercent(int percent);
    bool IsCancelling() const { return cancelling_; }
    QProgressBar* Bar() const { return bar_; }
    QLabel* Text() const { return text_; }
    QPushButton* CancelButton() const { return cancel_; }

    // Lets the dialog close (after the job has finished).
    void Finish();

signals:
    // Cancel was pressed; sent once, a second press is ignored.
    void cancelRequested();

public slots:
    void OnCancel();

protected:
    // Esc and the close box act as Cancel; the window stays open until the job ends.
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    QProgressBar* bar_;
    QLabel* text_;
    QPushButton* cancel_;
    bool cancelling_ = false;
    bool finished_ = false;
};

// The job host of the main window: the main frame holds one and hands it to the jobs
// that its documents start.
class CJobRunner : public QObject, public CJobHost {
    Q_OBJECT
public:
    // mainWindow: disabled while a job runs (may be null).
    explicit CJobRunner(QWidget* mainWindow, QObject* parent = nullptr);
    ~CJobRunner() override;

    // The registered (running) job, or null.
    CJob* RegisteredJob() const { return job_; }
    bool IsBusy() const { return dialog_ != nullptr; }
    CProgressDlg* ProgressDialog() const { return dialog_; }

    // CJobHost
    void OpenProgress() override;
    bool HasProgressWindow() const override { return dialog_ != nullptr && !closing_; }
    void PostProgress(int percent) override;
    void PostClose() override;
    void SetProcessingListener(CJob* job) override { job_ = job; }
    void SetSliderPosition(int32_t index) override { emit sliderPositionRequested(index); }

signals:
    // A job asks the main frame to move its depth slider.
    void sliderPositionRequested(int index);
    // The progress window has closed after a job.
    void jobFinished();

private:
    void OnProgress(int percent);  // the progress window got a percent
    void OnCancelRequested();      // the main window got the cancel request
    void OnNextStep();             // the main window got "do the next step"
    void OnClose();                // the progress window got "close"

    QPointer<QWidget> mainWindow_;
    CProgressDlg* dialog_ = nullptr;
    CJob* job_ = nullptr;
    bool closing_ = false;
    bool cancelQueued_ = false;
};

class CMainFrame;

// The job runner of the main frame, made on first use: it becomes the application's
// job host, and a job's request to move the depth slider moves the main frame's slider
// (without telling the plot views).
CJobRunner* InstallJobRunner(CMainFrame& frame);

// Gives the line traces added to a document since `watch` began their readable look
// (scale and colour, PresentAddedTraces) and redraws the document: at once, or, while
// the application's job runner has a job going, when that job has finished. `then`
// runs afterwards in both cases.
void PresentAddedWhenDone(std::shared_ptr<CNewTraceWatch> watch, CStrataquillDoc& doc,
                          std::function<void()> then = {});

}  // namespace sq::ui
