// LAS import and export speed on a file of 1,000,000 rows of 8 curves (about 130 MB),
// written with depths increasing and decreasing, beside a bare pass that only splits
// the same file into tokens and converts them with std::from_chars (the practical
// limit of any reader).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/LasExport.h"
#include "io/LasImport.h"
#include "io/LineReader.h"
#include "io/TextExport.h"
#include "io/TextImport.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kCurves = 8;

std::string g_folder;  // made on first use, removed at the end

const std::string& Folder() {
    if (g_folder.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sq-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) g_folder = tmpl;
    }
    return g_folder;
}

// Writes the file once; increasing or decreasing depths.
const std::string& LasFile(bool increasing) {
    static std::string paths[2];
    std::string& path = paths[increasing ? 1 : 0];
    if (!path.empty()) return path;
    path = Folder() + (increasing ? "/down.las" : "/up.las");
    std::ofstream out(path, std::ios::binary);
    out << "~VERSION INFORMATION\n VERS.  2.0 : CWLS\n WRAP.  NO  : One line per depth step\n"
           "~WELL INFORMATION\nNULL    .   -999.25 : NULL VALUE\n~CURVE INFORMATION\nDEPT .M : DEPTH\n";
    for (int c = 0; c < kCurves; ++c) out << "C" << c << " .UNIT : curve " << c << "\n";
    out << "~A\n";
    std::string row;
    char buf[64];
    for (int k = 0; k < kRows; ++k) {
        int i = increasing ? k : kRows - 1 - k;
        row.clear();
        auto put = [&](double v, int decimals) {
            // Right-aligned columns 13 wide, as logging software writes them.
            auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
            size_t n = static_cast<size_t>(p - buf);
            if (n < 13) row.append(13 - n, ' ');
            row.append(buf, n);
            row += ' ';
        };
        put(100.0 + i * 0.01, 4);
        for (int c = 0; c < kCurves; ++c) put(c == 3 && i % 97 == 0 ? -999.25 : (i % 1000) * 1.25 + c * 100.0 + 0.5, 4);
        row.back() = '\n';
        out << row;
    }
    return path;
}

// The same table as a text file for the text import.
const std::string& TextFile(bool increasing) {
    static std::string paths[2];
    std::string& path = paths[increasing ? 1 : 0];
    if (!path.empty()) return path;
    path = Folder() + (increasing ? "/down.txt" : "/up.txt");
    std::ofstream out(path, std::ios::binary);
    std::ifstream in(LasFile(increasing), std::ios::binary);
    out << "\"Depth\"";
    for (int c = 0; c < kCurves; ++c) out << " \"C" << c << "\"";
    out << "\n\"Meters\"";
    for (int c = 0; c < kCurves; ++c) out << " \"UNIT\"";
    out << "\n";
    std::string line;
    bool data = false;
    while (std::getline(in, line)) {
        if (data) out << line << "\n";
        else if (line.rfind("~A", 0) == 0) data = true;
    }
    return path;
}

size_t FileSize(const std::string& path) { return static_cast<size_t>(std::filesystem::file_size(path)); }

void BM_ImportLas(benchmark::State& state) {
    const std::string& path = LasFile(state.range(0) != 0);
    for (auto _ : state) {
        sq::CStrataquillDoc doc;
        sq::CRecordingSink sink;
        if (!sq::ImportLas(doc, path, sink) || doc.TraceCount() != kCurves ||
            doc.TraceAt(0)->SampleCount() != static_cast<size_t>(kRows))
            state.SkipWithError("import gave the wrong document");
        benchmark::DoNotOptimize(doc.traces.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
    state.SetLabel(state.range(0) ? "depths increasing" : "depths decreasing");
}
BENCHMARK(BM_ImportLas)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportText(benchmark::State& state) {
    const std::string& path = TextFile(state.range(0) != 0);
    for (auto _ : state) {
        sq::CStrataquillDoc doc;
        sq::CRecordingSink sink;
        sq::CFixedImportDataChoice chooser;
        if (!sq::ImportText(doc, path, chooser, sink) || doc.TraceCount() != kCurves ||
            doc.TraceAt(0)->SampleCount() != static_cast<size_t>(kRows))
            state.SkipWithError("import gave the wrong document");
        benchmark::DoNotOptimize(doc.traces.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
    state.SetLabel(state.range(0) ? "depths increasing" : "depths decreasing");
}
BENCHMARK(BM_ImportText)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Only reading, splitting and converting every token of the same file.
void BM_TokeniseOnly(benchmark::State& state) {
    const std::string& path = LasFile(true);
    for (auto _ : state) {
        sq::CFileSource file(path);
        sq::CLineReader lines(file);
        sq::CLinePiece piece;
        double sum = 0;
        size_t tokens = 0;
        while (lines.Next(piece)) {
            const char* p = piece.text.data();
            const char* end = p + piece.text.size();
            while (p < end) {
                while (p < end && (*p == ' ' || *p == '\t')) ++p;
                const char* q = p;
                while (q < end && *q != ' ' && *q != '\t') ++q;
                double v = 0;
                std::from_chars(p, q, v);
                sum += v;
                ++tokens;
                p = q;
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(path)));
}
BENCHMARK(BM_TokeniseOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const sq::CStrataquillDoc& ImportedDocument() {
    static sq::CStrataquillDoc doc;
    static bool loaded = false;
    if (!loaded) {
        sq::CRecordingSink sink;
        sq::ImportLas(doc, LasFile(true), sink);
        doc.title = "bench";
        loaded = true;
    }
    return doc;
}

void BM_ExportLas(benchmark::State& state) {
    const auto& doc = ImportedDocument();
    const std::string out = Folder() + "/export.las";
    for (auto _ : state) {
        sq::CRecordingSink sink;
        if (!sq::ExportLas(doc, out, sink)) state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(out)));
    state.counters["rows"] = static_cast<double>(kRows);
}
BENCHMARK(BM_ExportLas)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ExportText(benchmark::State& state) {
    const auto& doc = ImportedDocument();
    const std::string out = Folder() + "/export.txt";
    for (auto _ : state) {
        sq::CRecordingSink sink;
        if (!sq::ExportText(doc, out, sink)) state.SkipWithError("export failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize(out)));
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The files are removed when the program ends.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        if (!g_folder.empty()) std::filesystem::remove_all(g_folder, ec);
    }
} cleanup;

}  // namespace

BENCHMARK_MAIN();
