#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "IoTestUtil.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "io/LineReader.h"

using namespace sq;

namespace {

void Read(CStrataquillDoc& doc, const std::string& text) {
    CMemorySource src(text);
    ReadLas(doc, src);
}

const CLineTrace& Line(const CStrataquillDoc& doc, size_t i) {
    auto* t = dynamic_cast<const CLineTrace*>(doc.TraceAt(i));
    if (!t) throw std::runtime_error("not a line trace");
    return *t;
}

const char* kHeader =
    "~VERSION INFORMATION\n"
    " VERS.   2.0 : CWLS\n"
    " WRAP.   NO  : One line\n"
    "~WELL INFORMATION\n"
    "STRT    .M   1670.0 :START DEPTH\n"
    "NULL    .    -999.25 :NULL VALUE\n";

}  // namespace

TEST(IoLasImport, CurvesUnitsTracksAndValues) {
    CStrataquillDoc doc;
    Read(doc, std::string(kHeader) +
                  "~CURVE INFORMATION\n"
                  " DEPT   .M        :  1  DEPTH\n"
                  " GR.GAPI : Gamma\n"
                  " rhob   .K/M3  45 350 01 00 :  3  BULK DENSITY\n"
                  " PEF    .       : no unit\n"
                  "~Parameter\n"
                  " BHT    .DEGC   35.5 : not a curve\n"
                  "~A  DEPTH GR RHOB PEF\n"
                  "1670.000   123.45 2550.000    -999.250\n"
                  "1670.125   124.5, 2551 \"7\"\n");
    ASSERT_EQ(doc.TraceCount(), 3u);
    const auto& gr = Line(doc, 0);
    EXPECT_EQ(gr.name, "GR");
    EXPECT_EQ(gr.units, "GAPI");
    EXPECT_EQ(Line(doc, 1).name, "rhob");  // case kept
    EXPECT_EQ(Line(doc, 1).units, "K/M3");
    EXPECT_EQ(Line(doc, 2).units, "");
    EXPECT_EQ(gr.trackIndex, 0);
    EXPECT_EQ(Line(doc, 1).trackIndex, 1);
    EXPECT_EQ(Line(doc, 2).trackIndex, 0);
    EXPECT_EQ(Line(doc, 1).track, &doc.tracks[1]);
    EXPECT_EQ(gr.verticalUnit, kMeters);
    EXPECT_EQ(gr.depths, (std::vector<float>{1670.0f, 1670.125f}));
    EXPECT_EQ(gr.values, (std::vector<float>{123.45f, 124.5f}));
    EXPECT_EQ(Line(doc, 2).values, (std::vector<float>{NullValue, 7.0f}));  // -999.250 matches NULL -999.25
    EXPECT_EQ(gr.penWidth, 0);
    EXPECT_EQ(gr.scaleMax, 100.0f);
    EXPECT_TRUE(doc.modified);
}

TEST(IoLasImport, FeetAndLowerCaseMetre) {
    for (const char* unit : {"FT", "m", "", "F"}) {
        CStrataquillDoc doc;
        Read(doc, std::string("~C\nDEPT.") + unit + " : depth\nGR.GAPI : g\n~A\n100.5 1\n101 2\n");
        ASSERT_EQ(doc.TraceCount(), 1u) << unit;
        const auto& gr = Line(doc, 0);
        EXPECT_EQ(gr.verticalUnit, kFeet) << unit;
        EXPECT_EQ(gr.depths, (std::vector<float>{float(100.5 * 0.3048), float(101 * 0.3048)})) << unit;
    }
    CStrataquillDoc doc;
    Read(doc, "~C\nDEPT.MTRS : depth\nGR.GAPI : g\n~A\n100.5 1\n");
    EXPECT_EQ(Line(doc, 0).verticalUnit, kMeters);
    EXPECT_EQ(Line(doc, 0).depths, (std::vector<float>{100.5f}));
}

