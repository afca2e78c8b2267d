// import text: a delimited text table into a new document file. --vertical-axis
// answers the question a Time column asks (0 traces versus depth, 1 traces versus
// time, 2 points versus depth, 3 points versus time; default 0). --auto-scale gives the
// curves whose scale the file leaves open scales rounded around their data, and every
// curve a distinct colour.
#include "cli/Cli.h"
#include "document/StrataquillDoc.h"
#include "io/TextImport.h"
#include "repository/ImportLayout.h"

namespace sq::cli {
namespace {

int RunImportText(const CArgs& a) {
    const std::string& in = Positional(a, 0, "text file");
    std::string out = Required(a, "-o");
    int choice = ParseInt(a.Get("--vertical-axis", "0"), "vertical axis choice");
    if (choice < 0 || choice > 3) throw CCliError{"--vertical-axis must be 0, 1, 2 or 3", 2};
    CStrataquillDoc doc;
    CConsoleSink sink(AnswerFromArgs(a));
    CFixedImportDataChoice chooser(choice);
    std::vector<bool> scaleGiven;
    CImportOptions options;
    options.scaleGiven = &scaleGiven;
    if (!ImportText(doc, in, chooser, sink, options)) return 1;
    if (!a.Has("--no-layout")) LayOutImport(doc, 0, ResolveRepositoryPath(ProgramDirectory()), sink, scaleGiven);
    SaveOrFail(doc, out);
    return 0;
}

CCommandRegistrar importText{
    {"import text", "IN.txt -o OUT.stv [--vertical-axis 0..3] [--no-layout]", {"-o", "--vertical-axis"}, RunImportText}};

}  // namespace
}  // namespace sq::cli
