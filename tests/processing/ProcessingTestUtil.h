#pragma once
// Small documents for the processing methods' tests, and running a method from the
// registry as the command line does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"

namespace sqtest {

using sq::CLineTrace;
using sq::CStrataquillDoc;

// A line trace with the given display depths and values.
inline CLineTrace* AddLine(CStrataquillDoc& doc, const std::string& name, const std::string& units,
                           const std::vector<float>& depths, const std::vector<float>& values,
                           int32_t verticalUnit = sq::kMeters, int32_t track = 0) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
    t->verticalUnit = verticalUnit;
    for (size_t i = 0; i < depths.size(); ++i)
        t->AppendSample(sq::ToCanonical(verticalUnit, depths[i]), i < values.size() ? values[i] : sq::NullValue);
    return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), sq::kLineTraceKind, track));
}

// Depths first, first + step, ... (count of them).
inline std::vector<float> Grid(float first, float step, size_t count) {
    std::vector<float> d;
    for (size_t i = 0; i < count; ++i) d.push_back(first + step * static_cast<float>(i));
    return d;
}

// f(depth) at every depth.
template <class F>
std::vector<float> ValuesOf(const std::vector<float>& depths, F f) {
    std::vector<float> v;
    for (float d : depths) v.push_back(static_cast<float>(f(d)));
    return v;
}

struct CRun {
    sq::CMethodRunOutcome out;
    sq::CRecordingSink sink;
    bool Ok() const { return out.status == sq::CMethodRunOutcome::Status::Ok; }
};

// Runs the registered method with key/value texts, as `run METHOD --set K=V` does.
inline std::unique_ptr<CRun> RunMethod(CStrataquillDoc& doc, const std::string& name,
                                       const std::vector<std::pair<std::string, std::string>>& given) {
    auto r = std::make_unique<CRun>();
    const sq::CMethod* m = sq::FindMethod(name);
    EXPECT_NE(m, nullptr) << name;
    if (!m) return r;
    sq::CMethodContext ctx{doc, r->sink};
    r->out = sq::RunMethodWithText(*m, ctx, given);
    return r;
}

inline CLineTrace* Line(const CStrataquillDoc& doc, const std::string& name) {
    for (const auto& t : doc.traces)
        if (t->name == name) return dynamic_cast<CLineTrace*>(t.get());
    return nullptr;
}

}  // namespace sqtest
