// Automatic spectrum processing of 10,000 spectra of 1,024 channels: summing, energy
// calibration and window rates, then a window model (decomposed once per run) or a
// basis-spectra model (rebinned and fitted at every depth).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "base/MessageSink.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "repository/Repository.h"
#include "spectral/BasisModel.h"
#include "spectral/SpectrumProcess.h"

using namespace sq;
namespace fs = std::filesystem;

namespace {

// A temporary repository with energy windows and two models, and a document of synthetic spectra,
// are built once and shared by three benchmarks that differ only in processing mode. Source gives
// the expected counts for K, U and Th; Counts turns them into the logged spectra and Cps into the
// rates of the basis standards, so both share one response and one energy axis. Run applies the
// settings first, then times the automatic run and removes its output traces after each pass.
constexpr int kSpectra = 10000;
constexpr int kChannels = 1024;

// Expected counts of a source with K, U and Th lines on a 1024-channel axis of
// 3 keV per channel (0..3072 keV).
std::vector<double> Source(double k, double u, double th, double seconds) {
    std::vector<double> c(kChannels, 0.0);
    const double lines[3][2] = {{1460.8, 4.0 * k}, {1764.5, 0.8 * u}, {2614.5, 0.5 * th}};
    for (int i = 5; i < kChannels; ++i) {
        const double e = 3.0 * i;
        double v = 0.0;
        for (const auto& l : lines) {
            // The peak width is 7 percent at 662 keV and grows with the square root of the energy;
            // 2.3548 turns full width at half maximum into sigma. That makes about 19.7 keV at 662
            // and 29.2 keV at 1460.8.
            const double sigma = 0.07 * 662.0 * std::sqrt(l[0] / 662.0) / 2.3548;
            // The factor 3 / (sigma * 2.5066) normalises the Gaussian over 3 keV channels, so a
            // peak adds up to about l[1] * seconds: k = 2 over 60 s gives 480 counts in the K
            // line.
            v += l[1] * seconds * std::exp(-0.5 * (e - l[0]) * (e - l[0]) / (sigma * sigma)) * 3.0 / (sigma * 2.5066);
            v += l[1] * seconds * 0.01 * std::exp(-e / 400.0);
        }
        c[size_t(i)] = v;
    }
    return c;
}

std::vector<uint16_t> Counts(const std::vector<double>& c) {
    std::vector<uint16_t> out(c.size());
    // Capped before the cast, because a larger count does not fit in 16 bits.
    for (size_t i = 0; i < c.size(); ++i) out[i] = uint16_t(std::min(65535.0, std::round(c[i])));
    return out;
}

std::vector<float> Cps(const std::vector<double>& c, double seconds) {
    std::vector<float> out(c.size());
    for (size_t i = 0; i < c.size(); ++i) out[i] = float(c[i] / seconds);
    return out;
}

struct CBench {
    fs::path dir;
    std::unique_ptr<CRepository> repo;
    CStrataquillDoc doc;

