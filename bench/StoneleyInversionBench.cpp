// The Stoneley shear-velocity inversion: one misfit evaluation, one depth, and the
// whole method over 10,000 depths.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "sonic/StoneleyModel.h"

namespace {

// The inversion is timed at three scopes: one misfit, a full solve for one depth, and a whole
// method run. The first two start from the same fixed model; the misfit loop then overwrites vs on
// every pass. The third takes its inputs from line traces and text parameters, so reading those
// counts in its time, while building the traces does not.
sq::CStoneleyModel WorkedCase() {
    sq::CStoneleyModel m;
    m.vp = 4000.0;
    m.vf = 1500.0;
    m.rhoF = 1.0;
    m.rho = 2.4;
    m.r = 0.1;
    m.f = 5000.0;
    m.vst = 1418.0;
    m.vs = 2300.0;
    return m;
}

void BM_StoneleyMisfit(benchmark::State& state) {
    sq::CStoneleyModel m = WorkedCase();
    double vs = 1500.0;
    for (auto _ : state) {
        m.vs = vs;
        benchmark::DoNotOptimize(m.Misfit());
        // vs climbs from 1500 to 3001 in steps of 1 and starts again, so a long run averages over
        // the range and not over one point.
        vs = vs > 3000.0 ? 1500.0 : vs + 1.0;  // real (fast) and imaginary (slow) shear arguments alike
    }
}
BENCHMARK(BM_StoneleyMisfit);

void BM_StoneleyShearOneDepth(benchmark::State& state) {
    int64_t evaluations = 0;
    for (auto _ : state) {
        // A new model for each solve, so vs starts at 2300 every time and evaluations holds no
        // count from an earlier solve when it is added up.
        sq::CStoneleyModel m = WorkedCase();
        benchmark::DoNotOptimize(m.SolveShear(nullptr));
        evaluations += m.evaluations;
    }
    state.counters["misfits/depth"] = benchmark::Counter(double(evaluations) / double(state.iterations()));
}
BENCHMARK(BM_StoneleyShearOneDepth);

// The method as the command line runs it: 10,000 depths, Stoneley velocities varying
// between 1380 and 1440 m/s.
void BM_ShearVelocityInversion10000Depths(benchmark::State& state) {
    const int n = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        sq::CStrataquillDoc doc;
        // Gives each input trace the same 10,000 depths, from 100 to 1099.9, with the value taken
        // from the callable by index.
        auto line = [&](const char* name, const char* units, auto value) {
            auto t = std::make_unique<sq::CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
            for (int i = 0; i < n; ++i) t->AppendSample(100.0f + 0.1f * float(i), value(i));
            doc.AddTrace(std::move(t), sq::kLineTraceKind, 0);
        };
        line("Vp", "m/s", [](int) { return 4000.0f; });
        line("RhoF", "g/cc", [](int) { return 1.0f; });
        line("Rho", "g/cc", [](int) { return 2.4f; });
        line("Vf", "m/s", [](int) { return 1500.0f; });
        // Rises by 0.6 m/s per depth from 1380 to 1439.4 and repeats every 100 depths; index 50
        // gives 1410.
        line("Vst", "m/s", [](int i) { return 1380.0f + 60.0f * float(i % 100) / 100.0f; });
        line("Cal", "m", [](int) { return 0.238f; });
        sq::CNullSink sink;
        sq::CMethodContext ctx{doc, sink};
        state.ResumeTiming();
        // Traces are passed by name, so these texts must match the names given to line above.
        auto out = sq::RunMethodWithText(*sq::FindMethod("shear-velocity"), ctx,
                                         {{"Compressional Velocity Trace", "Vp"},
                                          {"Fluid Density Trace", "RhoF"},
                                          {"Formation Density Trace", "Rho"},
                                          {"Fluid Velocity Trace", "Vf"},
                                          {"Stoneley Velocity Trace", "Vst"},
                                          {"Borehole Diameter Trace", "Cal"},
                                          {"TX Frequency (Hz)", "5000"}});
        if (out.status != sq::CMethodRunOutcome::Status::Ok) state.SkipWithError("the inversion did not run");
        benchmark::DoNotOptimize(doc.TraceCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// A single iteration already averages over 10,000 depths.
BENCHMARK(BM_ShearVelocityInversion10000Depths)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
