// The repository: the upgrade copy (each source record walks the destination table)
// and the templates dialog's operations on a repository of a few hundred templates.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "repository/RepositoryUpgrade.h"
#include "repository/Templates.h"

using namespace sq;
namespace fs = std::filesystem;

namespace {

fs::path TempFolder(const std::string& tag) {
    fs::path p = fs::temp_directory_path() / ("sq-bench-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void FillFormulas(const std::string& path, int count, const std::string& prefix) {
    CNullSink sink;
    auto repo = CRepository::Open(path, sink);
    CFormulaLogRepository set(*repo);
    set.Open(sink);
    CSqliteTransaction tx(repo->Database());
    for (int i = 0; i < count; ++i) {
        CFormulaLogRecord r;
        r.name = prefix + std::to_string(i);
        r.formula = "(A-B)/C";
        set.Add(r);
    }
    tx.Commit();
}

// n old formula logs (half of them already in the new repository) copied into a
// new repository of n records.
void BM_UpgradeCopy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    fs::path dir = TempFolder("upgrade");
    const std::string oldPath = (dir / "old.mdb").string(), seed = (dir / "seed.mdb").string(),
                      newPath = (dir / "new.mdb").string();
    FillFormulas(oldPath, n / 2, "shared");
    FillFormulas(oldPath, n - n / 2, "old");
    FillFormulas(seed, n, "shared");
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(seed, newPath, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        CNullSink sink;
        CRepositoryUpgrade up;
        up.Open(oldPath, newPath, sink);
        if (up.RunToEnd(sink) != CRepositoryUpgrade::Result::Complete) state.SkipWithError("copy failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
    fs::remove_all(dir);
}
BENCHMARK(BM_UpgradeCopy)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// Add New of a 30-trace document, then Apply and Delete, with 300 templates present.
void BM_TemplateAddApplyDelete(benchmark::State& state) {
    fs::path dir = TempFolder("templates");
    const std::string path = (dir / "SQRepository.mdb").string();
    CStrataquillDoc doc;
    for (int i = 0; i < 30; ++i)
        doc.AddTrace(std::make_unique<CLineTrace>("T" + std::to_string(i), 1, 0, 2, 0.0f, 100.0f, ""), kLineTraceKind, i % 4);
    CNullSink sink;
    CTemplateStore store;
    store.Open(path, sink);
    for (int i = 0; i < 300; ++i) store.AddNew("layout " + std::to_string(i), "", doc, sink);
    for (auto _ : state) {
        store.AddNew("bench", "", doc, sink);
        store.Apply("bench", doc, sink);
        store.Delete("bench", sink);
    }
    store.Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_TemplateAddApplyDelete)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
