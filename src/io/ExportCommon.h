#pragma once
// What the text and LAS exports share: the line traces of a document with their
// samplers, and finishing the output file with the messages of a failure.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/FixedFormat.h"
#include "base/OutputFile.h"
#include "base/Text.h"
#include "io/TraceSampler.h"

namespace sq {

// The document's line traces in document order.
inline std::vector<const CLineTrace*> LineTracesOf(const CStrataquillDoc& doc) {
    std::vector<const CLineTrace*> out;
    for (const auto& t : doc.traces)
        if (auto* lt = dynamic_cast<const CLineTrace*>(t.get())) out.push_back(lt);
    return out;
}

inline std::vector<std::unique_ptr<CTraceSampler>> SamplersOf(const std::vector<const CLineTrace*>& traces) {
    std::vector<std::unique_ptr<CTraceSampler>> out;
    for (const auto* t : traces) out.push_back(std::make_unique<CTraceSampler>(*t));
    return out;
}

// The export grid is accumulated in single precision. After that many additions a grid
// depth that has passed the end of the range by no more than their rounding stands for
// the end itself, so the end row is written rather than lost (never more than half a
// step, which would add a row).
inline bool PastEndByRounding(float past, float magnitude, size_t additions, float step) {
    magnitude = std::fabs(magnitude);
    const float ulp = std::nextafter(magnitude, INFINITY) - magnitude;
    return past > 0.0f && past <= std::min(static_cast<float>(additions) * ulp, 0.5f * std::fabs(step));
}

// The rows a grid from `from` to `to` by `step` writes when every step advances.
inline double GridRowCount(float from, float to, float step) {
    const double span = std::fabs(static_cast<double>(to) - static_cast<double>(from));
    const double s = std::fabs(static_cast<double>(step));
    if (!(s > 0.0) || !std::isfinite(span)) return 1.0;
    return std::floor(span / s) + 1.0;
}

// An export far larger than its data (a tiny step over a long depth range) is only
// written when the user agrees: more rows than ten per sample of all traces plus a
// million. The question names the rows and the size; the command line answers No
// unless --yes is given.
inline bool ConfirmGridSize(const std::vector<const CLineTrace*>& traces, double rows, CMessageSink& sink) {
    double samples = 0.0;
    for (const auto* t : traces) samples += static_cast<double>(t->SampleCount());
    if (rows <= 10.0 * samples + 1e6) return true;
    const double bytes = rows * (19.0 * static_cast<double>(traces.size() + 1) + 2.0);
    char text[200];
    std::snprintf(text, sizeof text,
                  "The export would write %.0f rows (about %.0f MB) for %.0f samples. Write them anyway?", rows,
                  bytes / 1e6, samples);
    return sink.AskYesNo(text);
}

// The grid's step is lost in the precision of its depths: the table cannot be written.
inline constexpr const char* kGridStalled =
    "Error: the depth step is too small for the depths of this document; nothing was exported.";

// The two failures of an output file, each naming the file and the reason.
inline std::string CreateFailureText(const std::string& path, const COutputFile& f) {
    return "Error: unable to create file. \"" + EscapeForMessage(path) + "\": " + f.ErrorText() + ".";
}
inline std::string WriteFailureText(const std::string& path, const COutputFile& f) {
    return "File I/O Error: \"" + EscapeForMessage(path) + "\": " + f.ErrorText();
}

inline void ReportWriteFailure(const std::string& path, const COutputFile& f, CMessageSink& sink) {
    sink.Warn(WriteFailureText(path, f));
}

// The check of both line exports that comes before a file is chosen: false with
// "Error: No line traces present to export." when the document has no line trace.
inline bool CheckLineExport(const CStrataquillDoc& doc, CMessageSink& sink) {
    if (!LineTracesOf(doc).empty()) return true;
    sink.Notify("Error: No line traces present to export.");
    return false;
}

// The checks both line exports make before writing: the document's line traces (as
// CheckLineExport) and the output file (false with "Error: unable to create file.").
inline bool BeginLineExport(const CStrataquillDoc& doc, const std::string& path, CMessageSink& sink,
                            std::vector<const CLineTrace*>& traces, COutputFile& f) {
    if (!CheckLineExport(doc, sink)) return false;
    traces = LineTracesOf(doc);
    if (!f.Create(path)) {
        sink.Notify(CreateFailureText(path, f));
        return false;
    }
    return true;
}

// Writes one row per grid depth from `from` towards `to` (downwards, increasing depths,
// when `down`; else upwards), adding `step` each row: the depth, then each trace's value
// at it, in fields 14 wide. A grid that no longer advances before its end (a step lost in
// the depth's precision) would repeat a row forever: `stalled` is set and false
// returned, as when a write fails.
inline bool WriteGridRows(COutputFile& f, std::vector<std::unique_ptr<CTraceSampler>>& samplers, bool down,
                          float from, float to, float step, int depthDecimals, int valueDecimals, bool& stalled) {
    stalled = false;
    std::string& out = f.Buffer();
    const float magnitude = std::max(std::fabs(from), std::fabs(to));
    float d = from;
    bool ok = true;
    size_t additions = 0;
    while (ok && (down ? d <= to : d >= to)) {
        AppendFixed(out, d, 14, depthDecimals);
        out += "     ";
        for (auto& s : samplers) {
            float v = s->ValueAtDepth(d);
            AppendFixed(out, v, 14, IsNull(v) ? 2 : valueDecimals);
            out += "     ";
        }
        out += "\r\n";
        ok = f.MaybeFlush();
        float next = d + step;
        if (!(down ? next > d : next < d)) {
            stalled = down ? d < to : d > to;
            ok = !stalled;
            break;
        }
        ++additions;
        const float past = down ? next - to : to - next;
        if ((down ? d < to : d > to) && PastEndByRounding(past, magnitude, additions, step)) next = to;
        d = next;
    }
    return ok;
}

}  // namespace sq
