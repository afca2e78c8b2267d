// The flow inversion: one unit's search and least-squares fit, and the automatic run
// over 50 flow units, with the forward-model evaluations each takes.
#include <benchmark/benchmark.h>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "testing/FlowRecords.h"
#include "flow/FlowInversion.h"
#include "flow/FlowProcess.h"
#include "processing/Method.h"

namespace {

using Given = std::vector<std::pair<std::string, std::string>>;

Given Keys(bool storage) {
    return {{"Select flow trace", "Flow"},
            {"Select time trace", "Time"},
            {"Select water level trace", "Water Level"},
            {"Select flow units delimiter trace", "Flow Units"},
            {"Select borehole diameter trace", "Caliper"},
            {"Time pumping began or slug introduced (h:m:s)", "00:10:00"},
            {"Storage (see Help)", storage ? "1" : "0"}};
}

void BM_FlowInvertOneUnit(benchmark::State& state) {
    const bool storage = state.range(0) != 0;
    sq::CStrataquillDoc doc;
    sq::fixtures::BuildFlowTruthDocument(doc, sq::fixtures::ManyFlowUnits(2));
    sq::CFlowProcess p(&doc);
    sq::CParamValues v;
    sq::ReadMethodValues(*sq::FindMethod("flow"), &doc, Keys(storage), v);
    sq::CRecordingSink sink;
    if (!p.Accept(v, sink)) state.SkipWithError("records refused");
    const sq::CFlowUnit& unit = p.data.units[0];
    int64_t evaluations = 0;
    for (auto _ : state) {
        sq::CFlowForwardModel model(unit.series, p.data.wellTimes, p.data.wellDrawdowns, sq::EFlowModelType::FitFlow);
        const auto fit = sq::InvertFlowUnit(model, storage ? 0.001 : -0.001);
        benchmark::DoNotOptimize(fit.T);
        evaluations = model.evaluations;
    }
    state.counters["evaluations"] = static_cast<double>(evaluations);
    state.counters["times"] = static_cast<double>(unit.series.times.size());
}
BENCHMARK(BM_FlowInvertOneUnit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FlowAutomaticRun50Units(benchmark::State& state) {
    const bool storage = state.range(0) != 0;
    sq::CStrataquillDoc doc;
    sq::fixtures::BuildFlowTruthDocument(doc, sq::fixtures::ManyFlowUnits(50));
    const sq::CMethod* method = sq::FindMethod("flow");
    double evaluations = 0;
    for (auto _ : state) {
        sq::CRecordingSink sink;
        sq::CMethodContext ctx(doc, sink);
        const auto out = sq::RunMethodWithText(*method, ctx, Keys(storage));
        if (out.status != sq::CMethodRunOutcome::Status::Ok) state.SkipWithError("run failed");
        for (const auto& m : out.result.results.members)
            if (m.key == "evaluations") evaluations = m.value.number;
    }
    state.counters["evaluations"] = evaluations;
    state.counters["units"] = 50;
}
BENCHMARK(BM_FlowAutomaticRun50Units)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