TEST(IoLasImport, BothDepthOrdersGiveTheSameTraces) {
    for (const char* unit : {"M", "FT"}) {
        std::string down = std::string("~C\nDEPT.") + unit + " :\nA.X :\nB.Y :\n~A\n";
        std::string up = down;
        std::vector<std::string> rows;
        for (int i = 0; i < 200; ++i)
            rows.push_back(std::to_string(1000 + i * 0.25) + " " + std::to_string(i * 1.5) + " " + std::to_string(-i));
        for (const auto& r : rows) down += r + "\n";
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) up += *it + "\n";
        CStrataquillDoc a, b;
        Read(a, down);
        Read(b, up);
        ASSERT_EQ(a.TraceCount(), 2u);
        ASSERT_EQ(b.TraceCount(), 2u);
        for (size_t t = 0; t < 2; ++t) {
            EXPECT_EQ(Line(a, t).SampleCount(), 200u);
            EXPECT_EQ(Line(a, t).depths, Line(b, t).depths) << unit;
            EXPECT_EQ(Line(a, t).values, Line(b, t).values) << unit;
            EXPECT_TRUE(std::is_sorted(Line(a, t).depths.begin(), Line(a, t).depths.end()));
        }
    }
}

TEST(IoLasImport, RepeatedAndOutOfOrderDepthsAreDropped) {
    CStrataquillDoc doc;
    Read(doc, "~C\nDEPT.M :\nA.X :\n~A\n10 1\n12 2\n11 3\n12 4\n9 5\n13 6\n9 7\n");
    EXPECT_EQ(Line(doc, 0).depths, (std::vector<float>{9, 10, 12, 13}));
    EXPECT_EQ(Line(doc, 0).values, (std::vector<float>{5, 1, 2, 6}));
}

TEST(IoLasImport, WrappedRecordsCommentsAndBlankLines) {
    CStrataquillDoc doc;
    Read(doc,
         "~C\nDEPT.M :\nA.X :\nB.X :\nC.X :\n~A\n"
         "910.0\n"
         "  1 2\n"
         "# a comment inside a record\n"
         "\n"
         "  3\n"
         "909.5\n"
         "  4 5 6 7 8\n"  // more values than curves: the extra ones go nowhere
         "909.0 9 10\n"   // too few values: the record continues on the next line
         "11\n"
         "  \t\n");
    ASSERT_EQ(doc.TraceCount(), 3u);
    EXPECT_EQ(Line(doc, 0).depths, (std::vector<float>{909.0f, 909.5f, 910.0f}));
    EXPECT_EQ(Line(doc, 0).values, (std::vector<float>{9, 4, 1}));
    EXPECT_EQ(Line(doc, 1).values, (std::vector<float>{10, 5, 2}));
    EXPECT_EQ(Line(doc, 2).values, (std::vector<float>{11, 6, 3}));
}

TEST(IoLasImport, SectionsAndOddLines) {
    CStrataquillDoc doc;
    Read(doc,
         "  # leading comment\n"
         "1 2 3\n"                      // before any section: ignored
         "~Other\nA.X : not a curve\n"  // unknown section
         "~W\nNULL. -9999 : n\n"
         "~c\nB.X : lower-case ~c is no curve section\n"
         "~A\n5 6\n"                    // data before any curve: no trace to fill
         "~Curves\nDEPTH.M : the first curve is the depth column\nGR.API :\n"
         "~A\n1 2 3\n"
         "2 -9999 4\r\n");
    ASSERT_EQ(doc.TraceCount(), 1u);
    EXPECT_EQ(Line(doc, 0).name, "GR");
    EXPECT_EQ(Line(doc, 0).depths, (std::vector<float>{1, 2}));
    EXPECT_EQ(Line(doc, 0).values, (std::vector<float>{2, NullValue}));
    // No NULL line: no value is null.
    CStrataquillDoc doc2;
    Read(doc2, "~C\nDEPT.M :\nA.X :\n~A\n1 -999.25\n");
    EXPECT_EQ(Line(doc2, 0).values, (std::vector<float>{-999.25f}));
}

