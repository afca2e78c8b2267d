// import las: a LAS file into a new document file, laid out by the curve families of
// the repository (ApplyImportLayout) as the program lays it out; --no-layout keeps the
// importer's plain look. --auto-scale, the default, is still taken.
#include "cli/Cli.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "repository/ImportLayout.h"

namespace sq::cli {
namespace {

int RunImportLas(const CArgs& a) {
    const std::string& in = Positional(a, 0, "LAS file");
    std::string out = Required(a, "-o");
    CStrataquillDoc doc;
    CConsoleSink sink(AnswerFromArgs(a));
    if (!ImportLas(doc, in, sink)) return 1;
    if (!a.Has("--no-layout")) LayOutImport(doc, 0, ResolveRepositoryPath(ProgramDirectory()), sink);
    SaveOrFail(doc, out);
    return 0;
}

CCommandRegistrar importLas{{"import las", "IN.las -o OUT.stv [--no-layout]", {"-o"}, RunImportLas}};

}  // namespace
}  // namespace sq::cli
