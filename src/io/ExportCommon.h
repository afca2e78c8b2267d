#pragma once
// What the text and LAS exports share: the line traces of a document with their
// samplers, and finishing the output file with the messages of a failure.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/FixedFormat.h"
#include "base/OutputFile.h"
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

inline void ReportWriteFailure(const COutputFile& f, CMessageSink& sink) {
    sink.Warn("File I/O Error: " + f.ErrorText());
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
        sink.Notify("Error: unable to create file.");
        return false;
    }
    return true;
}

// Writes one row per grid depth from `from` towards `to` (downwards, increasing depths,
// when `down`; else upwards), adding `step` each row: the depth, then each trace's value at it, in fields 14 wide. A grid that no
// longer advances (a step lost in the depth's precision, or positions out of order) ends
// the table rather than repeating a row forever. False when a write failed.
inline bool WriteGridRows(COutputFile& f, std::vector<std::unique_ptr<CTraceSampler>>& samplers, bool down,
                          float from, float to, float step, int depthDecimals, int valueDecimals) {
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
        if (!(down ? next > d : next < d)) break;
        ++additions;
        const float past = down ? next - to : to - next;
        if ((down ? d < to : d > to) && PastEndByRounding(past, magnitude, additions, step)) next = to;
        d = next;
    }
    return ok;
}

}  // namespace sq