// The first column of every record is the depth, so the first curve of the curve
// section describes it whatever its mnemonic: DEPTH or an elapsed time as the index
// must not shift every value onto the neighbouring curve's name.
TEST(IoLasImport, FirstCurveIsTheDepthColumn) {
    const std::string dir = std::string(SQ_CORPUS_DIR) + "/las/";
    struct Case {
        const char* file;
        std::vector<std::string> names;
        int verticalUnit;
        float firstDepth;  // display units, the shallowest record
        std::vector<float> firstValues;  // of each trace at that depth
    };
    const Case cases[] = {
        {"sample_curve_api.las", {"RHOB", "NPHI", "MSFL", "SFLA", "ILM", "ILD", "SP"}, kMeters, 1669.75f,
         {123.45f, 2550, 0.45f, 123.45f, 123.45f, 110.2f, 105.6f}},
        {"excess_curves.las", {"TVD", "VS", "Gamma", "ROP", "TEMP"}, kFeet, 19160.0f,
         {10415.184f, 8974.944f, 57.011f}},
        {"sample_2.0_based.las", {"BFR1", "BSG1"}, kFeet, 0.0f, {0.2125f, 16564.1445f}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        CRecordingSink sink;
        ASSERT_TRUE(ImportLas(doc, dir + c.file, sink)) << c.file;
        ASSERT_EQ(doc.TraceCount(), c.names.size()) << c.file;
        for (size_t i = 0; i < c.names.size(); ++i) {
            const auto& t = Line(doc, i);
            EXPECT_EQ(t.name, c.names[i]) << c.file;
            EXPECT_EQ(t.verticalUnit, c.verticalUnit) << c.file;
            if (i < c.firstValues.size()) {
                ASSERT_GT(t.SampleCount(), 0u) << c.file << " " << t.name;
                EXPECT_NEAR(t.FirstDepth(), c.firstDepth, 0.01) << c.file << " " << t.name;
                EXPECT_FLOAT_EQ(t.values[0], c.firstValues[i]) << c.file << " " << t.name;
            }
        }
    }
}

TEST(IoLasImport, FileCommandTitleAndErrors) {
    test::CTempDir dir;
    std::string path = dir / "well 7.las";
    test::WriteFile(path, "~C\nDEPT.M :\nA.X :\n~A\n1 2\n");
    CStrataquillDoc doc;
    doc.title = "Strataquill1";
    CRecordingSink sink;
    ASSERT_TRUE(ImportLas(doc, path, sink));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(doc.title, "well 7");
    EXPECT_EQ(doc.TraceCount(), 1u);

    CStrataquillDoc named;
    named.title = "Mine";
    ASSERT_TRUE(ImportLas(named, path, sink));
    EXPECT_EQ(named.title, "Mine");

    for (const std::string& bad : {dir / "missing.las", dir.Path()}) {
        CStrataquillDoc d;
        CRecordingSink s;
        EXPECT_FALSE(ImportLas(d, bad, s));
        ASSERT_EQ(s.entries.size(), 1u);
        EXPECT_EQ(s.entries[0].text, "Error: unable to open file.");
        EXPECT_EQ(d.TraceCount(), 0u);
    }
}

// Real files: every one imports, and the well-formed LAS 2.0 ones give their curves,
// units and values.
TEST(IoLasImport, Corpus) {
    const std::string dir = std::string(SQ_CORPUS_DIR) + "/las/";
    struct Expected {
        const char* file;
        size_t traces;
        const char* firstName;
        const char* firstUnits;
        size_t samples;
        float firstDepth, firstValue;
    };
    const Expected cases[] = {
        {"sample_2.0.las", 7, "DT", "US/M", 3, 1669.75f, 123.45f},
        {"sample_2.0_wrapped.las", 35, "DT", "US/M", 2, 909.875f, NullValue},
        {"sample_2.0_tab_dlm.las", 7, "DT", "US/M", 3, 1669.75f, 123.45f},
        {"sample_2.0_universal_newline.las", 7, "DT", "US/M", 3, 1669.75f, 123.45f},
        {"6038187_v1.2_short.las", 8, "CALI", "MM", 121, 0, 0},
        {"mnemonic_case.las", 6, "Sflu", "K/M3", 3, 1669.75f, 123.45f},
        {"sample_bracketed_units.las", 7, "DT", "[US/M]", 3, 1669.75f, 123.45f},
        {"header_only.las", 0, "", "", 0, 0, 0},
        {"missing_a_section.las", 0, "", "", 0, 0, 0},
        // Read with their own rules: a decimal comma in one value; LAS 3.0 (the header
        // only: the sample carries no data section).
        {"comma_decimal_mark.las", 7, "DT", "US/M", 3, 1669.75f, 123.45f},
        {"sample_3.0.las", 14, "DT", "US/M", 0, 0, 0},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        CRecordingSink sink;
        ASSERT_TRUE(ImportLas(doc, dir + c.file, sink)) << c.file;
        if (c.traces == 0) {
            for (const auto& t : doc.traces) EXPECT_EQ(t->SampleCount(), 0u) << c.file;
            continue;
        }
        ASSERT_EQ(doc.TraceCount(), c.traces) << c.file;
        const auto& t = Line(doc, 0);
        EXPECT_EQ(t.name, c.firstName) << c.file;
        EXPECT_EQ(t.units, c.firstUnits) << c.file;
        for (size_t i = 0; i < doc.TraceCount(); ++i) EXPECT_EQ(doc.TraceAt(i)->SampleCount(), c.samples) << c.file;
        if (c.firstDepth != 0) {
            EXPECT_FLOAT_EQ(t.FirstDepth(), c.firstDepth) << c.file;
            EXPECT_EQ(t.values[0], c.firstValue) << c.file;
        }
    }
    // The last curve of the wrapped file gets the last value of each record.
    {
        CStrataquillDoc doc;
        CRecordingSink sink;
        ImportLas(doc, dir + "sample_2.0_wrapped.las", sink);
        const auto& resd = Line(doc, 6);
        EXPECT_EQ(resd.name, "RESD");
        EXPECT_EQ(resd.values, (std::vector<float>{12.4744f, 12.2681f}));
    }
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        CStrataquillDoc doc;
        CRecordingSink sink;
        EXPECT_TRUE(ImportLas(doc, e.path().string(), sink)) << e.path();
    }
}

