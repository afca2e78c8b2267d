#pragma once
// What the text and LAS exports share: the line traces of a document with their
// samplers, and finishing the output file with the messages of a failure.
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

inline void ReportWriteFailure(const COutputFile& f, CMessageSink& sink) {
    sink.Warn("File I/O Error: " + f.ErrorText());
}

}  // namespace sq
