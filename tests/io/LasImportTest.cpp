#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>

#include "IoTestUtil.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "io/LineReader.h"
#include "io/TextEncoding.h"
#include "base/Text.h"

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

// The depth unit decides metres or feet whatever its case; units it does not name keep
// the rule of the first letter (an upper-case M means metres).
TEST(IoLasImport, DepthUnitSpellings) {
    struct Case {
        const char* unit;
        int verticalUnit;
    };
    const Case cases[] = {
        {"M", kMeters},    {"m", kMeters},  {"METERS", kMeters}, {"metres", kMeters}, {"Meter", kMeters},
        {"metre", kMeters}, {"mtrs", kMeters}, {"MTR", kMeters},   {"FT", kFeet},        {"ft", kFeet},
        {"F", kFeet},      {"f", kFeet},    {"FEET", kFeet},     {"foot", kFeet},      {"", kFeet},
        {"MM", kMeters},   {"mm", kFeet},   {"MSEC", kMeters},   {"s", kFeet},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        Read(doc, std::string("~C\nDEPT.") + c.unit + " : depth\nGR.GAPI : g\n~A\n100.5 1\n101 2\n");
        ASSERT_EQ(doc.TraceCount(), 1u) << c.unit;
        const auto& gr = Line(doc, 0);
        EXPECT_EQ(gr.verticalUnit, c.verticalUnit) << c.unit;
        const double factor = c.verticalUnit == kFeet ? 0.3048 : 1.0;
        EXPECT_EQ(gr.depths, (std::vector<float>{float(100.5 * factor), float(101 * factor)})) << c.unit;
    }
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

// A row that runs back into the covered range is sorted in; a repeated depth keeps the
// first row.
TEST(IoLasImport, OutOfOrderDepthsAreSortedInAndRepeatsDropped) {
    CStrataquillDoc doc;
    Read(doc, "~C\nDEPT.M :\nA.X :\n~A\n10 1\n12 2\n11 3\n12 4\n9 5\n13 6\n9 7\n");
    EXPECT_EQ(Line(doc, 0).depths, (std::vector<float>{9, 10, 11, 12, 13}));
    EXPECT_EQ(Line(doc, 0).values, (std::vector<float>{5, 1, 3, 2, 6}));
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
         "~c\nB.X : a curve section naming only its depth column\n"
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
    // Every LAS file imports, but those whose ~Curve section names only the depth.
    const std::set<std::string> withoutCurves = {"missing_a_section.las", "blank_line.las"};
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".las") continue;
        CStrataquillDoc doc;
        CRecordingSink sink;
        EXPECT_EQ(ImportLas(doc, e.path().string(), sink), !withoutCurves.count(e.path().filename().string()))
            << e.path();
    }
}

// Lines that arrive in pieces (longer than the read block) give the same document as
// whole lines.
TEST(IoLasImport, SmallBlocks) {
    // Wrapped records: a record runs over several lines.
    std::string text = "~V\r\nVERS. 2.0 :\r\nWRAP. YES :\r\n~W\r\nNULL    .    -999.25 :NULL VALUE\r\n~C\r\n  DEPT .FT : d\r\nGR.GAPI : g\r\nDT.US/F : t\r\nX.Y : z\r\n~A\r\n";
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
    for (const auto& item : doc.wellHeader.well)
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
    ASSERT_EQ(doc.wellHeader.well.size(), 12u);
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
    text += "~C\nDEPT.M :\nGR.API :\n";
    CStrataquillDoc doc;
    Read(doc, text);
    EXPECT_EQ(doc.wellHeader.well.size(), 1024u);
    EXPECT_EQ(doc.header.boreholeId, "FIRST");
}

// ---- what a file lacks or holds out of place ---------------------------------------

namespace {

// Imports `text` from a file named w.las; the document and the messages.
struct CImported {
    bool ok = false;
    CStrataquillDoc doc;
    CRecordingSink sink;
    std::string path;
};

std::unique_ptr<CImported> ImportText(const std::string& text, const test::CTempDir& dir) {
    auto r = std::make_unique<CImported>();
    r->path = dir / "w.las";
    test::WriteFile(r->path, text);
    r->doc.title = "Strataquill1";
    r->ok = ImportLas(r->doc, r->path, r->sink);
    return r;
}

}  // namespace

