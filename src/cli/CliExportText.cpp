// export text: the line traces of a document file as a text table.
#include "cli/Cli.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "io/TextExport.h"

namespace sq::cli {
namespace {

int RunExportText(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    std::string out = Required(a, "-o");
    CStrataquillDoc doc;
    LoadOrFail(doc, in);
    doc.title = TitleOfPath(in);
    CConsoleSink sink(AnswerFromArgs(a));
    return ExportText(doc, out, sink) ? 0 : 1;
}

CCommandRegistrar exportText{{"export text", "DOC.stv -o OUT.txt", {"-o"}, RunExportText}};

}  // namespace
}  // namespace sq::cli
