/*
 * Finds, creates and fills the traces that velocity methods write to. Depths are kept in metres
 * and in increasing order, and the two writers rely on that order to choose between appending,
 * overwriting and inserting.
 */
#include "sonic/VelocityOutputTraces.h"

#include <algorithm>
#include <memory>

#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace sq {

CImageTrace* FindImageTrace(const CStrataquillDoc& doc, const std::string& name) {
    for (size_t i = 0; i < doc.TraceCount(); ++i)
        if (doc.KindAt(i) == kImageTraceKind && doc.TraceAt(i)->name == name)
            return static_cast<CImageTrace*>(doc.TraceAt(i));
    return nullptr;
}

CLineTrace* AddOutputLineTrace(CStrataquillDoc& doc, const std::string& name, float scaleMin, float scaleMax,
                               const std::string& units, const CTrace* axis, const std::string& producer,
                               CMessageSink* sink) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, scaleMin, scaleMax, units);
    if (axis) {
        t->verticalUnit = axis->verticalUnit;
        t->depthScale = axis->depthScale;
        t->timeAxis = axis->timeAxis;
    } else {
        t->verticalUnit = kMeters;
        t->depthScale = 10.0f;
    }
    // The name is settled before the trace joins the document, so the search for a holder of that
    // name cannot meet the new trace itself.
    if (!producer.empty()) ClaimOutputName(doc, *t, producer, sink);
    return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, 0));
}

float ValueAtMetres(const CLineTrace& trace, float metres) {
    // Reading converts to the trace's display unit first, whereas the writers below compare plain
    // metres with the stored depths.
    return trace.ValueAtDepth(ToDisplay(trace.verticalUnit, metres));
}

namespace {
// Where a sample at `metres` goes: its index, and whether one is already there.
size_t Slot(const std::vector<float>& depths, float metres, bool& exact) {
    // With depths 10 and 20, metres = 15 gives index 1 and exact = false, so the new sample goes
    // between them; metres = 20 gives index 1 and exact = true. The match is exact float equality.
    auto it = std::lower_bound(depths.begin(), depths.end(), metres);
    exact = it != depths.end() && *it == metres;
    return static_cast<size_t>(it - depths.begin());
}
}  // namespace

void SetValueAtMetres(CLineTrace& trace, float metres, float value) {
    // Pads short values with NullValue so that each depth has a value and index i is valid in both
    // arrays.
    if (trace.values.size() < trace.depths.size()) trace.values.resize(trace.depths.size(), NullValue);
    if (trace.depths.empty() || metres > trace.depths.back()) {
        trace.AppendSample(metres, value);
        return;
    }
    bool exact = false;
    const size_t i = Slot(trace.depths, metres, exact);
    if (exact) trace.values[i] = value;
    else trace.InsertSample(i, metres, value);
}

void SetVectorAtMetres(CImageTrace& trace, float metres, std::vector<uint16_t> row) {
    // Same padding as for line traces, but missing rows become empty vectors.
    if (trace.vectors.size() < trace.depths.size()) trace.vectors.resize(trace.depths.size());
    if (trace.depths.empty() || metres > trace.depths.back()) {
        trace.AppendVector(metres, std::move(row));
        return;
    }
    bool exact = false;
    const size_t i = Slot(trace.depths, metres, exact);
    if (exact) trace.vectors[i] = std::move(row);
    else trace.InsertVector(i, metres, std::move(row));
}

}  // namespace sq
