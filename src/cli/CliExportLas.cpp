// export las: the line traces of a document file as a LAS file.
#include "cli/Cli.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "io/LasExport.h"

namespace sq::cli {
namespace {

int RunExportLas(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    std::string out = Required(a, "-o");
    CStrataquillDoc doc;
    LoadOrFail(doc, in);
    doc.title = TitleOfPath(in);
    CConsoleSink sink(AnswerFromArgs(a));
    return ExportLas(doc, out, sink) ? 0 : 1;
}

CCommandRegistrar exportLas{{"export las", "DOC.stv -o OUT.las", {"-o"}, RunExportLas}};

}  // namespace
}  // namespace sq::cli