// A file that gives no curve besides the depth opens nothing and says what it lacks.
TEST(IoLasImport, NoCurvesFound) {
    struct Case {
        const char* text;
        const char* lacks;
    };
    const Case cases[] = {
        {"~V\nVERS. 2.0 : v\n~W\nWELL. W1 : well\n~A\n1 2\n", "The file has no ~Curve section."},
        {"~V\nVERS. 2.0 : v\n~W\nWELL. W1 : well\n~C\nDEPT.M : depth\n~A\n1\n2\n",
         "Its ~Curve section names only the depth curve."},
        {"~C\n# nothing but a comment\n~A\n1 2\n", "Its ~Curve section names no curve."},
        {"Project notes\n=============\nRun 1.5 and 2.5 of the well.\n",
         "The file has no LAS sections (~Version, ~Well, ~Curve, ~ASCII)."},
        {"", "The file has no LAS sections (~Version, ~Well, ~Curve, ~ASCII)."},
        {"~Version\nVERS. 3.0 : v\n~Log_Definition\nDEPT .M : depth {F}\n~Log_Data\n1\n",
         "Its ~Log_Definition section names only the depth curve."},
    };
    test::CTempDir dir;
    for (const auto& c : cases) {
        auto r = ImportText(c.text, dir);
        EXPECT_FALSE(r->ok) << c.text;
        EXPECT_EQ(r->sink.Texts(), std::vector<std::string>{"Warning: No curves found in \"" + r->path + "\". " + c.lacks})
            << c.text;
        ASSERT_EQ(r->sink.entries.size(), 1u);
        EXPECT_EQ(r->sink.entries[0].kind, CRecordingSink::Kind::Warn);
        // The document is left as it was.
        EXPECT_EQ(r->doc.TraceCount(), 0u);
        EXPECT_TRUE(r->doc.wellHeader.well.empty());
        EXPECT_EQ(r->doc.header.boreholeId, "");
        EXPECT_EQ(r->doc.title, "Strataquill1");
        EXPECT_FALSE(r->doc.modified);
    }
    CStrataquillDoc doc;
    CRecordingSink sink;
    EXPECT_FALSE(ImportLas(doc, kCorpus + "missing_a_section.las", sink));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Warning: No curves found in \"" + kCorpus +
                                                     "missing_a_section.las\". Its ~Curve section names only the depth curve."});
}

// Section letters in either case, and every spelling of the section titles.
TEST(IoLasImport, SectionLettersInEitherCase) {
    const std::string upper = "~V\nVERS. 2.0 :\n~W\nNULL. -999.25 :\nWELL. W7 :\n~C\nDEPT.M :\nGR.API :\n~A\n1 5\n2 -999.25\n";
    CStrataquillDoc reference;
    Read(reference, upper);
    ASSERT_EQ(reference.TraceCount(), 1u);
    ASSERT_EQ(Line(reference, 0).values, (std::vector<float>{5, NullValue}));
    for (const char* titles : {"v w c a", "version well curve ascii", "Version Well Curve Ascii", "VERSION WELL CURVE A"}) {
        std::istringstream words(titles);
        std::string v, w, c, a;
        words >> v >> w >> c >> a;
        const std::string text = "~" + v + "\nVERS. 2.0 :\n~" + w + "\nNULL. -999.25 :\nWELL. W7 :\n~" + c +
                                 "\nDEPT.M :\nGR.API :\n~" + a + "\n1 5\n2 -999.25\n";
        CStrataquillDoc doc;
        Read(doc, text);
        ASSERT_EQ(doc.TraceCount(), 1u) << titles;
        EXPECT_EQ(Line(doc, 0).depths, Line(reference, 0).depths) << titles;
        EXPECT_EQ(Line(doc, 0).values, Line(reference, 0).values) << titles;
        EXPECT_EQ(doc.header.boreholeId, "W7") << titles;
    }
}

