/*
 * Tests recipes, which are JSON lists of method steps, from reading the text to running it through
 * the program. ParseRecipe judges the form of the text, CheckRecipe looks up methods and keys
 * without a document, and RunRecipe applies the steps in order to the document in its context
 * until one stops it. Outcomes are compared through the line from DescribeRecipeStop, and
 * documents through the bytes from SerializeDocument. The command line tests at the end repeat the
 * main cases with real files and exit statuses.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/DocumentFile.h"
#include "processing/ProcessingTestUtil.h"
#include "processing/Recipe.h"
#include "repository/RepoTestUtil.h"
#include "support/RunCli.h"

namespace {

using namespace sqtest;
using sq::CRecipe;
using sq::CRecipeOutcome;

// Builds 40 samples from 10.0 to 29.5 m whose values run from 50 to 110 in steps of 10 and repeat
// after 7 samples. At 10.0 m, 20 % 7 is 6 and gives 110; at 10.5 m, 21 % 7 is 0 and gives 50. The
// jumps make sure the filter changes something. Two calls give equal documents, which the byte
// comparisons rely on.
std::unique_ptr<CStrataquillDoc> GammaDoc() {
    auto doc = std::make_unique<CStrataquillDoc>();
    const auto depths = Grid(10.0f, 0.5f, 40);
    AddLine(*doc, "Gamma", "API", depths, ValuesOf(depths, [](float d) { return 50.0 + (int(d * 2) % 7) * 10.0; }));
    return doc;
}

// For recipes whose form is right; the parser's reason is printed if it disagrees. EXPECT is used
// because ASSERT returns without a value and cannot stand in a function that returns one.
CRecipe Parse(const std::string& json) {
    CRecipe r;
    std::string error;
    EXPECT_TRUE(sq::ParseRecipe(json, r, error)) << error;
    return r;
}

// The second step reads the Gamma that the first has just smoothed, so the result depends on the
// order of the steps. The half width is written as a JSON number and not as a string.
const char* kGood = R"([{"method": "filter", "params": {"Select Trace": "Gamma", "Enter number of points in half filter": 2}},
 {"method": "formula-log", "params": {"Formula": "{Gamma}/150", "New Log Name": "Vsh", "New Log Units": "v/v"}}])";

// Parameters are read by position here, so the test also holds the parser to the order in which
// the recipe wrote them.
TEST(Recipe, ReadsStepsWithTheKeysAndTextsOfSet) {
    const CRecipe r = Parse(kGood);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].method, "filter");
    ASSERT_EQ(r[0].params.size(), 2u);
    // The JSON number 2 arrives as the text "2", the same form that --set would deliver.
    EXPECT_EQ(r[0].params[1], std::make_pair(std::string("Enter number of points in half filter"), std::string("2")));
    EXPECT_EQ(r[1].params[0].second, "{Gamma}/150");
    // true/false are the check boxes' 1/0; a number keeps the text it was written with.
    const CRecipe flags = Parse(R"([{"method": "x", "params": {"A": true, "B": false, "C": 1.50}}])");
    EXPECT_EQ(flags[0].params[0].second, "1");
    EXPECT_EQ(flags[0].params[1].second, "0");
    EXPECT_EQ(flags[0].params[2].second, "1.50");
}

TEST(Recipe, AMalformedRecipeNamesTheStep) {
    // Steps are counted from 1 in the messages. In the second case the first step is well formed,
    // so the reason has to name step 2.
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"method": "filter"})", "a recipe is a list of steps"},
        {R"([{"method": "filter"}, 3])", "step 2: expected an object"},
        {R"([{"params": {}}])", "step 1: missing \"method\""},
        {R"([{"method": "filter", "parms": {}}])", "step 1: unknown member \"parms\""},
        {R"([{"method": "filter"}, {"method": "filter", "params": {"Select Trace": ["Gamma"]}}])",
         "step 2: \"params\": the value of \"Select Trace\" must be a string, a number or true/false"},
        {R"([{"method": 7}])", "step 1: \"method\" must be a method's name"},
    };
    for (const auto& c : cases) {
        CRecipe r;
        std::string error;
        EXPECT_FALSE(sq::ParseRecipe(c.json, r, error)) << c.json;
        // The reason is looked for inside the message, so the parser may put more text around it.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(Recipe, RunsEveryStepAsRunDoes) {
    auto doc = GammaDoc();
    // A second document equal to the first, so that both ways of running start from the same
    // bytes.
    auto byRun = GammaDoc();
    sq::CRecordingSink sink;
    sq::CMethodContext ctx{*doc, sink};
    // The recipe run gets its parameters from JSON, while the runs below get them as key and value
    // texts. Equal documents at the end show that both lead to the same values.
    const CRecipeOutcome out = sq::RunRecipe(Parse(kGood), ctx);
    ASSERT_TRUE(out.Ok()) << sq::DescribeRecipeStop(out);
    ASSERT_EQ(out.results.size(), 2u);
    EXPECT_EQ(out.results[0].changed, std::vector<std::string>{"Gamma"});
    EXPECT_EQ(out.results[1].added, std::vector<std::string>{"Vsh"});
    // The same two runs one by one give the same document, byte for byte.
    ASSERT_TRUE(RunMethod(*byRun, "filter", {{"Select Trace", "Gamma"}, {"Enter number of points in half filter", "2"}})->Ok());
    ASSERT_TRUE(RunMethod(*byRun, "formula-log",
                          {{"Formula", "{Gamma}/150"}, {"New Log Name", "Vsh"}, {"New Log Units", "v/v"}})->Ok());
    EXPECT_EQ(sq::SerializeDocument(*doc), sq::SerializeDocument(*byRun));
}

// A recipe that stops at step 2 says which step and why, and with restoreOnStop gives
// the document back as it was before step 1.
TEST(Recipe, AStopAtStepTwoNamesItAndRestoresTheDocument) {
    // Three ways to stop: the method's own check refuses the values, the method does not exist, or
    // a key does not belong to the method. The first is Refused, the other two are BadInput.
    const struct {
        const char* step2;
        CRecipeOutcome::Status status;
        const char* line;
    } cases[] = {
        {R"({"method": "formula-log", "params": {"Formula": "{gamma}", "New Log Name": "X"}})",
         CRecipeOutcome::Status::Refused, "step 2 (formula-log): Error: Specified trace in formula not found in document."},
        {R"({"method": "no-such-method"})", CRecipeOutcome::Status::BadInput, "step 2 (no-such-method): unknown method"},
        {R"({"method": "filter", "params": {"Select Trace": "Gamma", "Points": 3}})", CRecipeOutcome::Status::BadInput,
         "step 2 (filter): \"Points\": unknown key"},
    };
    for (const auto& c : cases) {
        auto doc = GammaDoc();
        // Taken before the run, because step 1 changes Gamma in place and the old values could not
        // be compared afterwards.
        const std::vector<uint8_t> before = sq::SerializeDocument(*doc);
        // Step 1 is valid in each case and alters Gamma, so the restore has something to undo. If
        // step 2 came alone, an unchanged document would prove nothing.
        const std::string json = std::string(R"([{"method": "filter", "params": {"Select Trace": "Gamma", )"
                                             R"("Enter number of points in half filter": 3}}, )") +
                                 c.step2 + "]";
        sq::CRecordingSink sink;
        sq::CMethodContext ctx{*doc, sink};
        // Parse accepts even the step with the unknown method, since it looks at form alone; the
        // name is looked up here.
        const CRecipeOutcome out = sq::RunRecipe(Parse(json), ctx, /*restoreOnStop=*/true);
        EXPECT_EQ(out.status, c.status) << c.step2;
        EXPECT_EQ(out.stoppedAt, 2u);
        // Results are kept for finished steps, so a stop at step 2 leaves the one from step 1,
        // even though its change to the document has been taken back.
        EXPECT_EQ(out.results.size(), 1u);
        EXPECT_EQ(sq::DescribeRecipeStop(out), c.line);
        EXPECT_TRUE(out.restored);
        EXPECT_EQ(sq::SerializeDocument(*doc), before) << c.step2;
    }
}