// Lines that arrive in pieces (longer than the read block) give the same document as
// whole lines.
TEST(IoLasImport, SmallBlocks) {
    std::string text = std::string(kHeader) + "~C\r\n  DEPT .FT : d\r\nGR.GAPI : g\r\nDT.US/F : t\r\nX.Y : z\r\n~A\r\n";
    for (int i = 0; i < 60; ++i) {
        text += std::to_string(2000 - i * 0.5) + (i % 3 == 0 ? "\r\n# c\r\n" : "  ") + std::to_string(i) + ",";
        text += (i % 4 == 0 ? "\n" : "\t") + std::string("-999.25 ") + std::to_string(i * 2.5) + "\r\n";
    }
    CStrataquillDoc whole;
    Read(whole, text);
    ASSERT_EQ(whole.TraceCount(), 3u);
    EXPECT_EQ(Line(whole, 2).SampleCount(), 60u);
    EXPECT_EQ(Line(whole, 1).values[0], NullValue);
    for (size_t block : {2, 3, 5, 8, 13}) {
        CStrataquillDoc doc;
        CMemorySource src(text);
        ReadLas(doc, src, block);
        ASSERT_EQ(doc.TraceCount(), 3u) << block;
        for (size_t t = 0; t < 3; ++t) {
            EXPECT_EQ(Line(doc, t).name, Line(whole, t).name) << block;
            EXPECT_EQ(Line(doc, t).units, Line(whole, t).units) << block;
            EXPECT_EQ(Line(doc, t).depths, Line(whole, t).depths) << block;
            EXPECT_EQ(Line(doc, t).values, Line(whole, t).values) << block;
        }
    }
}

// Every corpus file gives the same document when its lines arrive in pieces.
TEST(IoLasImport, CorpusInSmallBlocks) {
    const std::string dir = std::string(SQ_CORPUS_DIR) + "/las/";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string text = test::ReadFile(e.path().string());
        CStrataquillDoc whole, pieces;
        CMemorySource a(text), b(text);
        ReadLas(whole, a);
        ReadLas(pieces, b, 3);
        ASSERT_EQ(whole.TraceCount(), pieces.TraceCount()) << e.path();
        for (size_t t = 0; t < whole.TraceCount(); ++t) {
            EXPECT_EQ(Line(whole, t).name, Line(pieces, t).name) << e.path();
            EXPECT_EQ(Line(whole, t).units, Line(pieces, t).units) << e.path();
            EXPECT_EQ(Line(whole, t).depths, Line(pieces, t).depths) << e.path();
            EXPECT_EQ(Line(whole, t).values, Line(pieces, t).values) << e.path();
        }
    }
}