// The unit is the text right after the full stop up to the first blank.
TEST(IoLasImport, CurveUnits) {
    struct Case {
        const char* line;
        const char* units;
    };
    const Case cases[] = {
        {"DT . 00 000 : sonic", ""},          {"DT  .US/M   60 520 32 00 : sonic", "US/M"},
        {"GR.GAPI : gamma", "GAPI"},          {"GR.GAPI: gamma", "GAPI"},
        {"RHOB .K/M3 45 350 01 00 : d", "K/M3"}, {"TIME.HH:MM : clock time", "HH:MM"},
        {"PEF . : no unit", ""},              {"CALI.[IN] : bracketed", "[IN]"},
        {"NPHI\t.V/V\t: tabs", "V/V"},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        Read(doc, std::string("~C\nDEPT.M :\n") + c.line + "\n~A\n1 2\n");
        ASSERT_EQ(doc.TraceCount(), 1u) << c.line;
        EXPECT_EQ(Line(doc, 0).units, c.units) << c.line;
        EXPECT_EQ(Line(doc, 0).values, std::vector<float>{2}) << c.line;
    }
}

// Depths that are no finite number are skipped with one warning; the rest is read, and
// the values of a skipped record do not slide onto the next record.
TEST(IoLasImport, NonFiniteDepthsAreSkipped) {
    struct Case {
        std::string text;
        size_t skipped;
    };
    const Case cases[] = {
        {"~C\nDEPT.M :\nA.X :\nB.X :\n~A\n1 10 20\n1e999 11 21\ninf 12 22\n2 13 23\n-NaN 14 24\n1.#INF 15 25\n"
         "3 16 26\n-1e999 17 27\n",
         5},
        // Feet beyond the range of a float in metres.
        {"~C\nDEPT.FT :\nA.X :\nB.X :\n~A\n1 10 20\n2 13 23\n1.2e39 5 6\n3 16 26\n", 1},
        // Wrapped: the whole record of a skipped depth is skipped.
        {"~C\nDEPT.M :\nA.X :\nB.X :\n~A\n1\n10 20\ninf\n11 21\n2\n13\n23\n3 16\n26\n", 1},
        // LAS 3.0, comma-delimited.
        {"~V\nVERS. 3.0 :\nDLM. COMMA :\n~Log_Definition\nDEPT .M :\nA .X :\nB .X :\n~Log_Data\n1,10,20\nnan,11,21\n"
         "2,13,23\n1e400,1,1\n3,16,26\n",
         2},
    };
    test::CTempDir dir;
    for (const auto& c : cases) {
        auto r = ImportText(c.text, dir);
        ASSERT_TRUE(r->ok) << c.text;
        ASSERT_EQ(r->doc.TraceCount(), 2u) << c.text;
        const auto& a = Line(r->doc, 0);
        const auto& b = Line(r->doc, 1);
        const double f = a.verticalUnit == kFeet ? 0.3048 : 1.0;
        EXPECT_EQ(a.depths, (std::vector<float>{float(1 * f), float(2 * f), float(3 * f)})) << c.text;
        EXPECT_EQ(a.values, (std::vector<float>{10, 13, 16})) << c.text;
        EXPECT_EQ(b.values, (std::vector<float>{20, 23, 26})) << c.text;
        const std::string text = c.skipped == 1
                                     ? "Warning: 1 row with a depth that is not a finite number was skipped."
                                     : "Warning: " + std::to_string(c.skipped) +
                                           " rows with a depth that is not a finite number were skipped.";
        EXPECT_EQ(r->sink.Texts(), std::vector<std::string>{text}) << c.text;
    }
}