// Every step's method and keys are looked up before anything runs; values are not,
// since traces and choices follow each document.
TEST(Recipe, ACheckFindsAnUnknownMethodOrKeyInAnyStepWithoutADocument) {
    const struct {
        const char* json;
        CRecipeOutcome::Status status;
        const char* line;
    } cases[] = {
        {kGood, CRecipeOutcome::Status::Ok, ""},
        // A trace no document may have, a value out of range: for the run to say.
        {R"([{"method": "filter", "params": {"Select Trace": "Nowhere", "Enter number of points in half filter": 1e9}}])",
         CRecipeOutcome::Status::Ok, ""},
        {R"([{"method": "filter", "params": {"Select Trace": "Gamma"}}, {"method": "formula-log", "params": {"Formla": "1"}}])",
         CRecipeOutcome::Status::BadInput, "step 2 (formula-log): \"Formla\": unknown key"},
        {R"([{"method": "filter"}, {"method": "filter"}, {"method": "fitler"}])", CRecipeOutcome::Status::BadInput,
         "step 3 (fitler): unknown method"},
    };
    for (const auto& c : cases) {
        // No document is passed, so a trace called Nowhere or a half width of 1e9 cannot be judged
        // here and the outcome is Ok. A misspelt key or method is found even when the steps before
        // it are good.
        const CRecipeOutcome out = sq::CheckRecipe(Parse(c.json));
        EXPECT_EQ(out.status, c.status) << c.json;
        // For an Ok outcome the description is an empty text.
        EXPECT_EQ(sq::DescribeRecipeStop(out), c.line) << c.json;
        EXPECT_TRUE(out.results.empty());
    }
}

