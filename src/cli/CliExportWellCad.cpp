// export wellcad: the line traces of a document file as a WellCAD log file, written by
// WellCAD through its automation interface (which this platform does not have, so
// the command reports that WellCAD is not installed).
#include <filesystem>
#include <string>

#include "cli/Cli.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "io/WellCadExport.h"

namespace sq::cli {
namespace {

int RunExportWellCad(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    std::string out = Required(a, "-o");
    CStrataquillDoc doc;
    LoadOrFail(doc, in);
    doc.title = TitleOfPath(in);
    // WellCAD resolves a relative name against its own folder, not ours.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(out, ec);
    if (!ec) out = full.lexically_normal().string();
    CConsoleSink sink(AnswerFromArgs(a));
    return ExportWellCad(doc, out, PlatformAutomation(), nullptr, sink) ? 0 : 1;
}

CCommandRegistrar exportWellCad{{"export wellcad", "DOC.stv -o OUT.wcl", {"-o"}, RunExportWellCad}};

}  // namespace
}  // namespace sq::cli
