/*
 * Writes the chosen line traces as a table: a quoted line of names, a quoted line of units, then
 * the rows. The checks and the writer's preparation come before the file is created, so a refusal
 * there leaves the path untouched. The two heading lines go into the file's buffer ahead of the
 * rows.
 */
#include "io/TextExport.h"

#include "io/ExportCommon.h"
#include "io/FixedFormat.h"
#include "io/TextUtil.h"

namespace sq {

bool ExportText(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink,
                const CLineExportOptions& options) {
    if (!CheckLineExport(doc, sink) || !ValidateLineExport(doc, options, sink)) return false;
    const std::vector<const CLineTrace*> traces = ChosenLineTraces(doc, options);
    // The first chosen trace decides the depth unit of the whole table.
    const CLineTrace& first = *traces.front();
    CDepthColumn column;
    column.reader = DepthReader::Text;
    column.feet = first.verticalUnit == kFeet;
    column.displayUnit = first.verticalUnit;
    // The document does not change while writing.
    CLineExportWriter writer(doc, traces, options, column, true);
    if (!writer.Prepare(sink)) return false;
    COutputFile f;
    if (!f.Create(path)) {
        sink.Notify(CreateFailureText(path, f));
        return false;
    }
    std::string& out = f.Buffer();
    out += "\"Depth\"     ";
    for (const auto* t : traces) out += "\"" + SpacesToUnderscores(t->name) + "\"     ";
    out += "\r\n";
    out += first.verticalUnit == kFeet ? "\"Feet\"     " : "\"Meters\"     ";
    for (const auto* t : traces) out += "\"" + SpacesToUnderscores(t->units) + "\"     ";
    out += "\r\n";

    // Commit is reached only when the rows were written.
    if (!writer.WriteRows(f) || !f.Commit()) {
        ReportWriteFailure(path, f, sink);
        return false;
    }
    writer.Report(sink);
    return true;
}

}  // namespace sq
