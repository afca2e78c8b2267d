// LAS and text export speed on a document of 10 line traces of 1,000,000 samples each
// (0.1 m apart, values of a few significant digits and computed values of full
// precision), in metres and in feet.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "base/MessageSink.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LasExport.h"
#include "io/TextExport.h"

namespace {

constexpr size_t kSamples = 1000000;
constexpr int kCurves = 10;

std::string g_folder;  // made on first use, removed at the end

const std::string& Folder() {
    if (g_folder.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sq-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) g_folder = tmpl;
    }
    return g_folder;
}

// The document once per vertical unit: depths 100 m + i x 0.1 m; curves 0..4 hold
// values of four decimals as a logging system writes them, curves 5..9 computed values.
const sq::CStrataquillDoc& Document(bool feet) {
    static sq::CStrataquillDoc docs[2];
    sq::CStrataquillDoc& doc = docs[feet ? 1 : 0];
    if (doc.TraceCount() > 0) return doc;
    doc.title = "bench";
    for (int c = 0; c < kCurves; ++c) {
        auto t = std::make_unique<sq::CLineTrace>("C" + std::to_string(c), 0, 0, 0, 0.0f, 100.0f, "UNIT");
        t->verticalUnit = feet ? sq::kFeet : sq::kMeters;
        t->depths.resize(kSamples);
        t->values.resize(kSamples);
        for (size_t i = 0; i < kSamples; ++i) {
            t->depths[i] = static_cast<float>(100.0 + 0.1 * double(i));
            t->values[i] = c < 5 ? static_cast<float>(double((i * 7919 + size_t(c) * 104729) % 100000) * 1e-4)
                                 : static_cast<float>(std::sin(double(i) * 1e-3 + c) * 100.0);
        }
        doc.AddTrace(std::move(t), sq::kLineTraceKind, 0);
    }
    return doc;
}

size_t FileSize(const std::string& path) { return static_cast<size_t>(std::filesystem::file_size(path)); }

void BM_ExportLas(benchmark::State& state) {
    const auto& doc = Document(state.range(0) != 0);
    const std::string out = Folder() + "/export.las";
    for (auto _ : state) {
        sq::CRecordingSink sink;
        if (!sq::ExportLas(doc, out, sink)) state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(out)));
    state.SetLabel(state.range(0) ? "feet" : "metres");
}
BENCHMARK(BM_ExportLas)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ExportText(benchmark::State& state) {
    const auto& doc = Document(state.range(0) != 0);
    const std::string out = Folder() + "/export.txt";
    for (auto _ : state) {
        sq::CRecordingSink sink;
        if (!sq::ExportText(doc, out, sink)) state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(out)));
    state.SetLabel(state.range(0) ? "feet" : "metres");
}
BENCHMARK(BM_ExportText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The files are removed when the program ends.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ec);
    }
} cleanup;

}  // namespace

BENCHMARK_MAIN();
