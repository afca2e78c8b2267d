// import rd and import clp: logging-system raw data and CLP sonic waveform files.
#include <cstdio>
#include <iostream>

#include "cli/Cli.h"
#include "document/StrataquillDoc.h"
#include "io/ClpImport.h"
#include "io/RawDataImport.h"

namespace sq::cli {
namespace {

int Report(const CArgs& a, CStrataquillDoc& doc, const std::string& out) {
    const std::string title = doc.title;  // saving renames the document after its file
    SaveOrFail(doc, out);
    if (a.Has("--json")) {
        CJson j(std::cout);
        j.BeginObject();
        j.Key("output").Value(out);
        j.Key("title").Value(title);
        j.Key("traces").BeginArray();
        for (size_t i = 0; i < doc.TraceCount(); ++i) {
            j.BeginObject();
            j.Key("name").Value(doc.TraceAt(i)->name);
            j.Key("kind").Value(doc.KindAt(i));
            j.Key("samples").Value(static_cast<int64_t>(doc.TraceAt(i)->SampleCount()));
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
        std::cout << "\n";
    } else {
        std::printf("%s: %zu traces\n", out.c_str(), doc.TraceCount());
    }
    return 0;
}

int RunImportRd(const CArgs& a) {
    const std::string& in = Positional(a, 0, "raw data file");
    const std::string out = Required(a, "-o");
    CConsoleSink sink(AnswerFromArgs(a));
    CStrataquillDoc doc;
    if (!ImportRawData(doc, in, sink)) throw CCliError{in + ": not imported"};
    return Report(a, doc, out);
}

int RunImportClp(const CArgs& a) {
    const std::string& in = Positional(a, 0, "CLP data file");
    const std::string out = Required(a, "-o");
    CClpImportParams p;
    p.holdoff = ParseInt(a.Get("--holdoff", "110"), "holdoff");
    p.nearGain = ParseInt(a.Get("--near-gain", "1"), "near receiver gain");
    p.farGain = ParseInt(a.Get("--far-gain", "1"), "far receiver gain");
    p.depthOffset = ParseDouble(a.Get("--depth-offset", "0"), "depth offset");
    std::string fault;
    if (!p.InRange(fault)) throw CCliError{fault, 2};
    CConsoleSink sink(AnswerFromArgs(a));
    CStrataquillDoc doc;
    if (!ImportClp(doc, in, p, sink)) throw CCliError{in + ": not imported"};
    return Report(a, doc, out);
}

CCommandRegistrar importRd{{"import rd", "IN.rd -o OUT.stv [--json]", {"-o"}, RunImportRd}};
CCommandRegistrar importClp{
    {"import clp",
     "DATA.txt [--holdoff 110] [--near-gain 1] [--far-gain 1] [--depth-offset 0] -o OUT.stv [--json]",
     {"-o", "--holdoff", "--near-gain", "--far-gain", "--depth-offset"},
     RunImportClp}};

}  // namespace
}  // namespace sq::cli
