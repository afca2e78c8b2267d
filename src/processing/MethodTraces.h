#pragma once
// Small pieces the processing methods share: the line trace behind a list choice, new
// output traces laid out like the document's first trace, stored depths and values.
#include <cmath>
#include <memory>
#include <string>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

class CMessageSink;

// The line trace at a document index; null for -1, an index beyond the list or a
// trace of another kind.
CLineTrace* LineTraceAt(const CStrataquillDoc& doc, int index);
// The first line trace whose name equals `name` exactly (case counts); null when none.
CLineTrace* FindLineTrace(const CStrataquillDoc& doc, const std::string& name);
// True when the document holds at least one line trace.
bool HasLineTrace(const CStrataquillDoc* doc);

// A new output trace: pen width 0, solid, colour index 0, the given units and scale,
// with the vertical unit, time-axis flag and depth scale of the document's first trace
// (metres and 10 when the document is empty). Not yet added to the document.
std::unique_ptr<CLineTrace> MakeOutputTrace(const CStrataquillDoc& doc, const std::string& name,
                                            const std::string& units, float scaleMin = 0.0f, float scaleMax = 100.0f);

// A computed value as it may be stored: infinities and not-a-number become NullValue.
inline float StoredValue(double v) {
    if (!std::isfinite(v)) return NullValue;
    float f = static_cast<float>(v);
    return std::isfinite(f) ? f : NullValue;
}

// Appends a sample given at a display depth (stored converted by the trace's unit).
inline void AppendAtDisplayDepth(CLineTrace& t, double displayDepth, float value) {
    t.AppendSample(ToCanonical(t.verticalUnit, static_cast<float>(displayDepth)), value);
}

// Keeps the samples begin .. end - 1 of a trace of any kind (every per-sample array,
// each bounded by its own length), removing the others in one pass.
void KeepSamples(CTrace& trace, size_t begin, size_t end);
// Reverses the order of the samples of a trace of any kind, per-sample arrays with
// them (a line trace with fewer values than depths is first filled with NullValue).
void ReverseSamples(CTrace& trace);

// ---- what a method may replace -----------------------------------------------------
// A method replaces only a trace that it made itself in an earlier run: the trace's
// `producer` names the method (its command-line name). A result whose name a trace of
// anyone else holds (imported, made by hand or by another method) gets a free name
// ("Vp 2"), and the run says so. Every method follows the rule through these pieces:
// the run's guard (CMethodRunGuard::Settle) for the traces a run adds, and the lookups
// below where a method writes into an output trace of an earlier run.

// `name` when no trace of the document holds it; otherwise the first free one of
// "name 2", "name 3", ...
std::string FreeTraceName(const CStrataquillDoc& doc, const std::string& name);
// True for `name` itself and for "name N" (N a whole number from 2).
bool IsOutputName(const std::string& traceName, const std::string& name);
// The trace of a kind (-1: any) that `producer` made for the output `name`: named
// `name`, or "name N" given to it because `name` was taken; the first in document
// order; null when none.
CTrace* OwnOutputTrace(const CStrataquillDoc& doc, const std::string& name, const std::string& producer,
                       int32_t kind = -1);
CLineTrace* OwnOutputLineTrace(const CStrataquillDoc& doc, const std::string& name, const std::string& producer);
// "Note: the trace "Vp" was not made by this method and is kept; the results are in
// "Vp 2"."
std::string KeptTraceNote(const std::string& name, const std::string& given);
// Readies a new output of `producer` before it is added: records the producer and,
// when a trace already holds its name, gives it a free name and tells the sink (when
// given). Used where a method adds traces outside a guarded run (plot views, jobs).
void ClaimOutputName(const CStrataquillDoc& doc, CTrace& trace, const std::string& producer, CMessageSink* sink);
// Adds a new output of `producer` by the rule: an output of the same name and kind that
// the producer made earlier is replaced (removed; the new one is added), any other
// holder of the name keeps it and the new one gets a free name (ClaimOutputName).
CTrace* AddMethodOutput(CStrataquillDoc& doc, std::unique_ptr<CTrace> trace, int32_t kind, int32_t trackIndex,
                        const std::string& producer, CMessageSink* sink);

// Upper-cased copy of a unit text (no trimming: unit texts are compared exactly).
std::string UpperUnit(const std::string& text);

}  // namespace sq
