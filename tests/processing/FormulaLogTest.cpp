/*
 * Tests logs computed from a typed formula, from reading the text to storing formulas for later
 * use. Most cases build a document, run the "formula-log" method with a name and a formula, and
 * compare the new trace with values worked out in the test. Others call the formula helpers
 * directly to see how a text is grouped and which trace names it uses. The last two work on a
 * repository in a temporary folder: formulas go in through the store, and a run can then fetch one
 * by name through the repository callback of its context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "processing/FormulaLog.h"
#include "processing/ProcessingTestUtil.h"
#include "repository/Repository.h"
#include "repository/RepoTestUtil.h"

namespace {

using namespace sq;
using namespace sqtest;

// GR = 10 + depth over 0 .. 10 m, one sample per metre.
void AddGr(CStrataquillDoc& doc, const std::string& name = "GR") {
    // Each sample has its own value, 10 at the top to 20 at 10 m, so a result shifted by one
    // sample does not pass.
    auto d = Grid(0.0f, 1.0f, 11);
    AddLine(doc, name, "API", d, ValuesOf(d, [](float z) { return 10.0f + z; }));
}

// Pairs a formula with the function that gives the expected result from the GR value. An empty
// function means that the output must be null throughout.
struct CFormulaCase {
    const char* formula;
    std::function<double(double gr)> expected;  // nullptr: every value missing
};

TEST(FormulaLog, ComputesEveryOutputSampleFromTheFormulaOverTheDocumentsDepthRange) {
    // Operators have no precedence. At 3 m GR is 13, so the first formula gives (13 + 13) x 2 =
    // 52, where the usual rules would give 39. GR stays at or below 20, so the argument of LN in
    // the last row is negative at all depths.
    const CFormulaCase cases[] = {
        {"{GR}+{GR}*2", [](double gr) { return (gr + gr) * 2; }},  // left to right, not GR x 3
        {"SQRT(4)+{GR}", [](double gr) { return 2 + gr; }},        // goes on after a call
        {"({GR}-1)*2.65", [](double gr) { return (gr - 1) * 2.65; }},
        {"-{GR}", [](double gr) { return -gr; }},
        {"{GR}/0", nullptr},          // a division by zero is stored as missing
        {"LN({GR}-100)", nullptr},    // so is a logarithm of a negative number
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        AddGr(doc);
        auto r = RunMethod(doc, "formula-log", {{"New Log Name", "OUT"}, {"New Log Units", "x"}, {"Formula", c.formula}});
        ASSERT_TRUE(r->Ok()) << c.formula;
        EXPECT_EQ(r->out.result.added, std::vector<std::string>{"OUT"});
        const CLineTrace* out = Line(doc, "OUT");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->units, "x");
        // GR has index 0, so index 1 means that the new log was put behind the existing trace.
        EXPECT_EQ(doc.FindTrace("OUT"), 1);
        // On the samples of the (regular) first trace: 0 .. 10 m.
        ASSERT_EQ(out->SampleCount(), 11u) << c.formula;
        for (size_t k = 0; k < out->SampleCount(); ++k) {
            const double z = double(k);
            // Compared for exact equality: the depths must be those of the first trace, not values
            // computed again that come close.
            EXPECT_EQ(out->depths[k], doc.traces[0]->depths[k]);
            const float v = out->values[k];
            if (!c.expected) {
                EXPECT_EQ(v, NullValue) << c.formula;
            } else if (z <= 10.0 + 1e-4) {
                EXPECT_NEAR(v, c.expected(10.0 + z), 1e-3) << c.formula << " at " << z;
            }
        }
    }
}

// Two logs that overlap from 5 to 10 m only. The output spans both, but has values just where both
// inputs can be read.
TEST(FormulaLog, OutsideTheCommonCoverageOfItsTracesTheLogIsMissing) {
    CStrataquillDoc doc;
    auto da = Grid(0.0f, 0.5f, 21), db = Grid(5.0f, 0.5f, 21);  // 0..10 and 5..15
    AddLine(doc, "A", "", da, ValuesOf(da, [](float) { return 1.0f; }));
    AddLine(doc, "B B", "", db, ValuesOf(db, [](float) { return 2.0f; }));
    auto r = RunMethod(doc, "formula-log", {{"New Log Name", "S"}, {"Formula", "{A}+{B B}"}});
    ASSERT_TRUE(r->Ok());
    const CLineTrace* s = Line(doc, "S");
    ASSERT_NE(s, nullptr);
    // Counts the samples that were really compared; without it the test would pass if no sample
    // fell inside the overlap.
    size_t present = 0;
    for (size_t i = 0; i < s->SampleCount(); ++i) {
        const float z = s->DepthAt(i), v = s->values[i];
        // ValueAtDepth reaches up to two mean steps beyond a trace's ends.
        if (z < 4.0f || z > 11.0f) {
            // B starts at 5 m and A ends at 10 m. Their mean step is at most 0.5 m, so two steps
            // reach no further than 4 and 11 m. Between these limits and the inner range nothing
            // is asserted.
            EXPECT_EQ(v, NullValue) << z;
        }
        if (z > 5.1f && z < 9.9f) {
            EXPECT_FLOAT_EQ(v, 3.0f) << z;
            ++present;
        }
    }
    EXPECT_GT(present, 5u);
    // The log goes down to the end of the deeper input, though the first trace stops at 10 m.
    EXPECT_GE(s->LastDepth(), 15.0f - 1e-3f);
}

TEST(FormulaLog, InADocumentShownInFeetTheOutputUsesTheDisplayedDepths) {
    CStrataquillDoc doc;
    auto d = Grid(100.0f, 1.0f, 5);  // 100 .. 104 ft
    // The value of each sample is its own depth in feet, so an output placed at converted depths
    // would no longer have values equal to its depths.
    AddLine(doc, "GR", "API", d, ValuesOf(d, [](float z) { return z; }), kFeet);
    auto r = RunMethod(doc, "formula-log", {{"New Log Name", "G2"}, {"Formula", "{GR}*1"}});
    ASSERT_TRUE(r->Ok());
    const CLineTrace* g = Line(doc, "G2");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->verticalUnit, kFeet);
    ASSERT_EQ(g->SampleCount(), 5u);  // the input's samples, 100 .. 104 ft
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(g->DepthAt(k), 100.0 + double(k), 1e-3);
        EXPECT_EQ(g->depths[k], doc.traces[0]->depths[k]);
        EXPECT_NEAR(g->values[k], g->DepthAt(k), 1e-3);  // the value is the displayed depth
    }
}

TEST(FormulaLog, TheLogLiesOnTheFirstTracesOwnSamplesWhenItIsRegular) {
    // A 0.1 m log from 5.0 m and a deeper one: the output keeps 5.0, 5.1, ... exactly
    // and goes on by 0.1 m to cover the deeper log.
    CStrataquillDoc doc;
    // A step of 0.1 has no exact binary form, so depths added up or multiplied anew could differ
    // from these in the last digit.
    auto d = Grid(5.0f, 0.1f, 51);  // 5.0 .. 10.0
    AddLine(doc, "A", "", d, ValuesOf(d, [](float) { return 1.0f; }));
    auto deep = Grid(5.0f, 0.5f, 13);  // 5.0 .. 11.0
    AddLine(doc, "B", "", deep, ValuesOf(deep, [](float) { return 2.0f; }));
    ASSERT_TRUE(RunMethod(doc, "formula-log", {{"New Log Name", "S"}, {"Formula", "{A}+{B}"}})->Ok());
    const CLineTrace* s = Line(doc, "S");
    ASSERT_NE(s, nullptr);
    // (11.0 - 5.0) / 0.1 + 1 = 61 samples, the first 51 taken from A and ten more below it.
    ASSERT_EQ(s->SampleCount(), 61u);  // 5.0 .. 11.0
    for (size_t i = 0; i < 51; ++i) EXPECT_EQ(s->depths[i], doc.traces[0]->depths[i]) << i;
    EXPECT_EQ(s->FirstDepth(), 5.0f);
    EXPECT_FLOAT_EQ(s->values[0], 3.0f);
    EXPECT_NEAR(s->LastDepth(), 11.0, 1e-4);

    // An irregular first trace: the grid of its mean step, from one step below the top.
    CStrataquillDoc irregular;
    // Gaps of 1, 2, 1 and 6 m, so there is no regular spacing to take over.
    const std::vector<float> z = {0.0f, 1.0f, 3.0f, 4.0f, 10.0f};
    AddLine(irregular, "A", "", z, ValuesOf(z, [](float) { return 1.0f; }));
    ASSERT_TRUE(RunMethod(irregular, "formula-log", {{"New Log Name", "S"}, {"Formula", "{A}*2"}})->Ok());
    const CLineTrace* t = Line(irregular, "S");
    ASSERT_NE(t, nullptr);
    // Taken from the trace itself, so the test does not depend on how the mean is formed.
    const double step = irregular.traces[0]->MeanStep();
    ASSERT_GT(t->SampleCount(), 2u);
    EXPECT_NEAR(t->DepthAt(0), step, 1e-5);
    EXPECT_NEAR(t->DepthAt(1), 2 * step, 1e-5);
}

TEST(FormulaLog, TheDialogShowsHowAFormulaIsRead) {
    struct Case {
        const char* formula;
        const char* reading;
        // A notice is due where reading from left to right differs from the usual precedence. With
        // {A} = 3, "2*{A}^2" is read as 6^2 = 36 and not 18, so it gets one. "{A}*{B}+1" groups
        // the same way under both rules and gets none.
        bool notice;  // + or - meets * or / without parentheses
    } cases[] = {
        {"0.35-{Gamma}/600", "((0.35 - {Gamma}) / 600)", true},
        {"{GR}+{GR}*2", "(({GR} + {GR}) * 2)", true},
        {"({RHOB}-1)*2.65", "(({RHOB} - 1) * 2.65)", false},
        {"{A}*{B}+1", "(({A} * {B}) + 1)", false},
        {"-{GR}*2", "((0 - {GR}) * 2)", false},
        {"SQRT({A}+1)+{B}", "(SQRT({A} + 1) + {B})", false},
        {"{A B}^2*3", "(({A B} ^ 2) * 3)", false},
        {"2*{A}^2", "((2 * {A}) ^ 2)", true},
        {"LN({A}-1*2)", "LN(({A} - 1) * 2)", true},
        {"{GR}", "{GR}", false},
        {"1.5E-3*{A}", "(1.5E-3 * {A})", false},
        {"({A}+", "", false},
    };
    // A formula that cannot be read, such as the last one, gives an empty reading and no notice. A
    // leading minus is shown as a subtraction from 0.
    for (const auto& c : cases) {
        EXPECT_EQ(FormulaReading(c.formula), c.reading) << c.formula;
        EXPECT_EQ(FormulaOrderNotice(c.formula).empty(), !c.notice) << c.formula;
    }
}

TEST(FormulaLog, RefusesWithTheDialogsMessagesAndAddsNothing) {
    // A missing name and a formula without any log are reported together. Faults inside the
    // formula come back as a single message.
    const struct {
        const char* name;
        const char* formula;
        std::vector<std::string> messages;
    } cases[] = {
        {"", "{GR}", {"Error: no name entered for new log."}},
        {"X", "1+2", {"Error: at least one log must be used in the formula to provide depth range."}},
        {"", "1",
         {"Error: no name entered for new log.",
          "Error: at least one log must be used in the formula to provide depth range."}},
        {"X", "{gr}", {"Error: Specified trace in formula not found in document."}},  // case counts
        {"X", "{GR}+{NOPE}", {"Error: Specified trace in formula not found in document."}},
        {"X", "{GR}+1.2.3", {"Syntax error: 1.2.3 is not a number."}},
        {"X", "SQRT {GR}", {"Syntax error: incorrect argument for function call."}},
        {"X", "({GR}*2", {"Syntax error: matching bracket not found."}},
        {"X", "{GR} 2", {"Syntax error: unrecognized operand."}},
        {"X", "{GR}+ABC", {"Syntax error."}},
        {"X", "{GR}+", {"Syntax error."}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        AddGr(doc);
        // Cleared after the setup, so that the check below shows whether the refused run touched
        // the document.
        doc.modified = false;
        auto r = RunMethod(doc, "formula-log", {{"New Log Name", c.name}, {"Formula", c.formula}});
        EXPECT_EQ(r->out.status, CMethodRunOutcome::Status::Refused) << c.formula;
        EXPECT_EQ(r->sink.Texts(), c.messages) << c.formula;
        EXPECT_EQ(doc.TraceCount(), 1u) << c.formula;
        EXPECT_FALSE(doc.modified);
    }
}

TEST(FormulaLog, OperandNamesRunToTheFirstClosingBrace) {
    // Names come back in the order of use, with blanks and hyphens kept and repeats not merged. A
    // brace that is never closed gives no name.
    EXPECT_EQ(FormulaOperandNames("{GR A-1}*({RHOB}+{GR A-1})"),
              (std::vector<std::string>{"GR A-1", "RHOB", "GR A-1"}));
    EXPECT_EQ(FormulaOperandNames("{A}+{B"), std::vector<std::string>{"A"});
}

// Takes one store through adding, refusing, overwriting and deleting. The steps build on each
// other: later checks count on the two formulas added at the start.
TEST(FormulaLogStore, AddNewSaveAndDeleteWithTheirMessages) {
    CTempDir dir;
    CRecordingSink sink;
    auto repo = CRepository::Open(dir.File("r.db"), sink);
    ASSERT_TRUE(repo);
    // The store works on the repository object, which is declared before it and so is destroyed
    // after it.
    CFormulaLogStore store(*repo);
    ASSERT_TRUE(store.Open(sink));
    EXPECT_TRUE(store.AddNew("Porosity", "PHI", "({RHOB}-2.65)/(1-2.65)", "density porosity", sink));
    EXPECT_TRUE(store.AddNew("Double", "G2", "{GR}*2", "", sink));
    EXPECT_TRUE(sink.Texts().empty());

    const struct {
        const char* name;
        const char* formula;
        std::vector<std::string> messages;
    } refusals[] = {
        {"", "{GR}", {"Error: no name specified."}},
        {"Double", "{GR}", {"Error: a model with this name already exists in the repository!"}},
        {"New", "2", {"Error: at least one log must be used in the formula to provide depth range."}},
    };
    for (const auto& c : refusals) {
        // The sink gathers messages until it is cleared; without this each row would also see
        // those of the rows before.
        sink.Clear();
        EXPECT_FALSE(store.AddNew(c.name, "L", c.formula, "", sink));
        EXPECT_EQ(sink.Texts(), c.messages) << c.name;
    }
    // Names are listed in the order they were added, and none of the refused ones got in.
    EXPECT_EQ(store.Names(), (std::vector<std::string>{"Porosity", "Double"}));

    sink.Clear();
    EXPECT_FALSE(store.Save("", "L", "{GR}", "", sink));
    EXPECT_FALSE(store.Save("Double", "L", "3", "", sink));
    // Both refused saves wrote to the sink, so their messages appear one after the other.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                                "Error: No formula selected.",
                                "Error: at least one log must be used in the formula to provide depth range."}));
    // Saving under an existing name replaces the log name, formula and description of that record.
    EXPECT_TRUE(store.Save("Double", "G3", "{GR}*3", "three", sink));
    auto rec = store.Find("Double");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->logName, "G3");
    EXPECT_EQ(rec->formula, "{GR}*3");
    EXPECT_EQ(rec->description, "three");

    EXPECT_TRUE(store.Delete("Porosity"));
    // The second delete finds no such record and reports this by returning false.
    EXPECT_FALSE(store.Delete("Porosity"));
    EXPECT_EQ(store.Names(), std::vector<std::string>{"Double"});
}

TEST(FormulaLog, AStoredFormulaFillsTheNameAndTheFormula) {
    CTempDir dir;
    CRecordingSink sink;
    auto repo = CRepository::Open(dir.File("r.db"), sink);
    ASSERT_TRUE(repo);
    CFormulaLogStore store(*repo);
    ASSERT_TRUE(store.Open(sink));
    ASSERT_TRUE(store.AddNew("Triple", "G3", "{GR}*3", "", sink));

    CStrataquillDoc doc;
    AddGr(doc);
    // A sink of its own keeps the messages of the runs apart from those of the store.
    CRecordingSink runSink;
    CMethodContext ctx{doc, runSink};
    // The context gets the repository through a callback. It captures the local pointer by
    // reference, so repo has to stay alive during the runs.
    ctx.repository = [&] { return repo.get(); };
    // Neither a log name nor a formula is given; "G3" and "{GR}*3" must both come from the stored
    // record.
    auto out = RunMethodWithText(*FindMethod("formula-log"), ctx, {{"Select Existing Formula", "Triple"}});
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << ::testing::PrintToString(runSink.Texts());
    const CLineTrace* g = Line(doc, "G3");
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(g->values[0], 3.0 * 10.0, 1e-3);  // GR at the first sample, 0 m

    out = RunMethodWithText(*FindMethod("formula-log"), ctx, {{"Select Existing Formula", "Nothing"}});
    // An unknown stored formula ends as Failed, unlike a faulty typed formula, which is Refused.
    EXPECT_EQ(out.status, CMethodRunOutcome::Status::Failed);
    // The sink is not cleared between the two runs, so the latest message is the one at the end.
    EXPECT_EQ(runSink.Texts().back(), "Error: No formula named \"Nothing\" in the repository.");
}

}  // namespace
