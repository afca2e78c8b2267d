#pragma once
// Shared pieces of the spectral tests: a repository in a temporary folder that the
// methods find through the environment, spectra of known concentrations, and running
// a method from key/value text.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/MessageSink.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "testing/SyntheticBorehole.h"
#include "processing/Method.h"
#include "repository/RepoTestUtil.h"
#include "repository/Repository.h"

namespace sqtest {

using Given = std::vector<std::pair<std::string, std::string>>;

class CSpectralRepo {
public:
    CSpectralRepo() : path_(dir_.File("SQRepository.mdb")) {
        ::setenv(sq::kRepositoryEnvVar, path_.c_str(), 1);
        sq::CRecordingSink sink;
        repo_ = sq::CRepository::Open(path_, sink);
    }
    ~CSpectralRepo() {
        repo_.reset();
        ::unsetenv(sq::kRepositoryEnvVar);
    }
    sq::CRepository& Repo() { return *repo_; }
    const std::string& Path() const { return path_; }

    void AddWindow(const std::string& name, double lower, double upper) {
        sq::CRecordingSink sink;
        sq::CSpectraWindowsRepository set(*repo_);
        set.Open(sink);
        sq::CSpectraWindowsRecord r;
        r.name = name;
        r.lowerEnergy = lower;
        r.upperEnergy = upper;
        set.Add(r);
    }
    // The three windows of the synthetic K, U and Th lines.
    void AddKUThWindows() {
        AddWindow("K", 1370, 1570);
        AddWindow("U", 1660, 1860);
        AddWindow("Th", 2410, 2810);
    }

    sq::CMethodRunOutcome Run(const char* method, sq::CStrataquillDoc& doc, sq::CRecordingSink& sink, const Given& given,
                              int index = -1) {
        sq::CMethodContext ctx{doc, sink};
        ctx.depthIndex = index;
        std::unique_ptr<sq::CRepository> repo;
        ctx.repository = [&]() -> sq::CRepository* {
            if (!repo) repo = sq::CRepository::Open(path_, sink);
            return repo.get();
        };
        const sq::CMethod* m = sq::FindMethod(method);
        if (!m) {
            sq::CMethodRunOutcome out;
            out.status = sq::CMethodRunOutcome::Status::BadInput;
            out.reason = "no such method";
            return out;
        }
        return sq::RunMethodWithText(*m, ctx, given);
    }

private:
    CTempDir dir_;
    std::string path_;
    std::unique_ptr<sq::CRepository> repo_;
};

struct CSource {
    float potassium, uranium, thorium;
};

// A spectral trace of 512-channel spectra of the given sources, one per metre from 1 m,
// each acquired for `seconds`.
inline sq::CSpectralTrace* AddSourceSpectra(sq::CStrataquillDoc& doc, const std::string& name,
                                            const std::vector<CSource>& sources, double seconds) {
    auto t = std::make_unique<sq::CSpectralTrace>(name, 0.0f, 512.0f, "Channel");
    t->SetChannelCount(512);
    for (size_t i = 0; i < sources.size(); ++i) {
        const auto expected =
            sq::fixtures::SyntheticSpectrumOf(sources[i].potassium, sources[i].uranium, sources[i].thorium, seconds);
        std::vector<uint16_t> counts(expected.size());
        for (size_t c = 0; c < counts.size(); ++c)
            counts[c] = static_cast<uint16_t>(std::min(65535.0, std::round(expected[c])));
        t->AddSpectrum(float(i + 1), float(seconds), 0.0f, 20.0f, 1150.0f, counts);
    }
    t->AccumulateTotalTimes();
    return static_cast<sq::CSpectralTrace*>(doc.AddTrace(std::move(t), sq::kSpectralTraceKind, 2));
}

// The calibration of the synthetic probe: 6 keV per channel at both points.
inline Given SixKevCalibration() {
    return {{"Energy First Point 1", "0"},  {"Energy Second Point 1", "600"}, {"Bin First Point 1", "0"},
            {"Bin Second Point 1", "100"},  {"Energy First Point 2", "0"},    {"Energy Second Point 2", "600"},
            {"Bin First Point 2", "0"},     {"Bin Second Point 2", "100"}};
}

inline Given With(Given a, const Given& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace sqtest
