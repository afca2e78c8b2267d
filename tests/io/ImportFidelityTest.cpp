// What the LAS and text importers do with rows and values that are not what a clean
// file holds, with text that is not UTF-8, with files that are no files, and whether a
// file's header and data survive import -> save -> reopen -> export -> import.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "IoTestUtil.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/ImportDataChoice.h"
#include "io/LasExport.h"
#include "io/LasImport.h"
#include "io/LineReader.h"
#include "io/TextEncoding.h"
#include "io/TextImport.h"
#include "base/MessageSink.h"

using namespace sq;

namespace {

const CLineTrace& LineAt(const CStrataquillDoc& doc, size_t i) { return dynamic_cast<const CLineTrace&>(*doc.TraceAt(i)); }

CLasReadResult ReadText(CStrataquillDoc& doc, const std::string& text, size_t block = size_t(1) << 20) {
    CMemorySource src(text);
    return ReadLas(doc, src, block);
}

const std::string kTwoCurves = "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT.M :\nA.X :\nB.Y :\n~A\n";

class CFixedChooser : public CImportDataChooser {
public:
    int ChooseVerticalAxis() override { return kTracesVersusDepth; }
};

}  // namespace

// Each case: the data section (after kTwoCurves, unless it brings its own header), the
// depths and values of the first curve, and the warnings.
TEST(ImportFidelity, RowsAndValuesAreImportedOrCounted) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<float> depths, values;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"words that are no numbers are missing values",
         kTwoCurves + "1 nan 0\n2 inf 0\n3 - 0\n4 abc 0\n5 1.#IND 0\n6 12abc 0\n7 -INF 1e999\n8 2.5 0\n",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {NullValue, NullValue, NullValue, NullValue, NullValue, NullValue, NullValue, 2.5f},
         {"Warning: 8 values that are not numbers were stored as missing (-9999.99)."}},
        {"NULL in lower case",
         "~C\nDEPT.M :\nA.X :\nB.Y :\n~W\nnull. -999.25 :\n~A\n1 -999.25 3\n2 -999.250 4\n",
         {1, 2},
         {NullValue, NullValue},
         {}},
        {"a DOS end-of-file mark ends the file", kTwoCurves + "1 10 0\n2 20 0\n\x1A", {1, 2}, {10, 20}, {}},
        {"text after the end-of-file mark is said",
         kTwoCurves + "1 10 0\n\x1A" "3 30 0\n",
         {1},
         {10},
         {"Warning: the file's text ends at an end-of-file mark (^Z); what follows it was not read."}},
        {"lines that do not start with a number",
         kTwoCurves + "1 10 0\nDepth A B\nabc 5 5\n2 20 0\n",
         {1, 2},
         {10, 20},
         {"Warning: 2 data lines that do not start with a number were skipped."}},
        {"depths that run back are sorted in, repeats keep the first row",
         kTwoCurves + "1 10 0\n2 20 0\n3 30 0\n2.5 25 0\n2.0 99 0\n4 40 0\n",
         {1, 2, 2.5f, 3, 4},
         {10, 20, 25, 30, 40},
         {"Warning: 1 row whose depth runs back was sorted into place.",
          "Warning: 1 row repeats the depth of an earlier row and was skipped (the first row at a depth is kept)."}},
        {"runs back both ways, stable among equals",
         kTwoCurves + "10 1 0\n12 2 0\n11 3 0\n12 4 0\n9 5 0\n13 6 0\n9 7 0\n11 8 0\n",
         {9, 10, 11, 12, 13},
         {5, 1, 3, 2, 6},
         {"Warning: 1 row whose depth runs back was sorted into place.",
          "Warning: 3 rows repeat the depth of an earlier row and were skipped (the first row at a depth is kept)."}},
        {"carriage returns alone end lines", "~V\rVERS. 2.0 :\r~C\rDEPT.M :\rA.X :\rB.Y :\r~A\r1 10 0\r2 20 0\r",
         {1, 2}, {10, 20}, {}},
        {"mixed line ends", "~C\r\nDEPT.M :\rA.X :\nB.Y :\r~A\n\r1 10 0\r\r\n2 20 0", {1, 2}, {10, 20}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t block : {size_t(1) << 20, size_t(3), size_t(2)}) {
            SCOPED_TRACE(block);
            CStrataquillDoc doc;
            const CLasReadResult r = ReadText(doc, c.text, block);
            ASSERT_TRUE(r.noCurves.empty()) << r.noCurves;
            ASSERT_EQ(doc.TraceCount(), 2u);
            EXPECT_EQ(LineAt(doc, 0).depths, c.depths);
            EXPECT_EQ(LineAt(doc, 0).values, c.values);
            EXPECT_EQ(r.warnings, c.warnings);
        }
    }
}

