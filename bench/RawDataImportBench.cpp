// Import speed of raw data files: 20,000 full-waveform sonic records of 4 receivers x
// 512 samples (about 83 MB), from memory and from a file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/RawDataImport.h"
#include "testing/RawDataWriter.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

constexpr int kRecords = 20000;
constexpr int kReceivers = 4;
constexpr int kSamples = 512;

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
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(WaveformFile().Bytes().size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImportWaveformsFromFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
