#pragma once
// What the text and LAS exports share: the line traces of a document with their
// samplers, and finishing the output file with the messages of a failure.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "document/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "io/OutputFile.h"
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

}  // namespace sq
