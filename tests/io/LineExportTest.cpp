// The rows of the LAS and text exports are the stored samples, written so that they
// read back bit for bit; the options choose curves, NULL value, order and a resample grid.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "IoTestUtil.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/ImportDataChoice.h"
#include "io/LasExport.h"
#include "io/LasImport.h"
#include "io/TextExport.h"
#include "io/TextImport.h"
#include "io/TextUtil.h"
#include "support/RunCli.h"
#include "support/TestTraces.h"

using namespace sq;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t k = text.find("\r\n", start);
        if (k == std::string::npos) k = text.size();
        out.push_back(text.substr(start, k - start));
        start = k + 2;
    }
    return out;
}

// The data rows of an exported LAS file (after ~A) or text table (after two header rows).
std::vector<std::string> DataRows(const std::string& path) {
    const auto lines = Lines(test::ReadFile(path));
    auto a = std::find(lines.begin(), lines.end(), "~A");
    return a == lines.end() ? std::vector<std::string>(lines.begin() + 2, lines.end())
                            : std::vector<std::string>(a + 1, lines.end());
}

// The words of a row.
std::vector<std::string> Words(const std::string& row) {
    std::vector<std::string> out;
    std::istringstream in(row);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string LineStarting(const std::string& path, const std::string& start) {
    for (const auto& l : Lines(test::ReadFile(path)))
        if (l.rfind(start, 0) == 0) return l;
    return "";
}

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// What a value reads back as: itself, or -9999.99 where it was missing or no finite
// number.
float AsWritten(float v) { return std::isfinite(v) ? v : NullValue; }

// Every sample of `want` comes back in `got` with the same depth and value bits.
void ExpectSameBits(const CLineTrace& want, const CLineTrace& got, const std::string& what) {
    ASSERT_EQ(got.depths.size(), want.depths.size()) << what;
    ASSERT_EQ(got.values.size(), want.values.size()) << what;
    for (size_t i = 0; i < want.depths.size(); ++i) {
        ASSERT_EQ(Bits(got.depths[i]), Bits(want.depths[i])) << what << " depth " << i << " " << want.depths[i];
        ASSERT_EQ(Bits(got.values[i]), Bits(AsWritten(want.values[i])))
            << what << " value " << i << " " << want.values[i] << " read " << got.values[i];
    }
}

const CLineTrace& Line(const CStrataquillDoc& doc, size_t i) { return dynamic_cast<const CLineTrace&>(*doc.TraceAt(i)); }

}  // namespace

// Values and depths that a fixed number of decimals would change: tiny values, a
// 0.4 mm step, values that are not finite numbers, feet documents, the extremes of a
// float. Exported as LAS and as text and read back, every sample is the one stored.
TEST(IoLineExport, StoredSamplesReadBackBitForBit) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        int32_t unit;
        std::vector<float> depths;  // stored
        std::vector<float> values;
        size_t nonFinite;  // values written as NULL, said in a warning
    };
    std::vector<Case> cases = {
        {"small values", kMeters, {10.0f, 10.5f, 11.0f, 11.5f}, {5e-5f, 0.00025f, 1e-5f, 7.038531e-26f}, 0},
        {"float extremes", kMeters, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f},
         {std::numeric_limits<float>::max(), -std::numeric_limits<float>::denorm_min(),
          std::numeric_limits<float>::min(), -123456789.0f, 0.1f},
         0},
        {"not finite", kMeters, {1.0f, 2.0f, 3.0f, 4.0f}, {inf, -inf, nan, 2.5f}, 3},
        {"0.4 mm step", kMeters, {}, {}, 0},
        {"feet as a LAS file stores them", kFeet, {}, {}, 0},
        {"feet of any stored depth", kFeet, {}, {}, 0},
    };
    for (int i = 0; i < 200; ++i) {
        cases[3].depths.push_back(static_cast<float>(1234.5 + 0.0004 * i));
        cases[3].values.push_back(static_cast<float>(i % 13) * 0.1f);
        cases[4].depths.push_back(static_cast<float>((5963.0 + 0.5 * i) * 0.3048));
        cases[4].values.push_back(static_cast<float>(i) / 3.0f);
        cases[5].depths.push_back(std::nextafter(100.0f + 0.1f * float(i), 200.0f));
        cases[5].values.push_back(-static_cast<float>(i) * 1e-7f);
    }
    for (const Case& c : cases) {
        CStrataquillDoc doc;
        auto t = test::MakeLine("V", "m2/s", {}, c.unit);
        t->depths = c.depths;
        t->values = c.values;
        const CLineTrace& want = *test::AddLine(doc, std::move(t));
        test::CTempDir dir;
        // LAS
        CRecordingSink sink;
        ASSERT_TRUE(ExportLas(doc, dir / "v.las", sink)) << c.what;
        const std::vector<std::string> warned =
            c.nonFinite ? std::vector<std::string>{"Warning: 3 values that are not finite numbers were written as the "
                                                   "NULL value -9999.99."}
                        : std::vector<std::string>{};
        EXPECT_EQ(sink.Texts(), warned) << c.what;
        CStrataquillDoc las;
        CRecordingSink quiet;
        ASSERT_TRUE(ImportLas(las, dir / "v.las", quiet)) << c.what;
        EXPECT_EQ(las.TraceAt(0)->units, "m2/s") << c.what;
        ExpectSameBits(want, Line(las, 0), std::string(c.what) + " (LAS)");
        // Text: a text table in feet is read as a float times the float 0.3048, which
        // cannot give every stored depth; the depths a text import stores come back.
        if (c.unit == kFeet) {
            for (float& d : doc.traces[0]->depths) d = static_cast<float>(static_cast<float>(d / 0.3048) * 0.3048f);
        }
        ASSERT_TRUE(ExportText(doc, dir / "v.txt", sink)) << c.what;
        CStrataquillDoc text;
        CFixedImportDataChoice chooser;
        ASSERT_TRUE(ImportText(text, dir / "v.txt", chooser, quiet)) << c.what;
        ASSERT_EQ(text.TraceCount(), 1u);
        ExpectSameBits(want, Line(text, 0), std::string(c.what) + " (text)");
    }
}

