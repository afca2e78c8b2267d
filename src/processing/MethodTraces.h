#pragma once
// Small pieces the processing methods share: the line trace behind a list choice, new
// output traces laid out like the document's first trace, stored depths and values.
#include <cmath>
#include <memory>
#include <string>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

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

// Upper-cased copy of a unit text (no trimming: unit texts are compared exactly).
std::string UpperUnit(const std::string& text);

}  // namespace sq
