#include <gtest/gtest.h>

#include <cmath>

#include "IoTestUtil.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LineReader.h"
#include "io/TextExport.h"
#include "io/TextImport.h"
#include "support/TestTraces.h"

using namespace sq;

namespace {

void Read(CStrataquillDoc& doc, const std::string& text, int choice = 0, int* asked = nullptr) {
    CMemorySource src(text);
    CFixedImportDataChoice chooser(choice);
    ReadTextTable(doc, src, chooser);
    if (asked) *asked = chooser.asked;
}

const CLineTrace& Line(const CStrataquillDoc& doc, size_t i) {
    auto* t = dynamic_cast<const CLineTrace*>(doc.TraceAt(i));
    if (!t) throw std::runtime_error("not a line trace");
    return *t;
}

}  // namespace

TEST(IoTextImport, NamesUnitsAndPresentationLines) {
    CStrataquillDoc doc;
    Read(doc,
         "\"A comment line in quotes\"\n"
         "Depth, \"Gamma\", Res, Cal, Sp\n"
         "D: 0 0.5 0 0\n"
         "T: 18xx 16xx 9xx 12xx\n"
         "L: -5 1 2 3\n"
         "R: 150 2 3 4\n"
         "X: 3pt 4pt 1pt\n"
         "S: 0 1 0\n"
         "MTRS API ohm-m in mV\n"
         "\n"
         "10 1 2 3 4\n"
         "11 5 6 7 8 99 99\n");
    ASSERT_EQ(doc.TraceCount(), 4u);
    const auto& g = Line(doc, 0);
    EXPECT_EQ(g.name, "Gamma");
    EXPECT_EQ(g.units, "API");
    EXPECT_EQ(g.verticalUnit, kMeters);
    EXPECT_EQ(g.scaleMin, -5.0f);
    EXPECT_EQ(g.scaleMax, 150.0f);
    EXPECT_EQ(g.penWidth, 3);
    EXPECT_EQ(g.penStyle, 0);
    EXPECT_EQ(Line(doc, 1).penWidth, 4);
    EXPECT_EQ(Line(doc, 1).penStyle, 1);
    EXPECT_EQ(Line(doc, 1).pen, (CPenSpec{1, 4, 0}));
    EXPECT_EQ(Line(doc, 2).penWidth, 0);
    EXPECT_EQ(Line(doc, 3).penWidth, 0);  // no entry: unchanged
    const int tracks[] = {0, 1, 2, 3};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Line(doc, i).trackIndex, tracks[i]);
        EXPECT_EQ(Line(doc, i).track, &doc.tracks[static_cast<size_t>(tracks[i])]);
    }
    EXPECT_EQ(g.depths, (std::vector<float>{10, 11}));
    EXPECT_EQ(g.values, (std::vector<float>{1, 5}));
    EXPECT_EQ(Line(doc, 1).depths, (std::vector<float>{10.5f, 11.5f}));  // depth shift
    EXPECT_EQ(Line(doc, 3).values, (std::vector<float>{4, 8}));
    EXPECT_FALSE(g.timeAxis);
    EXPECT_FALSE(g.pointData);
    EXPECT_TRUE(doc.modified);
}

TEST(IoTextImport, TrackCodes) {
    struct Case {
        const char* token;
        int track;
    };
    const Case cases[] = {{"0", 0},   {"1xx", 0}, {"5xx", 0},  {"2xx", 1},  {"6xx", 1},  {"7xx", 2},
                          {"11xx", 2}, {"8xx", 3}, {"10xx", 3}, {"3xx", 0},  {"2", 0},    {"99xx", 0},
                          {"x", 0},   {"-1xx", 0}};
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        Read(doc, std::string("DEPTH A\nT: ") + c.token + "\nFT x\n");
        EXPECT_EQ(Line(doc, 0).trackIndex, c.track) << c.token;
    }
}

