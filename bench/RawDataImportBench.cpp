// Import speed of raw data files: 20,000 full-waveform sonic records of 4 receivers x
// 512 samples (about 83 MB), from memory and from a file; short waveforms and
// multichannel logs in both depth orders (an uphole log arrives deepest first); a
// deeply nested channel formula over many records.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/RawDataImport.h"
#include "testing/RawDataWriter.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

// Synthetic raw data files are built in memory before timing starts, and each timed iteration
// imports one into a new document, so parsing, storing and freeing the traces are all measured.
// The memory and disk benchmarks share one waveform file; the others build their own. Each loop
// checks trace or sample counts, so an import that fails or comes up short is reported as an error
// and not as a fast run.
constexpr int kRecords = 20000;
constexpr int kReceivers = 4;
constexpr int kSamples = 512;

// Built on the first call and kept for the rest of the run, so both waveform benchmarks import
// identical bytes. Call it before the timed loop, or building some 82 MB of samples (20,000 x 4 x
// 512 x 2 bytes) lands in the measurement.
const CRawDataWriter& WaveformFile() {
    static const CRawDataWriter w = [] {
        CRawDataWriter f;
        f.Header({"TOOLNAME=2SAA-1000", "DRIVERNAME=2SAA1000"});
        std::vector<CReceiverBlockSpec> blocks(kReceivers);
        for (int r = 0; r < kReceivers; ++r) {
            blocks[size_t(r)].receiver = uint8_t(r + 1);
            blocks[size_t(r)].samples1.resize(kSamples);
        }
        for (int i = 0; i < kRecords; ++i) {
            // The same blocks are refilled for each record, since only the sample values change.
            // The mask keeps them within 0 to 4095: record 0, receiver index 0, sample 400 gives
            // 5200, which wraps to 1104.
            for (int r = 0; r < kReceivers; ++r)
                for (int k = 0; k < kSamples; ++k)
                    blocks[size_t(r)].samples1[size_t(k)] = uint16_t((k * 13 + i * 7 + r) & 4095);
            f.Data(100.0f + 0.05f * float(i), FullWaveformPayload(15, 50, blocks));
        }
        return f;
    }();
    return w;
}

void BM_ImportWaveformsFromMemory(benchmark::State& state) {
    const auto& bytes = WaveformFile().Bytes();
    CNullSink sink;
    for (auto _ : state) {
        CStrataquillDoc doc;
        // The trace count is tested before TraceAt(0) is used; the sample count then shows that
        // all 20,000 records reached the first trace.
        if (!ImportRawDataBytes(doc, bytes, "bench.rd", sink) || doc.TraceCount() != kReceivers ||
            doc.TraceAt(0)->SampleCount() != size_t(kRecords))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.traces.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ImportWaveformsFromMemory)->Unit(benchmark::kMillisecond);

void BM_ImportWaveformsFromFile(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "sq-bench-waveforms.rd").string();
    if (!WaveformFile().Save(path)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    CNullSink sink;
    for (auto _ : state) {
        CStrataquillDoc doc;
        if (!ImportRawData(doc, path, sink) || doc.TraceAt(0)->SampleCount() != size_t(kRecords))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.traces.data());
    }
    // The size of the in-memory copy is used here too, so the rate compares directly with the
    // memory benchmark.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(WaveformFile().Bytes().size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImportWaveformsFromFile)->Unit(benchmark::kMillisecond);

// 200,000 records of one receiver x 16 samples, increasing (arg 0) or decreasing (1).
void BM_ImportShortWaveformsByOrder(benchmark::State& state) {
    const bool decreasing = state.range(0) != 0;
    constexpr int kCount = 200000;
    CRawDataWriter f;
    f.Header({"TOOLNAME=2SAA-1000", "DRIVERNAME=2SAA1000"});
    std::vector<CReceiverBlockSpec> blocks(1);
    blocks[0].receiver = 1;
    blocks[0].samples1.assign(16, 2048);
    for (int i = 0; i < kCount; ++i) {
        // Both orders write the same set of depths, so a difference in time comes from the order
        // alone. When decreasing, record 0 gets k = 199,999 and depth 2099.99, and the last record
        // gets depth 100.
        const int k = decreasing ? kCount - 1 - i : i;
        f.Data(100.0f + 0.01f * float(k), FullWaveformPayload(15, 50, blocks));
    }
    CNullSink sink;
    for (auto _ : state) {
        CStrataquillDoc doc;
        if (!ImportRawDataBytes(doc, f.Bytes(), "bench.rd", sink) || doc.TraceAt(0)->SampleCount() != size_t(kCount))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.traces.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(BM_ImportShortWaveformsByOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 400,000 multichannel records of one float channel, increasing or decreasing.
void BM_ImportMultichannelByOrder(benchmark::State& state) {
    const bool decreasing = state.range(0) != 0;
    constexpr int kCount = 400000;
    CRawDataWriter f;
    f.Header(MultichannelHeader({{.name = "GR"}}));
    for (int i = 0; i < kCount; ++i) {
        const int k = decreasing ? kCount - 1 - i : i;
        // The value follows k and not i, so a depth carries the same value in both orders.
        f.Data(10.0f + 0.001f * float(k), CPayload().F32(float(k)));
    }
    CNullSink sink;
    for (auto _ : state) {
        CStrataquillDoc doc;
        if (!ImportRawDataBytes(doc, f.Bytes(), "bench.rd", sink) || doc.TraceCount() != 1 ||
            doc.TraceAt(0)->SampleCount() != size_t(kCount))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.traces.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(BM_ImportMultichannelByOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 1,000 records with a formula channel nested 90 levels deep around a long sum.
void BM_ImportNestedFormula(benchmark::State& state) {
    std::string formula = "{CH1}";
    for (int i = 0; i < 400; ++i) formula += "+{CH1}*0.5";
    // The sum is worth 201 times CH1 and has 4,005 characters; each pass encloses all of it in one
    // more level. An evaluator that went through a bracket's contents twice would double its work
    // at each of the 90 levels.
    for (int i = 0; i < 90; ++i) formula = "(" + formula + ")";
    CRawDataWriter f;
    f.Header(MultichannelHeader({{.name = "GR"}, {.name = "F", .dataType = "FLOAT", .formula = formula}}));
    // F has a formula, yet its float still takes its place in each record, written here as 0.
    for (int i = 0; i < 1000; ++i) f.Data(10.0f + 0.1f * float(i), CPayload().F32(float(i)).F32(0.0f));
    CNullSink sink;
    for (auto _ : state) {
        CStrataquillDoc doc;
        if (!ImportRawDataBytes(doc, f.Bytes(), "bench.rd", sink) || doc.TraceCount() != 2)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(doc.traces.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.Bytes().size()));
}
BENCHMARK(BM_ImportNestedFormula)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
