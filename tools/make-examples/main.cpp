// make-examples: writes the synthetic borehole to a folder (default: examples/ of the
// source tree): the multichannel log, the full-waveform sonic run and the spectral
// gamma run as raw data files, the document that holds all three, and the truth.
//
// The multichannel log is also written as LAS.
//
//   make-examples [FOLDER]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/DocumentFile.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "testing/SyntheticBorehole.h"
#include "io/LasExport.h"
#include "io/RawDataImport.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

class CStderrSink : public CMessageSink {
public:
    void Warn(const std::string& t) override { std::fprintf(stderr, "%s\n", t.c_str()); }
    void Notify(const std::string& t) override { std::fprintf(stderr, "%s\n", t.c_str()); }
    bool AskYesNo(const std::string& t) override {
        std::fprintf(stderr, "%s [No]\n", t.c_str());
        return false;
    }
};

bool Write(const std::filesystem::path& path, const CRawDataWriter& w) {
    if (!w.Save(path.string())) {
        std::fprintf(stderr, "make-examples: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), w.Bytes().size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(SQ_SOURCE_DIR) / "examples";
    std::error_code ec;
    fs::create_directories(dir, ec);

    const CRawDataWriter borehole = SyntheticBoreholeFile();
    const CRawDataWriter sonic = SyntheticFullWaveformFile();
    const CRawDataWriter spectral = SyntheticSpectralFile();
    if (!Write(dir / "synthetic-borehole.rd", borehole) || !Write(dir / "synthetic-fws.rd", sonic) ||
        !Write(dir / "synthetic-spectral.rd", spectral))
        return 1;

    {
        std::ofstream truth(dir / "synthetic-truth.txt", std::ios::binary);
        truth << SyntheticTruthText();
        if (!truth) {
            std::fprintf(stderr, "make-examples: cannot write the truth file\n");
            return 1;
        }
    }

    // The borehole's logs alone as LAS (image traces would widen its depth range).
    {
        CStrataquillDoc logs;
        logs.title = "synthetic-borehole";
        CStderrSink sink;
        const fs::path las = dir / "synthetic-borehole.las";
        if (!ImportRawDataBytes(logs, borehole.Bytes(), "synthetic-borehole.rd", sink) ||
            !ExportLas(logs, las.string(), sink)) {
            std::fprintf(stderr, "make-examples: the LAS copy was not written\n");
            return 1;
        }
        std::printf("%s (%ju bytes)\n", las.c_str(), uintmax_t(fs::file_size(las)));
    }

    // The document holds the three runs: line logs first, then waveforms and spectra.
    CStrataquillDoc doc;
    doc.title = "synthetic-borehole";
    doc.header.boreholeId = "SB-1 (synthetic)";
    CStderrSink sink;
    if (!ImportRawDataBytes(doc, borehole.Bytes(), "synthetic-borehole.rd", sink) ||
        !ImportRawDataBytes(doc, sonic.Bytes(), "synthetic-fws.rd", sink) ||
        !ImportRawDataBytes(doc, spectral.Bytes(), "synthetic-spectral.rd", sink)) {
        std::fprintf(stderr, "make-examples: the synthetic files did not import\n");
        return 1;
    }
    // Lay the images out so that each can be seen: the spectra in the RLeft half, the
    // first receiver's waveforms in the RRight half, the other receivers hidden (the
    // property sheet shows them).
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        CTrace& t = *doc.TraceAt(i);
        if (doc.KindAt(i) == kSpectralTraceKind) {
            t.trackIndex = 2;
        } else if (doc.KindAt(i) == kSonicTraceKind && t.name != "RX 1") {
            t.hidden = true;
        }
    }
    doc.LinkTracks();
    const fs::path stv = dir / "synthetic-borehole.stv";
    std::string error;
    if (!SaveDocument(doc, stv.string(), error)) {
        std::fprintf(stderr, "make-examples: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s (%zu traces, %ju bytes)\n", stv.c_str(), doc.TraceCount(), uintmax_t(fs::file_size(stv)));
    return 0;
}
