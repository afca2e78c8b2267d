#pragma once
// Documents of line traces for the formation-evaluation tests.
#include <memory>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "support/TestTraces.h"

namespace sq::test {

// Adds a line trace with these depths (metres) and values.
inline CLineTrace* AddLog(CStrataquillDoc& doc, const std::string& name, const std::vector<float>& depths,
                          const std::vector<float>& values, const std::string& units = "") {
    std::vector<std::pair<float, float>> samples;
    for (size_t i = 0; i < depths.size(); ++i) samples.emplace_back(depths[i], values[i]);
    return AddLine(doc, MakeLine(name, units, samples));
}

// Depths first, first + step, ... (count of them).
inline std::vector<float> Depths(size_t count, float first = 100.0f, float step = 0.5f) {
    std::vector<float> d(count);
    for (size_t i = 0; i < count; ++i) d[i] = first + step * static_cast<float>(i);
    return d;
}

inline const CLineTrace* LineAt(const CStrataquillDoc& doc, size_t i) {
    return dynamic_cast<const CLineTrace*>(doc.TraceAt(i));
}

}  // namespace sq::test
