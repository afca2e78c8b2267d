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
        std::printf("%s: %zu traces\n", Shown(out).c_str(), doc.TraceCount());
    }
    return 0;
}

int RunImportRd(const CArgs& a) {
    const std::string& in = Positional(a, 0, "raw data file");
    const std::string out = Required(a, "-o");
    CConsoleSink sink(AnswerFromArgs(a));
    CStrataquillDoc doc;
    // The importer's own message says why, in one line.
    if (!ImportRawData(doc, in, sink)) return sink.reported ? 1 : throw CCliError{Shown(in) + ": not imported"};
    return Report(a, doc, out);
}

int RunImportClp(const CArgs& a) {
    const std::string& in = Positional(a, 0, "CLP data file");
    const std::string out = Required(a, "-o");
    // Each option stands for one value of the acquisition dialog, read as it reads it.
    const std::vector<CParamSpec> specs = ClpImportParamSpecs();
    const char* options[] = {"--holdoff", "--near-gain", "--far-gain", "--depth-offset"};
    CParamValues values = DefaultParamValues(specs, nullptr);
    for (size_t k = 0; k < specs.size(); ++k) {
        if (!a.options.count(options[k])) continue;
        CParamValue v;
        std::string message;
        if (ReadParam(specs[k], a.Get(options[k]), nullptr, v, message) != EParamRead::Ok)
            throw CCliError{std::string(options[k]) + ": " + message, 2};
        values.Set(specs[k].Key(), v);
    }
    const CClpImportParams p = ClpParamsFromValues(values);
    CConsoleSink sink(AnswerFromArgs(a));
    CStrataquillDoc doc;
    if (!ImportClp(doc, in, p, sink)) return sink.reported ? 1 : throw CCliError{Shown(in) + ": not imported"};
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
