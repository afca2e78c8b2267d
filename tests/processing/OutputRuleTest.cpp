// A method replaces only a trace that it made itself; a result whose name another's
// trace holds takes a free name, and the run says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ProcessingTestUtil.h"
#include "document/DocumentFile.h"
#include "processing/MethodTraces.h"

using namespace sq;
using namespace sqtest;

namespace {

// Counts exact name matches over the whole document, so a test can tell a replaced trace from a
// duplicate; a lookup by name returns one trace in both cases.
size_t CountNamed(const CStrataquillDoc& doc, const std::string& name) {
    return size_t(std::count_if(doc.traces.begin(), doc.traces.end(), [&](const auto& t) { return t->name == name; }));
}

// The requested name is "Vsh" in each run, so a result called "Vsh 2" comes from the naming rule
// and not from the request. The run edits doc in place; the returned object carries the outcome
// and the messages.
std::unique_ptr<CRun> Formula(CStrataquillDoc& doc, const std::string& formula) {
    return RunMethod(doc, "formula-log", {{"New Log Name", "Vsh"}, {"New Log Units", "v/v"}, {"Formula", formula}});
}

}  // namespace

TEST(OutputRule, AnotherOnesTraceIsKeptAndTheResultTakesAFreeName) {
    CStrataquillDoc doc;
    AddLine(doc, "Gamma", "API", {1, 2, 3}, {30, 60, 90});
    // Added directly and not by a method, so its producer is empty. That empty producer, not the
    // values or units, makes it another's trace for formula-log.
    CLineTrace* imported = AddLine(doc, "Vsh", "v/v", {1, 2, 3}, {0.5f, 0.5f, 0.5f});

    auto first = Formula(doc, "{Gamma}/100");
    ASSERT_TRUE(first->Ok());
    EXPECT_EQ(imported->values, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(imported->producer, "");
    EXPECT_EQ(first->out.result.added, (std::vector<std::string>{"Vsh 2"}));
    EXPECT_EQ(first->sink.Texts(), (std::vector<std::string>{
                                       "Note: the trace \"Vsh\" was not made by this method and is kept; the results "
                                       "are in \"Vsh 2\"."}));
    CLineTrace* made = Line(doc, "Vsh 2");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->producer, "formula-log");
    // Gamma's middle sample is 60, so 60/100 = 0.6.
    EXPECT_FLOAT_EQ(made->values[1], 0.6f);

    // A second run replaces its own "Vsh 2", never the imported one.
    auto second = Formula(doc, "{Gamma}/200");
    ASSERT_TRUE(second->Ok());
    // Gamma, the imported "Vsh" and one "Vsh 2". A fourth trace would mean the run had not
    // recognised its earlier output under the numbered name.
    EXPECT_EQ(doc.TraceCount(), 3u);
    EXPECT_EQ(imported->values, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(CountNamed(doc, "Vsh 2"), 1u);
    // 60/200 = 0.3 in place of the earlier 0.6: the samples were really rewritten.
    EXPECT_FLOAT_EQ(Line(doc, "Vsh 2")->values[1], 0.3f);
    // A replaced output is still reported under added, with the name it ended up with.
    EXPECT_EQ(second->out.result.added, (std::vector<std::string>{"Vsh 2"}));
}

TEST(OutputRule, AMethodReplacesItsOwnOutputWithoutANote) {
    CStrataquillDoc doc;
    AddLine(doc, "Gamma", "API", {1, 2, 3}, {30, 60, 90});
    ASSERT_TRUE(Formula(doc, "{Gamma}/100")->Ok());
    auto again = Formula(doc, "{Gamma}/300");
    ASSERT_TRUE(again->Ok());
    EXPECT_TRUE(again->sink.entries.empty());
    EXPECT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(CountNamed(doc, "Vsh"), 1u);
    // 90/300 = 0.3, where the first run left 0.9.
    EXPECT_FLOAT_EQ(Line(doc, "Vsh")->values[2], 0.3f);

    // Another method's output of the same name is not its own.
    Line(doc, "Vsh")->producer = "salinity";
    auto third = Formula(doc, "{Gamma}/300");
    ASSERT_TRUE(third->Ok());
    // Gamma, the "Vsh" now credited to salinity, and a new "Vsh 2".
    EXPECT_EQ(doc.TraceCount(), 3u);
    EXPECT_EQ(third->out.result.added, (std::vector<std::string>{"Vsh 2"}));
}

TEST(OutputRule, FreeNamesAndOwnOutputs) {
    CStrataquillDoc doc;
    AddLine(doc, "Vp", "m/s", {1}, {1});
    AddLine(doc, "Vp 2", "m/s", {1}, {1});
    CLineTrace* own = AddLine(doc, "Vp 3", "m/s", {1}, {1});
    own->producer = "mode-velocity";
    // "Vp", "Vp 2" and "Vp 3" are taken, so 4 is the first free number. A name nobody holds comes
    // back without a number.
    EXPECT_EQ(FreeTraceName(doc, "Vp"), "Vp 4");
    EXPECT_EQ(FreeTraceName(doc, "Vs"), "Vs");
    // Asked for "Vp", the lookup also goes through the numbered names and returns the one whose
    // producer matches. A matching name with another producer gives null, and so does "V", which
    // is merely a prefix.
    EXPECT_EQ(OwnOutputLineTrace(doc, "Vp", "mode-velocity"), own);
    EXPECT_EQ(OwnOutputLineTrace(doc, "Vp", "arrival-velocity"), nullptr);
    EXPECT_EQ(OwnOutputLineTrace(doc, "V", "mode-velocity"), nullptr);
    // An output name is the base itself, or the base, one blank and a number from 2 up without
    // leading zeros. So "Vp 17" counts, while "Vp 1", "Vp 02" and a bare trailing blank do not.
    struct Case {
        const char* traceName;
        bool output;
    } cases[] = {{"Vp", true}, {"Vp 2", true}, {"Vp 17", true}, {"Vp 1", false}, {"Vp 02", false},
                 {"Vp x", false}, {"Vpx", false}, {"Vp ", false}, {"Vs", false}};
    for (const auto& c : cases) EXPECT_EQ(IsOutputName(c.traceName, "Vp"), c.output) << c.traceName;
}

// Which method made a trace survives saving and reading; a document whose traces no
// method made is written as it always was (no record of outputs).
TEST(OutputRule, TheProducerIsStoredInAnOptionalRecord) {
    CStrataquillDoc doc;
    AddLine(doc, "Gamma", "API", {1, 2, 3}, {30, 60, 90});
    const std::vector<uint8_t> plain = SerializeDocument(doc);
    const std::string tag = "SQOutputs";
    // std::search returns the end iterator when the tag occurs nowhere in the bytes.
    EXPECT_EQ(std::search(plain.begin(), plain.end(), tag.begin(), tag.end()), plain.end());

    ASSERT_TRUE(Formula(doc, "{Gamma}/100")->Ok());
    const std::vector<uint8_t> bytes = SerializeDocument(doc);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end()), bytes.end());
    CStrataquillDoc back;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(DeserializeDocument(bytes, back, error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(back.TraceCount(), 2u);
    EXPECT_EQ(back.TraceAt(0)->producer, "");
    EXPECT_EQ(back.TraceAt(1)->producer, "formula-log");

    // Read back, the method still knows its output: a run replaces it.
    ASSERT_TRUE(Formula(back, "{Gamma}/100")->Ok());
    // Had the producer been lost in the file, "Vsh" would count as another's trace and the run
    // would add "Vsh 2", making three.
    EXPECT_EQ(back.TraceCount(), 2u);
}
