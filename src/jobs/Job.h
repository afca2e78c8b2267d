#pragma once
// Background jobs: a long method does one depth sample per step, so that the user can
// cancel between samples while all computation stays on the thread that owns the
// document. A host drives the steps: the GUI runner (display/JobRunner) posts one step
// at a time to the event loop behind a progress dialog; CSynchronousJobRunner runs
// them in a loop for the command-line tool and tests.
#include <cstdint>
#include <functional>
#include <vector>

namespace sq {

class CJob;

// What a running job talks to: the progress window and the main frame.
class CJobHost {
public:
    virtual ~CJobHost() = default;
    // Shows the progress window; it exists when this returns.
    virtual void OpenProgress() = 0;
    virtual bool HasProgressWindow() const = 0;
    // Sets the progress bar (percent 0..100); the progress window then asks the main
    // window for the next step.
    virtual void PostProgress(int percent) = 0;
    // The job has finished: the progress window closes.
    virtual void PostClose() = 0;
    // Registers the running job with the main frame, or clears it (nullptr).
    virtual void SetProcessingListener(CJob* job) = 0;
    // Moves the main frame's depth slider.
    virtual void SetSliderPosition(int32_t index) = 0;
};

// The job interface embedded in each object that runs a job (the object owns it).
class CJob {
public:
    CJob() = default;
    // A job destroyed while it runs closes its progress window and unregisters itself,
    // so that no host is left with a dangling job.
    virtual ~CJob();
    CJob(const CJob&) = delete;
    CJob& operator=(const CJob&) = delete;

    // Asks the job to stop; it finishes at its next step, after the current sample.
    virtual void Cancel() { cancelled = true; }
    // Does the next depth sample or finishes the job. The base finishes at once: the
    // cancelled flag is set, the progress window closed, the job unregistered and the
    // depth slider moved to 0.
    virtual void Step();

    bool IsRunning() const { return host_ != nullptr; }
    // The host is going away: the job stops (cancelled) and forgets it.
    void Abandon() {
        cancelled = true;
        host_ = nullptr;
    }

    // Set at construction, so that a job that never started counts as finished.
    bool cancelled = true;

protected:
    // Clears the cancelled flag, opens the progress window, registers the job and posts
    // 0 percent, which brings the first step.
    void Begin(CJobHost& host);
    // Unregisters the job (after its last step).
    void End();
    CJobHost* host() const { return host_; }

private:
    CJobHost* host_ = nullptr;
};

// A job over the depth samples 0 .. lastIndex of a source trace, one sample per step.
class CDepthJob : public CJob {
public:
    // Starts the job over sampleCount samples (current index 0, last index
    // sampleCount - 1). A job over no samples finishes at its first step.
    void Start(CJobHost& host, int64_t sampleCount);
    // Processes the current sample, then either moves on and posts the percent
    // complete, or - after the last sample or once cancelled - finishes: the progress
    // window is closed, the closing work runs with the results so far, and the job is
    // unregistered.
    void Step() override;

    int32_t currentIndex = 0;
    int32_t lastIndex = -1;

protected:
    // The per-sample work of the method.
    virtual void ProcessSample(int32_t index) = 0;
    // Percent complete after moving to currentIndex; the default is
    // 100 * currentIndex / lastIndex.
    virtual int Percent() const;
    // The method's closing work, with whatever has been computed.
    virtual void Finish() {}
};

// Runs jobs without a window: every posted progress brings the next step at once.
class CSynchronousJobRunner : public CJobHost {
public:
    // Called with each posted percent; returning false requests a cancel, which the
    // job sees before its next step (as a Cancel button would).
    std::function<bool(int percent)> onProgress;
    // The percents posted, in order.
    std::vector<int> percents;
    // Steps done.
    int steps = 0;
    // Cancels requested through onProgress.
    int cancelRequests = 0;

    // Steps the registered job until it has finished. The job was started on this
    // runner (CDepthJob::Start) before.
    void Run();

    void OpenProgress() override { progressOpen_ = true; }
    bool HasProgressWindow() const override { return progressOpen_; }
    void PostProgress(int percent) override;
    void PostClose() override { progressOpen_ = false; }
    void SetProcessingListener(CJob* job) override { job_ = job; }
    void SetSliderPosition(int32_t index) override { sliderPosition = index; }
    int32_t sliderPosition = 0;

    ~CSynchronousJobRunner() override {
        if (job_) job_->Abandon();
    }

private:
    CJob* job_ = nullptr;
    bool progressOpen_ = false;
    bool stepPending_ = false;
    bool cancelPending_ = false;
};

// The host that jobs of the running program start on: the main window's GUI runner in
// the program; none elsewhere.
CJobHost* ApplicationJobHost();
// Sets (or with nullptr clears) the application's job host; the program's main frame
// sets its runner at start-up.
void SetApplicationJobHost(CJobHost* host);

// Starts a depth job on the application's host; without one (command-line tool, tests)
// the job runs to its end before this returns.
void RunDepthJob(CDepthJob& job, int64_t sampleCount);

}  // namespace sq
