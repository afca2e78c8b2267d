// export las / export text: the line traces of a document file as a LAS file or a
// text table.
#include "cli/Cli.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "io/LasExport.h"
#include "io/TextExport.h"

namespace sq::cli {
namespace {

using ExportFn = bool (*)(const CStrataquillDoc&, const std::string&, CMessageSink&);

template <ExportFn Export>
int RunExport(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    std::string out = Required(a, "-o");
    CStrataquillDoc doc;
    LoadOrFail(doc, in);
    doc.title = TitleOfPath(in);
    CConsoleSink sink(AnswerFromArgs(a));
    return Export(doc, out, sink) ? 0 : 1;
}

CCommandRegistrar exportLas{{"export las", "DOC.stv -o OUT.las", {"-o"}, RunExport<ExportLas>}};
CCommandRegistrar exportText{{"export text", "DOC.stv -o OUT.txt", {"-o"}, RunExport<ExportText>}};

}  // namespace
}  // namespace sq::cli