TEST(IoLasImport, HostileInputs) {
    // Binary bytes, an empty file, a file of one long data line.
    std::mt19937 rng(7);
    std::string binary(1 << 16, '\0');
    for (auto& c : binary) c = static_cast<char>(rng());
    CStrataquillDoc a, b, c;
    Read(a, binary);
    Read(b, "");
    EXPECT_EQ(b.TraceCount(), 0u);
    std::string longLine = "~C\nDEPT.M :\nA.X :\n~A\n";
    for (int i = 0; i < 300000; ++i) longLine += std::to_string(i) + " ";  // about 2 MB, one line
    Read(c, longLine);
    ASSERT_EQ(c.TraceCount(), 1u);
    // The first token is the depth, the second the value; the rest of the line has
    // no curve to go to.
    EXPECT_EQ(Line(c, 0).SampleCount(), 1u);

    // 1 GB without a line feed, inside and outside the data section, read in bounded
    // memory.
    long before = test::MaxRssKb();
    for (const char* prefix : {"", "~C\nDEPT.M :\nA.X :\n~A\n"}) {
        CStrataquillDoc d;
        test::CGeneratedSource src(prefix, size_t(1) << 30, '7');
        ReadLas(d, src);
        if (d.TraceCount() == 1) {
            // The single token is the record depth (its first 4096 digits).
            EXPECT_EQ(Line(d, 0).SampleCount(), 0u);
        }
    }
    EXPECT_LT(test::MaxRssKb() - before, 64 * 1024);
}

// ---- what the header says, LAS 3.0 and decimal commas ----------------------------------

namespace {

const std::string kCorpus = std::string(SQ_CORPUS_DIR) + "/las/";

std::vector<std::string> Names(const CStrataquillDoc& doc) {
    std::vector<std::string> out;
    for (const auto& t : doc.traces) out.push_back(t->name);
    return out;
}

const CWellItem* FindItem(const CStrataquillDoc& doc, const std::string& mnemonic) {
    for (const auto& item : doc.wellItems)
        if (item.mnemonic == mnemonic) return &item;
    return nullptr;
}

}  // namespace

TEST(IoLasImport, WellSectionNamesTheBorehole) {
    struct Case {
        const char* well;  // the ~W lines
        const char* initialId;
        const char* expectedId;
    };
    const Case cases[] = {
        {"WELL.   ANY ET AL 12-34  : WELL\nUWI .  100123401234W500 : UNIQUE WELL ID\n", "", "ANY ET AL 12-34"},
        {"WELL.                    : WELL\nUWI .  100123401234W500 : UNIQUE WELL ID\n", "", "100123401234W500"},
        {"UWI .  100123401234W500 : UNIQUE WELL ID\n", "", "100123401234W500"},
        {"WELL.   ANY ET AL 12-34  : WELL\n", "Kept 1", "Kept 1"},  // an ID the document has stays
        {"COMP.   ANY COMPANY  : COMPANY\n", "", ""},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        doc.header.boreholeId = c.initialId;
        Read(doc, std::string("~V\nVERS. 2.0 : v\n~W\nNULL. -999.25 : n\n") + c.well + "~C\nDEPT.M :\nGR.API :\n~A\n1 2\n");
        EXPECT_EQ(doc.header.boreholeId, c.expectedId) << c.well;
    }
}

TEST(IoLasImport, WellItemsAndCurveDescriptions) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportLas(doc, kCorpus + "sample_2.0.las", sink));
    EXPECT_EQ(doc.header.boreholeId, "AAAAA_2");
    ASSERT_EQ(doc.wellItems.size(), 12u);
    const CWellItem* strt = FindItem(doc, "STRT");
    ASSERT_TRUE(strt);
    EXPECT_EQ(strt->unit, "M");
    EXPECT_EQ(strt->value, "1670.0000");
    EXPECT_EQ(strt->description, "START DEPTH");
    const CWellItem* comp = FindItem(doc, "COMP");
    ASSERT_TRUE(comp);
    EXPECT_EQ(comp->unit, "");
    EXPECT_EQ(comp->value, "ANY OIL COMPANY INC.");
    EXPECT_EQ(comp->description, "COMPANY");
    EXPECT_EQ(Line(doc, 0).description, "2  SONIC TRANSIT TIME");
    EXPECT_EQ(Line(doc, 6).description, "8  DEEP RESISTIVITY");

    // LAS 1.2 puts the well's own information after the colon.
    CStrataquillDoc old;
    ASSERT_TRUE(ImportLas(old, kCorpus + "comma_decimal_mark.las", sink));
    EXPECT_EQ(old.header.boreholeId, "ANY ET AL OIL WELL #12");
    ASSERT_TRUE(FindItem(old, "PROV"));
    EXPECT_EQ(FindItem(old, "PROV")->value, "SASKATCHEWAN");
    EXPECT_EQ(FindItem(old, "PROV")->description, "PROVINCE");
    EXPECT_EQ(FindItem(old, "STRT")->value, "1670.000000");  // depth items keep their order
    EXPECT_TRUE(sink.entries.empty());
}

