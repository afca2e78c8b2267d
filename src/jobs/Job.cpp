#include "jobs/Job.h"

#include <algorithm>

namespace sq {

CJob::~CJob() {
    if (CJobHost* h = host_) {
        host_ = nullptr;
        if (h->HasProgressWindow()) h->PostClose();
        h->SetProcessingListener(nullptr);
    }
}

void CJob::Begin(CJobHost& host) {
    cancelled = false;
    host_ = &host;
    host.OpenProgress();
    host.SetProcessingListener(this);
    host.PostProgress(0);
}

void CJob::End() {
    CJobHost* h = host_;
    host_ = nullptr;
    if (h) h->SetProcessingListener(nullptr);
}

void CJob::Step() {
    cancelled = true;
    CJobHost* h = host_;
    if (!h) return;
    if (h->HasProgressWindow()) h->PostClose();
    End();
    h->SetSliderPosition(0);
}

void CDepthJob::Start(CJobHost& host, int64_t sampleCount) {
    currentIndex = 0;
    lastIndex = static_cast<int32_t>(std::clamp<int64_t>(sampleCount - 1, -1, INT32_MAX));
    Begin(host);
}

int CDepthJob::Percent() const {
    if (lastIndex <= 0) return 100;
    return static_cast<int>(std::clamp<int64_t>(int64_t{100} * currentIndex / lastIndex, 0, 100));
}

void CDepthJob::Step() {
    if (!IsRunning()) return;  // finished already: a late step does nothing
    if (currentIndex <= lastIndex && !cancelled) ProcessSample(currentIndex);
    if (currentIndex < lastIndex && !cancelled) {
        if (!host()->HasProgressWindow()) return;
        ++currentIndex;
        host()->PostProgress(Percent());
        return;
    }
    cancelled = true;
    if (host()->HasProgressWindow()) host()->PostClose();
    Finish();
    End();
}

void CSynchronousJobRunner::PostProgress(int percent) {
    percents.push_back(percent);
    if (onProgress && !onProgress(percent) && !cancelPending_) {
        cancelPending_ = true;
        ++cancelRequests;
    }
    stepPending_ = true;
}

void CSynchronousJobRunner::Run() {
    while (job_ && stepPending_) {
        stepPending_ = false;
        if (cancelPending_) {
            cancelPending_ = false;
            job_->Cancel();
        }
        ++steps;
        job_->Step();
    }
    cancelPending_ = false;
}

namespace {
CJobHost*& ApplicationHostSlot() {
    static CJobHost* host = nullptr;
    return host;
}
}  // namespace

CJobHost* ApplicationJobHost() { return ApplicationHostSlot(); }

void SetApplicationJobHost(CJobHost* host) { ApplicationHostSlot() = host; }

void RunDepthJob(CDepthJob& job, int64_t sampleCount) {
    if (CJobHost* host = ApplicationJobHost()) {
        job.Start(*host, sampleCount);
        return;
    }
    CSynchronousJobRunner runner;
    job.Start(runner, sampleCount);
    runner.Run();
}

}  // namespace sq
