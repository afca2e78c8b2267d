#include "io/LasExport.h"

#include "io/ExportCommon.h"
#include "io/FixedFormat.h"
#include "io/LasHeaderWrite.h"
#include "io/TextUtil.h"

namespace sq {

namespace {
void Line(std::string& out, std::string_view s) {
    out += s;
    out += "\r\n";
}
}  // namespace

bool ExportLas(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink) {
    std::vector<const CLineTrace*> traces;
    COutputFile f;
    if (!BeginLineExport(doc, path, sink, traces, f)) return false;
    const CTrace& reference = *doc.traces.front();
    const bool metres = reference.verticalUnit == kMeters;
    // Rows from the bottom up; STRT and STOP name the first and last row written.
    const CExportRows rows = RowsOf(reference, doc.FirstDepthMin(), doc.LastDepthMax(), false);
    const float step = static_cast<float>(rows.Step());

    std::string& out = f.Buffer();
    Line(out, "~V");
    Line(out, "VERS .               2.0 :   CWLS log ASCII Standard -VERSION 2.0");
    Line(out, "WRAP.                NO  :   One line per depth step");
    Line(out, "~W");
    auto depthLine = [&](const char* key, float v, const char* description) {
        out += key;
        out += metres ? ".M             " : ".FT            ";
        AppendFixed(out, v, 8, 3);
        out += "          :";
        out += description;
        out += "\r\n";
    };
    depthLine("STRT", rows.At(0.0), "START DEPTH");
    depthLine("STOP", rows.At(rows.Count() - 1.0), "STOP DEPTH");
    depthLine("STEP", -step, "STEP");
    Line(out, "NULL.            -9999.99            :NULL VALUE");
    AppendLasWellItems(out, doc);
    Line(out, "~C");
    Line(out, metres ? "DEPT.M                   : DEPTH" : "DEPT.FT                  : DEPTH");
    AppendLasCurveLines(out, traces);
    AppendLasParameterSection(out, doc);
    Line(out, "~A");

    auto samplers = SamplersOf(traces);
    if (!ConfirmGridSize(traces, rows.Count(), sink)) return false;
    bool stalled = false;
    const bool ok = WriteRows(f, samplers, rows, 3, 4, stalled);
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
