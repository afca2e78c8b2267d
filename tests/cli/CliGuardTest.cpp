// What a careless or hostile command line meets: a refusal with its one-line reason,
// no document written that could not be read back, and output that is clean text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "../io/IoTestUtil.h"
#include "base/Json.h"
#include "base/Text.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "support/RunCli.h"
#include "support/TestTraces.h"

using namespace sq;
using sq::test::RunCli;

namespace {

// Single quotes stop the shell from acting on blanks, braces, # and double quotes in a value. The
// text itself must hold no single quote, as that would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A failed ASSERT returns from this helper only, which is why it must return void. The calling
// test is marked as failed but goes on, so its later checks may fail as well.
void Save(CStrataquillDoc& doc, const std::string& path) {
    std::string error;
    ASSERT_TRUE(SaveDocument(doc, path, error)) << error;
}

// The temporary stream is closed at the end of the statement, so the file is complete on disk
// before the program is started. Binary mode keeps the line feeds as written.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Well-formed UTF-8 with no control character but the line feed and the tab.
bool CleanOutput(const std::string& s) {
    // Steps by whole UTF-8 sequences, not bytes. A length of 0 marks bytes that form no sequence
    // and must return at once, since adding 0 to i would loop for ever.
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        const size_t n = Utf8SequenceAt(s, i, cp);
        if (n == 0 || (IsControlCodePoint(cp) && cp != '\n' && cp != '\t')) return false;
        i += n;
    }
    return true;
}

// The line feed put in front lets the first line match like the others, and the one behind demands
// a complete, ended line. In "ab\nc\n" the line "c" is found, but "b" is not, because "a" stands
// before it.
bool HasLine(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// What a run may do to the file named in its case: leave it absent, write one that loads, or keep
// its bytes as they were. The last also has to load.
enum class Written { Nothing, Readable, Unchanged };

}  // namespace