// A recipe's own text reaches a message only escaped, and shortened past 200 bytes.
TEST(Recipe, MessagesHoldTheRecipesTextEscapedAndShortened) {
    const std::string huge(1'000'000, 'm');
    // The first name decodes to a real escape character and a real zero byte. Each must be shown
    // as \x and two hex digits, and the zero byte must not cut the name short. The long name keeps
    // its first 200 characters, followed by its full length.
    const struct {
        std::string json;
        std::string shown;
    } cases[] = {
        {"[{\"method\": \"\\u001b[31mred\\u0000\"}]", "step 1 (\\x1B[31mred\\x00): unknown method"},
        {"[{\"method\": \"" + huge + "\"}]",
         "step 1 (" + std::string(200, 'm') + "... (1000000 characters)): unknown method"},
        {"[{\"method\": \"filter\", \"params\": {\"\\u0007bell\": 1}}]", "step 1 (filter): \"\\x07bell\": unknown key"},
    };
    for (const auto& c : cases) {
        const CRecipeOutcome out = sq::CheckRecipe(Parse(c.json));
        EXPECT_EQ(sq::DescribeRecipeStop(out), c.shown);
    }
    // These fail in the parser, before a method is looked up, so the parser's messages need the
    // same treatment as those of CheckRecipe. The last one holds a raw escape byte outside a
    // string, where JSON allows no such character.
    const struct {
        std::string json;
        std::string reason;
    } malformed[] = {
        {"[{\"method\": \"filter\", \"\\u001b\": 1}]", "step 1: unknown member \"\\x1B\""},
        {"[{\"method\": \"filter\", \"" + huge + "\": 1}]",
         "step 1: unknown member \"" + std::string(200, 'm') + "... (1000000 characters)\""},
        {"[{\"method\": \"f\", \"params\": {\"a\\u001b\": 1, \"a\\u001b\": 2}}]", "the key \"a\\x1B\" appears twice"},
        {"[\x1b]", "unexpected character '\\x1B'"},
    };
    for (const auto& c : malformed) {
        CRecipe r;
        std::string error;
        EXPECT_FALSE(sq::ParseRecipe(c.json, r, error));
        // The printed part is cut to 300 characters, so a failure does not flood the test log with
        // the long name.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error.substr(0, 300);
        // 200 shown characters plus the fixed wording stay under 400. A message that carried the
        // whole name would hold over a million.
        EXPECT_LT(error.size(), 400u);
        EXPECT_EQ(error.find('\x1b'), std::string::npos);
    }
}

// Opening a pipe that has no writer blocks, and /dev/zero never ends, so a reader that did not
// look at the kind of file first would hang this test instead of failing it. The third path is a
// directory.
TEST(Recipe, ARecipeIsReadOnlyFromARegularFile) {
    CTempDir dir;
    const std::string fifo = dir.File("pipe.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Path().string()}) {
        CRecipe r;
        std::string error;
        EXPECT_FALSE(sq::ReadRecipeFile(path, r, error)) << path;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
}

// The step the program records for a run replays it on another document.
TEST(Recipe, ARecordedStepReplaysTheRunByTraceName) {
    auto doc = GammaDoc();
    const sq::CMethod* filter = sq::FindMethod("filter");
    ASSERT_NE(filter, nullptr);
    sq::CParamValues values;
    // "#0" picks the trace by its position, which is valid for this document alone. The recorded
    // step must not keep it in that form.
    ASSERT_EQ(sq::ReadMethodValues(*filter, doc.get(), {{"Select Trace", "#0"}, {"Enter number of points in half filter", "4"}},
                                   values)
                  .status,
              sq::CMethodRunOutcome::Status::Ok);
    // Values read from texts are turned back into a recipe step, with the document at hand to find
    // the name of the chosen trace.
    const CRecipe recorded{sq::RecipeStepOf(*filter, *doc, values)};
    // Going through JSON and back shows that a recorded recipe can be saved and read again without
    // loss.
    const CRecipe back = Parse(sq::RecipeToJson(recorded));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].method, "filter");
    EXPECT_EQ(back[0].params, recorded[0].params);
    bool named = false;
    // The key given above was the label "Select Trace", but the recorded step uses the parameter's
    // id, "trace". The flag gathers over the pairs, so the position of the trace parameter does
    // not matter.
    for (const auto& [k, v] : back[0].params) named |= (k == "trace" && v == "Gamma");  // by id
    EXPECT_TRUE(named) << sq::RecipeToJson(recorded);

    // Another document whose Gamma is its second trace.
    auto other = std::make_unique<CStrataquillDoc>();
    // Caliper goes in first and takes position 0. A step that still said "#0" would filter it
    // instead of Gamma, and the check on the changed names would fail.
    AddLine(*other, "Caliper", "in", Grid(10.0f, 0.5f, 40), std::vector<float>(40, 6.0f));
    auto g = GammaDoc();
    // The values come from a fresh GammaDoc, since the recorded step is to meet the same data at
    // another position. g has to stay alive until they are copied.
    AddLine(*other, "Gamma", "API", Grid(10.0f, 0.5f, 40), static_cast<const CLineTrace*>(g->TraceAt(0))->values);
    sq::CRecordingSink sink;
    sq::CMethodContext ctx{*other, sink};
    const CRecipeOutcome out = sq::RunRecipe(back, ctx);
    ASSERT_TRUE(out.Ok()) << sq::DescribeRecipeStop(out);
    EXPECT_EQ(out.results[0].changed, std::vector<std::string>{"Gamma"});
}

