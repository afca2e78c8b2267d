// The method framework: reading values as the dialogs read them, and every registered
// method reached through the command line's generic `run`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/MethodParams.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "support/RunCli.h"
#include "processing/Method.h"

using namespace sq;
using sq::test::RunCli;

namespace {

// Puts a path or a setting in single quotes, so that blanks in it stay within one argument. The
// text itself must not contain a single quote.
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Adds a line trace with five samples at depths 10 to 14 and values 1 to 5. The document takes
// over the trace. The first value of 1 makes unit conversions easy to check.
void AddLine(CStrataquillDoc& doc, const std::string& name, const std::string& units) {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
    for (int i = 0; i < 5; ++i) t->AppendSample(10.0f + i, 1.0f + i);
    doc.AddTrace(std::move(t), kLineTraceKind, 0);
}

// One typed text and what reading it must give. The index is the chosen item or trace, and -1
// where nothing is chosen or the parameter is not a list.
struct ReadCase {
    CParamSpec spec;
    std::string text;
    EParamRead expected;
    double number;
    int64_t index;
    std::string message;
};

TEST(MethodParams, ValuesAreReadAsTheDialogReadsThem) {
    // The traces get the indexes 0 to 3 in the order added: GR, RES, the second GR and the sonic
    // trace. "GR" must therefore give 2, and "#3" must be turned down by a list of line traces.
    CStrataquillDoc doc;
    AddLine(doc, "GR", "API");
    AddLine(doc, "RES", "ohm-m");
    AddLine(doc, "GR", "API");  // a second trace of the same name
    doc.AddTrace(std::make_unique<CSonicTrace>("RX1", 110, 1134, "us"), kSonicTraceKind, 2);

    const auto number = CParamSpec::Number("amount", "Enter &amount", 0.0, -10.0, 10.0);
    const auto integer = CParamSpec::Integer("half_width", "Half width", 0, 0, 25);
    // The ampersand in "&ft" is no part of the text to match, so "FT" finds item 1. A choice also
    // takes an item's number, counted from 0, while the radio parameter below refuses "1" and
    // wants the text.
    const auto choice = CParamSpec::Choice("units", "Units", {"m", "&ft"}, 0);
    const auto radio =
        CParamSpec::Radio("overlap", "Overlapping interval", {"Use shallow log values", "Use deeper log values"});
    const auto flag = CParamSpec::Flag("whole_range", "Use maximum existing depth settings");
    const auto line = CParamSpec::Trace("trace", "Select Trace", kLineTraces);
    // The last argument is the greatest length: five characters pass and six are out of range.
    const auto text = CParamSpec::Text("name", "Name", "", 5);
    const std::vector<ReadCase> cases = {
        {number, " 2.5 ", EParamRead::Ok, 2.5, -1, ""},
        {number, "-10", EParamRead::Ok, -10.0, -1, ""},
        {number, "10.5", EParamRead::OutOfRange, 10.5, -1, "Enter a number between -10 and 10."},
        {number, "2.5x", EParamRead::Unusable, 0, -1, "Enter a number."},
        {number, "nan", EParamRead::Unusable, 0, -1, "Enter a number."},
        {integer, "25", EParamRead::Ok, 25, -1, ""},
        {integer, "26", EParamRead::OutOfRange, 26, -1, "Enter an integer between 0 and 25."},
        {integer, "2.0", EParamRead::Unusable, 0, -1, "Enter an integer."},
        {choice, "FT", EParamRead::Ok, 0, 1, ""},
        {choice, "0", EParamRead::Ok, 0, 0, ""},
        {choice, "2", EParamRead::Unusable, 0, -1, "no such item \"2\""},
        {radio, "use deeper log values", EParamRead::Ok, 0, 1, ""},
        {radio, "1", EParamRead::Unusable, 0, -1, "no such item \"1\""},
        {flag, "1", EParamRead::Ok, 1, -1, ""},
        {flag, "maybe", EParamRead::Unusable, 0, -1, "expected 0 or 1"},
        {line, "GR", EParamRead::Ok, 0, 2, ""},  // the last trace of that name
        {line, "#1", EParamRead::Ok, 0, 1, ""},
        {line, "#3", EParamRead::Unusable, 0, -1, "trace #3 (\"RX1\") is a sonic trace; this list offers line traces"},
        {line, "#9", EParamRead::Unusable, 0, -1, "the document has no trace #9"},
        {line, "gr", EParamRead::Ok, 0, 2, ""},  // without regard to case when only one name matches
        {line, "gm", EParamRead::Unusable, 0, -1, "the document has no line traces named \"gm\""},
        {line, "", EParamRead::Ok, 0, -1, ""},
        {text, "abcde", EParamRead::Ok, 0, -1, ""},
        {text, "abcdef", EParamRead::OutOfRange, 0, -1, "Enter no more than 5 characters."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec.label + " <- \"" + c.text + "\"");
        // A fresh value for each case, so nothing is carried over from the one before.
        CParamValue v;
        std::string message;
        EXPECT_EQ(ReadParam(c.spec, c.text, &doc, v, message), c.expected);
        EXPECT_EQ(message, c.message);
        // A value out of range is still handed over, for instance 10.5 against a limit of 10, and
        // only the return code and message tell. After an unusable text the value is not looked
        // at.
        if (c.expected != EParamRead::Unusable) {
            EXPECT_DOUBLE_EQ(v.number, c.number);
            EXPECT_EQ(v.index, c.index);
        }
    }
}

TEST(MethodParams, KeysIgnoreAmpersandsBlanksAndCase) {
    EXPECT_EQ(CParamSpec::Number("amount", " Enter &amount ", 0).Key(), "Enter amount");
    // Both sides are normalized before comparing, so a key can be typed without the ampersand and
    // in any case.
    EXPECT_EQ(NormalizeParamKey("ENTER AMOUNT "), NormalizeParamKey("Enter &amount"));
    const std::vector<CParamSpec> specs = {CParamSpec::Number("multiplier", "Depth &Multiplier", 1.0)};
    EXPECT_NE(FindParam(specs, "depth multiplier"), nullptr);
    // The whole label has to match; the beginning of it is not enough.
    EXPECT_EQ(FindParam(specs, "depth"), nullptr);
}

// A lookup into a list that dies at the end of the statement (a method's Params(doc)
// passed straight in) would leave its result dangling: it does not compile.
template <class List>
concept FindsParamIn = requires(List&& list) { FindParam(std::forward<List>(list), std::string()); };
// Named lists, const or not, must stay accepted, or ordinary lookups would be shut out together
// with the temporary ones.
static_assert(FindsParamIn<const std::vector<CParamSpec>&>);
static_assert(FindsParamIn<std::vector<CParamSpec>&>);
// A type without a reference makes List&& an rvalue reference, which is how a temporary list would
// arrive.
static_assert(!FindsParamIn<std::vector<CParamSpec>>);

// ---- the command line over the registry ----------------------------------------------

class MethodCli : public ::testing::Test {
protected:
    // Prepares a folder with two documents for the command line: one.stv with a single log CAL in
    // inches, and empty.stv without traces. The process id in the folder name keeps test programs
    // running at the same time apart. The repository path is set in the environment and so points
    // into this folder too.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("sqmethods-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        CStrataquillDoc doc;
        AddLine(doc, "CAL", "in");
        std::string error;
        ASSERT_TRUE(SaveDocument(doc, (dir / "one.stv").string(), error)) << error;
        CStrataquillDoc empty;
        ASSERT_TRUE(SaveDocument(empty, (dir / "empty.stv").string(), error)) << error;
        // Methods that read models get a repository of their own.
        setenv("STRATAQUILL_REPOSITORY", (dir / "repo.mdb").c_str(), 1);
    }
    // Removes the folder after each test, so that a file left by one test cannot satisfy or break
    // the checks of the next in the same process.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// Walks through the registry instead of a fixed list, so a newly registered method is covered
// without a change here. Each one must appear in the list, describe its parameters and refuse a
// run that cannot succeed.
TEST_F(MethodCli, EveryMethodListsItsKeysAndRefusesWithoutWriting) {
    const auto methods = AllMethods();
    // An empty registry would let the loop below pass without checking anything.
    ASSERT_FALSE(methods.empty());
    auto list = RunCli("run --list");
    EXPECT_EQ(list.status, 0);
    for (const CMethod* m : methods) {
        const CMethodInfo info = m->Info();
        SCOPED_TRACE(info.name);
        EXPECT_NE(list.out.find(info.name), std::string::npos);
        auto help = RunCli("run " + info.name + " --help");
        EXPECT_EQ(help.status, 0);
        // Asked for without a document, like the help call above, so both describe the same
        // parameters.
        const auto specs = m->Params(nullptr);
        // The id first, then the label in quotes.
        for (const auto& spec : specs)
            EXPECT_NE(help.out.find("  " + spec.id + "  \"" + spec.Key() + "\"  ["), std::string::npos) << spec.Key();

        // A value outside its range where the method has one; otherwise the method on a
        // document without any trace, which no method can work on.
        std::string set, doc = Quote(dir / "empty.stv");
        for (const auto& spec : specs) {
            // The first numeric parameter with a range is set one above its maximum, so a range up
            // to 25 gets 26. One such value is enough to have the run refused, hence the break.
            if ((spec.kind == EParamKind::Number || spec.kind == EParamKind::Integer) && spec.hasRange) {
                set = "--set " + Quote(spec.Key() + "=" + FormatParamNumber(spec.max + 1.0));
                // Uses the document that has a trace, so the run is not turned down merely for an
                // empty document.
                doc = Quote(dir / "one.stv");
                break;
            }
        }
        const auto out = dir / (info.name + ".stv");
        auto refused = RunCli("run " + info.name + " " + doc + " " + set + " -o " + Quote(out));
        // Status 1 stands for a refused run. A key or value that cannot be used would give 2, so
        // this also shows that the setting was understood.
        EXPECT_EQ(refused.status, 1) << refused.out;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(MethodCli, HelpWithADocumentListsTheChoicesItOffers) {
    // The window lengths follow the document's first sonic trace (4 us samples here).
    const std::string example = Quote(std::filesystem::path(SQ_SOURCE_DIR) / "examples" / "synthetic-borehole.stv");
    auto withDoc = RunCli("run frequency-content " + example + " --help");
    EXPECT_EQ(withDoc.status, 0);
    EXPECT_NE(withDoc.out.find("one of: \"8 us\" | \"16 us\""), std::string::npos) << withDoc.out;
    // Without a document there is no sample interval to derive window lengths from, so none are
    // listed.
    EXPECT_EQ(RunCli("run frequency-content --help").out.find("\"8 us\""), std::string::npos);
    // A document that cannot be loaded is an error even when only help is asked for.
    EXPECT_EQ(RunCli("run frequency-content " + Quote(dir / "missing.stv") + " --help").status, 1);
}

// Exit status 2 covers faults in the command itself: an unknown key, a trace name not in the
// document, an unknown method and a setting without "=".
TEST_F(MethodCli, UnknownKeysAndUnusableValuesExitTwo) {
    auto r = RunCli("run unit-conversion " + Quote(dir / "one.stv") + " --set 'No Such Key=1' -o " + Quote(dir / "o.stv"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("\"No Such Key\": unknown key (see: strataquill-cli run unit-conversion --help)"),
              std::string::npos)
        << r.out;
    r = RunCli("run unit-conversion " + Quote(dir / "one.stv") + " --set 'Select Trace=NOPE' -o " + Quote(dir / "o.stv"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("\"Select Trace\""), std::string::npos) << r.out;
    EXPECT_EQ(RunCli("run no-such-method --help").status, 2);
    EXPECT_EQ(RunCli("run unit-conversion " + Quote(dir / "one.stv") + " --set novalue").status, 2);
    // Checked once at the end for the two runs above that named this output file.
    EXPECT_FALSE(std::filesystem::exists(dir / "o.stv"));
}

TEST_F(MethodCli, ParamsFileGivesTheSameKeysAndSetWins) {
    {
        // The inner block closes the stream, which writes the file out before the command reads
        // it.
        std::ofstream p(dir / "p.json");
        p << R"({"select trace": "CAL", "Select New Units": "ft"})";
    }
    // The file gives the trace under a key in lower case and asks for feet; --set then asks for
    // millimetres. The trace must still come from the file, while the unit comes from the command
    // line.
    auto r = RunCli("run unit-conversion " + Quote(dir / "one.stv") + " --params " + Quote(dir / "p.json") +
                    " --set 'Select New Units=mm' --json -o " + Quote(dir / "mm.stv"));
    ASSERT_EQ(r.status, 0) << r.out;
    // The entire output is compared, so the order of the JSON fields is fixed as well. CAL is
    // listed as changed and nothing as added, because the conversion works on the trace in place.
    EXPECT_EQ(r.out, "{\"method\":\"unit-conversion\",\"ok\":true,\"added\":[],\"changed\":[\"CAL\"],"
                     "\"messages\":[],\"results\":{}}\n");
    CStrataquillDoc doc;
    std::string error;
    ASSERT_TRUE(LoadDocument(doc, (dir / "mm.stv").string(), error)) << error;
    auto* cal = dynamic_cast<CLineTrace*>(doc.TraceAt(0));
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->units, "mm");
    // The first sample of 1 in becomes 25.4 mm; had the file's feet won, it would be 0.083.
    EXPECT_NEAR(cal->values[0], 25.4f, 1e-4f);
}

// Nothing is set, so both selections are missing and both messages must come out in one run, one
// per line and in this order.
TEST_F(MethodCli, RefusedCheckPrintsTheDialogMessagesAndWritesNothing) {
    auto r = RunCli("run unit-conversion " + Quote(dir / "one.stv") + " --json -o " + Quote(dir / "x.stv"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error: You must select a trace.\nError: You must select the new units.\n"),
              std::string::npos)
        << r.out;
    // The JSON summary is printed for a refused run too, so a caller can read the result in the
    // same way.
    EXPECT_NE(r.out.find("\"ok\":false"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.stv"));
}

}  // namespace
