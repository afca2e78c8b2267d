// The guards every method run passes: the question before a run that would add too
// many samples, non-finite results stored as missing, outputs at depths that are no
// number taken out again - and, over every method and a set of degenerate documents,
// that whatever a run leaves can be saved and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <unistd.h>

#include "ProcessingTestUtil.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "processing/MethodTraces.h"

using namespace sq;
using sqtest::AddLine;
using sqtest::Grid;
using sqtest::RunMethod;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool AllValuesStorable(const CLineTrace& t) {
    for (float v : t.values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

TEST(MethodGuard, AMethodThatWouldAddTooManySamplesAsksFirst) {
    // Two samples a micrometre apart make the document's step; a second trace spans a
    // kilometre: a formula log on that grid would hold a billion samples.
    CStrataquillDoc doc;
    AddLine(doc, "Fine", "", {0.0f, 1e-6f}, {1, 2});
    AddLine(doc, "Long", "", {0.0f, 1000.0f}, {1, 2});
    EXPECT_EQ(TooManySamplesQuestion(20000001, 3),
              "The method would add 20000001 samples (about 160 MB) to a document of 3 samples. Add them anyway?");
    EXPECT_GT(FindMethod("formula-log")->AddedSamples(doc, {}), 1.9e9);

    const struct {
        const char* method;
        std::vector<std::pair<std::string, std::string>> given;
    } cases[] = {
        {"formula-log", {{"New Log Name", "F"}, {"Formula", "{Long}*2"}}},
        {"create-log", {{"Log to create or change", "Ramp"}, {"Beginning depth", "0"}, {"Ending depth", "1000"}}},
        {"create-log", {{"Log to create or change", "Fine"}, {"Beginning depth", "0"}, {"Ending depth", "900"}}},
        {"depth-merge",
         {{"Select logs to merge 1", "Fine"}, {"Select logs to merge 2", "Long"}, {"Enter name for merged log", "M"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto r = RunMethod(doc, c.method, c.given);
        EXPECT_EQ(r->out.status, CMethodRunOutcome::Status::Failed);
        ASSERT_EQ(r->sink.entries.size(), 1u);
        EXPECT_EQ(r->sink.entries[0].kind, CRecordingSink::Kind::Ask);
        EXPECT_NE(r->sink.entries[0].text.find("Add them anyway?"), std::string::npos) << r->sink.entries[0].text;
        EXPECT_EQ(doc.TraceCount(), 2u);
        EXPECT_EQ(doc.TraceAt(0)->SampleCount(), 2u);
    }
    // Within the budget nothing is asked.
    auto small = RunMethod(doc, "create-log", {{"Log to create or change", "R"}, {"Ending depth", "0.1"}});
    EXPECT_TRUE(small->Ok());
    EXPECT_TRUE(small->sink.entries.empty());
}

TEST(MethodGuard, YesGoesAhead) {
    // 1.2 million samples from a document of 2: over the budget; the answer Yes runs it.
    CStrataquillDoc doc;
    AddLine(doc, "Fine", "", {0.0f, 0.001f}, {1, 2});  // mean step 0.0005
    auto r = std::make_unique<sqtest::CRun>();
    r->sink.defaultAnswer = true;
    CMethodContext ctx{doc, r->sink};
    r->out = RunMethodWithText(*FindMethod("create-log"), ctx,
                               {{"Log to create or change", "Ramp"}, {"Ending depth", "600"}});
    ASSERT_TRUE(r->Ok());
    ASSERT_EQ(r->sink.entries.size(), 1u);
    EXPECT_EQ(r->sink.entries[0].kind, CRecordingSink::Kind::Ask);
    EXPECT_GT(sqtest::Line(doc, "Ramp")->SampleCount(), 1000000u);
}

TEST(MethodGuard, SettlingStoresNonFiniteResultsAsMissingAndTakesOutUnreadableTraces) {
    CStrataquillDoc doc;
    CLineTrace* changed = AddLine(doc, "Changed", "", {1, 2, 3}, {1, 2, 3});
    CLineTrace* untouched = AddLine(doc, "Input", "", {1, 2}, {kNaN, 5});
    CRecordingSink sink;
    CMethodRunGuard guard(*FindMethod("filter"), doc, sink);
    // What a run might leave: a changed trace and a new one with values that are no
    // number, and a new trace at a depth that is none.
    changed->values = {kInf, 2, kNaN};
    CLineTrace* added = AddLine(doc, "Added", "", {1, 2}, {-kInf, 1e30f});
    CMethodResult result;
    result.Changed(*changed);
    result.Added(*added);
    EXPECT_TRUE(guard.Settle(result));
    EXPECT_EQ(changed->values, (std::vector<float>{NullValue, 2, NullValue}));
    EXPECT_EQ(added->values, (std::vector<float>{NullValue, 1e30f}));
    EXPECT_TRUE(std::isnan(untouched->values[0]));  // not the run's: left as read
    EXPECT_TRUE(sink.entries.empty());

    CMethodRunGuard second(*FindMethod("filter"), doc, sink);
    auto far = AddLine(doc, "Far", "", {1, 2}, {1, 2});
    far->depths[1] = kInf;
    CMethodResult farResult;
    farResult.Added(*far);
    EXPECT_FALSE(second.Settle(farResult));
    EXPECT_EQ(doc.TraceCount(), 3u);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{
                                "Error: the results would lie at depths that are not finite numbers (\"Far\"); "
                                "nothing was added."});
}

TEST(MethodGuard, DepthShiftRefusesDepthsBeyondTheFloatRange) {
    CStrataquillDoc doc;
    CLineTrace* t = AddLine(doc, "GR", "", {1.0f, 3e38f}, {1, 2});
    const std::vector<float> before = t->depths;
    auto r = RunMethod(doc, "depth-shift", {{"Select Trace", "GR"}, {"Enter Depth Multiplier", "2"}});
    EXPECT_EQ(r->out.status, CMethodRunOutcome::Status::Failed);
    EXPECT_EQ(r->sink.Texts(), std::vector<std::string>{"Error: The shifted depths of \"GR\" would not be finite "
                                                        "numbers; the trace was not changed."});
    EXPECT_EQ(t->depths, before);
}

// Every method on degenerate versions of the example boreholes (a handful of samples of
// every trace kind): whatever a run leaves behind saves, reads back, and holds no
// value that is no number in the traces the run added or changed.
TEST(MethodGuard, EveryDocumentAMethodLeavesSavesAndReadsBack) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sq-guard-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "out.stv").string();

    using Spoil = std::function<void(CTrace&)>;
    auto lineValues = [](std::function<float(size_t)> f) {
        return Spoil([f](CTrace& t) {
            if (auto* l = dynamic_cast<CLineTrace*>(&t))
                for (size_t i = 0; i < l->values.size(); ++i) l->values[i] = f(i);
        });
    };
    const std::pair<const char*, Spoil> variants[] = {
        {"as it is", [](CTrace&) {}},
        {"values no number", lineValues([](size_t i) {
             const float v[] = {kNaN, kInf, -kInf, 1e38f, -1e38f, NullValue, 0.0f};
             return v[i % 7];
         })},
        {"values at the float limit", lineValues([](size_t i) { return i % 2 ? 3.4e38f : -3.4e38f; })},
        {"depths at the float limit",
         [](CTrace& t) {
             for (size_t i = 0; i < t.depths.size(); ++i) t.depths[i] = 3.0e38f + static_cast<float>(i) * 1e33f;
         }},
        {"one sample", [](CTrace& t) { KeepSamples(t, 0, 1); }},
        {"no samples", [](CTrace& t) { KeepSamples(t, 0, 0); }},
        {"one depth for all", [](CTrace& t) { std::fill(t.depths.begin(), t.depths.end(), 100.0f); }},
        {"depths decreasing", [](CTrace& t) { std::reverse(t.depths.begin(), t.depths.end()); }},
    };
    const std::string examples[] = {std::string(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.stv",
                                    std::string(SQ_SOURCE_DIR) + "/examples/synthetic-flow.stv"};
    for (const std::string& example : examples) {
        for (const auto& [variantName, spoil] : variants) {
            for (const CMethod* method : AllMethods()) {
                const std::string name = method->Info().name;
                SCOPED_TRACE(example + " / " + variantName + " / " + name);
                CStrataquillDoc doc;
                std::string error;
                ASSERT_TRUE(LoadDocument(doc, example, error)) << error;
                for (auto& t : doc.traces) {
                    KeepSamples(*t, 0, 7);
                    spoil(*t);
                }
                // Every trace list gets a trace it offers (a different one for each
                // list where there are several); texts that must be given get one.
                std::vector<std::pair<std::string, std::string>> given;
                std::string firstLine;
                for (size_t i = 0; i < doc.TraceCount() && firstLine.empty(); ++i)
                    if (doc.KindAt(i) == kLineTraceKind) firstLine = doc.TraceAt(i)->name;
                size_t nth = 0;
                for (const CParamSpec& spec : method->Params(&doc)) {
                    if (spec.kind == EParamKind::Trace) {
                        std::vector<size_t> offered;
                        for (size_t i = 0; i < doc.TraceCount(); ++i)
                            if (doc.KindAt(i) >= 0 && (spec.traceKinds & (1u << doc.KindAt(i)))) offered.push_back(i);
                        if (!offered.empty()) given.emplace_back(spec.Key(), "#" + std::to_string(offered[nth++ % offered.size()]));
                    } else if (spec.kind == EParamKind::Text && spec.defaultValue.empty()) {
                        given.emplace_back(spec.Key(), spec.label.find("Formula") != std::string::npos
                                                           ? "{" + firstLine + "}*1e30"
                                                           : "Out" + std::to_string(given.size()));
                    }
                }
                CRecordingSink sink;  // questions are answered No
                CMethodContext ctx{doc, sink};
                const CMethodRunOutcome out = RunMethodWithText(*method, ctx, given);
                for (const std::string& n : out.result.added)
                    if (const CLineTrace* t = sqtest::Line(doc, n)) EXPECT_TRUE(AllValuesStorable(*t)) << n;
                for (const std::string& n : out.result.changed)
                    if (const CLineTrace* t = sqtest::Line(doc, n)) EXPECT_TRUE(AllValuesStorable(*t)) << n;
                // The input documents hold finite depths: so does what a run leaves.
                ASSERT_TRUE(SaveDocument(doc, path, error)) << error;
                CStrataquillDoc back;
                ASSERT_TRUE(LoadDocument(back, path, error)) << error;
                EXPECT_EQ(back.TraceCount(), doc.TraceCount());
            }
        }
    }
    fs::remove_all(dir);
}
