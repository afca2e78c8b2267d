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
#include "base/SampleBudget.h"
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

// The spacing of a log's own samples: its depth span over the gaps between its samples
// (span / (n - 1)); a log of one sample has none (0).
inline float RegularStep(const CTrace& t) {
    const size_t n = t.SampleCount();
    if (n < 2) return 0.0f;
    return static_cast<float>((double(t.LastDepth()) - double(t.FirstDepth())) / double(n - 1));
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
    if (WithinSampleBudget(rows, samples)) return true;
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

// Writes one row per grid depth from + k x step (k = 0, 1, ...; computed afresh for each
// row, so no rounding accumulates) while it has not passed `to` (downwards, increasing
// depths, when `down`): the depth, then each trace's value at it, in fields 14 wide. A
// grid depth within a thousandth of a step of `to` is written as `to`. A step lost in the
// precision of the depths (two rows at the same depth) would write the same row over and
// over: `stalled` is set and false returned, as when a write fails. A step of 0 writes
// one row. A grid depth within a thousandth of a step of a sample of `snap` (the log
// whose spacing the grid follows) is that sample's own depth, so its samples are
// written exactly as stored.
inline bool WriteGridRows(COutputFile& f, std::vector<std::unique_ptr<CTraceSampler>>& samplers, bool down,
                          float from, float to, float step, int depthDecimals, int valueDecimals, bool& stalled,
                          const CTrace* snap = nullptr) {
    stalled = false;
    std::string& out = f.Buffer();
    const double s = std::fabs(double(step)) * (down ? 1.0 : -1.0);
    const double span = double(to) - double(from);
    double rows = 1.0;
    if (s != 0.0 && std::isfinite(s) && std::isfinite(span) && span / s > 0.0) rows = std::floor(span / s + 1e-3) + 1.0;
    bool ok = true;
    float previous = 0.0f;
    for (double k = 0.0; ok && k < rows; k += 1.0) {
        const double exact = double(from) + k * s;
        float d = static_cast<float>(exact);
        if (std::fabs(exact - double(to)) <= std::fabs(s) * 1e-3) d = to;
        if (snap && snap->SampleCount() > 1 && s != 0.0) {
            const double j = std::round((exact - double(snap->FirstDepth())) / std::fabs(s));
            if (j >= 0.0 && j < double(snap->SampleCount())) {
                const float stored = snap->DepthAt(static_cast<size_t>(j));
                if (std::fabs(double(stored) - exact) <= std::fabs(s) * 1e-3) d = stored;
            }
        }
        if (k > 0.0 && d == previous) {
            stalled = true;
            return false;
        }
        previous = d;
        AppendFixed(out, d, 14, depthDecimals);
        out += "     ";
        for (auto& smp : samplers) {
            float v = smp->ValueAtDepth(d);
            AppendFixed(out, v, 14, IsNull(v) ? 2 : valueDecimals);
            out += "     ";
        }
        out += "\r\n";
        ok = f.MaybeFlush();
    }
    return ok;
}

}  // namespace sq
