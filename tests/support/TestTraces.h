#pragma once
// Building traces and documents in tests: one place for the line traces that nearly
// every test needs.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "document/VerticalUnit.h"

namespace sq::test {

// A line trace with pen width, style and colour index 0, scale 0 to 100, the unit text
// `units` and vertical unit `unit`, holding `samples` (stored position, value) appended
// in order.
inline std::unique_ptr<CLineTrace> MakeLine(const std::string& name, const std::string& units = "",
                                            const std::vector<std::pair<float, float>>& samples = {},
                                            int32_t unit = kMeters) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
    t->verticalUnit = unit;
    for (auto [position, value] : samples) t->AppendSample(position, value);
    return t;
}

// A line trace of `count` samples from position `first`, `step` apart; sample i holds
// value(i).
template <class F>
std::unique_ptr<CLineTrace> MakeEvenLine(const std::string& name, const std::string& units, size_t count,
                                         float first, float step, F value) {
    auto t = MakeLine(name, units);
    for (size_t i = 0; i < count; ++i) t->AppendSample(first + step * float(i), value(i));
    return t;
}

// Adds a line trace to a document on `track` and returns it.
inline CLineTrace* AddLine(CStrataquillDoc& doc, std::unique_ptr<CLineTrace> t, int32_t track = 0) {
    return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, track));
}

}  // namespace sq::test
