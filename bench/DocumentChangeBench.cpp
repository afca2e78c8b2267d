// The cost of an undo step: recording a run that changes one line trace in place in a
// document of many line traces (every line trace's prior state kept for the run, only
// the changed one kept after it), and taking such a step back and doing it again.
#include <benchmark/benchmark.h>

#include "document/DocumentChange.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

using namespace sq;

namespace {

void FillDocument(CStrataquillDoc& doc, int traces, int samples) {
    for (int k = 0; k < traces; ++k) {
        auto t = std::make_unique<CLineTrace>("T" + std::to_string(k), 0, 0, 0, 0.0f, 100.0f, "");
        for (int i = 0; i < samples; ++i) t->AppendSample(100.0f + 0.1f * float(i), float((i * 7 + k) % 100));
        doc.AddTrace(std::move(t), kLineTraceKind, k % 2);
    }
}

void BM_RecordInPlaceRun(benchmark::State& state) {
    CStrataquillDoc doc;
    FillDocument(doc, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto* target = static_cast<CLineTrace*>(doc.TraceAt(0));
    size_t kept = 0;
    for (auto _ : state) {
        CChangeRecorder rec(doc);
        rec.KeepLineTracesAnd({});
        for (auto& v : target->values) v += 1.0f;
        bool complete = false;
        auto change = rec.Finish(complete, {target->name});
        kept = change ? change->ByteSize() : 0;
        benchmark::DoNotOptimize(change);
    }
    state.counters["step_bytes"] = double(kept);
}
BENCHMARK(BM_RecordInPlaceRun)->Args({40, 20000})->Args({10, 100000})->Unit(benchmark::kMillisecond);

void BM_UndoRedoInPlaceStep(benchmark::State& state) {
    CStrataquillDoc doc;
    FillDocument(doc, 40, static_cast<int>(state.range(0)));
    CChangeRecorder rec(doc);
    rec.KeepPriorState(*doc.TraceAt(3));
    for (auto& v : static_cast<CLineTrace*>(doc.TraceAt(3))->values) v *= 2.0f;
    bool complete = false;
    auto change = rec.Finish(complete);
    for (auto _ : state) {
        change->Revert(doc);
        change->Apply(doc);
    }
}
BENCHMARK(BM_UndoRedoInPlaceStep)->Arg(20000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