TEST(IoTextImport, FeetDepthsAreStoredInMetres) {
    CStrataquillDoc doc;
    int asked = 0;
    Read(doc, "DEPTH GR\nFT GAPI\n100 1\n101 2\n101 3\n", 0, &asked);
    EXPECT_EQ(asked, 0);
    const auto& t = Line(doc, 0);
    EXPECT_EQ(t.verticalUnit, kFeet);
    EXPECT_EQ(t.depths, (std::vector<float>{100 * 0.3048f, 101 * 0.3048f}));
    EXPECT_EQ(t.values, (std::vector<float>{1, 2}));  // the repeated depth is dropped
}

TEST(IoTextImport, BothOrdersGiveTheSameTraces) {
    std::string head = "Depth A B\nMeters x y\n";
    std::string down = head, up = head;
    std::vector<std::string> rows;
    for (int i = 0; i < 300; ++i) rows.push_back(std::to_string(5 + i * 0.1) + " " + std::to_string(i) + " -9999.99");
    for (const auto& r : rows) down += r + "\n";
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) up += *it + "\n";
    CStrataquillDoc a, b;
    Read(a, down);
    Read(b, up);
    for (size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(Line(a, t).SampleCount(), 300u);
        EXPECT_EQ(Line(a, t).depths, Line(b, t).depths);
        EXPECT_EQ(Line(a, t).values, Line(b, t).values);
    }
    EXPECT_EQ(Line(a, 1).values[0], NullValue);
}

TEST(IoTextImport, TimeAxis) {
    CStrataquillDoc doc;
    int asked = 0;
    Read(doc,
         "DEPTH TIME GR\n"
         "FT s API\n"
         "100 0:01:00 5\n"
         "101 1:02:03 6\n"
         "102 3723 7\n"   // the same time as the row before: dropped
         "103 3724.5 8\n",
         kTracesVersusTime, &asked);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(doc.TraceCount(), 2u);
    const auto& depth = Line(doc, 0);
    EXPECT_EQ(depth.name, "Depth");
    EXPECT_EQ(depth.units, "Ft");
    EXPECT_EQ(depth.verticalUnit, kMinutes);
    EXPECT_TRUE(depth.timeAxis);
    EXPECT_EQ(depth.depths, (std::vector<float>{60 * 0.016666668f, 3723 * 0.016666668f, 3724.5f * 0.016666668f}));
    EXPECT_EQ(depth.values, (std::vector<float>{100, 101, 103}));
    EXPECT_EQ(Line(doc, 1).units, "API");
    EXPECT_EQ(Line(doc, 1).values, (std::vector<float>{5, 6, 8}));

    // The default answer keeps depth: the Time trace holds seconds.
    CStrataquillDoc d2;
    Read(d2, "DEPTH Time\nMeters s\n10 1:30\n11 2\n");
    EXPECT_EQ(Line(d2, 0).name, "Time");
    EXPECT_EQ(Line(d2, 0).values, (std::vector<float>{90, 2}));
    EXPECT_FALSE(Line(d2, 0).timeAxis);
    EXPECT_EQ(Line(d2, 0).units, "s");
}

TEST(IoTextImport, TimeTokens) {
    EXPECT_EQ(ParseTimeSeconds("1:02:03"), 3723.0);
    EXPECT_EQ(ParseTimeSeconds("12.5"), 12.5);
    EXPECT_EQ(ParseTimeSeconds("2:30.5"), 150.5);
    EXPECT_EQ(ParseTimeSeconds("1:0:0:0"), 216000.0);
    EXPECT_EQ(ParseTimeSeconds(":5"), 5.0);
    EXPECT_EQ(ParseTimeSeconds("x:y"), 0.0);
    std::string many = "1";
    for (int i = 0; i < 400; ++i) many += ":0";
    EXPECT_EQ(ParseTimeSeconds(many), INFINITY);
    EXPECT_EQ(ParseTimeSeconds(many.substr(1)), 0.0);
}

