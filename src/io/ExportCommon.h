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

// True when a log's samples lie on a regular grid: depths increasing, each within a
// tolerance of first + i x RegularStep. The tolerance is what single-precision storage
// of the depths needs (four units in the last place of the deepest depth; a 0.1524 m
// step stored in metres near 4600 m varies by a third of a percent) and what writers
// that round their depths to a few decimals leave (5 % of the step), never more than a
// quarter of the step.
inline bool IsRegularlySampled(const CTrace& t) {
    const size_t n = t.SampleCount();
    if (n < 2) return false;
    const double first = t.FirstDepth(), last = t.LastDepth();
    const double step = (last - first) / double(n - 1);
    if (!(step > 0.0) || !std::isfinite(step)) return false;
    const float deepest = static_cast<float>(std::max(std::fabs(first), std::fabs(last)));
    const double ulp = double(std::nextafter(deepest, INFINITY)) - double(deepest);
    const double tol = std::min(std::max(0.05 * step, 4.0 * ulp), 0.25 * step);
    float previous = t.DepthAt(0);
    for (size_t i = 1; i < n; ++i) {
        const float d = t.DepthAt(i);
        if (!(d > previous) || std::fabs(double(d) - (first + double(i) * step)) > tol) return false;
        previous = d;
    }
    return true;
}

// The depths of the rows of a line export, in the order they are written.
//
// Grid rows: from + k x step (k = 0, 1, ...; computed afresh for each row, so no
// rounding accumulates) while not past `to` (downwards, increasing depths, when `down`).
// A grid depth within a thousandth of a step of `to` is written as `to`; one within a
// thousandth of a step of a sample of `snap` (the log whose spacing the grid follows)
// is that sample's own depth. A step of 0 gives one row.
//
// Own rows: every sample depth of a regularly sampled log, top and bottom included,
// continued by its step above and below it as far as the document reaches (`top`,
// `bottom`), so that the log's samples are written exactly as stored.
class CExportRows {
public:
    static CExportRows Grid(float from, float to, float step, bool down, const CTrace* snap) {
        CExportRows r;
        r.down_ = down;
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
    static CExportRows Own(const CTrace& log, float top, float bottom, bool down) {
        CExportRows r;
        r.own_ = &log;
        r.down_ = down;
        r.from_ = top;
        r.to_ = bottom;
        const size_t n = log.SampleCount();
        r.step_ = RegularStep(log);
        const double first = log.FirstDepth(), last = log.LastDepth();
        auto extra = [&](double gap) {
            return gap > 0.0 && std::isfinite(gap) ? std::floor(gap / r.step_ + 1e-3) : 0.0;
        };
        r.above_ = extra(first - double(top));
        r.below_ = extra(double(bottom) - last);
        r.count_ = r.above_ + double(n) + r.below_;
        return r;
    }
    double Count() const { return count_; }
    // The step between rows (positive).
    double Step() const { return std::fabs(step_); }
    // The depth of row k of Count().
    float At(double k) const { return own_ ? OwnAt(down_ ? k : count_ - 1.0 - k) : GridAt(k); }

private:
    float GridAt(double k) const {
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
    // Row i counted from the top.
    float OwnAt(double i) const {
        const double n = double(own_->SampleCount());
        double exact, end;
        if (i < above_) {
            exact = double(own_->FirstDepth()) - (above_ - i) * step_;
            end = from_;
        } else if (i < above_ + n) {
            return own_->DepthAt(static_cast<size_t>(i - above_));
        } else {
            exact = double(own_->LastDepth()) + (i - above_ - n + 1.0) * step_;
            end = to_;
        }
        return std::fabs(exact - end) <= step_ * 1e-3 ? static_cast<float>(end) : static_cast<float>(exact);
    }

    const CTrace* own_ = nullptr;
    const CTrace* snap_ = nullptr;
    bool down_ = true;
    float from_ = 0.0f, to_ = 0.0f;
    double step_ = 0.0;
    double count_ = 1.0;
    double above_ = 0.0, below_ = 0.0;
};

// The rows of a line export whose grid follows `reference` from `from` to `to`: its own
// samples when it is a regularly sampled line trace, else the grid by its RegularStep.
inline CExportRows RowsOf(const CTrace& reference, float top, float bottom, bool down) {
    if (dynamic_cast<const CLineTrace*>(&reference) && IsRegularlySampled(reference))
        return CExportRows::Own(reference, top, bottom, down);
    const float step = RegularStep(reference);
    return down ? CExportRows::Grid(top, bottom, step, true, &reference)
                : CExportRows::Grid(bottom, top, -step, false, &reference);
}

// Writes one row per depth of `rows`: the depth, then each trace's value at it, in fields
// 14 wide. Rows lost in the precision of the depths (two rows at the same depth) would
// write the same row over and over: `stalled` is set and false returned, as when a write
// fails.
inline bool WriteRows(COutputFile& f, std::vector<std::unique_ptr<CTraceSampler>>& samplers, const CExportRows& rows,
                      int depthDecimals, int valueDecimals, bool& stalled) {
    stalled = false;
    std::string& out = f.Buffer();
    bool ok = true;
    float previous = 0.0f;
    const double count = rows.Count();
    for (double k = 0.0; ok && k < count; k += 1.0) {
        const float d = rows.At(k);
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
