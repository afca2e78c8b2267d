// Formation evaluation over long logs: principal components of eight logs and the
// fraction logs of a ternary graphical model, 1,000,000 samples each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "formation/GraphicalModel.h"
#include "formation/PrincipalComponents.h"

namespace {

using namespace sq;

CLineTrace* AddLog(CStrataquillDoc& doc, const std::string& name, size_t n, double f, double phase) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 1.0f, "");
    t->depths.resize(n);
    t->values.resize(n);
    for (size_t k = 0; k < n; ++k) {
        t->depths[k] = 10.0f + 0.001f * static_cast<float>(k);
        t->values[k] = static_cast<float>(std::sin(f * static_cast<double>(k) + phase) + 0.3 * std::sin(0.0007 * k));
    }
    return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, 0));
}

void BM_PrincipalComponents(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const size_t logs = static_cast<size_t>(state.range(1));
    CStrataquillDoc doc;
    std::vector<std::string> names;
    for (size_t j = 0; j < logs; ++j) {
        names.push_back("L" + std::to_string(j));
        AddLog(doc, names.back(), n, 0.001 * (j + 1), 0.7 * j);
    }
    CNullSink sink;
    for (auto _ : state) {
        if (!RunPrincipalComponents(doc, names, sink)) state.SkipWithError("refused");
        state.PauseTiming();
        while (doc.TraceCount() > logs) doc.RemoveTraceAt(doc.TraceCount() - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_PrincipalComponents)->Args({1000000, 8})->Unit(benchmark::kMillisecond);

void BM_TernaryFractionLogs(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    CStrataquillDoc doc;
    const CLineTrace* x = AddLog(doc, "NPHI", n, 0.001, 0.0);
    const CLineTrace* y = AddLog(doc, "RHOB", n, 0.0023, 1.0);
    CGraphicalModel m;
    m.type = kModelTernary;
    m.constituentNames = {"A", "B", "C"};
    m.x = {-1.0f, 1.2f, 0.1f};
    m.y = {-1.1f, -0.9f, 1.3f};
    CNullSink sink;
    for (auto _ : state) {
        if (MakeFractionLogs(doc, m, *y, *x, sink) != 3) state.SkipWithError("refused");
        state.PauseTiming();
        while (doc.TraceCount() > 2) doc.RemoveTraceAt(doc.TraceCount() - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(BM_TernaryFractionLogs)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TernaryFractionsAtAPoint(benchmark::State& state) {
    CGraphicalModel m;
    m.type = kModelTernary;
    m.x = {-1.0f, 1.2f, 0.1f};
    m.y = {-1.1f, -0.9f, 1.3f};
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ModelFractions(m, x, 0.2f));
        x += 1e-6f;
    }
}
BENCHMARK(BM_TernaryFractionsAtAPoint);

}  // namespace

BENCHMARK_MAIN();
