/*
 * Drives import, export, unit conversion and info through the built program and then judges the
 * files it leaves behind. Documents are loaded back with the library, exported text is compared
 * byte for byte and JSON is parsed. Several tests chain commands, with the output file of one
 * being the input of the next, so an early failure stops the test by ASSERT. The counts and texts
 * expected of the LAS sample come from the corpus file and change with it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../io/IoTestUtil.h"
#include "base/Json.h"
#include "document/DocumentFile.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "support/TestTraces.h"

using namespace sq;

namespace {
struct Result {
    int status;
    std::string out;  // standard output and standard error
};

// Runs the program through the shell with its error stream joined to its output, so messages and
// results arrive as one text. The pipe is read to its end before pclose, because a program with
// more output than the pipe holds would otherwise block or be cut off. If popen fails, the status
// stays -1 and the text empty.
Result RunCli(const std::string& args) {
    std::string cmd = std::string(SQ_CLI_PATH) + " " + args + " 2>&1";
    Result r{-1, ""};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    // pclose gives a wait status, not the exit code, so the code must be taken out of it. An end
    // that was no normal exit becomes -1, which no expected status here equals.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }
}  // namespace

TEST(CliImportExport, LasRoundTripThroughFiles) {
    test::CTempDir dir;
    const std::string las = std::string(SQ_CORPUS_DIR) + "/las/sample_2.0.las";
    Result r = RunCli("import las " + Quote(las) + " -o " + Quote(dir / "a.stv"));
    ASSERT_EQ(r.status, 0) << r.out;
    CStrataquillDoc doc;
    std::string error;
    ASSERT_TRUE(LoadDocument(doc, dir / "a.stv", error)) << error;
    ASSERT_EQ(doc.TraceCount(), 7u);
    EXPECT_EQ(doc.TraceAt(0)->name, "DT");

    r = RunCli("export las " + Quote(dir / "a.stv") + " -o " + Quote(dir / "b.las"));
    ASSERT_EQ(r.status, 0) << r.out;
    // The column can be counted: "WELL." and its five blanks fill 10 columns, AAAAA_2 takes 7 and
    // 20 blanks follow, which makes 37 and puts the colon in column 38.
    std::string text = test::ReadFile(dir / "b.las");
    // The well section named the borehole: WELL carries it, its colon in column 38.
    EXPECT_NE(text.find("WELL.     AAAAA_2" + std::string(20, ' ') + ":WELL\r\n"), std::string::npos);
    r = RunCli("export text " + Quote(dir / "a.stv") + " -o " + Quote(dir / "b.txt"));
    ASSERT_EQ(r.status, 0) << r.out;
    // The exported text is read back without naming an axis. Seven traces again mean that the
    // depth column became the axis and not an eighth trace.
    r = RunCli("import text " + Quote(dir / "b.txt") + " -o " + Quote(dir / "c.stv"));
    ASSERT_EQ(r.status, 0) << r.out;
    CStrataquillDoc back;
    ASSERT_TRUE(LoadDocument(back, dir / "c.stv", error)) << error;
    EXPECT_EQ(back.TraceCount(), 7u);
    EXPECT_EQ(back.TraceAt(0)->units, "US/M");
}

TEST(CliImportExport, Failures) {
    test::CTempDir dir;
    Result r = RunCli("import las " + Quote(dir / "missing.las") + " -o " + Quote(dir / "x.stv"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: unable to open file.\n");
    // A file without curves: the warning, exit status 1 and no document.
    test::WriteFile(dir / "notes.las", "Notes on the survey.\n");
    r = RunCli("import las " + Quote(dir / "notes.las") + " -o " + Quote(dir / "x.stv"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Warning: No curves found in \"" + (dir / "notes.las") +
                         "\". The file has no LAS sections (~Version, ~Well, ~Curve, ~ASCII).\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.stv"));

    CStrataquillDoc doc;
    test::AddLine(doc, test::MakeLine("A", "x", {{1.0f, 2.0f}}));
    // The document needs one trace of each sort: the line trace at index 0 for the refused image
    // export, and this image trace at index 1 for the one that succeeds.
    auto w = std::make_unique<CImageTrace>("W", 0.0f, 100.0f, "");
    w->AppendVector(1.0f, {1, 2047});
    doc.AddTrace(std::move(w), kImageTraceKind, 1);
    std::string error;
    ASSERT_TRUE(SaveDocument(doc, dir / "d.stv", error));

    r = RunCli("export las " + Quote(dir / "d.stv") + " -o " + Quote(dir / "no/such/dir.las"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: unable to create file. \"" + (dir / "no/such/dir.las") + "\": No such file or directory.\n");
    r = RunCli("export image " + Quote(dir / "d.stv") + " --trace 0 -o " + Quote(dir / "w.dat"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: No image trace selected for export.\n");
    r = RunCli("export image " + Quote(dir / "d.stv") + " --trace 1 -o " + Quote(dir / "w.dat"));
    EXPECT_EQ(r.status, 0) << r.out;
    // The depth takes nine places with three decimals, each value takes six, and commas separate
    // them. The two values are those of the vector appended at depth 1.
    EXPECT_EQ(test::ReadFile(dir / "w.dat"), "    1.000,     1,  2047\r\n");
    // An axis of 7 is refused as a wrong option with status 2, unlike the status 1 of the failed
    // reads and writes above.
    r = RunCli("import text " + Quote(dir / "w.dat") + " -o " + Quote(dir / "t.stv") + " --vertical-axis 7");
    EXPECT_EQ(r.status, 2);
}

TEST(CliImportExport, TextVerticalAxisFlag) {
    test::CTempDir dir;
    test::WriteFile(dir / "t.txt", "DEPTH TIME GR\nMTRS s API\n10 60 1\n11 120 2\n");
    // Columns count from 0, so 1 selects TIME as the axis, and DEPTH becomes an ordinary trace
    // beside GR. The seconds are turned into minutes: the first row's 60 s is 60 / 60 = 1, the
    // first depth expected below.
    Result r = RunCli("import text " + Quote(dir / "t.txt") + " -o " + Quote(dir / "t.stv") + " --vertical-axis 1");
    ASSERT_EQ(r.status, 0) << r.out;
    CStrataquillDoc doc;
    std::string error;
    ASSERT_TRUE(LoadDocument(doc, dir / "t.stv", error));
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(doc.TraceAt(0)->name, "Depth");
    EXPECT_EQ(doc.TraceAt(0)->units, "Mtrs");
    EXPECT_EQ(doc.TraceAt(0)->verticalUnit, kMinutes);
    EXPECT_FLOAT_EQ(doc.TraceAt(1)->FirstDepth(), 1.0f);
}

TEST(CliImportExport, UnitConversion) {
    test::CTempDir dir;
    CStrataquillDoc doc;
    test::AddLine(doc, test::MakeLine("R", "OHM-M", {{1.0f, 25.0f}}));
    std::string error;
    ASSERT_TRUE(SaveDocument(doc, dir / "r.stv", error));
    // #0 picks the trace by its index, the second run below picks it by name. A resistivity
    // becomes a conductivity by its reciprocal: 1 / 25 ohm-m = 0.04 mho/m, which is 0.4 mmho/cm.
    Result r = RunCli("run unit-conversion " + Quote(dir / "r.stv") + " --set 'Select Trace=#0' --set 'Select New Units=mmho/cm' -o " + Quote(dir / "c.stv"));
    ASSERT_EQ(r.status, 0) << r.out;
    CStrataquillDoc back;
    ASSERT_TRUE(LoadDocument(back, dir / "c.stv", error));
    auto* lt = dynamic_cast<const CLineTrace*>(back.TraceAt(0));
    EXPECT_EQ(lt->units, "mmho/cm");
    EXPECT_FLOAT_EQ(lt->values[0], 0.4f);
    // This run reads r.stv again, which the first conversion left in OHM-M by writing to c.stv. A
    // length is no possible target for a resistivity, so the command fails with status 1.
    r = RunCli("run unit-conversion " + Quote(dir / "r.stv") + " --set 'Select Trace=R' --set 'Select New Units=ft' -o " + Quote(dir / "c.stv"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: You must select the new units.\n");
}

// info reads a LAS file itself and shows what its header says (a document file does
// not store it); import lays the curves out by their families (as --auto-scale did),
// --no-layout keeps the importer's plain look.
TEST(CliImportExport, LasInfoAndAutoScale) {
    test::CTempDir dir;
    const std::string las = std::string(SQ_CORPUS_DIR) + "/las/sample_2.0.las";
    Result r = RunCli("info " + Quote(las) + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    CJsonValue j;
    std::string error;
    ASSERT_TRUE(ParseJson(r.out, j, error)) << error << r.out;
    ASSERT_TRUE(j.Find("borehole_id"));
    EXPECT_EQ(j.Find("borehole_id")->text, "AAAAA_2");
    const CJsonValue* well = j.Find("well");
    ASSERT_TRUE(well);
    ASSERT_EQ(well->items.size(), 12u);
    const CJsonValue& comp = well->items[4];
    EXPECT_EQ(comp.Find("mnemonic")->text, "COMP");
    EXPECT_EQ(comp.Find("unit")->text, "");
    EXPECT_EQ(comp.Find("value")->text, "ANY OIL COMPANY INC.");
    EXPECT_EQ(comp.Find("description")->text, "COMPANY");
    EXPECT_EQ(well->items[0].Find("unit")->text, "M");
    const CJsonValue* traces = j.Find("traces");
    ASSERT_TRUE(traces);
    ASSERT_EQ(traces->items.size(), 7u);
    EXPECT_EQ(traces->items[1].Find("description")->text, "3  BULK DENSITY");

    // The layout is the default, so only the plain pass adds an option. Both passes read the same
    // LAS file, and auto.stv must remain because it is read again after the loop.
    for (bool autoScale : {false, true}) {
        const std::string out = dir / (autoScale ? "auto.stv" : "plain.stv");
        r = RunCli("import las " + Quote(las) + " -o " + Quote(out) + (autoScale ? "" : " --no-layout"));
        ASSERT_EQ(r.status, 0) << r.out;
        CStrataquillDoc doc;
        ASSERT_TRUE(LoadDocument(doc, out, error)) << error;
        ASSERT_EQ(doc.TraceCount(), 7u);
        EXPECT_EQ(doc.header.boreholeId, "AAAAA_2");
        // The casts are to references, so a trace of another kind throws and fails the test
        // instead of giving a null pointer.
        const auto& rhob = dynamic_cast<const CLineTrace&>(*doc.TraceAt(1));  // 2550 at every depth
        const auto& sflu = dynamic_cast<const CLineTrace&>(*doc.TraceAt(3));  // SFLU, a shallow resistivity
        if (autoScale) {
            // The range is 1.95 to 2.95 g/cm3 times 1000 for the unit K/M3, which brings the
            // constant 2550 well inside the track. On the plain 0 to 100 scale it lies far
            // outside.
            EXPECT_EQ(rhob.scaleMin, 1950.0f);  // a bulk density in K/M3
            EXPECT_EQ(rhob.scaleMax, 2950.0f);
            EXPECT_EQ(sflu.scaleType, kScaleLogarithmic);  // a shallow resistivity
            EXPECT_EQ(sflu.colorIndex, 2);
        } else {
            EXPECT_EQ(rhob.scaleMin, 0.0f);
            EXPECT_EQ(rhob.scaleMax, 100.0f);
            EXPECT_EQ(sflu.colorIndex, 0);
        }
    }
    // The saved document keeps the well items (in its optional record).
    r = RunCli("info " + Quote(dir / "auto.stv") + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    // j is filled anew here. The pointers well and traces and the reference comp were taken from
    // its earlier content and must not be used past this point, so the items are looked up again.
    ASSERT_TRUE(ParseJson(r.out, j, error)) << error;
    EXPECT_EQ(j.Find("well")->items.size(), 12u);
    EXPECT_EQ(j.Find("borehole_id")->text, "AAAAA_2");
}

// The header a LAS file brings stays with the document: info lists it from the saved
// document (text and JSON) and export las writes it back.
TEST(CliImportExport, WellHeaderTravelsThroughTheDocument) {
    test::CTempDir dir;
    const std::string las = std::string(SQ_CORPUS_DIR) + "/las/sample_2.0.las";
    const std::string stv = dir / "s.stv";
    ASSERT_EQ(RunCli("import las " + Quote(las) + " -o " + Quote(stv)).status, 0);
    Result r = RunCli("info " + Quote(stv) + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    CJsonValue j;
    std::string error;
    ASSERT_TRUE(ParseJson(r.out, j, error)) << error << r.out;
    ASSERT_EQ(j.Find("well")->items.size(), 12u);
    EXPECT_EQ(j.Find("well")->items[4].Find("value")->text, "ANY OIL COMPANY INC.");
    const CJsonValue* parameters = j.Find("parameters");
    ASSERT_TRUE(parameters);
    ASSERT_EQ(parameters->items.size(), 8u);
    EXPECT_EQ(parameters->items[1].Find("mnemonic")->text, "BHT");
    EXPECT_EQ(parameters->items[1].Find("unit")->text, "DEGC");
    // The value is kept as the text of the LAS file, trailing zeros included. Storing it as a
    // number would lose them and change the exported line checked below.
    EXPECT_EQ(parameters->items[1].Find("value")->text, "35.5000");
    EXPECT_EQ(parameters->items[1].Find("description")->text, "BOTTOM HOLE TEMPERATURE");
    EXPECT_EQ(j.Find("traces")->items[1].Find("description")->text, "3  BULK DENSITY");

    r = RunCli("info " + Quote(stv));
    ASSERT_EQ(r.status, 0) << r.out;
    // The unit follows the dot directly and two blanks come before the value. COMP has no unit, so
    // its dot is followed by the blanks at once, while BHT reads BHT.DEGC.
    EXPECT_NE(r.out.find("Well item:    COMP.  ANY OIL COMPANY INC. : COMPANY\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Parameter:    BHT.DEGC  35.5000 : BOTTOM HOLE TEMPERATURE\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("      description: 3  BULK DENSITY\n"), std::string::npos) << r.out;

    const std::string out = dir / "s.las";
    ASSERT_EQ(RunCli("export las " + Quote(stv) + " -o " + Quote(out)).status, 0);
    const std::string text = test::ReadFile(out);
    // The line break at the front ties each match to the start of a line. The value starts in
    // column 11 and the colon stands in column 38: 10 + 20 characters of the company name + 7
    // blanks = 37. BHT gets a blank before its dot, which keeps the dot in column 5.
    EXPECT_NE(text.find("\r\nCOMP.     ANY OIL COMPANY INC.       :COMPANY\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n~P\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nBHT .DEGC 35.5000                    :BOTTOM HOLE TEMPERATURE\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("          : 3  BULK DENSITY\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nPROV.     ALBERTA                    :PROVINCE\r\n"), std::string::npos) << text;
}
