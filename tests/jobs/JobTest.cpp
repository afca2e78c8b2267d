/*
 * Runs jobs from start to finish on a host that drives them synchronously, and checks how many
 * steps they take, what they process and how they end. A job is started on a
 * CSynchronousJobRunner, whose Run() then steps it until it is done and records the steps,
 * percents and cancel requests. The cancelled flag also serves as the finished state: it is true
 * before the start and again after the end, whether the job completed or was stopped. Job and host
 * may be destroyed in either order.
 */
#include <gtest/gtest.h>

#include "jobs/Job.h"

using namespace sq;

namespace {

// A depth job that records the samples it processes and its closing work.
class CRecordingJob : public CDepthJob {
public:
    std::vector<int32_t> processed;
    int finishCalls = 0;
    // The number of samples already recorded when Finish() runs, which shows that the closing work
    // still sees the results of a cancelled job.
    size_t resultsAtFinish = 0;

protected:
    void ProcessSample(int32_t index) override { processed.push_back(index); }
    void Finish() override {
        ++finishCalls;
        resultsAtFinish = processed.size();
    }
};

TEST(JobBasics, AJobThatNeverStartedCountsAsFinished) {
    CRecordingJob job;
    EXPECT_TRUE(job.cancelled);
    EXPECT_FALSE(job.IsRunning());
    job.Step();  // not started: nothing happens
    EXPECT_TRUE(job.processed.empty());
    EXPECT_EQ(job.finishCalls, 0);
}

TEST(JobDepth, OneSampleIsProcessedAndFinishesAtTheFirstStep) {
    CSynchronousJobRunner runner;
    CRecordingJob job;
    job.Start(runner, 1);
    EXPECT_FALSE(job.cancelled);
    EXPECT_TRUE(runner.HasProgressWindow());
    runner.Run();
    EXPECT_EQ(runner.steps, 1);
    EXPECT_EQ(job.processed, (std::vector<int32_t>{0}));
    EXPECT_EQ(job.finishCalls, 1);
    EXPECT_TRUE(job.cancelled);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_FALSE(runner.HasProgressWindow());
    // A single sample leaves no interval to divide 100 by, and the bar only ever shows 0.
    EXPECT_EQ(runner.percents, (std::vector<int>{0}));
}

TEST(JobDepth, EverySampleInOrderWithItsPercent) {
    CSynchronousJobRunner runner;
    CRecordingJob job;
    job.Start(runner, 5);
    runner.Run();
    EXPECT_EQ(job.processed, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Five samples make four intervals, so the percent grows by 100 / 4 = 25 and runs from 0 to
    // exactly 100.
    EXPECT_EQ(runner.percents, (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(runner.steps, 5);
    EXPECT_EQ(job.finishCalls, 1);
    // A step that arrives late does nothing more.
    job.Step();
    EXPECT_EQ(job.processed.size(), 5u);
    EXPECT_EQ(job.finishCalls, 1);
}

// An empty job still takes one step and calls Finish() once, so a Finish() override has to cope
// with having no results.
TEST(JobDepth, NoSamplesFinishesAtTheFirstStep) {
    CSynchronousJobRunner runner;
    CRecordingJob job;
    job.Start(runner, 0);
    runner.Run();
    EXPECT_TRUE(job.processed.empty());
    EXPECT_EQ(runner.steps, 1);
    EXPECT_EQ(job.finishCalls, 1);
    EXPECT_FALSE(job.IsRunning());
}

TEST(JobCancel, TakesEffectAfterTheCurrentSampleAndKeepsTheResults) {
    CSynchronousJobRunner runner;
    runner.onProgress = [](int percent) { return percent < 50; };  // Cancel when 50 % shows
    CRecordingJob job;
    job.Start(runner, 5);
    runner.Run();
    // Samples 0 and 1 were done when the bar showed 50 %; the next step finishes.
    EXPECT_EQ(job.processed, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(job.finishCalls, 1);
    EXPECT_EQ(job.resultsAtFinish, 2u);
    EXPECT_EQ(runner.cancelRequests, 1);
    // Two steps for the samples and a third that only finishes. Without a cancel the step of the
    // last sample finishes as well, which is why five samples take five steps above.
    EXPECT_EQ(runner.steps, 3);
    EXPECT_FALSE(runner.HasProgressWindow());
    EXPECT_FALSE(job.IsRunning());
}

TEST(JobCancel, CancelInsideASampleStopsBeforeTheNext) {
    // A method may give up by itself (Cancel from its own sample work).
    class CGiveUp : public CRecordingJob {
    protected:
        void ProcessSample(int32_t index) override {
            CRecordingJob::ProcessSample(index);
            // Cancel() only sets the end for the next step; the current sample is completed.
            // Sample 2 is recorded before the call and stays in the results.
            if (index == 2) Cancel();
        }
    };
    CSynchronousJobRunner runner;
    CGiveUp job;
    job.Start(runner, 10);
    runner.Run();
    EXPECT_EQ(job.processed, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(job.finishCalls, 1);
}

TEST(JobBasics, NeitherJobNorHostIsLeftDangling) {
    CSynchronousJobRunner runner;
    {
        CRecordingJob job;
        job.Start(runner, 5);
        EXPECT_TRUE(runner.HasProgressWindow());
    }  // destroyed while running: unregistered, progress closed
    EXPECT_FALSE(runner.HasProgressWindow());
    runner.Run();  // nothing registered: returns at once
    EXPECT_EQ(runner.steps, 0);

    CRecordingJob job;
    {
        CSynchronousJobRunner gone;
        // The reverse case: the host goes first, and its end must leave the job stopped and
        // without a pointer to it.
        job.Start(gone, 5);
    }
    EXPECT_FALSE(job.IsRunning());
    EXPECT_TRUE(job.cancelled);
    job.Step();  // no host: nothing happens
    EXPECT_TRUE(job.processed.empty());
}

TEST(JobBasics, WithoutAnApplicationHostAJobRunsToItsEnd) {
    // The test stops here if a host is set, as RunDepthJob would then only start the job and the
    // checks below would find no samples.
    ASSERT_EQ(ApplicationJobHost(), nullptr);
    CRecordingJob job;
    RunDepthJob(job, 4);
    EXPECT_EQ(job.processed, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(job.finishCalls, 1);
    EXPECT_FALSE(job.IsRunning());

    // With a host, the job only starts; the host drives it.
    CSynchronousJobRunner host;
    SetApplicationJobHost(&host);
    CRecordingJob hosted;
    RunDepthJob(hosted, 2);
    // Taken back at once so that the global pointer does not outlive the local host. The job is
    // already registered with the host by then and still runs through host.Run().
    SetApplicationJobHost(nullptr);
    EXPECT_TRUE(hosted.processed.empty());
    EXPECT_TRUE(hosted.IsRunning());
    host.Run();
    EXPECT_EQ(hosted.processed, (std::vector<int32_t>{0, 1}));
}

TEST(JobBasics, TheDefaultStepFinishesAtOnceAndResetsTheSlider) {
    // Overrides nothing, so the step of CJob itself is run; StartOn only passes the host on to
    // Begin().
    class CPlainJob : public CJob {
    public:
        void StartOn(CJobHost& host) { Begin(host); }
    };
    CSynchronousJobRunner runner;
    // Any value other than 0 will do; it makes the reset at the end visible.
    runner.sliderPosition = 7;
    CPlainJob job;
    job.StartOn(runner);
    EXPECT_TRUE(job.IsRunning());
    runner.Run();
    EXPECT_EQ(runner.steps, 1);
    EXPECT_TRUE(job.cancelled);
    EXPECT_FALSE(job.IsRunning());
    EXPECT_FALSE(runner.HasProgressWindow());
    EXPECT_EQ(runner.sliderPosition, 0);
}

}  // namespace