// The same file gives the same document whatever its read blocks, and a line of a
// megabyte reads like a short one: decimal commas and empty LAS 3.0 fields included.
TEST(ImportFidelity, LongLinesAndSmallBlocksReadAlike) {
    std::string tail;
    while (tail.size() < (size_t(1) << 20)) tail += " 7,25";
    const std::string las3 = "~Version\nVERS. 3.0 :\nDLM. COMMA :\n~Log_Definition\nDEPT.M :\nA.X :\nB.Y :\n~Log_Data\n";
    std::string commas;
    while (commas.size() < (size_t(1) << 20)) commas += ",";
    struct Case {
        const char* what;
        std::string shortLines, longLines;
    };
    const Case cases[] = {
        {"decimal commas", kTwoCurves + "1000,5 1,25 2,75 0,5\n1001,5 3,5 4,5\n",
         kTwoCurves + "1000,5 1,25 2,75" + tail + "\n1001,5 3,5 4,5\n"},
        {"comma-separated values", kTwoCurves + "1000.5,1.25,2.75,9\n1001.5,3.5,4.5\n",
         kTwoCurves + "1000.5,1.25,2.75" + commas + "\n1001.5,3.5,4.5\n"},
        {"LAS 3.0 with empty fields", las3 + "1000.5,,2.75,1\n1001.5,3.5,\n", las3 + "1000.5,,2.75" + commas + "\n1001.5,3.5,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CStrataquillDoc reference;
        ReadText(reference, c.shortLines);
        ASSERT_EQ(reference.TraceCount(), 2u);
        EXPECT_EQ(LineAt(reference, 0).depths, (std::vector<float>{1000.5f, 1001.5f}));
        for (const std::string* text : {&c.shortLines, &c.longLines})
            for (size_t block : {size_t(1) << 20, size_t(65536), size_t(3)}) {
                SCOPED_TRACE(block);
                CStrataquillDoc doc;
                ReadText(doc, *text, block);
                ASSERT_EQ(doc.TraceCount(), 2u);
                for (size_t t = 0; t < 2; ++t) {
                    EXPECT_EQ(LineAt(doc, t).depths, LineAt(reference, t).depths);
                    EXPECT_EQ(LineAt(doc, t).values, LineAt(reference, t).values);
                }
            }
    }
}

// 8-bit text is converted to UTF-8 from the code page the detector finds; the one line
// names it. UTF-8 with a stray byte is read as it is, the byte as Latin-1.
TEST(ImportFidelity, EightBitTextBecomesUtf8) {
    // "Скважина номер семь, месторождение ..." in windows-1251.
    const std::string russianUtf8 =
        "\xD0\xA1\xD0\xBA\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xB8\xD0\xBD\xD0\xB0 \xD0\xBD\xD0\xBE\xD0\xBC\xD0\xB5\xD1\x80 "
        "\xD1\x81\xD0\xB5\xD0\xBC\xD1\x8C, \xD0\xBC\xD0\xB5\xD1\x81\xD1\x82\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB6\xD0\xB4"
        "\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 \xD0\xB7\xD0\xB0\xD0\xBF\xD0\xB0\xD0\xB4\xD0\xBD\xD0\xBE\xD0\xB5";
    const std::string russian1251 =
        "\xD1\xEA\xE2\xE0\xE6\xE8\xED\xE0 \xED\xEE\xEC\xE5\xF0 \xF1\xE5\xEC\xFC, \xEC\xE5\xF1\xF2\xEE\xF0\xEE\xE6\xE4"
        "\xE5\xED\xE8\xE5 \xE7\xE0\xEF\xE0\xE4\xED\xEE\xE5";
    std::string cp1251 = "~W\nWELL. 7 : " + russian1251 + "\nCOMP. X : " + russian1251 + "\nFLD. Y : " + russian1251 +
                         "\n~C\nDEPT.M : " + russian1251 + "\nGR.GAPI : " + russian1251 + "\n~A\n1 2\n";
    CStrataquillDoc doc;
    CLasReadResult r = ReadText(doc, cp1251);
    ASSERT_EQ(doc.TraceCount(), 1u);
    EXPECT_EQ(doc.TraceAt(0)->description, russianUtf8);
    ASSERT_FALSE(doc.wellHeader.well.empty());
    EXPECT_EQ(doc.wellHeader.well[0].description, russianUtf8);
    EXPECT_EQ(r.warnings, std::vector<std::string>{"Warning: the file is not in UTF-8; its text was read as WINDOWS-1251."});

    // A unit with a degree sign in Latin-1 (byte 0xB0).
    CStrataquillDoc latin;
    r = ReadText(latin, "~C\nDEPT.FT : depth\nDEV.\xB0/100' : dog leg severity\n~A\n100 1.5\n");
    ASSERT_EQ(latin.TraceCount(), 1u);
    EXPECT_EQ(latin.TraceAt(0)->units, "\xC2\xB0/100'");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].rfind("Warning: the file is not in UTF-8; its text was read as ", 0), 0u) << r.warnings[0];

    // UTF-8 whose first megabyte is clean and a later byte is not.
    std::string late = "~C\nDEPT.M : \xC3\xA9t\xC3\xA9\nGR.GAPI : g\n~A\n";
    while (late.size() < (size_t(1) << 20) + 100) late += "1 2\n";
    late += "~C\nX.\xE9 :\n";
    CStrataquillDoc utf8;
    r = ReadText(utf8, late);
    EXPECT_EQ(r.warnings.front(), "Warning: 1 byte of the file that is not UTF-8 was read as ISO-8859-1.");

    // The text importer converts alike.
    CStrataquillDoc table;
    CMemorySource src("Depth \"Temp\xE9rature\"\nMeters \xB0" "C\n1 2\n");
    CFixedChooser chooser;
    std::vector<std::string> warnings;
    ReadTextTable(table, src, chooser, size_t(1) << 20, {}, &warnings);
    ASSERT_EQ(table.TraceCount(), 1u);
    EXPECT_EQ(table.TraceAt(0)->name, "Temp\xC3\xA9rature");
    EXPECT_EQ(table.TraceAt(0)->units, "\xC2\xB0" "C");
    ASSERT_FALSE(warnings.empty());
}