TEST(IoTextImport, PointsMode) {
    const std::string text =
        "DEPTH TIME A\n"
        "MTRS s x\n"
        "10 0 1\n"
        "10 1 2\n"   // same depth as the first: kept in points mode, put in front
        "12 2 3\n"
        "11 3 4\n"   // between two samples: inserted
        "11 4 5\n"   // at an inner sample: dropped
        "9 5 6\n"
        "9 6 7\n";   // at the first: kept in points mode
    CStrataquillDoc points;
    Read(points, text, kPointsVersusDepth);
    const auto& a = Line(points, 1);
    EXPECT_TRUE(a.pointData);
    EXPECT_EQ(a.depths, (std::vector<float>{9, 9, 10, 10, 11, 12}));
    EXPECT_EQ(a.values, (std::vector<float>{7, 6, 2, 1, 4, 3}));
    CStrataquillDoc lines;
    Read(lines, text, kTracesVersusDepth);
    // Lines: a row inside the covered range is sorted in, a repeated depth keeps the
    // first row.
    EXPECT_EQ(Line(lines, 1).depths, (std::vector<float>{9, 10, 11, 12}));
    EXPECT_EQ(Line(lines, 1).values, (std::vector<float>{6, 1, 4, 3}));
    EXPECT_FALSE(Line(lines, 1).pointData);
}

TEST(IoTextImport, ReadsBackTheTextExport) {
    CStrataquillDoc doc;
    test::AddLine(doc, test::MakeEvenLine("Gamma Ray", "API units", 20, 50.0f, 0.25f,
                                          [](size_t i) { return i == 7 ? NullValue : float(i) * 1.5f; }));
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportText(doc, dir / "t.txt", sink));
    CStrataquillDoc back;
    CFixedImportDataChoice chooser;
    back.title = "Strataquill3";
    ASSERT_TRUE(ImportText(back, dir / "t.txt", chooser, sink));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(back.title, "t");
    ASSERT_EQ(back.TraceCount(), 1u);
    const auto& b = Line(back, 0);
    EXPECT_EQ(b.name, "Gamma_Ray");
    EXPECT_EQ(b.units, "API_units");
    EXPECT_EQ(b.verticalUnit, kMeters);
    const auto& a = Line(doc, 0);
    ASSERT_GE(b.SampleCount(), 20u);
    for (size_t i = 0; i < b.SampleCount(); ++i) {
        float want = a.ValueAtDepth(b.DepthAt(i));
        EXPECT_NEAR(b.values[i], want, 1e-5) << i;
    }
    EXPECT_TRUE(std::count(b.values.begin(), b.values.end(), NullValue) > 0);
}

TEST(IoTextImport, LinesThatAddressNoTrace) {
    CStrataquillDoc doc;
    Read(doc,
         "1 2 3\n"                // data before any names line
         "D: 1 2 3 4 5 6\n"
         "DEPTH A\n"
         "T: 2xx 2xx 2xx\n"
         "METERS u v w\n"         // more units than traces
         "5 1 2 3 4\n");
    ASSERT_EQ(doc.TraceCount(), 1u);
    EXPECT_EQ(Line(doc, 0).units, "u");
    EXPECT_EQ(Line(doc, 0).depths, (std::vector<float>{6}));  // shifted by the entry of column 1
    CStrataquillDoc none;
    Read(none, "no names line\n1 2\n");
    EXPECT_EQ(none.TraceCount(), 0u);
    CRecordingSink sink;
    CFixedImportDataChoice chooser;
    EXPECT_FALSE(ImportText(none, "/nonexistent/x.txt", chooser, sink));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Error: unable to open file.");
}

// Lines that arrive in pieces (longer than the read block) give the same document as
// whole lines.
TEST(IoTextImport, SmallBlocks) {
    std::string text = "  \"note\"\nDepth \"Long Trace Name\" B\nFeet u v\nT: 2xx 7xx 8xx 9xx\nS: 1 0 1\nX: 4xx 2xx 2xx\nFT a b c d\n";
    for (int i = 0; i < 50; ++i)
        text += std::to_string(i) + ".125, 1:0" + std::to_string(i % 10) + ",  " + std::to_string(i * 3) + " 7,-1\r\n";
    CStrataquillDoc whole;
    Read(whole, text);
    ASSERT_EQ(whole.TraceCount(), 4u);
    EXPECT_EQ(Line(whole, 3).SampleCount(), 50u);
    for (size_t block : {2, 3, 5, 7, 16}) {
        CStrataquillDoc doc;
        CMemorySource src(text);
        CFixedImportDataChoice chooser;
        ReadTextTable(doc, src, chooser, block);
        ASSERT_EQ(doc.TraceCount(), whole.TraceCount()) << block;
        for (size_t t = 0; t < whole.TraceCount(); ++t) {
            EXPECT_EQ(Line(doc, t).name, Line(whole, t).name) << block;
            EXPECT_EQ(Line(doc, t).units, Line(whole, t).units) << block;
            EXPECT_EQ(Line(doc, t).trackIndex, Line(whole, t).trackIndex) << block;
            EXPECT_EQ(Line(doc, t).penWidth, Line(whole, t).penWidth) << block;
            EXPECT_EQ(Line(doc, t).depths, Line(whole, t).depths) << block;
            EXPECT_EQ(Line(doc, t).values, Line(whole, t).values) << block;
        }
    }
}