// A data word of digits, one comma and digits on a line of several words is one number
// with a decimal comma; elsewhere commas separate values as before.
TEST(IoLasImport, DecimalComma) {
    struct Case {
        const char* data;
        std::vector<float> depths;
        std::vector<std::vector<float>> values;  // per curve
    };
    const Case cases[] = {
        {"1 2,5 3\n", {1}, {{2.5f}, {3}}},
        {"10,5 2,25 -3,5E1\n", {10.5f}, {{2.25f}, {-35}}},
        {"1,5,7\n", {1}, {{5}, {7}}},                  // a comma-separated line
        {"1.5,2.5,3.5\n", {1.5f}, {{2.5f}, {3.5f}}},   // full stops: commas separate
        {"1, 2, 3\n", {1}, {{2}, {3}}},
        {"1 2,5,3 4\n", {1}, {{2}, {5}}},              // two commas: separators
        {"1,5\n2\n", {1}, {{5}, {2}}},                 // one word alone on its line: separators
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        Read(doc, std::string("~C\nDEPT.M :\nA.X :\nB.X :\n~A\n") + c.data);
        ASSERT_EQ(doc.TraceCount(), 2u) << c.data;
        for (size_t t = 0; t < 2; ++t) {
            EXPECT_EQ(Line(doc, t).depths, c.depths) << c.data;
            EXPECT_EQ(Line(doc, t).values, c.values[t]) << c.data;
        }
    }
    // The corpus file: its second row writes SFLU as 123,420.
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportLas(doc, kCorpus + "comma_decimal_mark.las", sink));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"DT", "RHOB", "NPHI", "SFLU", "SFLA", "ILM", "ILD"}));
    const std::vector<float> row2 = {123.45f, 2550.0f, 0.45f, 123.42f, 123.45f, 110.2f, 105.6f};
    for (size_t t = 0; t < doc.TraceCount(); ++t) {
        const auto& line = Line(doc, t);
        ASSERT_EQ(line.SampleCount(), 3u) << line.name;
        EXPECT_EQ(line.depths, (std::vector<float>{1669.75f, 1669.875f, 1670.0f})) << line.name;
        EXPECT_EQ(line.values[1], row2[t]) << line.name;  // depth 1669.875
    }
}

TEST(IoLasImport, Las3Delimiters) {
    const std::string head =
        "~Version\nVERS.  3.0 : CWLS LOG ASCII STANDARD -VERSION 3.0\nWRAP.  NO : one line\n";
    const std::string well =
        "~Well\nSTRT .M 100.0 : start {F}\nNULL .  -999.25 : null\nWELL .  EXAMPLE 3 : WELL | run[1]\n"
        "~Log_Parameter\nBS .MM 200 : bit size\n"
        "~Log_Definition\nDEPT .M : DEPTH {F}\nGR .GAPI : GAMMA RAY {F}\nCDES . : CORE DESCRIPTION {S}\n"
        "NPHI .V/V : NEUTRON POROSITY {F}\n";
    struct Case {
        const char* dlm;
        std::string data;
    };
    const Case cases[] = {
        {"COMMA", "100.0, 45.5 ,\"sand, fine\",0.25\n100.5,,shale,-999.25\n101.0,47\n"},
        {"SPACE", "100.0   45.5 \"sand fine\"   0.25\n100.5 -999.25 shale -999.25\n101.0 47\n"},
        {"TAB", "100.0\t45.5\tsand fine\t0.25\n100.5\t\tshale\t-999.25\n101.0\t47\n"},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        Read(doc, head + "DLM .  " + c.dlm + " : delimiter\n" + well +
                      "~Log_Data | Log_Definition\n" + c.data +
                      "~Core_Definition\nCDEPTH .M : core depth {F}\nPOR .% : porosity {F}\n"
                      "~Core_Data | Core_Definition\n100.2, 12\n"
                      "~Log_Definition[2]\nDEPT .M : DEPTH\nXX .U : another run\n"
                      "~Log_Data[2] | Log_Definition[2]\n200,1\n");
        ASSERT_EQ(Names(doc), (std::vector<std::string>{"GR", "CDES", "NPHI"})) << c.dlm;
        EXPECT_EQ(doc.header.boreholeId, "EXAMPLE 3") << c.dlm;
        EXPECT_EQ(Line(doc, 0).description, "GAMMA RAY") << c.dlm;
        EXPECT_EQ(Line(doc, 0).units, "GAPI") << c.dlm;
        for (size_t t = 0; t < 3; ++t)
            EXPECT_EQ(Line(doc, t).depths, (std::vector<float>{100.0f, 100.5f, 101.0f})) << c.dlm;
        EXPECT_EQ(Line(doc, 0).values, (std::vector<float>{45.5f, NullValue, 47.0f})) << c.dlm;
        // A text column holds no numbers: its values are missing.
        EXPECT_EQ(Line(doc, 1).values, (std::vector<float>{NullValue, NullValue, NullValue})) << c.dlm;
        EXPECT_EQ(Line(doc, 2).values, (std::vector<float>{0.25f, NullValue, NullValue})) << c.dlm;
    }
}

