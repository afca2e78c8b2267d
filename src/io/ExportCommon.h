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
#include "io/LineExport.h"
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

// The depths of a regular grid of rows, top down: from + k x step (k = 0, 1, ...;
// computed afresh for each row, so no rounding accumulates) while not past `to`. A grid
// depth within a thousandth of a step of `to` is `to`; one within a thousandth of a step
// of a sample of `snap` (a log whose spacing the grid may follow) is that sample's own
// depth. A step of 0 gives one row.
class CExportRows {
public:
    static CExportRows Grid(float from, float to, float step, bool down, const CTrace* snap) {
        CExportRows r;
        r.from_ = from;
        r.to_ = to;
        r.snap_ = snap;
        r.step_ = std::fabs(double(step)) * (down ? 1.0 : -1.0);
        const double span = double(to) - double(from);
        r.count_ = 1.0;
        if (r.step_ != 0.0 && std::isfinite(r.step_) && std::isfinite(span) && span / r.step_ > 0.0)
            r.count_ = std::floor(span / r.step_ + 1e-3) + 1.0;
        return r;
    }
    double Count() const { return count_; }
    // The step between rows (positive).
    double Step() const { return std::fabs(step_); }
    // The depth of row k of Count().
    float At(double k) const {
        const double exact = double(from_) + k * step_;
        float d = static_cast<float>(exact);
        if (std::fabs(exact - double(to_)) <= std::fabs(step_) * 1e-3) d = to_;
        if (snap_ && snap_->SampleCount() > 1 && step_ != 0.0) {
            const double j = std::round((exact - double(snap_->FirstDepth())) / std::fabs(step_));
            if (j >= 0.0 && j < double(snap_->SampleCount())) {
                const float stored = snap_->DepthAt(static_cast<size_t>(j));
                if (std::fabs(double(stored) - exact) <= std::fabs(step_) * 1e-3) d = stored;
            }
        }
        return d;
    }

private:
    const CTrace* snap_ = nullptr;
    float from_ = 0.0f, to_ = 0.0f;
    double step_ = 0.0;
    double count_ = 1.0;
};

}  // namespace sq
