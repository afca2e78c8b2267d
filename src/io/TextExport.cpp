#include "io/TextExport.h"

#include "io/ExportCommon.h"
#include "io/FixedFormat.h"
#include "io/TextUtil.h"

namespace sq {

bool ExportText(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
    std::vector<const CLineTrace*> traces;
    COutputFile f;
    if (!BeginLineExport(doc, path, sink, traces, f)) return false;
    std::string& out = f.Buffer();
    out += "\"Depth\"     ";
    for (const auto* t : traces) out += "\"" + SpacesToUnderscores(t->name) + "\"     ";
    out += "\r\n";
    out += traces.front()->verticalUnit == kFeet ? "\"Feet\"     " : "\"Meters\"     ";
    for (const auto* t : traces) out += "\"" + SpacesToUnderscores(t->units) + "\"     ";
    out += "\r\n";

    auto samplers = SamplersOf(traces);
    // The document does not change while writing.
    const CExportRows rows = RowsOf(*traces.front(), doc.FirstDepthMin(), doc.LastDepthMax(), true);
    if (!ConfirmGridSize(traces, rows.Count(), sink)) return false;
    bool stalled = false;
    const bool ok = WriteRows(f, samplers, rows, 6, 6, stalled);
    if (stalled) {
        sink.Warn(kGridStalled);
        return false;
    }
    if (!ok || !f.Commit()) {
        ReportWriteFailure(path, f, sink);
        return false;
    }
    return true;
}

}  // namespace sq
