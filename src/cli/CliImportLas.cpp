// import las: a LAS file into a new document file. --auto-scale gives the curves
// scales rounded around their data and distinct colours.
#include "cli/Cli.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"

namespace sq::cli {
namespace {

int RunImportLas(const CArgs& a) {
    const std::string& in = Positional(a, 0, "LAS file");
    std::string out = Required(a, "-o");
    CStrataquillDoc doc;
    CConsoleSink sink(AnswerFromArgs(a));
    CImportOptions options;
    options.autoScale = a.Has("--auto-scale");
    if (!ImportLas(doc, in, sink, options)) return 1;
    SaveOrFail(doc, out);
    return 0;
}

CCommandRegistrar importLas{{"import las", "IN.las -o OUT.stv [--auto-scale]", {"-o"}, RunImportLas}};

}  // namespace
}  // namespace sq::cli