TEST(CliGuard, RefusalsSayWhyAndNothingUnreadableIsSaved) {
    test::CTempDir dir;
    const std::string in = dir / "in.stv", out = dir / "out.stv";
    const std::string fine = dir / "fine.stv", huge = dir / "huge.stv", hostile = dir / "hostile.stv";
    {
        // Two samples a micrometre apart make the step of the first trace.
        CStrataquillDoc doc;
        // This step of 1e-6 against the 1000 m span of the second trace is what makes the sample
        // counts explode: 1000 / 1e-6 is a thousand million steps from a document of four samples.
        test::AddLine(doc, test::MakeLine("Fine", "", {{0.0f, 1}, {1e-6f, 2}}));
        test::AddLine(doc, test::MakeLine("Long", "", {{0.0f, 1}, {1000.0f, 2}}));
        Save(doc, fine);
    }
    {
        CStrataquillDoc doc;
        // 3e38 still fits a float, whose largest value is about 3.4e38, so the document saves
        // normally. The multiplier of 2 in the depth shift case gives 6e38, which does not fit.
        test::AddLine(doc, test::MakeLine("GR", "API", {{1.0f, 1}, {3e38f, 2}}));
        Save(doc, huge);
    }
    {
        CStrataquillDoc doc;
        // The name holds an escape, a bell and a lone byte 9B, which is not valid UTF-8. The dump
        // must show each as \x and two hex digits, as in \x1B, and leave the printable "]0;t"
        // between them alone.
        test::AddLine(doc, test::MakeLine("G\x1b]0;t\x07\x9bR", "\xb5S", {{1.0f, 1}, {2.0f, 2}}));
        Save(doc, hostile);
    }
    WriteText(dir / "deep.txt", "Depth GR\nMETERS API\n1 10\n1e999 11\n2 12\n");
    WriteText(dir / "controls.json", "{\"Select Trace\": \"\\u001b[31m\\u009b\\u0007x\"}");

    // Status 2 marks a command line that is refused as given, such as an empty output path or a
    // trace the document lacks. Status 1 marks a command that started and could not finish. An
    // empty line means that no particular message is demanded.
    const struct {
        const char* what;
        std::string args;
        int status;
        std::string line;  // a whole line of the output
        Written written;
        std::string file;  // what must be readable or unchanged
    } cases[] = {
        {"text import skips a depth that is no number", "import text " + Quote(dir / "deep.txt") + " -o " + Quote(out),
         0, "Warning: 1 row with a depth that is not a finite number was not imported.", Written::Readable, out},
        {"depth shift past the float range, saved over its input",
         "run depth-shift " + Quote(huge) + " --set 'Select Trace=GR' --set 'Enter Depth Multiplier=2' -o " +
             Quote(huge),
         1, "Error: The shifted depths of \"GR\" would not be finite numbers; the trace was not changed.",
         Written::Unchanged, huge},
        {"an offset without a range before", "run mode-velocity " + Quote(fine) + " --set 'TX-RX Offset 2=1e300' -o " +
             Quote(out),
         1, "TX-RX Offset 2: Enter a number between -1000 and 1000.", Written::Nothing, out},
        {"a formula log of two billion samples",
         "run formula-log " + Quote(fine) + " --set 'New Log Name=F' --set 'Formula={Long}*2' -o " + Quote(out), 1,
         "", Written::Nothing, out},
        {"a created log of two billion samples",
         "run create-log " + Quote(fine) + " --set 'Log to create or change=R' --set 'Ending depth=1000' -o " +
             Quote(out),
         1, "", Written::Nothing, out},
        {"a plot without sonic traces",
         "plot first-arrival " + Quote(fine) + " --index 0 -o " + Quote(dir / "p.png"), 1,
         "Error: no sonic traces present.", Written::Nothing, dir / "p.png"},
        {"an empty output path", "run filter " + Quote(fine) + " --set 'Select Trace=Fine' -o ''", 2,
         "strataquill-cli: option -o needs a file name, not an empty text (see: strataquill-cli run filter --help)",
         Written::Nothing, out},
        {"a long value", "run filter " + Quote(fine) + " --set 'Select Trace=" + std::string(300, 'x') + "' -o " +
             Quote(out),
         2,
         "strataquill-cli: \"Select Trace\": the document has no line traces named \"" + std::string(200, 'x') +
             "... (300 characters)\" (see: strataquill-cli run filter --help)",
         Written::Nothing, out},
        {"control characters in a value", "run filter " + Quote(fine) + " --params " + Quote(dir / "controls.json") +
             " -o " + Quote(out),
         2,
         "strataquill-cli: \"Select Trace\": the document has no line traces named \"\\x1B[31m\\xC2\\x9B\\x07x\" "
         "(see: strataquill-cli run filter --help)",
         Written::Nothing, out},
        {"info of names with controls", "info " + Quote(hostile), 0, "", Written::Unchanged, hostile},
        {"dump of names with controls", "dump " + Quote(hostile) + " --trace 0", 0,
         "# G\\x1B]0;t\\x07\\x9BR (\\xB5S)", Written::Unchanged, hostile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases share this output path. The first one leaves a document there, which would
        // otherwise make a later case that must write nothing fail.
        std::filesystem::remove(out);
        std::string before;
        // The bytes must be taken before the run: the depth shift case names its input as its
        // output, so afterwards there would be nothing to compare with.
        if (c.written == Written::Unchanged) before = test::ReadFile(c.file);
        const auto r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(CleanOutput(r.out)) << r.out;
        // An empty line must be skipped here, because HasLine would take it as a demand for a
        // blank line in the output.
        if (!c.line.empty()) {
            EXPECT_TRUE(HasLine(r.out, c.line)) << r.out;
        }
        // A refusal is never silent.
        if (c.status != 0) {
            EXPECT_FALSE(r.out.empty());
        }
        switch (c.written) {
        case Written::Nothing: EXPECT_FALSE(std::filesystem::exists(c.file)); break;
        // Falls through on purpose: equal bytes alone do not show that the file is a document, so
        // it is loaded too.
        case Written::Unchanged: EXPECT_EQ(test::ReadFile(c.file), before); [[fallthrough]];
        case Written::Readable: {
            CStrataquillDoc back;
            std::string error;
            EXPECT_TRUE(LoadDocument(back, c.file, error)) << error;
            break;
        }
        }
    }
}

// Without --yes the question is printed together with its answer No, the run ends with status 1
// and no file appears. The 4 samples in the text are the two of each trace, so the expected
// message depends on both lines built here.
TEST(CliGuard, AQuestionIsAskedAndAnsweredNoWithoutYes) {
    test::CTempDir dir;
    const std::string fine = dir / "fine.stv", out = dir / "out.stv";
    CStrataquillDoc doc;
    test::AddLine(doc, test::MakeLine("Fine", "", {{0.0f, 1}, {1e-6f, 2}}));
    test::AddLine(doc, test::MakeLine("Long", "", {{0.0f, 1}, {1000.0f, 2}}));
    Save(doc, fine);
    const auto r = RunCli("run depth-merge " + Quote(fine) +
                          " --set 'Select logs to merge 1=Fine' --set 'Select logs to merge 2=Long' "
                          "--set 'Enter name for merged log=M' --json -o " + Quote(out));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" to a document of 4 samples. Add them anyway? [No]\n"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CliGuard, InfoJsonIsValidAndGivesBackNamesThatAreNotUtf8) {
    test::CTempDir dir;
    const std::string path = dir / "latin1.stv";
    // These are single bytes above 7F, as Latin-1 has them, and not valid UTF-8. The output still
    // has to be clean UTF-8, so they must travel escaped, and ParseJson must turn the escapes back
    // into exactly these bytes.
    const std::string name = "\xb5R\x1b\x9b", units = "\xe9t\xe9";
    CStrataquillDoc doc;
    test::AddLine(doc, test::MakeLine(name, units, {{1.0f, 1}}));
    Save(doc, path);
    for (const std::string& command : {"info " + Quote(path) + " --json", "dump " + Quote(path) + " --trace 0 --json"}) {
        const auto r = RunCli(command);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(CleanOutput(r.out)) << r.out;
        CJsonValue v;
        std::string error;
        ASSERT_TRUE(ParseJson(r.out, v, error)) << error << "\n" << r.out;
        // info lists its traces in an array, while dump puts the one trace at the top level, so
        // the same checks need a different starting object.
        const CJsonValue* trace = v.Find("traces") ? &v.Find("traces")->items.at(0) : &v;
        ASSERT_TRUE(trace->Find("name"));
        EXPECT_EQ(trace->Find("name")->text, name);
        EXPECT_EQ(trace->Find("units")->text, units);
    }
}

TEST(CliGuard, ValuesNoScaleCanHoldAreRefusedAndLongNamesShortened) {
    test::CTempDir dir;
    const std::string in = dir / "in.stv", nan = dir / "nan.stv", out = dir / "out.stv", png = dir / "p.png";
    {
        CStrataquillDoc doc;
        auto rising = [](size_t k) { return 10.0f + float(k); };
        test::AddLine(doc, test::MakeEvenLine("Gamma", "API", 41, 100.0f, 0.5f, rising));
        test::AddLine(doc, test::MakeEvenLine("Resistivity", "ohmm", 41, 100.0f, 0.5f, rising));
        // The order matters: the document is saved with its finite scales first, then the same
        // object is changed and saved under the second name. Only that second file holds the
        // infinite maximum.
        Save(doc, in);
        // A scale no number can be, as an older or hand-made file may hold.
        static_cast<CLineTrace*>(doc.TraceAt(0))->scaleMax = std::numeric_limits<float>::infinity();
        Save(doc, nan);
    }
    const std::string longName(100000, 'm');
    // Long texts are cut to their first 200 characters and followed by the full length, so the
    // reader can still tell how much was given.
    const std::string shortened = std::string(200, 'm') + "... (100000 characters)";
    const std::string crossPlot = "plot cross-plot " + Quote(in) +
                                  " --index 10 --set 'Horizontal Trace=Gamma' --set 'Vertical Trace=Resistivity' ";
    const std::string style = "style " + Quote(in) + " -o " + Quote(out) + " --trace Gamma ";
    const std::string refused = "(a finite number between -3.4e38 and 3.4e38 is needed)";
    // The plot accepts bounds that the style command refuses. -1e308 is a finite double far
    // outside the float range, yet the cross plot must still be drawn. For style, 1e39 is refused
    // although it is finite too, because a stored scale has to fit a float.
    const struct {
        const char* what;
        std::string args;
        int status;
        std::string line;    // a whole line of the output
        std::string output;  // a file that must exist afterwards; empty: none may
    } cases[] = {
        {"a cross plot from -1e20", crossPlot + "--set 'Horizontal Plotting Scale Minimum=-1e20' -o " + Quote(png), 0,
         "", png},
        {"a cross plot from -1e308", crossPlot + "--set 'Horizontal Plotting Scale Minimum=-1e308' -o " + Quote(png),
         0, "", png},
        {"a cross plot from -1e308 upward",
         crossPlot + "--set 'Vertical Plotting Scale Minimum=-1e308' -o " + Quote(png), 0, "", png},
        {"a minimum that is no number", style + "--min nan", 2, "strataquill-cli: invalid minimum: \"nan\" " + refused,
         ""},
        {"an infinite maximum", style + "--max inf", 2, "strataquill-cli: invalid maximum: \"inf\" " + refused, ""},
        {"a maximum past the float range", style + "--max 1e308", 2,
         "strataquill-cli: invalid maximum: \"1e308\" " + refused, ""},
        {"a minimum that overflows a float", style + "--min 1e39", 2,
         "strataquill-cli: invalid minimum: \"1e39\" " + refused, ""},
        {"a fill cut-off that is no number", style + "--fill value:-inf", 2,
         "strataquill-cli: invalid fill cut-off: \"-inf\" " + refused, ""},
        {"a stored infinite scale is drawn and named", "render " + Quote(nan) + " -o " + Quote(png), 0,
         "Warning: The scale of \"Gamma\" is not a pair of finite numbers; the curve is drawn on an automatic scale "
         "until its scale is set.",
         png},
        {"a stored infinite scale does not block other settings",
         "style " + Quote(nan) + " -o " + Quote(out) + " --trace Gamma --fill left", 0, "", out},
        {"a long method name", "run " + longName, 2,
         "strataquill-cli: unknown method \"" + shortened + "\" (try: strataquill-cli run --list)", ""},
        {"a long plot view name", "plot " + longName, 2, "", ""},
        {"a long trace name", "style " + Quote(in) + " -o " + Quote(out) + " --trace " + longName, 1,
         "strataquill-cli: the document has no line trace named \"" + shortened + "\"", ""},
        {"a long unknown paper", "render " + Quote(in) + " -o " + Quote(dir / "p.pdf") + " --paper " + longName, 2,
         "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(out);
        std::filesystem::remove(png);
        const auto r = RunCli(c.args, 120);
        EXPECT_EQ(r.status, c.status) << r.out.substr(0, 2000);
        EXPECT_TRUE(CleanOutput(r.out)) << r.out.substr(0, 2000);
        // No message repeats a long text whole.
        EXPECT_LT(r.out.size(), 2000u) << r.out.substr(0, 2000);
        if (!c.line.empty()) {
            EXPECT_TRUE(HasLine(r.out, c.line)) << r.out.substr(0, 2000);
        }
        if (c.status != 0) {
            EXPECT_FALSE(r.out.empty());
        }
        // The two paths are removed before each run, so what is found here comes from this run. A
        // refused command may leave neither a document nor a picture.
        if (c.output.empty()) {
            EXPECT_FALSE(std::filesystem::exists(out) || std::filesystem::exists(png));
        } else {
            EXPECT_TRUE(std::filesystem::exists(c.output));
        }
    }
}
