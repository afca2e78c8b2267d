#include "io/LasExport.h"

#include "io/ExportCommon.h"
#include "io/FixedFormat.h"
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
    const float step = RegularStep(reference);
    const float top = doc.FirstDepthMin();
    const float bottom = doc.LastDepthMax();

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
    depthLine("STRT", bottom, "START DEPTH");
    depthLine("STOP", top, "STOP DEPTH");
    depthLine("STEP", -step, "STEP");
    Line(out, "NULL.            -9999.99            :NULL VALUE");
    // What the document knows: the borehole. The other well fields stay empty rather than
    // carrying values a reader would take for true; the columns stay where they were.
    Line(out, "COMP.                                :COMPANY");
    out += "WELL.     ";
    AppendPadded(out, ToUpper(doc.header.boreholeId), 27);
    Line(out, ":WELL");
    Line(out, "FLD .                                :FIELD");
    Line(out, "LOC .                                :LOCATION");
    Line(out, "PROV.                                :PROVINCE");
    Line(out, "SRVC.                                :SERVICE COMPANY");
    Line(out, "DATE.                                :LOG DATE");
    Line(out, "UWI .                                :UNIQUE WELL ID");
    Line(out, "~C");
    Line(out, metres ? "DEPT.M                   : DEPTH" : "DEPT.FT                  : DEPTH");
    for (const auto* t : traces) {
        out += SpacesToUnderscores(ToUpper(t->name));
        out += ".";
        AppendPadded(out, SpacesToUnderscores(ToUpper(t->units)), 10);
        out += "          : ";
        out += t->name;
        out += "\r\n";
    }
    Line(out, "~A");

    auto samplers = SamplersOf(traces);
    if (!ConfirmGridSize(traces, GridRowCount(bottom, top, step), sink)) return false;
    bool stalled = false;
    const bool ok = WriteGridRows(f, samplers, false, bottom, top, -step, 3, 4, stalled, &reference);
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