// Columns are at least 14 characters wide and widen for a longer number; every row
// keeps the columns aligned.
TEST(IoLineExport, ColumnsWidenAndStayAligned) {
    CStrataquillDoc doc;
    test::AddLine(doc, test::MakeLine("A", "x", {{1.0f, 1.0f}, {2.0f, -1.00000005e-20f}, {3.0f, 2.0f}}));
    test::AddLine(doc, test::MakeLine("B", "y", {{1.0f, 5.0f}, {2.0f, 6.0f}, {3.0f, 7.0f}}));
    test::CTempDir dir;
    CRecordingSink sink;
    ASSERT_TRUE(ExportText(doc, dir / "w.txt", sink));
    const auto rows = DataRows(dir / "w.txt");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::string(13, ' ') + "1" + std::string(5, ' ') + std::string(14, ' ') + "1" +
                           std::string(5, ' ') + std::string(13, ' ') + "5" + std::string(5, ' '));
    EXPECT_EQ(rows[1], std::string(13, ' ') + "2" + std::string(5, ' ') + "-1.00000005e-20" +
                           std::string(5, ' ') + std::string(13, ' ') + "6" + std::string(5, ' '));
    for (const auto& r : rows) EXPECT_EQ(r.size(), rows[0].size());
}

// Logs with depths of their own: the rows are the union of their depths, each log's
// value at its own depths and the NULL value elsewhere, never interpolated; STEP is the
// step of regular rows and 0 otherwise. The second case has the layout of a LAS file
// written by a modelling program: 0.25 m steps at both ends, 0.5 m between, facies
// codes.
TEST(IoLineExport, RowsAreTheStoredDepths) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<float, float>>> logs;
        std::vector<std::vector<std::string>> rows;  // LAS order: deepest first
        std::string step;
    };
    const Case cases[] = {
        {"two logs, own depths",
         {{{1.0f, 10.0f}, {2.0f, 20.0f}, {3.0f, 30.0f}}, {{1.5f, 7.0f}, {3.0f, 8.0f}}},
         {{"3", "30", "8"}, {"2", "20", "-9999.99"}, {"1.5", "-9999.99", "7"}, {"1", "10", "-9999.99"}},
         "0"},
        {"0.25 m at the ends, 0.5 m between",
         {{{1499.879f, 0.0f}, {1500.129f, 2.0f}, {1500.629f, 2.0f}, {1501.129f, 1.0f}, {1501.379f, 0.0f}},
          {{1499.879f, 0.5f}, {1500.129f, 0.429408f}, {1500.629f, 0.839201f}, {1501.129f, 0.0f}, {1501.379f, 1.0f}}},
         {{"1501.379", "0", "1"},
          {"1501.129", "1", "0"},
          {"1500.629", "2", "0.839201"},
          {"1500.129", "2", "0.429408"},
          {"1499.879", "0", "0.5"}},
         "0"},
        {"regular rows", {{{100.0f, 1.0f}, {100.1f, 2.0f}, {100.2f, 3.0f}}},
         {{"100.2", "3"}, {"100.1", "2"}, {"100", "1"}}, "-0.1"},
    };
    for (const Case& c : cases) {
        CStrataquillDoc doc;
        for (size_t k = 0; k < c.logs.size(); ++k)
            test::AddLine(doc, test::MakeLine("L" + std::to_string(k), "u", c.logs[k]));
        test::CTempDir dir;
        CRecordingSink sink;
        ASSERT_TRUE(ExportLas(doc, dir / "r.las", sink)) << c.what;
        std::vector<std::vector<std::string>> rows;
        for (const auto& r : DataRows(dir / "r.las")) rows.push_back(Words(r));
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(Words(LineStarting(dir / "r.las", "STEP.M"))[1], c.step) << c.what;
        EXPECT_EQ(Words(LineStarting(dir / "r.las", "STRT.M"))[1], c.rows.front()[0]) << c.what;
        EXPECT_EQ(Words(LineStarting(dir / "r.las", "STOP.M"))[1], c.rows.back()[0]) << c.what;
        // Logs that share their depths come back as they were.
        if (c.logs.size() > 1 && c.logs[0].size() == c.logs[1].size()) {
            CStrataquillDoc back;
            ASSERT_TRUE(ImportLas(back, dir / "r.las", sink)) << c.what;
            for (size_t k = 0; k < c.logs.size(); ++k) ExpectSameBits(Line(doc, k), Line(back, k), c.what);
        }
    }
}