    CBench() {
        dir = fs::temp_directory_path() / ("sq-bench-spectral-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        CNullSink sink;
        repo = CRepository::Open((dir / "SQRepository.mdb").string(), sink);
        CSpectraWindowsRepository windows(*repo);
        windows.Open(sink);
        const double w[3][2] = {{1370, 1570}, {1660, 1860}, {2410, 2810}};
        const char* names[3] = {"K", "U", "Th"};
        for (int j = 0; j < 3; ++j) {
            CSpectraWindowsRecord r;
            r.name = names[j];
            r.lowerEnergy = w[j][0];
            r.upperEnergy = w[j][1];
            windows.Add(r);
        }
        // Window model: rates from a simple response, concentrations asymmetric.
        CWSpectraModelsRepository wm(*repo);
        wm.Open(sink);
        CWSpectraModelsRecord m;
        m.name = "W";
        m.isoNames = {"K", "U", "Th", "", ""};
        m.windowNames = {"K", "U", "Th", "", ""};
        const float conc[3][3] = {{6, 2, 4}, {1, 20, 6}, {2, 5, 40}};
        for (size_t k = 0; k < 3; ++k)
            for (size_t j = 0; j < 3; ++j) {
                m.iso[k][j] = conc[k][j];
                // The rate is the concentration times the line strength used in Source, plus 0.1
                // per unit of Th in every window. The first row, 6, 2 and 4, gives 24.4, 2.0 and
                // 2.4.
                m.cps[k][j] = conc[k][j] * (j == 0 ? 4.0f : j == 1 ? 0.8f : 0.5f) + 0.1f * conc[k][2];
            }
        wm.Add(m);
        // Basis model: standards K, K+U, K+U+Th on the same axis.
        CBSpectraModelsRepository bm(*repo);
        bm.Open(sink);
        CBSpectraModelsRecord b;
        b.name = "B";
        b.testNames = {"K", "U", "Th", "", ""};
        const double standards[3][3] = {{6, 0, 0}, {1, 20, 0}, {2, 5, 40}};
        for (size_t k = 0; k < 3; ++k) {
            for (size_t j = 0; j <= k; ++j) b.iso[k][j] = float(standards[k][j]);
            // Counts expected over 3000 s are divided by the same 3000 s, so a rate is stored, in
            // step with timeSpectrum. The limits below span 1024 channels of 3 keV.
            b.spectrum[k] = FormatStoredSpectrum(Cps(Source(standards[k][0], standards[k][1], standards[k][2], 3000), 3000));
            b.leftSpectrum[k] = 0.0f;
            b.rightSpectrum[k] = 3072.0f;
            b.timeSpectrum[k] = 3000.0f;
        }
        bm.Add(b);

        auto t = std::make_unique<CSpectralTrace>("Spectral Gamma", 0.0f, float(kChannels), "Channel");
        t->SetChannelCount(kChannels);
        for (int i = 0; i < kSpectra; ++i) {
            // f swings between 0.5 and 1.5, so K runs from 1 to 3 while Th moves the other way,
            // from 24 to 8.
            const double f = 1.0 + 0.5 * std::sin(i * 0.01);
            t->AddSpectrum(10.0f + 0.1f * float(i), 60.0f, 0.0f, 20.0f, 1100.0f, Counts(Source(2 * f, 4, 12 / f, 60)));
        }
        t->AccumulateTotalTimes();
        doc.AddTrace(std::move(t), kSpectralTraceKind, 2);
    }
    ~CBench() {
        // The repository is released before its folder is removed, and the error_code overload
        // keeps a failed removal from throwing out of the destructor.
        repo.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Run(benchmark::State& state, int mode) {
        CNullSink sink;
        CSpectrumProcess p(&doc);
        p.repository = [this] { return repo.get(); };
        CSpectrumSettings s;
        s.spectrumTraceName = "Spectral Gamma";
        s.firstBinTwo = s.secondBinTwo = 100;
        s.firstEnergyTwo = s.secondEnergyTwo = 300.0f;  // 3 keV per channel
        s.depthSum = 0.3f;                               // three spectra summed at every depth
        s.processingMode = mode;
        s.winModelName = "W";
        s.basisModelName = "B";
        s.winNames = {"K", "U", "Th", "", ""};
        s.automatic = true;
        if (!p.Apply(s, repo.get(), sink).empty()) {
            state.SkipWithError("settings not applied");
            return;
        }
        for (auto _ : state) {
            // Traces added by a run are removed from the end down to this count, so the next pass,
            // and the next benchmark on the shared document, starts from the same traces. The
            // removal is part of the timed loop.
            const size_t before = doc.TraceCount();
            if (!p.RunAutomatic(sink, nullptr, true)) {
                state.SkipWithError("run failed");
                return;
            }
            while (doc.TraceCount() > before) doc.RemoveTraceAt(doc.TraceCount() - 1);
        }
        state.SetItemsProcessed(state.iterations() * kSpectra);
    }
};

// Built on first use, which falls before the timed loop, and kept until the program ends.
CBench& Bench() {
    static CBench b;
    return b;
}

void BM_SpectraWindowsOnly(benchmark::State& state) { Bench().Run(state, 0); }
void BM_SpectraWindowModel(benchmark::State& state) { Bench().Run(state, 1); }
void BM_SpectraBasisModel(benchmark::State& state) { Bench().Run(state, 2); }

BENCHMARK(BM_SpectraWindowsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectraWindowModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectraBasisModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
