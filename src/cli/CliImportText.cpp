// import text: a delimited text table into a new document file. --vertical-axis
// answers the question a Time column asks (0 traces versus depth, 1 traces versus
// time, 2 points versus depth, 3 points versus time; default 0). --auto-scale gives the
// curves whose scale the file leaves open scales rounded around their data, and every
// curve a distinct colour.
#include "cli/Cli.h"
#include "document/StrataquillDoc.h"
#include "io/TextImport.h"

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
    CImportOptions options;
    options.autoScale = a.Has("--auto-scale");
    if (!ImportText(doc, in, chooser, sink, options)) return 1;
    SaveOrFail(doc, out);
    return 0;
}

CCommandRegistrar importText{
    {"import text", "IN.txt -o OUT.stv [--vertical-axis 0..3] [--auto-scale]", {"-o", "--vertical-axis"}, RunImportText}};

}  // namespace
}  // namespace sq::cli