// The options: which curves (in the order given), the NULL value, the depth order and a
// resample grid, which the LAS file's ~Other section then states.
TEST(IoLineExport, Options) {
    CStrataquillDoc doc;
    test::AddLine(doc, test::MakeLine("GR", "API", {{10.0f, 50.0f}, {10.5f, NullValue}, {11.0f, 70.0f}}));
    test::AddLine(doc, test::MakeLine("RES", "ohm.m", {{10.0f, 2.0f}, {10.5f, 3.0f}, {11.0f, 4.0f}}));
    test::AddLine(doc, test::MakeLine("CAL", "in", {{10.0f, 8.0f}, {10.5f, -999.25f}, {11.0f, 8.5f}}));
    struct Case {
        const char* what;
        CLineExportOptions options;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> messages;
        bool resampled;
    };
    CLineExportOptions chosen, grid;
    chosen.curves = {"RES", "GR"};
    chosen.nullValue = -999.25f;
    chosen.order = ExportOrder::Down;
    grid.step = 0.25;
    grid.curves = {"GR"};
    CLineExportOptions clash;
    clash.nullValue = -999.25f;
    clash.curves = {"CAL"};
    const Case cases[] = {
        {"curves, NULL and order", chosen, {{"10", "2", "50"}, {"10.5", "3", "-999.25"}, {"11", "4", "70"}}, {}, false},
        {"resampled", grid, {{"11", "70"}, {"10.75", "-9999.99"}, {"10.5", "-9999.99"}, {"10.25", "-9999.99"}, {"10", "50"}},
         {}, true},
        {"a value equal to the NULL value", clash, {{"11", "8.5"}, {"10.5", "-999.25"}, {"10", "8"}},
         {"Warning: 1 value equals the NULL value -999.25 and will read back as missing."}, false},
    };
    for (const Case& c : cases) {
        test::CTempDir dir;
        CRecordingSink sink;
        ASSERT_TRUE(ExportLas(doc, dir / "o.las", sink, c.options)) << c.what;
        EXPECT_EQ(sink.Texts(), c.messages) << c.what;
        std::vector<std::vector<std::string>> rows;
        for (const auto& r : DataRows(dir / "o.las")) rows.push_back(Words(r));
        EXPECT_EQ(rows, c.rows) << c.what;
        const std::string text = test::ReadFile(dir / "o.las");
        EXPECT_EQ(text.find("\r\n~O\r\n") != std::string::npos, c.resampled) << c.what;
        if (c.resampled) {
            EXPECT_NE(text.find("regular grid of step -0.25 M from 11 to 10, not the stored samples"), std::string::npos);
            EXPECT_EQ(Words(LineStarting(dir / "o.las", "STEP.M"))[1], "-0.25");
        }
        EXPECT_EQ(Words(LineStarting(dir / "o.las", "NULL."))[1], ShortestText(c.options.nullValue)) << c.what;
    }

    CLineExportOptions bad;
    bad.curves = {"GR", "SP"};
    bad.step = -1.0;
    test::CTempDir dir;
    for (auto exportFn : {&ExportLas, &ExportText}) {
        CRecordingSink sink;
        EXPECT_FALSE(exportFn(doc, dir / "bad", sink, bad));
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: No line trace named \"SP\" to export.",
                                                           "Error: The resample step must be a number above 0."}));
        EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
    }
}

