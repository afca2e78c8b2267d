// The waveform band-pass filter: one waveform of a sonic receiver per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sonic/BandPassFilter.h"

namespace {

std::vector<uint16_t> Wave(size_t n) {
    std::vector<uint16_t> s(n);
    for (size_t k = 0; k < n; ++k) s[k] = static_cast<uint16_t>(2048 + 900 * std::sin(0.2 * k) + 300 * std::sin(0.013 * k));
    return s;
}

void BM_BandPassFilter(benchmark::State& state) {
    const auto wave = Wave(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto s = wave;
        sq::BandPassFilter(s, 25.0, 3.0, 10);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BandPassFilter)->Arg(256)->Arg(512)->Arg(1024);

void BM_DesignFirFilter(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sq::DesignFirFilter(0.1, false));
}
BENCHMARK(BM_DesignFirFilter);

}  // namespace

BENCHMARK_MAIN();
