// Load and save speed of document files: waveforms and long line traces.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"

using namespace sq;

namespace {

// About 200 MB of waveforms: 4 receivers × 25,000 waveforms × 1,000 samples × 2 bytes.
void FillWaveforms(CStrataquillDoc& doc) {
    for (int rx = 0; rx < 4; ++rx) {
        auto t = std::make_unique<CSonicTrace>("RX" + std::to_string(rx + 1), 110, 1134, "us");
        t->vectors.reserve(25000);
        std::vector<uint16_t> w(1000);
        for (int i = 0; i < 25000; ++i) {
            for (size_t k = 0; k < w.size(); ++k) w[k] = static_cast<uint16_t>((k * 7 + static_cast<size_t>(i)) & 4095);
            t->AppendVector(100.0f + i * 0.01f, w);
        }
        doc.AddTrace(std::move(t), kSonicTraceKind, 1);
    }
}

// 10 line traces of 1,000,000 samples (80 MB of depths and values).
void FillLines(CStrataquillDoc& doc) {
    for (int k = 0; k < 10; ++k) {
        auto t = std::make_unique<CLineTrace>("LOG" + std::to_string(k), 0, 0, 0, 0, 100, "API");
        t->depths.resize(1000000);
        t->values.resize(1000000);
        for (size_t i = 0; i < t->depths.size(); ++i) {
            t->depths[i] = 100.0f + static_cast<float>(i) * 0.01f;
            t->values[i] = static_cast<float>((i * 31 + static_cast<size_t>(k)) % 1000);
        }
        doc.AddTrace(std::move(t), kLineTraceKind, 0);
    }
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

template <void (*Fill)(CStrataquillDoc&)>
void BM_Save(benchmark::State& state) {
    CStrataquillDoc doc;
    Fill(doc);
    std::string path = TempPath("sq-bench-save.stv"), error;
    size_t bytes = 0;
    for (auto _ : state) {
        if (!SaveDocument(doc, path, error)) state.SkipWithError(error.c_str());
        bytes = std::filesystem::file_size(path);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    std::filesystem::remove(path);
}

template <void (*Fill)(CStrataquillDoc&)>
void BM_Load(benchmark::State& state) {
    std::string path = TempPath("sq-bench-load.stv"), error;
    {
        CStrataquillDoc doc;
        Fill(doc);
        SaveDocument(doc, path, error);
    }
    size_t bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        CStrataquillDoc doc;
        if (!LoadDocument(doc, path, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(doc.TraceCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    std::filesystem::remove(path);
}

// In memory only: the encoding and decoding without the file system.
template <void (*Fill)(CStrataquillDoc&)>
void BM_Serialize(benchmark::State& state) {
    CStrataquillDoc doc;
    Fill(doc);
    size_t bytes = 0;
    for (auto _ : state) {
        auto b = SerializeDocument(doc);
        bytes = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

template <void (*Fill)(CStrataquillDoc&)>
void BM_Deserialize(benchmark::State& state) {
    CStrataquillDoc doc;
    Fill(doc);
    auto b = SerializeDocument(doc);
    std::string error;
    for (auto _ : state) {
        CStrataquillDoc back;
        DeserializeDocument(b, back, error);
        benchmark::DoNotOptimize(back.TraceCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}

}  // namespace

BENCHMARK(BM_Save<FillWaveforms>)->Name("Save/Waveforms200MB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load<FillWaveforms>)->Name("Load/Waveforms200MB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save<FillLines>)->Name("Save/Lines10x1M")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load<FillLines>)->Name("Load/Lines10x1M")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Serialize<FillWaveforms>)->Name("Encode/Waveforms200MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deserialize<FillWaveforms>)->Name("Decode/Waveforms200MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize<FillLines>)->Name("Encode/Lines10x1M")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Deserialize<FillLines>)->Name("Decode/Lines10x1M")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