TEST(ImportFidelity, TextImportCountsWhatItChanges) {
    CStrataquillDoc doc;
    CMemorySource src("Depth A\nMeters X\n1 10\n2 nan\nword 5\n3 30\n2.5 25\n2 99\n\x1A");
    CFixedChooser chooser;
    std::vector<std::string> warnings;
    ReadTextTable(doc, src, chooser, 3, {}, &warnings);
    ASSERT_EQ(doc.TraceCount(), 1u);
    EXPECT_EQ(LineAt(doc, 0).depths, (std::vector<float>{1, 2, 2.5f, 3}));
    EXPECT_EQ(LineAt(doc, 0).values, (std::vector<float>{10, NullValue, 25, 30}));
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Warning: 1 value that is not a number was stored as missing (-9999.99).",
                            "Warning: 1 data line that does not start with a number was skipped.",
                            "Warning: 1 row whose depth runs back was sorted into place.",
                            "Warning: 1 row repeats the depth of an earlier row and was skipped (the first row at a "
                            "depth is kept).",
                        }));
}

// A device or a FIFO is refused at once rather than read forever (or waited on).
TEST(ImportFidelity, OnlyRegularFilesAreRead) {
    test::CTempDir dir;
    const std::string fifo = dir / "pipe.las";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : {std::string("/dev/zero"), fifo}) {
        SCOPED_TRACE(path);
        CStrataquillDoc doc;
        CRecordingSink sink;
        EXPECT_FALSE(ImportLas(doc, path, sink));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: unable to open file."});
        CRecordingSink textSink;
        CFixedChooser chooser;
        EXPECT_FALSE(ImportText(doc, path, chooser, textSink));
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(ReadWholeFile(path, bytes, error));
        EXPECT_EQ(error, "Unable to open \"" + path + "\": it is not a regular file.");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

namespace {
// Every item of a LAS file's header that the export writes back: the ~Well items but
// STRT, STOP, STEP and NULL (the export writes its own).
std::vector<CWellItem> WrittenItems(const std::vector<CWellItem>& items) {
    std::vector<CWellItem> out;
    for (const auto& i : items) {
        std::string key = i.mnemonic;
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (key != "STRT" && key != "STOP" && key != "STEP" && key != "NULL") out.push_back(i);
    }
    return out;
}

std::string Mnemonic(const std::string& name) {
    std::string m = name;
    for (char& c : m) c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return m;
}
}  // namespace

// import -> save -> reopen -> export -> import over the LAS files of the corpus: the
// same names (as the export spells mnemonics), units, descriptions and header items.
TEST(ImportFidelity, CorpusRoundTrip) {
    test::CTempDir dir;
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(SQ_CORPUS_DIR) + "/las")) {
        if (e.path().extension() != ".las") continue;
        SCOPED_TRACE(e.path().filename().string());
        CStrataquillDoc first;
        CRecordingSink sink;
        if (!ImportLas(first, e.path().string(), sink)) continue;  // no curves (header_only.las)
        ++files;
        const std::string stv = dir / "a.stv", las = dir / "a.las";
        std::string error;
        ASSERT_TRUE(SaveDocument(first, stv, error)) << error;
        CStrataquillDoc reopened;
        ASSERT_TRUE(LoadDocument(reopened, stv, error)) << error;
        EXPECT_EQ(reopened.wellHeader, first.wellHeader);
        ASSERT_TRUE(ExportLas(reopened, las, sink));
        CStrataquillDoc back;
        ASSERT_TRUE(ImportLas(back, las, sink));
        ASSERT_EQ(back.TraceCount(), first.TraceCount());
        EXPECT_EQ(back.header.boreholeId, first.header.boreholeId.empty() ? back.header.boreholeId : first.header.boreholeId);
        EXPECT_EQ(WrittenItems(back.wellHeader.well).size(),
                  WrittenItems(first.wellHeader.well).size() + (first.wellHeader.well.empty() ? 8 : 0) +
                      (!first.wellHeader.well.empty() && !first.wellHeader.FindWell("WELL") ? 1 : 0));
        if (!first.wellHeader.well.empty()) {
            const auto a = WrittenItems(first.wellHeader.well), b = WrittenItems(back.wellHeader.well);
            for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
                EXPECT_EQ(b[i].mnemonic, a[i].mnemonic) << i;
                EXPECT_EQ(b[i].unit, a[i].unit) << i;
                if (Mnemonic(a[i].mnemonic) != "WELL") {
                    EXPECT_EQ(b[i].value, a[i].value) << i;
                }
                EXPECT_EQ(b[i].description, a[i].description) << i;
            }
        }
        EXPECT_EQ(back.wellHeader.parameters, first.wellHeader.parameters);
        for (size_t t = 0; t < first.TraceCount(); ++t) {
            const CLineTrace &a = LineAt(first, t), &b = LineAt(back, t);
            EXPECT_EQ(b.name, Mnemonic(a.name)) << t;
            EXPECT_EQ(b.units, a.units) << t;
            EXPECT_EQ(b.description, a.description.empty() ? a.name : a.description) << t;
            EXPECT_EQ(b.verticalUnit, a.verticalUnit) << t;
            // Not compared here yet: depths and values bit for bit. They come back only
            // once the export writes the stored samples (rows at the stored depths,
            // shortest round-trip numbers) instead of resampling with fixed decimals.
        }
    }
    EXPECT_GT(files, 20u);
}