// The corpus LAS 3.0 file holds its header only (its data sections are not part of
// the sample): the curves, well items and descriptions come from the header.
TEST(IoLasImport, Las3Corpus) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportLas(doc, kCorpus + "sample_3.0.las", sink));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"DT", "RHOB", "NPHI", "SFLU", "SFLA", "ILM", "ILD", "YME", "CDES",
                                                    "NMR[1]", "NMR[2]", "NMR[3]", "NMR[4]", "NMR[5]"}));
    EXPECT_EQ(doc.header.boreholeId, "ANY ET AL 12-34-12-34");
    EXPECT_EQ(Line(doc, 0).description, "SONIC TRANSIT TIME");
    EXPECT_EQ(Line(doc, 9).description, "NMR Echo Array");
    EXPECT_EQ(Line(doc, 9).units, "ms");
    const CWellItem* date = FindItem(doc, "DATE");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->value, "13/12/1986");
    EXPECT_EQ(date->description, "LOG DATE");
    ASSERT_TRUE(FindItem(doc, "LONG"));
    EXPECT_EQ(FindItem(doc, "LONG")->unit, "DEG");
    EXPECT_EQ(FindItem(doc, "LONG")->value, "-102.34567");
}

// The import option: curves scaled around their data and coloured in turn per track.
TEST(IoLasImport, AutoScaleOption) {
    test::CTempDir dir;
    std::string path = dir / "w.las";
    test::WriteFile(path, "~W\nNULL. -999.25 :\n~C\nDEPT.M :\nGR.API :\nRHOB.G/CC :\nSP.MV :\n~A\n"
                          "1 12 2.21 -80\n2 148 2.64 -20\n3 -999.25 2.40 -55\n");
    CStrataquillDoc plain, scaled;
    CRecordingSink sink;
    ASSERT_TRUE(ImportLas(plain, path, sink));
    CImportOptions options;
    options.autoScale = true;
    ASSERT_TRUE(ImportLas(scaled, path, sink, options));
    EXPECT_EQ(Line(plain, 0).scaleMax, 100.0f);
    EXPECT_EQ(Line(plain, 2).colorIndex, 0);
    struct Expected {
        float lo, hi;
        int color;
    };
    // GR 12..148 (a null left out), RHOB 2.21..2.64, SP -80..-20; GR and SP share the
    // Left track.
    const Expected e[] = {{0, 160, 0}, {2.2f, 2.65f, 0}, {-80, -20, 1}};
    for (size_t t = 0; t < 3; ++t) {
        EXPECT_FLOAT_EQ(Line(scaled, t).scaleMin, e[t].lo) << t;
        EXPECT_FLOAT_EQ(Line(scaled, t).scaleMax, e[t].hi) << t;
        EXPECT_EQ(Line(scaled, t).colorIndex, e[t].color) << t;
        EXPECT_EQ(Line(scaled, t).color, ColorOfIndex(e[t].color)) << t;
        EXPECT_EQ(Line(scaled, t).pen.color, ColorOfIndex(e[t].color)) << t;
        EXPECT_EQ(Line(scaled, t).values, Line(plain, t).values) << t;
    }
}

// A well section of absurd length keeps a bounded number of items.
TEST(IoLasImport, WellItemsAreBounded) {
    std::string text = "~W\nWELL. FIRST : WELL\n";
    for (int i = 0; i < 5000; ++i) text += "X" + std::to_string(i) + ". value : item\n";
    CStrataquillDoc doc;
    Read(doc, text);
    EXPECT_EQ(doc.wellItems.size(), 1024u);
    EXPECT_EQ(doc.header.boreholeId, "FIRST");
}
