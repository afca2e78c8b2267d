#pragma once
// Small documents and method runs for the tests of the sonic property methods.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"

namespace sq::test {

// Adds a line trace with one value per depth (depths in metres).
inline CLineTrace* AddLine(CStrataquillDoc& doc, const std::string& name, const std::string& units,
                           const std::vector<float>& depths, const std::vector<float>& values, int track = 0) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
    for (size_t i = 0; i < depths.size(); ++i) t->AppendSample(depths[i], values[i]);
    return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, track));
}

// Adds a line trace with a constant value at every depth.
inline CLineTrace* AddConstant(CStrataquillDoc& doc, const std::string& name, const std::string& units,
                               const std::vector<float>& depths, float value) {
    return AddLine(doc, name, units, depths, std::vector<float>(depths.size(), value));
}

// Adds a sonic trace whose waveforms are given per depth.
inline CSonicTrace* AddSonic(CStrataquillDoc& doc, const std::string& name, const std::vector<float>& depths,
                             const std::vector<std::vector<uint16_t>>& waves, int32_t sampleRate = 4,
                             int32_t holdoff = 0, int track = 1) {
    auto t = std::make_unique<CSonicTrace>(name, 0.0f, 1000.0f, "us");
    t->rxSampleRate1 = sampleRate;
    t->rxHoldoff = holdoff;
    t->rxSampleCount1 = waves.empty() ? 0 : static_cast<int32_t>(waves[0].size());
    t->scaleMin = static_cast<float>(t->HoldoffTime());
    t->scaleMax = static_cast<float>(t->HoldoffTime() + t->RecordLength());
    for (size_t i = 0; i < depths.size(); ++i) t->AppendVector(depths[i], waves[i]);
    return static_cast<CSonicTrace*>(doc.AddTrace(std::move(t), kSonicTraceKind, track));
}

inline std::vector<float> DepthRange(float top, float step, int count) {
    std::vector<float> d;
    for (int i = 0; i < count; ++i) d.push_back(top + step * static_cast<float>(i));
    return d;
}

struct CMethodRun {
    CMethodRunOutcome outcome;
    std::vector<std::string> messages;  // everything the sink received
};

// Runs a registered method with key/value text as the command line does.
inline CMethodRun RunMethod(CStrataquillDoc& doc, const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& given,
                            CJobHost* jobs = nullptr) {
    CRecordingSink sink;
    CMethodContext ctx{doc, sink};
    ctx.jobs = jobs;
    const CMethod* m = FindMethod(name);
    CMethodRun r;
    if (!m) {
        r.messages.push_back("no method " + name);
        r.outcome.status = CMethodRunOutcome::Status::Failed;
        return r;
    }
    r.outcome = RunMethodWithText(*m, ctx, given);
    r.messages = sink.Texts();
    return r;
}

inline const CLineTrace* LineNamed(const CStrataquillDoc& doc, const std::string& name) {
    const int i = doc.FindTrace(name);
    return i < 0 ? nullptr : dynamic_cast<const CLineTrace*>(doc.TraceAt(static_cast<size_t>(i)));
}

}  // namespace sq::test