// A data line that starts with a NUL byte and holds a double quote later is a data line
// (one that does not start with a number, so it holds no row), read whole or in pieces
// alike (found by fuzzing: the NUL was taken for "nothing seen yet").
TEST(IoTextImport, LineStartingWithNulIsDataInPiecesToo) {
    const std::string text = std::string("Depth A\nMeters u\n2 5\n") + std::string("\0x \"y\" 6\n", 9);
    CStrataquillDoc whole;
    Read(whole, text);
    ASSERT_EQ(whole.TraceCount(), 1u);
    ASSERT_EQ(Line(whole, 0).SampleCount(), 1u);
    for (size_t block : {2, 3}) {
        CStrataquillDoc doc;
        CMemorySource src(text);
        CFixedImportDataChoice chooser;
        ReadTextTable(doc, src, chooser, block);
        ASSERT_EQ(doc.TraceCount(), 1u) << block;
        EXPECT_EQ(Line(doc, 0).depths, Line(whole, 0).depths) << block;
        EXPECT_EQ(Line(doc, 0).values, Line(whole, 0).values) << block;
    }
}

TEST(IoTextImport, HostileInputs) {
    CStrataquillDoc binary, empty, wide;
    std::string bytes(1 << 16, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
    Read(binary, bytes);
    Read(empty, "");
    EXPECT_EQ(empty.TraceCount(), 0u);
    // One line of 400000 columns after a names line of two traces.
    std::string text = "DEPTH A B\nMTRS x y\n";
    for (int i = 0; i < 400000; ++i) text += std::to_string(i) + " ";
    Read(wide, text);
    ASSERT_EQ(wide.TraceCount(), 2u);
    EXPECT_EQ(Line(wide, 1).values, (std::vector<float>{2}));
    // 1 GB without a line feed, as a data line and as a names line of few tokens.
    long before = test::MaxRssKb();
    for (const char* prefix : {"", "DEPTH A\nMTRS x\n1 "}) {
        CStrataquillDoc d;
        test::CGeneratedSource src(prefix, size_t(1) << 30, '5');
        CFixedImportDataChoice chooser;
        ReadTextTable(d, src, chooser);
    }
    EXPECT_LT(test::MaxRssKb() - before, 64 * 1024);
}

// The import option scales the curves whose scale the file leaves open and colours
// every curve in turn per track; a scale from the presentation lines is kept.
TEST(IoTextImport, AutoScaleOption) {
    const std::string text =
        "Depth GR SP RES\n"
        "L: 0 -100\n"
        "R: 200 0\n"
        "Meters API MV OHMM\n"
        "1 12 -80 2.5\n"
        "2 148 -20 -9999.99\n"
        "3 60 -50 7.25\n";
    CStrataquillDoc doc;
    CMemorySource src(text);
    CFixedImportDataChoice chooser(0);
    CImportOptions options;
    options.autoScale = true;
    ReadTextTable(doc, src, chooser, size_t(1) << 20, options);
    ASSERT_EQ(doc.TraceCount(), 3u);
    auto line = [&](size_t i) { return dynamic_cast<const CLineTrace*>(doc.TraceAt(i)); };
    EXPECT_EQ(line(0)->scaleMin, 0.0f);  // given by L: and R:
    EXPECT_EQ(line(0)->scaleMax, 200.0f);
    EXPECT_EQ(line(1)->scaleMin, -100.0f);
    EXPECT_EQ(line(1)->scaleMax, 0.0f);
    EXPECT_EQ(line(2)->scaleMin, 2.5f);  // 2.5 .. 7.25, the null left out: steps of 0.5
    EXPECT_EQ(line(2)->scaleMax, 7.5f);
    // All three in the Left track: black, red, blue.
    EXPECT_EQ(line(0)->colorIndex, 0);
    EXPECT_EQ(line(1)->colorIndex, 1);
    EXPECT_EQ(line(2)->colorIndex, 3);
    EXPECT_EQ(line(2)->pen.color, ColorOfIndex(3));

    CStrataquillDoc plain;
    Read(plain, text);
    EXPECT_EQ(plain.TraceAt(2)->scaleMax, 100.0f);
    EXPECT_EQ(dynamic_cast<const CLineTrace*>(plain.TraceAt(2))->colorIndex, 0);
}

TEST(IoTextImport, RowsAtDepthsThatAreNotFiniteAreSkippedAndCounted) {
    const struct {
        const char* text;
        size_t skipped;
        size_t kept;  // samples of each trace
    } cases[] = {
        // beyond the double range either way, and beyond the float range
        {"Depth GR SP\nMETERS API MV\n1 10 20\n1e999 11 21\n-1e999 12 22\n3.5e38 13 23\n4 14 24\n", 3, 2},
        // a depth shift that carries a finite depth past the float range
        {"Depth GR\nD: 3e38\nMETERS API\n1 10\n3e38 11\n", 1, 1},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        CMemorySource src(c.text);
        CFixedImportDataChoice chooser(0);
        EXPECT_EQ(ReadTextTable(doc, src, chooser), c.skipped) << c.text;
        for (size_t i = 0; i < doc.TraceCount(); ++i) {
            const CLineTrace& t = Line(doc, i);
            EXPECT_EQ(t.SampleCount(), c.kept) << c.text;
            for (float d : t.depths) EXPECT_TRUE(std::isfinite(d)) << c.text;
        }
    }
    EXPECT_EQ(SkippedDepthRowsText(3), "Warning: 3 rows with a depth that is not a finite number were not imported.");
    EXPECT_EQ(SkippedDepthRowsText(1), "Warning: 1 row with a depth that is not a finite number was not imported.");
}

// A table whose names line is split by tabs keeps the blanks inside its names and
// units; every column keeps its own values.
TEST(IoTextImport, TabDelimitedNamesKeepTheirBlanks) {
    CStrataquillDoc doc;
    CFixedImportDataChoice chooser(kTracesVersusDepth);
    CRecordingSink sink;
    ASSERT_TRUE(ImportText(doc, std::string(SQ_CORPUS_DIR) + "/text/tab-names.txt", chooser, sink));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(doc.TraceCount(), 3u);
    struct Row {
        const char* name;
        const char* units;
        std::vector<float> values;
    };
    const Row rows[] = {{"Time", "s", {0.0f, 60.0f, 120.0f}},
                        {"Water Level", "m below top", {12.5f, 12.75f, 13.0f}},
                        {"Temperature", "deg C", {10.1f, 10.3f, 10.5f}}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        const CLineTrace& t = Line(doc, i);
        EXPECT_EQ(t.name, rows[i].name);
        EXPECT_EQ(t.units, rows[i].units);
        EXPECT_EQ(t.depths, (std::vector<float>{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(t.values, rows[i].values);
    }
}

// Without a tab in the names line a table is split on blanks, commas and quotes as
// before, also where a data line holds tabs.
TEST(IoTextImport, BlankDelimitedTablesSplitOnBlanks) {
    CStrataquillDoc doc;
    Read(doc, "DEPTH Water Level\nMTRS m m\n1\t2 3\n");
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(Line(doc, 0).name, "Water");
    EXPECT_EQ(Line(doc, 1).name, "Level");
    EXPECT_EQ(Line(doc, 0).values, (std::vector<float>{2.0f}));
    EXPECT_EQ(Line(doc, 1).values, (std::vector<float>{3.0f}));
}