// A broken file: what can be read is read, and each kind of skipped line is named once;
// no value lands under another curve's name.
TEST(IoLasImport, BrokenFilesSayWhatWasSkipped) {
    const std::string v = "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<float> a, b;  // the values of curves A and B at depths 1, 2, 3
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"more values than curves",
         v + "~C\nDEPT.M :\nA.X :\nB.X :\n~A\n1 10 20 99 98\n2 11 21\n3 12 22 97\n",
         {10, 11, 12}, {20, 21, 22},
         {"Warning: 2 data lines hold more values than there are curves; the values after the last curve were "
          "skipped."}},
        {"fewer values than curves",
         v + "~C\nDEPT.M :\nA.X :\nB.X :\n~A\n1 10\n2 11 21\n3\n",
         {10, 11, NullValue}, {NullValue, 21, NullValue},
         {"Warning: 2 data lines hold fewer values than there are curves; the missing values are stored as "
          "-9999.99."}},
        {"data lines before ~A",
         v + "~C\nDEPT.M :\nA.X :\nB.X :\n0.5 1 2\n0.75 3 4\n~A\n1 10 20\n2 11 21\n3 12 22\n",
         {10, 11, 12}, {20, 21, 22},
         {"Warning: 2 data lines outside the ~ASCII section were skipped."}},
        {"data before the curves",
         v + "~A\n0.5 1 2\n~C\nDEPT.M :\nA.X :\nB.X :\n~A\n1 10 20\n2 11 21\n3 12 22\n",
         {10, 11, 12}, {20, 21, 22},
         {"Warning: 1 data line before the ~Curve section was skipped."}},
        {"a second curve section naming other curves",
         v + "~C\nDEPT.M :\nA.X :\nB.X :\n~A\n1 10 20\n2 11 21\n3 12 22\n~C\nDEPT.M :\nB.X :\nA.X :\nC.X :\n~A\n"
             "4 1 2 3\n5 1 2 3\n",
         {10, 11, 12}, {20, 21, 22},
         {"Warning: a second ~Curve section names other curves than the first; it and the 2 data lines after it "
          "were skipped."}},
        {"a second curve section naming the same curves",
         v + "~C\nDEPT.M :\nA.X :\nB.X :\n~A\n1 10 20\n2 11 21\n~C\nDEPT.M :\nA.X :\nB.X :\n~A\n3 12 22\n",
         {10, 11, 12}, {20, 21, 22}, {}},
    };
    test::CTempDir dir;
    for (const auto& c : cases) {
        auto r = ImportText(c.text, dir);
        ASSERT_TRUE(r->ok) << c.what;
        ASSERT_EQ(Names(r->doc), (std::vector<std::string>{"A", "B"})) << c.what;
        EXPECT_EQ(Line(r->doc, 0).depths, (std::vector<float>{1, 2, 3})) << c.what;
        EXPECT_EQ(Line(r->doc, 0).values, c.a) << c.what;
        EXPECT_EQ(Line(r->doc, 1).values, c.b) << c.what;
        EXPECT_EQ(r->sink.Texts(), c.messages) << c.what;
    }
}

