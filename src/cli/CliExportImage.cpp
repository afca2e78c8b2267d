// export image: one image trace of a document file as a text table. --trace selects
// the trace as a click in the header band would.
#include <string>

#include "cli/Cli.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "io/ImageExport.h"

namespace sq::cli {
namespace {

int RunExportImage(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    int index = ParseInt(Required(a, "--trace"), "trace index");
    std::string out = Required(a, "-o");
    CStrataquillDoc doc;
    LoadOrFail(doc, in);
    doc.title = TitleOfPath(in);
    if (index < 0 || static_cast<size_t>(index) >= doc.TraceCount())
        throw CCliError{"trace index " + std::to_string(index) + " is outside 0.." +
                        std::to_string(static_cast<long>(doc.TraceCount()) - 1)};
    doc.header.ClearSelections();
    doc.header.Select(static_cast<size_t>(index));
    CConsoleSink sink(AnswerFromArgs(a));
    return ExportImageAscii(doc, out, sink) ? 0 : 1;
}

CCommandRegistrar exportImage{{"export image", "DOC.stv --trace INDEX -o OUT.dat", {"--trace", "-o"}, RunExportImage}};

}  // namespace
}  // namespace sq::cli
