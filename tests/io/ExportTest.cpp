/*
 * Exports documents as text tables, LAS files and image listings, and compares the files with
 * exact lines or with what comes back on import. Helpers build line traces, split the output at
 * its line ends and format the expected rows. Without options the rows are the stored depths of
 * the line traces, while a step in the options asks for a resample grid over the whole depth
 * range. Text tables run downwards and LAS files upwards. Failures must return false, leave one
 * message in the sink and leave no partial file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "IoTestUtil.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/ExportCommon.h"
#include "io/ImageExport.h"
#include "io/LasExport.h"
#include "io/LasImport.h"
#include "io/TextExport.h"
#include "io/TextUtil.h"
#include "io/TraceSampler.h"
#include "support/TestTraces.h"

using namespace sq;

namespace {

// Depths are given in the trace's own unit and converted to the canonical one before the trace is
// built. The samples are passed by value, so the caller's vector keeps its original depths.
CLineTrace* AddLine(CStrataquillDoc& doc, const std::string& name, const std::string& units, int32_t unit,
                    std::vector<std::pair<float, float>> samples) {
    for (auto& [d, v] : samples) d = ToCanonical(unit, d);
    return test::AddLine(doc, test::MakeLine(name, units, samples, unit));
}

// Only "\r\n" ends a line, so a lone "\n" would stay inside a line and make a comparison fail. A
// final line end adds no empty line, and an unterminated rest is kept as a line of its own.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t k = text.find("\r\n", start);
        if (k == std::string::npos) {
            if (start < text.size()) out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, k - start));
        start = k + 2;
    }
}

// A data row: each field right-aligned in 14 characters and followed by five spaces.
std::string Row(const std::vector<std::string>& fields) {
    std::string out;
    // The size check keeps the unsigned subtraction from wrapping; a field longer than 14
    // characters is written whole.
    for (const auto& f : fields) out += std::string(f.size() < 14 ? 14 - f.size() : 0, ' ') + f + "     ";
    return out;
}

}  // namespace

TEST(IoTextExport, HeaderRowsAndColumns) {
    CStrataquillDoc doc;
    // The rows are the union of the two logs' depths, each log's value at its own
    // depths and -9999.99 elsewhere.
    AddLine(doc, "Gamma Ray", "API units", kMeters, {{0, 10}, {1, 20}, {2, 30}, {3, 40}});
    // Both logs have a sample at depth 3, so eight samples give seven rows, and the row at 3 holds
    // 40 and 5 together.
    AddLine(doc, "Caliper", "in", kMeters, {{3, 5}, {3.5f, 6}, {4, 7}, {4.5f, 8}});
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportText(doc, dir / "out.txt", sink));
    EXPECT_TRUE(sink.entries.empty());
    std::string text = test::ReadFile(dir / "out.txt");
    auto lines = Lines(text);
    ASSERT_GE(lines.size(), 3u);
    // Blanks inside names and units turn into underscores, so a column heading stays a single
    // word.
    EXPECT_EQ(lines[0], "\"Depth\"     \"Gamma_Ray\"     \"Caliper\"     ");
    EXPECT_EQ(lines[1], "\"Meters\"     \"API_units\"     \"in\"     ");
    const std::vector<std::string> rows = {
        Row({"0", "10", "-9999.99"}),       Row({"1", "20", "-9999.99"}), Row({"2", "30", "-9999.99"}),
        Row({"3", "40", "5"}),              Row({"3.5", "-9999.99", "6"}), Row({"4", "-9999.99", "7"}),
        Row({"4.5", "-9999.99", "8"}),
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), rows);
    // Lines() hides whether the last row is terminated, so this is checked on the raw text.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(IoTextExport, FeetWordAndNoLineTraces) {
    CStrataquillDoc doc;
    AddLine(doc, "A", "x", kFeet, {{10, 1}, {11, 2}});
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportText(doc, dir / "f.txt", sink));
    EXPECT_EQ(Lines(test::ReadFile(dir / "f.txt"))[1], "\"Feet\"     \"x\"     ");

    // A document with only an image trace has nothing for either table. The refusal has to come
    // without a file being left behind.
    CStrataquillDoc images;
    images.AddTrace(std::make_unique<CImageTrace>("W", 0.0f, 100.0f, ""), kImageTraceKind, 0);
    for (auto exporter : {&ExportText, &ExportLas}) {
        CRecordingSink s;
        // A call through a function pointer has no default arguments, so the options are passed
        // explicitly.
        EXPECT_FALSE(exporter(images, dir / "none.txt", s, {}));
        ASSERT_EQ(s.entries.size(), 1u);
        EXPECT_EQ(s.entries[0].text, "Error: No line traces present to export.");
        EXPECT_FALSE(std::filesystem::exists(dir / "none.txt"));
    }
}

TEST(IoLasExport, ExactLayout) {
    CStrataquillDoc doc;
    doc.title = "file-name";
    doc.header.boreholeId = "Well 12";
    // The sample at 101.5 holds NullValue but its depth still counts: it becomes the start depth
    // and gets a row of its own.
    AddLine(doc, "Gamma Ray", "gapi", kMeters, {{100, 1}, {100.5f, 2}, {101, 3}, {101.5f, NullValue}});
    // This log has a single sample, so its column is -9999.99 in every row but the one at 100.
    AddLine(doc, "dt", "us/ft", kMeters, {{100, 50}});
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportLas(doc, dir / "w.las", sink));
    // The file runs from the bottom up, which is why STRT is the deeper end, 101.5, and STEP is
    // negative. Curve names are written in capitals with underscores, while the description after
    // the colon keeps the original name.
    auto lines = Lines(test::ReadFile(dir / "w.las"));
    const std::vector<std::string> head = {
        "~V",
        "VERS .               2.0 :   CWLS log ASCII Standard -VERSION 2.0",
        "WRAP.                NO  :   One line per depth step",
        "~W",
        "STRT.M                101.5          :START DEPTH",
        "STOP.M                  100          :STOP DEPTH",
        "STEP.M                 -0.5          :STEP",
        "NULL.            -9999.99            :NULL VALUE",
        "COMP.                                :COMPANY",
        "WELL.     WELL 12                    :WELL",
        "FLD .                                :FIELD",
        "LOC .                                :LOCATION",
        "PROV.                                :PROVINCE",
        "SRVC.                                :SERVICE COMPANY",
        "DATE.                                :LOG DATE",
        "UWI .                                :UNIQUE WELL ID",
        "~C",
        "DEPT.M                   : DEPTH",
        "GAMMA_RAY.gapi                : Gamma Ray",
        "DT.us/ft               : dt",
        "~A",
    };
    ASSERT_GT(lines.size(), head.size());
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
    EXPECT_EQ(lines[9].find(':'), 37u);  // column 38
    // Rows from the bottom up, the samples as stored.
    const std::vector<std::string> rows(lines.begin() + static_cast<long>(head.size()), lines.end());
    const std::vector<std::string> want = {
        Row({"101.5", "-9999.99", "-9999.99"}),
        Row({"101", "3", "-9999.99"}),
        Row({"100.5", "2", "-9999.99"}),
        Row({"100", "1", "50"}),
    };
    EXPECT_EQ(rows, want);

    // Feet, and a title longer than the field.
    CStrataquillDoc feet;
    // A name longer than its field is not cut; the colon moves to the right instead of staying in
    // column 38.
    feet.header.boreholeId = "a very long borehole title of many words";
    AddLine(feet, "A", "", kFeet, {{10, 1}, {20, 2}});
    ASSERT_TRUE(ExportLas(feet, dir / "f.las", sink));
    lines = Lines(test::ReadFile(dir / "f.las"));
    EXPECT_EQ(lines[4], "STRT.FT                  20          :START DEPTH");
    EXPECT_EQ(lines[9], "WELL.     A VERY LONG BOREHOLE TITLE OF MANY WORDS:WELL");
    EXPECT_EQ(lines[17], "DEPT.FT                  : DEPTH");
    EXPECT_EQ(lines[18], "A.                    : A");
}

// On a resample grid, an image trace deeper than the line traces extends the rows; the
// stored rows are the line traces' own.
TEST(IoLasExport, ImageTraceExtendsTheGrid) {
    CStrataquillDoc doc;
    AddLine(doc, "A", "x", kMeters, {{0, 1}, {1, 2}});
    auto image = std::make_unique<CImageTrace>("W", 0.0f, 100.0f, "");
    image->AppendVector(0.0f, {1, 2});
    image->AppendVector(3.0f, {1, 2});
    doc.AddTrace(std::move(image), kImageTraceKind, 1);
    test::CTempDir dir;
    CRecordingSink sink;
    CLineExportOptions grid;
    // Setting a step switches from stored depths to a grid. With a step of 1 over 0 to 3 this
    // gives four rows, and the rows at 2 and 3 lie beyond the line trace.
    grid.step = 1.0;
    ASSERT_TRUE(ExportText(doc, dir / "t.txt", sink, grid));
    auto lines = Lines(test::ReadFile(dir / "t.txt"));
    EXPECT_EQ(lines[0], "\"Depth\"     \"A\"     ");
    // Rows down to the image trace's bottom (3).
    EXPECT_EQ(lines.size(), 2u + 4u);
    EXPECT_EQ(lines.back(), Row({"3", "-9999.99"}));
    ASSERT_TRUE(ExportText(doc, dir / "t.txt", sink));
    // With default options the image trace adds nothing, and the two stored samples give two rows.
    EXPECT_EQ(Lines(test::ReadFile(dir / "t.txt")).size(), 2u + 2u);
}

TEST(IoExport, UnwritablePathLeavesNothing) {
    CStrataquillDoc doc;
    AddLine(doc, "A", "x", kMeters, {{0, 1}, {1, 2}});
    auto image = std::make_unique<CImageTrace>("W", 0.0f, 100.0f, "");
    image->AppendVector(0.0f, {1});
    doc.AddTrace(std::move(image), kImageTraceKind, 1);
    // The image trace has to be selected, or ExportImageAscii would stop at its selection message
    // and never try to create the file.
    doc.header.Select(1);
    test::CTempDir dir;
    // Three ways to fail: a folder that does not exist, a path that is itself a folder, and an
    // empty path.
    for (const std::string& path : {dir / "no-such-folder/out.txt", dir.Path(), std::string()}) {
        CRecordingSink a, b, c;
        EXPECT_FALSE(ExportText(doc, path, a));
        EXPECT_FALSE(ExportLas(doc, path, b));
        EXPECT_FALSE(ExportImageAscii(doc, path, c));
        for (auto* s : {&a, &b, &c}) {
            ASSERT_EQ(s->entries.size(), 1u) << path;
            // rfind with position 0 tests for a prefix. The reason after it comes from the system
            // and differs between the three paths, so it is left open.
            EXPECT_EQ(s->entries[0].text.rfind("Error: unable to create file. \"" + path + "\": ", 0), 0u)
                << s->entries[0].text;
        }
    }
    // Nothing may remain after the failures, not even a temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // An existing file is replaced whole.
    test::WriteFile(dir / "old.txt", std::string(100000, 'x'));
    CRecordingSink sink;
    ASSERT_TRUE(ExportText(doc, dir / "old.txt", sink));
    EXPECT_EQ(test::ReadFile(dir / "old.txt").substr(0, 7), "\"Depth\"");
    // The folder holds the replaced file and nothing else, so no temporary file stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // A link is written through.
    std::filesystem::create_symlink(dir / "old.txt", dir / "link.txt");
    test::WriteFile(dir / "old.txt", "x");
    ASSERT_TRUE(ExportText(doc, dir / "link.txt", sink));
    // The link must still be a link afterwards: putting a new file in its place would leave
    // old.txt with its "x".
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(test::ReadFile(dir / "old.txt").substr(0, 7), "\"Depth\"");
}

TEST(IoExport, FullDiskReportsAndLeavesNoPartialFile) {
    // On Linux this device accepts being opened but fails every write for lack of space, so the
    // error turns up after the file was opened. Systems without it skip the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    CStrataquillDoc doc;
    AddLine(doc, "A", "x", kMeters, {{0, 1}, {1, 2}});
    CRecordingSink sink;
    EXPECT_FALSE(ExportText(doc, "/dev/full", sink));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, CRecordingSink::Kind::Warn);
    // The message differs from the one for a file that cannot be created, because here the opening
    // succeeded and the writing failed.
    EXPECT_EQ(sink.entries[0].text, "File I/O Error: \"/dev/full\": No space left on device");
}

// Export LAS, import it: the same traces, units and values at the grid depths.
TEST(IoLasExport, RoundTrip) {
    for (int32_t unit : {kMeters, kFeet}) {
        CStrataquillDoc doc;
        doc.title = "rt";
        std::vector<std::pair<float, float>> a, b;
        // Every seventh sample, starting with i = 3, is NullValue, so missing values make the
        // round trip along with present ones.
        for (int i = 0; i <= 40; ++i) a.push_back({100.0f + i * 0.5f, i % 7 == 3 ? NullValue : 1.25f * i});
        for (int i = 0; i <= 40; ++i) b.push_back({100.0f + i * 0.5f, -2.5f * i});
        AddLine(doc, "GR", "GAPI", unit, a);
        AddLine(doc, "Sonic Slow", "US/FT", unit, b);
        test::CTempDir dir;
        CRecordingSink sink;
        ASSERT_TRUE(ExportLas(doc, dir / "rt.las", sink));
        CStrataquillDoc back;
        ASSERT_TRUE(ImportLas(back, dir / "rt.las", sink));
        EXPECT_TRUE(sink.entries.empty());
        ASSERT_EQ(back.TraceCount(), 2u);
        EXPECT_EQ(back.TraceAt(0)->name, "GR");
        // The export writes names in capitals with underscores, so the original "Sonic Slow" does
        // not come back.
        EXPECT_EQ(back.TraceAt(1)->name, "SONIC_SLOW");
        EXPECT_EQ(back.TraceAt(1)->units, "US/FT");
        EXPECT_EQ(back.TraceAt(0)->verticalUnit, unit);
        for (size_t t = 0; t < 2; ++t) {
            auto* src = dynamic_cast<const CLineTrace*>(doc.TraceAt(t));
            auto* got = dynamic_cast<const CLineTrace*>(back.TraceAt(t));
            // All 41 samples must return; without this a shorter import would pass the loop below
            // on fewer comparisons.
            ASSERT_GT(got->SampleCount(), 40u);
            for (size_t i = 0; i < got->SampleCount(); ++i) {
                float d = got->DepthAt(i);
                // The value is looked up at the depth that came back, which may differ slightly
                // from the stored one after being written with few decimals. The tolerance grows
                // with the value for that reason: at -100 it is about 0.1.
                float want = src->ValueAtDepth(d);
                if (IsNull(want)) EXPECT_EQ(got->values[i], NullValue);
                else EXPECT_NEAR(got->values[i], want, 1e-4 + 1e-3 * std::fabs(want)) << d;
            }
        }
    }
}

// The export's sampler gives exactly what ValueAtDepth gives, for grids in both
// directions, curves and point data, duplicates and gaps.
TEST(IoTraceSampler, MatchesValueAtDepth) {
    // The seed is fixed, so a round that fails comes up again with the same traces on the next
    // run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> step(0.0f, 1.0f);
    for (int round = 0; round < 300; ++round) {
        CLineTrace t;
        t.verticalUnit = round % 3 == 0 ? kFeet : kMeters;
        t.pointData = round % 4 == 1;
        // The count may be 0, so empty traces are covered as well.
        int n = static_cast<int>(rng() % 60);
        float d = 10.0f;
        for (int i = 0; i < n; ++i) {
            // One sample in ten on average repeats the depth before it and one in ten jumps by 5.
            // The others advance by 0.1 to 0.3, so the jump stands out clearly as a gap.
            int kind = static_cast<int>(rng() % 10);
            if (kind == 0) d += 0.0f;           // duplicate
            else if (kind == 1) d += 5.0f;      // gap
            else d += 0.1f + step(rng) * 0.2f;
            t.AppendSample(d, i % 9 == 4 ? NullValue : static_cast<float>(i));
        }
        // The sweeps begin and end one unit outside the samples, so that lookups beyond both ends
        // are compared too.
        const float top = t.FirstDepth() - 1.0f, bottom = t.LastDepth() + 1.0f;
        const float gridStep = 0.01f + step(rng) * 0.2f;
        // Each sweep has its own sampler and moves in one direction only, as the text export does
        // downwards and the LAS export upwards.
        CTraceSampler down(t), up(t);
        for (float g = top; g <= bottom; g += gridStep) ASSERT_EQ(down.ValueAtDepth(g), t.ValueAtDepth(g)) << round;
        for (float g = bottom; g >= top; g -= gridStep) ASSERT_EQ(up.ValueAtDepth(g), t.ValueAtDepth(g)) << round;
        // The sweeps rarely hit a stored depth exactly. This pass asks for those depths
        // themselves, including repeated ones, where the sampler has to pick the same sample as
        // ValueAtDepth.
        CTraceSampler exact(t);
        for (size_t i = 0; i < t.SampleCount(); ++i)
            ASSERT_EQ(exact.ValueAtDepth(t.DepthAt(i)), t.ValueAtDepth(t.DepthAt(i))) << round;
    }
}

TEST(IoImageExport, LineFormat) {
    CStrataquillDoc doc;
    AddLine(doc, "A", "x", kMeters, {{0, 1}});
    auto image = std::make_unique<CImageTrace>("W", 0.0f, 100.0f, "");
    image->verticalUnit = kMeters;
    image->AppendVector(12.5f, {0, 2047, 65535});
    // An empty vector contributes its depth but no values and no line end, so in the expected text
    // the depth of the next vector follows on the same line.
    image->AppendVector(12.75f, {});
    image->AppendVector(1234567.0f, {7});
    doc.AddTrace(std::move(image), kImageTraceKind, 1);
    // The line trace is selected as well. Only image traces count for this export, so the
    // selection still names exactly one.
    doc.header.Select(0);
    doc.header.Select(1);
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportImageAscii(doc, dir / "w.dat", sink));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(test::ReadFile(dir / "w.dat"),
              "   12.500,     0,  2047, 65535\r\n"
              "   12.750, 1234567.000,     7\r\n");

    auto empty = std::make_unique<CImageTrace>("E", 0.0f, 100.0f, "");
    doc.AddTrace(std::move(empty), kImageTraceKind, 1);
    // Without clearing, the first image trace would still be selected and the export would refuse
    // two of them.
    doc.header.ClearSelections();
    doc.header.Select(2);
    ASSERT_TRUE(ExportImageAscii(doc, dir / "e.dat", sink));
    // An image trace without vectors is no error: the export succeeds and the file is empty.
    EXPECT_EQ(test::ReadFile(dir / "e.dat"), "");
}

TEST(IoImageExport, SelectionMessages) {
    CStrataquillDoc doc;
    AddLine(doc, "A", "x", kMeters, {{0, 1}});
    doc.AddTrace(std::make_unique<CImageTrace>("W1", 0.0f, 100.0f, ""), kImageTraceKind, 1);
    doc.AddTrace(std::make_unique<CImageTrace>("W2", 0.0f, 100.0f, ""), kImageTraceKind, 1);
    test::CTempDir dir;
    struct Case {
        std::vector<size_t> selected;
        const char* message;
    };
    // Trace 0 is the line trace and is ignored in the count. Selecting it alone is therefore the
    // same as selecting nothing, and adding it to both images changes nothing.
    const Case cases[] = {
        {{}, "Error: No image trace selected for export."},
        {{0}, "Error: No image trace selected for export."},
        {{1, 2}, "Error: Only one image trace must be selected for export."},
        {{0, 1, 2}, "Error: Only one image trace must be selected for export."},
    };
    for (const auto& c : cases) {
        doc.header.ClearSelections();
        for (size_t i : c.selected) doc.header.Select(i);
        CRecordingSink sink;
        EXPECT_FALSE(ExportImageAscii(doc, dir / "x.dat", sink));
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, c.message);
        EXPECT_FALSE(std::filesystem::exists(dir / "x.dat"));
    }
}

// A resample grid: the row at the far end of the range must not be lost when rounding
// carries it past the end.
TEST(IoExport, EndRowSurvivesRounding) {
    CStrataquillDoc doc;
    AddLine(doc, "A", "x", kMeters, {{1669.75f, 1}, {1669.875f, 2}, {1670.0f, 3}});
    CStrataquillDoc longLog;
    std::vector<std::pair<float, float>> samples;
    // 0.05 has no exact binary form, so these depths carry rounding errors that a grid summed up
    // step by step need not share. The last sample, i = 120, lies at 18 and is the row that could
    // get lost.
    for (int i = 0; i <= 120; ++i) samples.push_back({12.0f + 0.05f * static_cast<float>(i), static_cast<float>(i)});
    AddLine(longLog, "C", "z", kMeters, samples);
    test::CTempDir dir;
    CRecordingSink sink;
    CLineExportOptions eighth, twentieth;
    eighth.step = 0.125;
    twentieth.step = 0.05;
    ASSERT_TRUE(ExportText(doc, dir / "t.txt", sink, eighth));
    auto text = Lines(test::ReadFile(dir / "t.txt"));
    EXPECT_EQ(text.back(), Row({"1670", "3"}));
    ASSERT_TRUE(ExportLas(doc, dir / "t.las", sink, eighth));
    auto las = Lines(test::ReadFile(dir / "t.las"));
    // The LAS grid runs upwards, so its far end is the top sample at 1669.75, where the text table
    // ends at 1670.
    EXPECT_EQ(las.back(), Row({"1669.75", "1"}));
    ASSERT_TRUE(ExportText(longLog, dir / "l.txt", sink, twentieth));
    // The same log is checked at both ends: 18 with value 120 for the text table, 12 with value 0
    // for the LAS file.
    EXPECT_EQ(Lines(test::ReadFile(dir / "l.txt")).back(), Row({"18", "120"}));
    ASSERT_TRUE(ExportLas(longLog, dir / "l.las", sink, twentieth));
    EXPECT_EQ(Lines(test::ReadFile(dir / "l.las")).back(), Row({"12", "0"}));
    // A range that ends at zero: the LAS grid comes up to it from below.
    CStrataquillDoc fromZero;
    AddLine(fromZero, "D", "w", kMeters, {{0.0f, 5}, {0.125f, 6}, {0.25f, 7}});
    ASSERT_TRUE(ExportLas(fromZero, dir / "z.las", sink, eighth));
    EXPECT_EQ(Lines(test::ReadFile(dir / "z.las")).back(), Row({"0", "5"}));
    EXPECT_TRUE(sink.entries.empty());
}

// A resample grid whose tiny step spans a long range would export far more rows than
// the document has data: the user is asked first (the command line answers No), and a
// step lost in the precision of the depths fails instead of ending the table early.
TEST(ExportBounds, HugeGridsAskAndStalledGridsFail) {
    using ExportFn = bool (*)(const CStrataquillDoc&, const std::string&, CMessageSink&, const CLineExportOptions&);
    CLineExportOptions tiny;
    tiny.step = 0.01;
    for (ExportFn exportFn : {ExportFn(ExportText), ExportFn(ExportLas)}) {
        test::CTempDir dir;
        const std::string out = dir / "out.txt";
        {
            CStrataquillDoc doc;
            std::vector<std::pair<float, float>> near;
            for (int i = 0; i < 100; ++i) near.push_back({0.01f * float(i), 1.0f});
            AddLine(doc, "A", "API", kMeters, near);
            // One sample at 1000000 stretches the range: with steps of 0.01 that makes about 100
            // million rows for 101 stored samples.
            AddLine(doc, "B", "API", kMeters, {{1000000.0f, 2.0f}});
            CRecordingSink sink;  // answers No
            EXPECT_FALSE(exportFn(doc, out, sink, tiny));
            ASSERT_EQ(sink.entries.size(), 1u);
            EXPECT_EQ(sink.entries[0].kind, CRecordingSink::Kind::Ask);
            // Only the leading digits of the row count are compared, so it may end in one row more
            // or less.
            EXPECT_NE(sink.entries[0].text.find("The export would write 1000000"), std::string::npos)
                << sink.entries[0].text;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        {
            CStrataquillDoc doc;
            // Near 1000000 neighbouring floats are 0.0625 apart, so adding 0.01 rounds back to the
            // same depth and the grid never advances. The range is just 10, about 1000 rows, so
            // the failure comes without the question about size.
            AddLine(doc, "A", "API", kMeters, {{1000000.0f, 1.0f}, {1000000.0f, 1.0f}, {1000000.0625f, 1.0f}});
            AddLine(doc, "B", "API", kMeters, {{1000010.0f, 2.0f}});
            CRecordingSink sink;
            EXPECT_FALSE(exportFn(doc, out, sink, tiny));
            EXPECT_EQ(sink.Texts(), std::vector<std::string>{kGridStalled});
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

// A regularly sampled 0.1 m log exports its own depths and values: read back, every
// sample is the one stored (the grid no longer drifts by the mean step).
TEST(IoTextExport, RegularLogRoundTripsValueForValue) {
    CStrataquillDoc doc;
    std::vector<std::pair<float, float>> samples;
    // The depths are computed from the index and not summed up, so each is off by rounding alone
    // and the errors do not build up along the log.
    for (int i = 0; i <= 1000; ++i) samples.push_back({5.0f + 0.1f * float(i), float(i % 97) * 1.25f});
    CLineTrace* t = AddLine(doc, "GR", "API", kMeters, samples);
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportText(doc, dir / "r.txt", sink));
    auto lines = Lines(test::ReadFile(dir / "r.txt"));
    ASSERT_EQ(lines.size(), 2u + t->SampleCount());
    for (size_t i = 0; i < t->SampleCount(); ++i) {
        std::istringstream row(lines[2 + i]);
        double d = 0, v = 0;
        row >> d >> v;
        // The printed decimals must identify the stored float exactly. Near 105 neighbouring
        // floats are about 7.6e-6 apart, so six decimals are enough.
        EXPECT_EQ(static_cast<float>(d), t->DepthAt(i)) << i;
        EXPECT_EQ(static_cast<float>(v), t->values[i]) << i;
    }
}

namespace {

// `back` holds the samples of `want` as a LAS file (3 decimals of depth, 4 of value)
// gives them back: every depth and every present value within those decimals.
void ExpectSameSamples(const CLineTrace& want, const CLineTrace& back, const std::string& what) {
    ASSERT_EQ(back.SampleCount(), want.SampleCount()) << what;
    for (size_t i = 0; i < want.SampleCount(); ++i) {
        const float d = want.DepthAt(i);
        // The distance to the next float grows with depth, about 0.0005 near 4600. The depth
        // tolerance adds four of these to half a unit of the third decimal, to allow for storage
        // and unit conversion.
        const double ulp = double(std::nextafter(std::fabs(d), INFINITY)) - double(std::fabs(d));
        ASSERT_NEAR(back.DepthAt(i), d, 5e-4 + 4 * ulp) << what << " sample " << i;
        const float v = want.values[i];
        if (IsNull(v)) ASSERT_EQ(back.values[i], NullValue) << what << " at " << d;
        else ASSERT_NEAR(back.values[i], v, 5e-5 + 1e-6 * std::fabs(v)) << what << " at " << d;
    }
}

}  // namespace

// A regularly sampled log exports every one of its samples as a row, top and bottom,
// at its own depths, even where single-precision storage moves the depths off the
// grid of the mean step (0.1524 m steps near 4600 m), beside a gap of missing values.
TEST(IoLasExport, RegularLogKeepsEverySample) {
    struct Case {
        const char* what;
        int32_t unit;
        double first, step;
        int count;
    };
    const Case cases[] = {
        {"0.1524 m steps near 4600 m", kMeters, 4500.0, 0.1524, 2000},
        {"0.1524 m steps from 81 m", kMeters, 81.0, 0.1524, 47988},
        {"0.5 ft steps in feet", kFeet, 9000.0, 0.5, 3000},
        {"0.0254 m steps", kMeters, 1234.5, 0.0254, 5000},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        doc.title = "regular";
        std::vector<std::pair<float, float>> facies, den;
        for (int i = 0; i < c.count; ++i) {
            // The sum is done in double and narrowed once, so the depths are as regular as float
            // storage permits. What remains is the rounding that shifts them off an exact grid.
            const float d = static_cast<float>(c.first + i * c.step);
            // Ten samples in a row, 700 to 709, are missing in both logs. Their depths must still
            // appear as rows.
            const bool gap = i >= 700 && i < 710;
            facies.push_back({d, gap ? NullValue : float(i % 9)});
            // The samples on either side of the gap, 699 and 710, hold 2.4206, which needs all
            // four decimals. A row shifted by one sample there would show a null in place of a
            // value or the reverse.
            den.push_back({d, i == 699 || i == 710 ? 2.4206f : gap ? NullValue : 2.0f + float(i % 50) * 0.01f});
        }
        const CLineTrace* f = AddLine(doc, "FACIES", "", c.unit, facies);
        const CLineTrace* r = AddLine(doc, "DEN", "G/C3", c.unit, den);
        test::CTempDir dir;
        CRecordingSink sink;
        ASSERT_TRUE(ExportLas(doc, dir / "r.las", sink)) << c.what;
        const auto lines = Lines(test::ReadFile(dir / "r.las"));
        // Data begin on the line after "~A". If that line were missing, head would exceed the
        // number of lines, the subtraction below would wrap and the count check would fail.
        const size_t head = static_cast<size_t>(std::find(lines.begin(), lines.end(), "~A") - lines.begin()) + 1;
        // Both logs share their depths, so there is exactly one row for each sample.
        ASSERT_EQ(lines.size() - head, static_cast<size_t>(c.count)) << c.what;
        CStrataquillDoc back;
        ASSERT_TRUE(ImportLas(back, dir / "r.las", sink)) << c.what;
        EXPECT_TRUE(sink.entries.empty()) << c.what;
        ASSERT_EQ(back.TraceCount(), 2u);
        ExpectSameSamples(*f, dynamic_cast<const CLineTrace&>(*back.TraceAt(0)), c.what);
        ExpectSameSamples(*r, dynamic_cast<const CLineTrace&>(*back.TraceAt(1)), c.what);

        // The text table likewise, with 6 decimals.
        ASSERT_TRUE(ExportText(doc, dir / "r.txt", sink));
        const auto rows = Lines(test::ReadFile(dir / "r.txt"));
        ASSERT_EQ(rows.size(), 2u + static_cast<size_t>(c.count)) << c.what;
        for (size_t i = 0; i < f->SampleCount(); ++i) {
            std::istringstream row(rows[2 + i]);
            double d = 0, v = 0;
            row >> d >> v;
            // The depth as the text import reads it back (feet: float times 0.3048).
            const float stored = c.unit == kFeet ? static_cast<float>(d) * 0.3048f : static_cast<float>(d);
            // Exact equality is asked here, unlike in the LAS comparison, because six decimals are
            // enough to give the stored float back.
            ASSERT_EQ(stored, f->depths[i]) << c.what << " " << i;
            ASSERT_EQ(static_cast<float>(v), f->values[i]) << c.what << " " << i;
        }
    }
}

// Logs that reach beyond each other give rows at every depth of either, never a depth
// that none holds; an irregular log keeps its own depths.
TEST(IoTextExport, RowsBeyondTheFirstLogAndIrregularLogs) {
    CStrataquillDoc doc;
    AddLine(doc, "A", "x", kMeters, {{10.1f, 1}, {10.2f, 2}, {10.3f, 3}});
    // One sample of B lies above A and one below. The rows must be these five depths, with nothing
    // filled in between 9.85 and 10.1.
    AddLine(doc, "B", "y", kMeters, {{9.85f, 7}, {10.55f, 8}});
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportText(doc, dir / "a.txt", sink));
    std::vector<double> depths;
    const auto rows = Lines(test::ReadFile(dir / "a.txt"));
    for (size_t i = 2; i < rows.size(); ++i) depths.push_back(std::stod(rows[i]));
    // The comparison is exact: the file must say 9.85, and not the longer decimal expansion of the
    // float nearest to it.
    const std::vector<double> want = {9.85, 10.1, 10.2, 10.3, 10.55};
    EXPECT_EQ(depths, want);

    CStrataquillDoc irregular;
    // There is no sample at 2. The default export must go from 1 straight to 3 and not add an
    // interpolated row.
    AddLine(irregular, "C", "x", kMeters, {{0, 0}, {1, 1}, {3, 3}, {4, 4}});
    ASSERT_TRUE(ExportText(irregular, dir / "i.txt", sink));
    const auto lines = Lines(test::ReadFile(dir / "i.txt"));
    ASSERT_EQ(lines.size(), 2u + 4u);
    EXPECT_EQ(lines[3], Row({"1", "1"}));
    EXPECT_EQ(lines[4], Row({"3", "3"}));
    EXPECT_EQ(lines[5], Row({"4", "4"}));
}

TEST(IoLasExport, WellLineNamesTheTitleWithoutABoreholeId) {
    CStrataquillDoc doc;
    doc.title = "North 7";
    AddLine(doc, "A", "x", kMeters, {{1, 1}, {2, 2}});
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportLas(doc, dir / "w.las", sink));
    // An empty borehole id lets the document title take the WELL field, in capitals. Once an id is
    // set it takes precedence, as the second export shows.
    EXPECT_EQ(Lines(test::ReadFile(dir / "w.las"))[9], "WELL.     NORTH 7                    :WELL");
    doc.header.boreholeId = "BH-2";
    ASSERT_TRUE(ExportLas(doc, dir / "w.las", sink));
    EXPECT_EQ(Lines(test::ReadFile(dir / "w.las"))[9], "WELL.     BH-2                       :WELL");
}

// Every LAS file of the test data: import, export, import again gives the same traces
// (names as the export writes them), depths and values.
TEST(IoLasExport, TestFilesRoundTrip) {
    const std::string folder = std::string(SQ_CORPUS_DIR) + "/las/";
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        // The extension is compared exactly, so files ending in ".LAS" are not part of this run.
        if (e.path().extension() != ".las") continue;
        const std::string name = e.path().filename().string();
        CStrataquillDoc doc;
        CRecordingSink sink;
        if (!ImportLas(doc, e.path().string(), sink)) continue;  // a file without curves
        size_t samples = 0;
        for (const auto& t : doc.traces) samples += t->SampleCount();
        // A document whose traces hold no samples would have no rows to compare, so it is not
        // counted either.
        if (samples == 0) continue;  // header only: nothing to write
        ++files;
        test::CTempDir dir;
        ASSERT_TRUE(ExportLas(doc, dir / "out.las", sink)) << name;
        CStrataquillDoc back;
        ASSERT_TRUE(ImportLas(back, dir / "out.las", sink)) << name;
        ASSERT_EQ(back.TraceCount(), doc.TraceCount()) << name;
        for (size_t t = 0; t < doc.TraceCount(); ++t) {
            const auto& want = dynamic_cast<const CLineTrace&>(*doc.TraceAt(t));
            const auto& got = dynamic_cast<const CLineTrace&>(*back.TraceAt(t));
            // The expected name goes through the same changes as in the export: capitals first,
            // then underscores for blanks. Units keep their case and have only their blanks
            // replaced.
            EXPECT_EQ(got.name, SpacesToUnderscores(ToUpper(want.name))) << name;
            EXPECT_EQ(got.units, SpacesToUnderscores(want.units)) << name;
            EXPECT_EQ(got.verticalUnit, want.verticalUnit) << name;
            ExpectSameSamples(want, got, name + " " + want.name);
        }
    }
    EXPECT_GE(files, 20u);  // the round trip ran over the files, not past them
}
