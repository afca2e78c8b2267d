// Mode velocity: depths per second of the automatic run (semblance, picks, outputs) on
// 4 receivers x 512 samples at 4 us with the dialog's defaults (window 100 us,
// multiplier 4), with and without semblance outside the windows, on 1 and 2 threads;
// and the cost of one depth's semblance as receivers, samples and slowness steps grow.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"
#include "sonic/SonicVelocityProcess.h"
#include "sonic/VelocityOutputTraces.h"

using namespace sq;

namespace {

// Synthetic sonic waveforms go into a document with constant caliper and fluid-velocity traces,
// and the mode-velocity process is timed on it at two scales. MakeDoc and Values work as a pair:
// the trace names and receiver spacing that one creates are what the other passes to the method as
// text. Values are set and accepted before any computing; the single-depth case then prepares its
// depth once and times only the semblance.
constexpr int kDepths = 200;

// Head waves and a tube wave with known slownesses, depth after depth.
std::vector<uint16_t> Waveform(int samples, double offset, int depth, int receiver) {
    std::vector<uint16_t> w(static_cast<size_t>(samples));
    // Each arrival in us is an intercept plus the offset in metres times a slowness: 250, 450 and
    // 700 us/m are about 4000, 2222 and 1429 m/s. At 0.9144 m the first wave arrives at 70 + 228.6
    // = 298.6 us.
    const double arrivals[3] = {70.0 + offset * 250.0, 120.0 + offset * 450.0, offset * 700.0};
    const double freq[3] = {18.0, 12.0, 5.0}, amp[3] = {300.0, 650.0, 1500.0};
    for (int k = 0; k < samples; ++k) {
        const double t = 100.0 + 4.0 * k;
        double v = 0.0;
        for (int m = 0; m < 3; ++m) {
            if (t < arrivals[m]) continue;
            // c counts the cycles since the arrival, from us and kHz. The envelope c * c * exp(2 *
            // (1 - c)) starts at zero and peaks at 1 when c is 1, so amp bounds the size of each
            // wave.
            const double c = (t - arrivals[m]) * freq[m] / 1000.0;
            v += amp[m] * c * c * std::exp(2.0 * (1.0 - c)) * std::sin(2.0 * 3.14159265358979 * c);
        }
        v += 5.0 * std::sin(double(k * 7 + depth * 13 + receiver * 3));
        // The amplitudes can add up to more than the 2047 below the midpoint, so the value is
        // clamped before the cast; a negative one would wrap to a large unsigned number.
        w[size_t(k)] = uint16_t(std::clamp(std::lround(2047.0 + v), 0L, 4095L));
    }
    return w;
}

std::unique_ptr<CStrataquillDoc> MakeDoc(int receivers, int samples) {
    auto doc = std::make_unique<CStrataquillDoc>();
    for (int r = 0; r < receivers; ++r) {
        auto t = std::make_unique<CSonicTrace>("RX " + std::to_string(r + 1), 100, 100 + 4 * samples, "us");
        t->rxSampleRate1 = 4;
        t->rxSampleCount1 = samples;
        t->rxHoldoff = 10;
        for (int d = 0; d < kDepths; ++d) t->AppendVector(100.0f + 0.1f * d, Waveform(samples, 0.9144 + 0.3048 * r, d, r));
        doc->AddTrace(std::move(t), kSonicTraceKind, 0);
    }
    CLineTrace* cal = AddOutputLineTrace(*doc, "Caliper", 0, 300, "mm", nullptr);
    CLineTrace* fv = AddOutputLineTrace(*doc, "Fluid Velocity", 0, 3000, "m/s", nullptr);
    for (int d = 0; d < kDepths + 40; ++d) {
        cal->AppendSample(95.0f + 0.1f * d, 152.0f);
        fv->AppendSample(95.0f + 0.1f * d, 1500.0f);
    }
    return doc;
}

CParamValues Values(CStrataquillDoc& doc, int receivers, bool noOutside, int multiplier = 4) {
    std::vector<std::pair<std::string, std::string>> kv = {
        {"Borehole Diameter Trace", "Caliper"}, {"Fluid Velocity Trace", "Fluid Velocity"},
        {"Save Results", "1"}, {"Processing Mode", "Automatic (all depths)"},
        {"No Semblace Outside Windows", noOutside ? "1" : "0"},
        {"Resolution Multiplier", std::to_string(multiplier)}};
    for (int r = 0; r < receivers; ++r) {
        kv.push_back({"Wave Traces " + std::to_string(r + 1), "RX " + std::to_string(r + 1)});
        // 3, 4, 5 feet and so on, the same distances as 0.9144 + 0.3048 * r metres in MakeDoc. If
        // the two disagree, the delays between receivers no longer fit the slownesses built into
        // the waveforms.
        kv.push_back({"TX-RX Offset " + std::to_string(r + 1), std::to_string(3 + r)});
    }
    CParamValues v;
    ReadMethodValues(*FindMethod("mode-velocity"), &doc, kv, v);
    return v;
}

// Whole automatic runs: items = depths.
void BM_ModeVelocityRun(benchmark::State& state) {
    const bool noOutside = state.range(0) != 0;
    const int threads = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        // Document and process are new for each iteration and built with the clock stopped, so no
        // run starts from the picks or outputs of the one before. The document is declared first
        // and so outlives the process that was given its pointer.
        auto doc = MakeDoc(4, 512);
        CSonicVelocityProcess p(doc.get());
        p.threads = threads;
        p.SetValues(Values(*doc, 4, noOutside));
        CRecordingSink sink;
        p.Accept(sink);
        p.ResetTracking();
        state.ResumeTiming();
        p.RunAutomatic(true);
        benchmark::DoNotOptimize(p.picks.P);
    }
    state.SetItemsProcessed(state.iterations() * kDepths);
}
// Wall-clock time is used because the main thread's CPU time would leave out work done on another
// thread.
BENCHMARK(BM_ModeVelocityRun)
    ->ArgNames({"noOutside", "threads"})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({0, 1})
    ->Args({0, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One depth's semblance (all cells computed), by receivers, samples and multiplier.
void BM_SemblanceOneDepth(benchmark::State& state) {
    const int receivers = int(state.range(0)), samples = int(state.range(1)), mult = int(state.range(2));
    auto doc = MakeDoc(receivers, samples);
    CSonicVelocityProcess p(doc.get());
    p.SetValues(Values(*doc, receivers, false, mult));
    CRecordingSink sink;
    p.Accept(sink);
    CVelocityDepthSetup s;
    p.PrepareDepth(10, s);
    CVelocitySemblance out;
    for (auto _ : state) {
        ComputeSemblance(s, false, out);
        benchmark::DoNotOptimize(out.largest);
    }
    state.counters["ns"] = s.ns;
    state.counters["nt"] = s.nt;
}
// Each row changes one argument from the base case of 4 receivers, 512 samples and multiplier 4.
BENCHMARK(BM_SemblanceOneDepth)
    ->ArgNames({"K", "N", "mult"})
    ->Args({2, 512, 4})
    ->Args({4, 512, 4})
    ->Args({5, 512, 4})
    ->Args({4, 1024, 4})
    ->Args({4, 512, 1})
    ->Args({4, 512, 2})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
