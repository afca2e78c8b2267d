// Speed of the general log methods over long traces: a formula log over three traces, a
// moving-average filter of half width 25 and a depth merge, each over traces of
// 1,000,000 samples, run through the method registry as the program runs them.
#include <benchmark/benchmark.h>

#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"

using namespace sq;

namespace {

constexpr size_t kSamples = 1000000;

void AddLog(CStrataquillDoc& doc, const std::string& name, float first) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0, 100, "API");
    t->depths.resize(kSamples);
    t->values.resize(kSamples);
    for (size_t i = 0; i < kSamples; ++i) {
        t->depths[i] = first + static_cast<float>(i) * 0.01f;
        t->values[i] = 50.0f + 40.0f * std::sin(static_cast<float>(i) * 0.001f) + static_cast<float>(name[0] - 'A');
    }
    doc.AddTrace(std::move(t), kLineTraceKind, 0);
}

void RunOrFail(benchmark::State& state, CStrataquillDoc& doc, const char* method,
               const std::vector<std::pair<std::string, std::string>>& given) {
    CNullSink sink;
    CMethodContext ctx{doc, sink};
    auto out = RunMethodWithText(*FindMethod(method), ctx, given);
    if (out.status != CMethodRunOutcome::Status::Ok) state.SkipWithError(method);
}

void BM_FormulaLogOverThreeTraces(benchmark::State& state) {
    CStrataquillDoc doc;
    AddLog(doc, "A", 100.0f);
    AddLog(doc, "B", 100.0f);
    AddLog(doc, "C", 100.0f);
    for (auto _ : state) {
        RunOrFail(state, doc, "formula-log", {{"New Log Name", "F"}, {"Formula", "({A}+{B})*{C}/2-SQRT({A})"}});
        state.PauseTiming();
        benchmark::DoNotOptimize(doc.traces.back()->SampleCount());
        doc.RemoveTraceAt(doc.TraceCount() - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

void BM_FilterHalfWidth25(benchmark::State& state) {
    CStrataquillDoc doc;
    AddLog(doc, "A", 100.0f);
    for (auto _ : state)
        RunOrFail(state, doc, "filter", {{"Select Trace", "A"}, {"Enter number of points in half filter", "25"}});
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}

void BM_DepthMerge(benchmark::State& state) {
    CStrataquillDoc doc;
    AddLog(doc, "A", 100.0f);    // 100 .. 10100
    AddLog(doc, "B", 5000.0f);   // 5000 .. 15000: half of it overlaps
    for (auto _ : state) {
        RunOrFail(state, doc, "depth-merge",
                  {{"Select logs to merge 1", "A"}, {"Select logs to merge 2", "B"}, {"Enter name for merged log", "M"}});
        state.PauseTiming();
        benchmark::DoNotOptimize(doc.traces.back()->SampleCount());
        doc.RemoveTraceAt(doc.TraceCount() - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples * 3 / 2));
}

}  // namespace

BENCHMARK(BM_FormulaLogOverThreeTraces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterHalfWidth25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthMerge)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
