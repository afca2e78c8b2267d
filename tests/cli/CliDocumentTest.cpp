/*
 * Runs the command line program as a separate process and compares its exit status and printed
 * text with a document whose content is known. The fixture builds that document through the
 * library and saves it anew before each test, so the expected texts follow from the samples and
 * settings given there. Changing a trace in the fixture therefore means changing the literals in
 * the tests that read it. Nothing carries over from one test to the next, because the directory is
 * removed with the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "support/RunCli.h"

using namespace sq;

namespace {
using sq::test::RunCli;

class CliDocument : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of one another's directory. If
    // the save fails, the ASSERT ends SetUp, gtest skips the test body and TearDown still removes
    // the directory.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("sqcli-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "well.stv").string();
        CStrataquillDoc doc;
        doc.header.boreholeId = "BH \"7\"";
        auto gr = std::make_unique<CLineTrace>("GR", 0, 0, 0, 0.0f, 150.0f, "API");
        // Feet and the hidden flag set this trace apart from the other two: InfoJson expects
        // vertical_unit 0 and flags 1 for it, but 1 and 0 for them.
        gr->verticalUnit = kFeet;
        gr->AppendSample(100.0f, 12.5f);
        gr->AppendSample(100.5f, NullValue);
        gr->hidden = true;
        doc.AddTrace(std::move(gr), kLineTraceKind, 1);
        auto rx = std::make_unique<CSonicTrace>("RX1", 110, 1134, "us");
        rx->AppendVector(100.0f, std::vector<uint16_t>{2047, 4095});
        rx->rxHoldoff = 11;
        doc.AddTrace(std::move(rx), kSonicTraceKind, 2);
        auto sg = std::make_unique<CSpectralTrace>("Spectral Gamma", 0, 256, "Channel");
        sg->probeName = "SGP";
        sg->channelCount = 2;
        sg->AddSpectrum(100.0f, 10, 10, 20, 800, {3, 4});
        doc.AddTrace(std::move(sg), kSpectralTraceKind, 3);
        std::string error;
        ASSERT_TRUE(SaveDocument(doc, path, error)) << error;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};
}  // namespace

// The whole output is compared, so key order, spacing, the escaped quotes of the borehole name and
// the final line feed are all fixed here. Scale type, colour, pen and fill are expected for the
// line trace alone.
TEST_F(CliDocument, InfoJson) {
    auto r = RunCli("info " + path + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out,
              "{\"borehole_id\":\"BH \\\"7\\\"\",\"depth_scale\":10,\"vertical_unit\":0,\"well\":[],\"parameters\":[],\"traces\":["
              "{\"name\":\"GR\",\"kind\":0,\"units\":\"API\",\"track\":1,\"samples\":2,\"vertical_unit\":0,"
              "\"scale_min\":0,\"scale_max\":150,\"flags\":1,\"description\":\"\",\"scale_type\":\"linear\","
              "\"reversed\":false,\"hidden\":true,\"color_index\":0,\"pen_style\":0,\"pen_width\":0,"
              "\"fill\":{\"kind\":\"none\"}},"
              "{\"name\":\"RX1\",\"kind\":2,\"units\":\"us\",\"track\":2,\"samples\":1,\"vertical_unit\":1,"
              "\"scale_min\":110,\"scale_max\":1134,\"flags\":0,\"description\":\"\"},"
              "{\"name\":\"Spectral Gamma\",\"kind\":3,\"units\":\"Channel\",\"track\":3,\"samples\":1,"
              "\"vertical_unit\":1,\"scale_min\":0,\"scale_max\":256,\"flags\":0,\"description\":\"\"}]}\n");
}

TEST_F(CliDocument, DumpJsonOfEachKind) {
    auto line = RunCli("dump " + path + " --trace 0 --json");
    ASSERT_EQ(line.status, 0) << line.out;
    // The samples were appended at 100 and 100.5 m and come out in the trace's feet: 100 / 0.3048
    // = 328.084 and 100.5 / 0.3048 = 329.724. The null sample keeps its place as -9999.99, so
    // depths and values stay paired.
    EXPECT_NE(line.out.find("\"depths\":[328.08398,329.72443]"), std::string::npos) << line.out;
    EXPECT_NE(line.out.find("\"values\":[12.5,-9999.99]"), std::string::npos) << line.out;
    auto sonic = RunCli("dump " + path + " --trace 1 --json");
    EXPECT_NE(sonic.out.find("\"vectors\":[[2047,4095]]"), std::string::npos) << sonic.out;
    EXPECT_NE(sonic.out.find("\"rxHoldoff\":11"), std::string::npos) << sonic.out;
    auto spectral = RunCli("dump " + path + " --trace 2 --json");
    EXPECT_NE(spectral.out.find("\"probeName\":\"SGP\",\"channelCount\":2,\"acquisitionTimes\":[10]"),
              std::string::npos)
        << spectral.out;
    EXPECT_NE(spectral.out.find("\"highVoltages\":[800]"), std::string::npos);
}

TEST_F(CliDocument, BadInputFailsWithOneLine) {
    std::ofstream(dir / "junk.stv") << "not a document at all";
    struct Case {
        std::string args;
        std::string needle;
    } cases[] = {
        {"info " + (dir / "junk.stv").string(), "not a Strataquill document"},
        {"info " + (dir / "missing.stv").string(), "No such file"},
        {"dump " + path + " --trace 9", "outside 0..2"},
        {"dump " + path, "missing option --trace"},
        {"frobnicate", "unknown command"},
    };
    // The needle is looked for anywhere in the output, so wording around it may change. "0..2"
    // comes from the three traces of the fixture and must follow their number.
    for (const auto& c : cases) {
        auto r = RunCli(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.args << ": " << r.out;
    }
}