// Every LAS file of the test data: file, document, document file, export, file again
// gives every stored depth and value bit for bit, the names by the mnemonic rule and
// the units as stored.
TEST(IoLineExport, TestFilesRoundTripBitForBit) {
    const std::string folder = std::string(SQ_CORPUS_DIR) + "/las/";
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() != ".las") continue;
        const std::string name = e.path().filename().string();
        CStrataquillDoc imported;
        CRecordingSink sink;
        if (!ImportLas(imported, e.path().string(), sink)) continue;  // a file without curves
        test::CTempDir dir;
        std::string error;
        ASSERT_TRUE(SaveDocument(imported, dir / "d.stv", error)) << name << error;
        CStrataquillDoc doc;
        ASSERT_TRUE(LoadDocument(doc, dir / "d.stv", error)) << name << error;
        size_t samples = 0;
        for (const auto& t : doc.traces) samples += t->SampleCount();
        if (samples == 0) continue;  // header only: nothing to write
        ++files;
        ASSERT_TRUE(ExportLas(doc, dir / "out.las", sink)) << name;
        CStrataquillDoc back;
        ASSERT_TRUE(ImportLas(back, dir / "out.las", sink)) << name;
        ASSERT_EQ(back.TraceCount(), doc.TraceCount()) << name;
        for (size_t t = 0; t < doc.TraceCount(); ++t) {
            const CLineTrace& want = Line(doc, t);
            const CLineTrace& got = Line(back, t);
            EXPECT_EQ(got.name, SpacesToUnderscores(ToUpper(want.name))) << name;
            EXPECT_EQ(got.units, want.units) << name;
            EXPECT_EQ(got.verticalUnit, want.verticalUnit) << name;
            ExpectSameBits(want, got, name + " " + want.name);
        }
    }
    EXPECT_GE(files, 20u);  // the round trip ran over the files, not past them
}

// The command line takes the same options.
TEST(CliExportLines, Options) {
    test::CTempDir dir;
    CStrataquillDoc doc;
    test::AddLine(doc, test::MakeLine("GR", "API", {{10.0f, 50.0f}, {10.5f, NullValue}, {11.0f, 5e-5f}}));
    test::AddLine(doc, test::MakeLine("RES", "ohm.m", {{10.0f, 2.0f}, {10.5f, 3.0f}, {11.0f, 4.0f}}));
    std::string error;
    ASSERT_TRUE(SaveDocument(doc, dir / "d.stv", error)) << error;
    const std::string cli = (dir / "d.stv") + " -o " + (dir / "o.las");
    auto r = test::RunCli("export las " + cli + " --curves GR --null -999.25 --order down");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : DataRows(dir / "o.las")) rows.push_back(Words(row));
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"10", "50"}, {"10.5", "-999.25"}, {"11", "5e-05"}}));
    r = test::RunCli("export text " + (dir / "d.stv") + " -o " + (dir / "o.txt") + " --step 0.25 --order up");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(DataRows(dir / "o.txt").size(), 5u);
    EXPECT_EQ(Words(DataRows(dir / "o.txt").front())[0], "11");
    struct Bad {
        const char* args;
        int status;
        const char* text;
    };
    const Bad bad[] = {
        {" --order sideways", 2, "invalid order"},
        {" --step x", 2, "invalid resample step"},
        {" --curves NONE", 1, "Error: No line trace named \"NONE\" to export."},
    };
    for (const Bad& b : bad) {
        r = test::RunCli("export las " + cli + b.args);
        EXPECT_EQ(r.status, b.status) << b.args << r.out;
        EXPECT_NE(r.out.find(b.text), std::string::npos) << r.out;
    }
}