namespace {

// The text in UTF-16 or UTF-32, each character one code unit (the test texts hold no
// character beyond U+FFFF but in the surrogate test below).
std::string Encode(const std::u32string& text, int unitBytes, bool little, bool bom) {
    std::string out;
    auto put = [&](uint32_t u) {
        for (int i = 0; i < unitBytes; ++i) {
            const int shift = 8 * (little ? i : unitBytes - 1 - i);
            out.push_back(static_cast<char>((u >> shift) & 0xFF));
        }
    };
    if (bom) put(0xFEFF);
    for (char32_t c : text) {
        if (unitBytes == 2 && c > 0xFFFF) {
            put(0xD800 + ((uint32_t(c) - 0x10000) >> 10));
            put(0xDC00 + ((uint32_t(c) - 0x10000) & 0x3FF));
        } else {
            put(uint32_t(c));
        }
    }
    return out;
}

std::u32string Widen(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t u = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n; ++k) u = (u << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(u);
        i += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace

// UTF-16 and UTF-32 files, with or without byte-order mark, give what the same file in
// UTF-8 gives.
TEST(IoLasImport, Utf16AndUtf32Files) {
    const std::string utf8 =
        "~Version\r\nVERS. 2.0 : v\r\n~Well\r\nNULL. -999.25 :\r\nWELL. Скважина № 7 : well\r\n~Curve\r\n"
        "DEPT.M : глубина\r\nGR.API : Gamma – naturelle\r\nTEMP.°C : température\r\n~A\r\n"
        "100.0 45.5 12.25\r\n100.5 -999.25 12.5\r\n";
    CStrataquillDoc reference;
    Read(reference, utf8);
    ASSERT_EQ(Names(reference), (std::vector<std::string>{"GR", "TEMP"}));
    ASSERT_EQ(Line(reference, 1).units, "°C");
    const std::u32string wide = Widen(utf8);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-16LE with BOM", Encode(wide, 2, true, true)},   {"UTF-16BE without BOM", Encode(wide, 2, false, false)},
        {"UTF-16BE with BOM", Encode(wide, 2, false, true)},  {"UTF-16LE without BOM", Encode(wide, 2, true, false)},
        {"UTF-32LE with BOM", Encode(wide, 4, true, true)},   {"UTF-32BE without BOM", Encode(wide, 4, false, false)},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
    };
    for (const auto& c : cases) {
        for (size_t block : {size_t(1) << 20, size_t(3)}) {
            CStrataquillDoc doc;
            CMemorySource src(c.bytes);
            ReadLas(doc, src, block);
            ASSERT_EQ(Names(doc), Names(reference)) << c.what;
            EXPECT_EQ(doc.header.boreholeId, "Скважина № 7") << c.what;
            for (size_t t = 0; t < doc.TraceCount(); ++t) {
                EXPECT_EQ(Line(doc, t).units, Line(reference, t).units) << c.what;
                EXPECT_EQ(Line(doc, t).description, Line(reference, t).description) << c.what;
                EXPECT_EQ(Line(doc, t).depths, Line(reference, t).depths) << c.what;
                EXPECT_EQ(Line(doc, t).values, Line(reference, t).values) << c.what;
            }
        }
    }
}

// The conversion itself: characters beyond U+FFFF (surrogate pairs in UTF-16), a lone
// surrogate and a cut last code unit.
TEST(IoTextEncoding, ConvertsToUtf8) {
    const std::u32string text = U"~A 😀 x\u00e9\u4e2d";
    const std::string utf8 = "~A \xF0\x9F\x98\x80 x\xC3\xA9\xE4\xB8\xAD";
    auto readAll = [](const std::string& bytes, size_t chunk) {
        CMemorySource inner(bytes);
        CUtf8Source src(inner);
        std::string out;
        char buf[16];
        for (size_t n; (n = src.Read(buf, std::min(chunk, sizeof buf))) > 0;) out.append(buf, n);
        return out;
    };
    for (size_t chunk : {1, 2, 5, 16}) {
        EXPECT_EQ(readAll(Encode(text, 2, true, true), chunk), utf8);
        EXPECT_EQ(readAll(Encode(text, 2, false, false), chunk), utf8);
        EXPECT_EQ(readAll(Encode(text, 4, true, false), chunk), utf8);
        EXPECT_EQ(readAll(Encode(text, 4, false, true), chunk), utf8);
        EXPECT_EQ(readAll(utf8, chunk), utf8);
        EXPECT_EQ(readAll("\xEF\xBB\xBF" + utf8, chunk), utf8);
    }
    // A high surrogate without its pair, then one at the end; a byte left over.
    EXPECT_EQ(readAll(std::string("~\0\x3D\xD8x\0\x3D\xD8", 8), 16), "~\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(readAll(std::string("~\0A\0B", 5), 16), "~A");
    // Single-byte text that is not UTF-8 becomes UTF-8 (a Cyrillic code page, a NUL
    // inside): each of its three letters two bytes, the rest as it was.
    const std::string cp1251("~W\n\xD1\xEA\xE2\0.", 8);
    const std::string read = readAll(cp1251, 3);
    ASSERT_EQ(read.size(), 11u);
    EXPECT_EQ(read.substr(0, 3), "~W\n");
    EXPECT_EQ(read.substr(9), std::string("\0.", 2));
    uint32_t cp = 0;
    for (size_t i = 3; i < 9; i += 2) EXPECT_EQ(Utf8SequenceAt(read, i, cp), 2u) << i;
}
