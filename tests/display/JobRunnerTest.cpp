// The GUI job runner: one step per event, the progress dialog, Cancel, and the status
// window.
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "display/JobRunner.h"
#include "display/StatusDlg.h"

using namespace sq;
using namespace sq::ui;

namespace {

// Records the samples, the bar value seen at each sample, Cancel calls and the closing
// work; may press the dialog's Cancel while a given sample is processed.
class CProbeJob : public CDepthJob {
public:
    // The job keeps a reference, so the runner must outlive it; the tests declare the runner
    // first.
    explicit CProbeJob(CJobRunner& r) : runner(r) {}
    CJobRunner& runner;
    std::vector<int32_t> processed;
    std::vector<int> barAtSample;
    int cancelCalls = 0;
    int finishCalls = 0;
    size_t resultsAtFinish = 0;
    // Sample indices start at 0, so -1 means Cancel is never pressed.
    int pressCancelAt = -1;
    int pressCount = 1;
    // Reads the other way round from its name: it starts true and turns false once a step finds
    // the main window enabled. True at the end means the window was disabled during every step.
    bool mainWindowEnabledDuringStep = true;
    QWidget* mainWindow = nullptr;

    // Counts the call and passes it on; without the base call the job would not learn that it was
    // cancelled.
    void Cancel() override {
        ++cancelCalls;
        CDepthJob::Cancel();
    }

protected:
    // The bar is read before any click, so the value is the one on show when the step began.
    // click() acts at once, so Cancel arrives in the middle of the sample, and a pressCount of 2
    // imitates an impatient user.
    void ProcessSample(int32_t index) override {
        processed.push_back(index);
        barAtSample.push_back(runner.ProgressDialog()->Bar()->value());
        if (mainWindow && mainWindow->isEnabled()) mainWindowEnabledDuringStep = false;
        if (index == pressCancelAt)
            for (int i = 0; i < pressCount; ++i) runner.ProgressDialog()->CancelButton()->click();
    }
    void Finish() override {
        ++finishCalls;
        // Notes how many samples were done when the closing work ran, to show that a cancelled job
        // still hands over its partial results.
        resultsAtFinish = processed.size();
    }
};

}  // namespace

class JobRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void postsOneStepAtATimeBehindTheProgressDialog() {
        QMainWindow main;
        main.show();
        CJobRunner runner(&main);
        QSignalSpy finished(&runner, &CJobRunner::jobFinished);
        CProbeJob job(runner);
        job.mainWindow = &main;
        // Start only sets things up and returns. The checks that follow rely on that, since they
        // look at the dialog before the first step.
        job.Start(runner, 5);

        // Nothing runs before the event loop does; the dialog shows and the main window is off.
        QVERIFY(job.processed.empty());
        QVERIFY(!main.isEnabled());
        CProgressDlg* dlg = runner.ProgressDialog();
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(dlg->windowTitle(), QString("Strataquill: Processing Progress..."));
        QCOMPARE(dlg->Text()->text(), QString("Processing..., Please Wait."));
        QCOMPARE(dlg->CancelButton()->text(), QString("Cancel"));
        QCOMPARE(dlg->Bar()->minimum(), 0);
        QCOMPARE(dlg->Bar()->maximum(), 100);
        QCOMPARE(runner.RegisteredJob(), &job);

