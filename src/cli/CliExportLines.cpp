// export las / export text: the line traces of a document file as a LAS file or a
// text table, with the choices of the program's export dialog as options.
#include "cli/Cli.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "io/LasExport.h"
#include "io/TextExport.h"

namespace sq::cli {
namespace {

using ExportFn = bool (*)(const CStrataquillDoc&, const std::string&, CMessageSink&, const CLineExportOptions&);

// --curves A,B  --null VALUE  --order up|down  --step STEP
CLineExportOptions OptionsFromArgs(const CArgs& a) {
    CLineExportOptions o;
    if (a.Has("--curves")) {
        const std::string list = a.Get("--curves");
        size_t start = 0;
        for (;;) {
            const size_t comma = list.find(',', start);
            const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!name.empty()) o.curves.push_back(name);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (o.curves.empty()) throw CCliError{"--curves needs at least one trace name", 2};
    }
    if (a.Has("--null")) o.nullValue = static_cast<float>(ParseDouble(a.Get("--null"), "NULL value"));
    if (a.Has("--order")) {
        const std::string order = a.Get("--order");
        if (order == "up") o.order = ExportOrder::Up;
        else if (order == "down") o.order = ExportOrder::Down;
        else throw CCliError{"invalid order: " + Quoted(order) + " (up or down)", 2};
    }
    if (a.Has("--step")) o.step = ParseDouble(a.Get("--step"), "resample step");
    return o;
}

template <ExportFn Export>
int RunExport(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    std::string out = Required(a, "-o");
    const CLineExportOptions options = OptionsFromArgs(a);
    CStrataquillDoc doc;
    LoadOrFail(doc, in);
    doc.title = TitleOfPath(in);
    CConsoleSink sink(AnswerFromArgs(a));
    return Export(doc, out, sink, options) ? 0 : 1;
}

const std::vector<std::string> kValueOptions = {"-o", "--curves", "--null", "--order", "--step"};

CCommandRegistrar exportLas{{"export las",
                             "DOC.stv -o OUT.las [--curves NAME,...] [--null VALUE] [--order up|down] [--step STEP]",
                             kValueOptions, RunExport<ExportLas>}};
CCommandRegistrar exportText{{"export text",
                              "DOC.stv -o OUT.txt [--curves NAME,...] [--null VALUE] [--order up|down] [--step STEP]",
                              kValueOptions, RunExport<ExportText>}};

}  // namespace
}  // namespace sq::cli
