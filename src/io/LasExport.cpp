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
// STRT, STOP or STEP: the number right-aligned in 8 characters (wider when longer),
// the colon where a number of 8 puts it.
void DepthItem(std::string& out, bool metres, const char* key, const std::string& v, const char* description) {
    out += key;
    out += metres ? ".M             " : ".FT            ";
    const size_t field = std::max<size_t>(8, v.size());
    out.append(field - v.size(), ' ');
    out += v;
    out.append(field < 18 ? 18 - field : 1, ' ');
    out += ":";
    out += description;
    out += "\r\n";
}

// The NULL item: the value left-aligned in 20 characters before the colon.
void NullItem(std::string& out, float nullValue) {
    const std::string v = ShortestText(nullValue);
    out += "NULL.            ";
    AppendPadded(out, v, 19);
    out += " :NULL VALUE\r\n";
}

// A grid the user asked for is said in the ~Other section: the rows are then not the
// stored samples.
void OtherSection(std::string& out, const CExportSummary& rows, bool metres) {
    if (!rows.resampled) return;
    Line(out, "~O");
    Line(out, std::string(" Resampled on request: the rows are a regular grid of step ") + rows.step +
                  (metres ? " M" : " FT") + " from " + rows.first + " to " + rows.last + ", not the stored samples.");
    Line(out, " Each value is interpolated linearly between two stored samples of its log; a row with no stored");
    Line(out, " sample within two mean steps of the log holds the NULL value.");
}

}  // namespace

bool ExportLas(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink,
               const CLineExportOptions& options) {
    if (!CheckLineExport(doc, sink) || !ValidateLineExport(doc, options, sink)) return false;
    const CTrace& reference = *doc.traces.front();
    const bool metres = reference.verticalUnit == kMeters;
    CDepthColumn column;
    column.reader = DepthReader::Las;
    column.feet = reference.verticalUnit == kFeet;
    column.displayUnit = reference.verticalUnit;
    const std::vector<const CLineTrace*> traces = ChosenLineTraces(doc, options);
    CLineExportWriter writer(doc, traces, options, column, false);
    if (!writer.Prepare(sink)) return false;
    const CExportSummary& rows = writer.Summary();
    COutputFile f;
    if (!f.Create(path)) {
        sink.Notify(CreateFailureText(path, f));
        return false;
    }

    std::string& out = f.Buffer();
    Line(out, "~V");
    Line(out, "VERS .               2.0 :   CWLS log ASCII Standard -VERSION 2.0");
    Line(out, "WRAP.                NO  :   One line per depth step");
    Line(out, "~W");
    DepthItem(out, metres, "STRT", rows.first, "START DEPTH");
    DepthItem(out, metres, "STOP", rows.last, "STOP DEPTH");
    DepthItem(out, metres, "STEP", rows.step, "STEP");
    NullItem(out, options.nullValue);
    // What the document knows: the borehole. The other well fields stay empty rather than
    // carrying values a reader would take for true; the columns stay where they were.
    Line(out, "COMP.                                :COMPANY");
    // The borehole's ID, or the document's title when it has none.
    out += "WELL.     ";
    AppendPadded(out, ToUpper(doc.header.boreholeId.empty() ? doc.title : doc.header.boreholeId), 27);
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
        AppendPadded(out, SpacesToUnderscores(t->units), 10);
        out += "          : ";
        out += t->name;
        out += "\r\n";
    }
    OtherSection(out, rows, metres);
    Line(out, "~A");
    if (!writer.WriteRows(f) || !f.Commit()) {
        ReportWriteFailure(path, f, sink);
        return false;
    }
    writer.Report(sink);
    return true;
}

}  // namespace sq