        // Waiting here runs the event loop, which is what drives the job. The spy was connected
        // before Start, so the signal cannot be missed.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(job.processed, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        // Each step ran after the bar had shown the previous percent.
        QCOMPARE(job.barAtSample, (std::vector<int>{0, 25, 50, 75, 100}));
        // Despite the name, this verifies that no step found the main window enabled.
        QVERIFY(job.mainWindowEnabledDuringStep);
        QCOMPARE(job.finishCalls, 1);
        QVERIFY(main.isEnabled());
        QCOMPARE(runner.ProgressDialog(), nullptr);
        QCOMPARE(runner.RegisteredJob(), nullptr);
        QVERIFY(!job.IsRunning());
    }

    // The smallest job: the first sample is also the last. Progress measured as index over last
    // index would divide by zero here, and the bar is expected to stand at 0.
    void aJobOverOneSampleFinishesAtTheFirstStep() {
        CJobRunner runner(nullptr);
        QSignalSpy finished(&runner, &CJobRunner::jobFinished);
        CProbeJob job(runner);
        job.Start(runner, 1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(job.processed, (std::vector<int32_t>{0}));
        QCOMPARE(job.finishCalls, 1);
        QCOMPARE(job.barAtSample, (std::vector<int>{0}));
    }

    void cancelPressedTwicePostsOneCancelAndKeepsTheResults() {
        QMainWindow main;
        CJobRunner runner(&main);
        QSignalSpy finished(&runner, &CJobRunner::jobFinished);
        CProbeJob job(runner);
        job.pressCancelAt = 1;
        job.pressCount = 2;
        job.Start(runner, 10);
        // The dialog exists only while a job runs, so this spy has to wait until after Start. No
        // step has run yet, so no click is lost.
        QSignalSpy cancels(runner.ProgressDialog(), &CProgressDlg::cancelRequested);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(cancels.count(), 1);
        QCOMPARE(job.cancelCalls, 1);
        // Sample 1 completed; the job finished at its next step with the results so far.
        QCOMPARE(job.processed, (std::vector<int32_t>{0, 1}));
        QCOMPARE(job.finishCalls, 1);
        QCOMPARE(job.resultsAtFinish, size_t{2});
        QVERIFY(main.isEnabled());
    }

    // Uses the dialog alone, without a runner. After the first Cancel, neither Escape nor close()
    // may hide it or send a second request; Finish() is what takes it away.
    void cancelChangesTheTextAndKeepsTheWindowOpen() {
        CProgressDlg dlg;
        dlg.show();
        QSignalSpy cancels(&dlg, &CProgressDlg::cancelRequested);
        QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
        QTest::keyClick(&dlg, Qt::Key_Escape);  // the same as Cancel: ignored now
        dlg.close();
        QCOMPARE(cancels.count(), 1);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.IsCancelling());
        QCOMPARE(dlg.Text()->text(),
                 QString("Waiting for processing to complete at current depth; this may take a minute or two..."));
        dlg.Finish();
        QVERIFY(!dlg.isVisible());
    }

    void theDefaultStepFinishesAndAsksForSliderZero() {
        class CPlainJob : public CJob {
        public:
            // Makes Begin callable from the test. The class overrides nothing else, so the step
            // that runs is the one it inherits.
            void StartOn(CJobHost& h) { Begin(h); }
        };
        CJobRunner runner(nullptr);
        QSignalSpy slider(&runner, &CJobRunner::sliderPositionRequested);
        QSignalSpy finished(&runner, &CJobRunner::jobFinished);
        CPlainJob job;
        job.StartOn(runner);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(slider.count(), 1);
        QCOMPARE(slider.at(0).at(0).toInt(), 0);
        // Nobody pressed Cancel: the inherited step itself leaves the job marked as cancelled.
        QVERIFY(job.cancelled);
    }

    void theApplicationHostRunsJobsThroughTheEventLoop() {
        CJobRunner runner(nullptr);
        QSignalSpy finished(&runner, &CJobRunner::jobFinished);
        SetApplicationJobHost(&runner);
        CProbeJob job(runner);
        RunDepthJob(job, 3);
        // The host is needed only to start the job, which goes on with its runner afterwards.
        // Clearing it here also keeps later code from reaching a runner that has gone out of
        // scope.
        SetApplicationJobHost(nullptr);
        QVERIFY(job.processed.empty());
        QVERIFY(runner.IsBusy());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(job.processed, (std::vector<int32_t>{0, 1, 2}));
    }

    void statusWindow() {
        CStatusDlg status;
        QCOMPARE(status.windowTitle(), QString("Status"));
        QCOMPARE(status.StatusText(), QString("Current Status: Idle"));
        QVERIFY(!status.isModal());
        status.move(40, 70);
        status.ShowOnTop();
        QVERIFY(status.isVisible());
        // ShowOnTop moves the window 100 pixels to the right of where it was: 40 + 100 = 140.
        QCOMPARE(status.pos().x(), 140);
        // The status is set through the reporter interface, the way code that knows nothing of the
        // window would do it.
        CStatusReporter& reporter = status;
        reporter.SetStatus("Current Status: Writing trace 3");
        QCOMPARE(status.StatusText(), QString("Current Status: Writing trace 3"));
    }
};

QTEST_MAIN(JobRunnerTest)
#include "JobRunnerTest.moc"