const std::string kExample = std::string(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.stv";

std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(RecipeCli, AStepRefusedAtTwoWritesNothingAndNamesTheStep) {
    CTempDir dir;
    const std::string recipe = dir.File("r.json"), out = dir.File("out.stv");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file. A named stream could still hold the text in its buffer when the program starts
    // reading.
    std::ofstream(recipe) << R"([{"method": "filter", "params": {"Select Trace": "Gamma", "Enter number of points in half filter": 3}},
 {"method": "formula-log", "params": {"Formula": "{gamma}", "New Log Name": "X"}}])";
    auto r = sq::test::RunCli("recipe " + Quote(recipe) + " " + Quote(kExample) + " -o " + Quote(out));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("step 2 (formula-log): Error: Specified trace in formula not found in document."),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(std::filesystem::exists(out));
    // Counts the directory entries, so a partly written or temporary file under another name would
    // be noticed too. The empty braces make the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "only the recipe is left";

    // An unknown key is a usage fault (2), as with run.
    std::ofstream(recipe) << R"([{"method": "filter", "params": {"Select Trace": "Gamma", "Points": 3}}])";
    r = sq::test::RunCli("recipe " + Quote(recipe) + " " + Quote(kExample) + " -o " + Quote(out));
    // Status 2 marks a recipe that does not fit the methods, while 1 above marks a run that a
    // method refused.
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("step 1 (filter): \"Points\": unknown key"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RecipeCli, AGoodRecipeWritesTheSameDocumentAsRunAfterRun) {
    CTempDir dir;
    const std::string recipe = dir.File("r.json"), out = dir.File("out.stv");
    std::ofstream(recipe) << kGood;
    auto r = sq::test::RunCli("recipe " + Quote(recipe) + " " + Quote(kExample) + " -o " + Quote(out) + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    // stopped_at counts steps from 1, which leaves 0 free to mean that the recipe ran to its end.
    EXPECT_NE(r.out.find("\"ok\":true,\"stopped_at\":0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"method\":\"formula-log\",\"ok\":true,\"added\":[\"Vsh\"]"), std::string::npos) << r.out;
    // The second run takes the file of the first as its input. The comparison therefore also
    // requires that saving and reading the document between the steps does not alter the result.
    const std::string step1 = dir.File("s1.stv"), step2 = dir.File("s2.stv");
    ASSERT_EQ(sq::test::RunCli("run filter " + Quote(kExample) +
                               " --set 'Select Trace=Gamma' --set 'Enter number of points in half filter=2' -o " +
                               Quote(step1))
                  .status,
              0);
    // The values match those of kGood; if one is changed there, it has to be changed here as well.
    ASSERT_EQ(sq::test::RunCli("run formula-log " + Quote(step1) +
                               " --set 'Formula={Gamma}/150' --set 'New Log Name=Vsh' --set 'New Log Units=v/v' -o " +
                               Quote(step2))
                  .status,
              0);
    std::vector<uint8_t> a, b;
    std::string error;
    // ASSERT on both reads, because two empty buffers left by failed reads would compare as equal.
    ASSERT_TRUE(sq::ReadWholeFile(out, a, error));
    ASSERT_TRUE(sq::ReadWholeFile(step2, b, error));
    EXPECT_EQ(a, b);
}

}  // namespace
