// run flow and plot flow on the example's flow record.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/RunCli.h"
#include "testing/FlowRecords.h"

namespace fs = std::filesystem;

namespace {
// Parameters are named by their dialog labels, which contain spaces and therefore need the quotes.
// The begin time is 600 s.
const std::string kTraces =
    " --set 'Select flow trace=Flow' --set 'Select time trace=Time' --set 'Select water level trace=Water Level'"
    " --set 'Select flow units delimiter trace=Flow Units' --set 'Select borehole diameter trace=Caliper'"
    " --set 'Time pumping began or slug introduced (h:m:s)=00:10:00'";
const std::string kExample = std::string(SQ_SOURCE_DIR) + "/examples/synthetic-flow.stv";
}  // namespace

TEST(FlowCli, RunFitsEveryUnitAndSavesTheLogs) {
    // The process id keeps test runs that go on at the same time from writing to the same file.
    const fs::path out = fs::temp_directory_path() / ("sq-flow-" + std::to_string(::getpid()) + ".stv");
    const auto r = sq::test::RunCli("run flow " + kExample + kTraces + " --set 'Storage (see Help)=1' --json -o " +
                                    out.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"added\":[\"Transmissivity\",\"Storage\"]"), std::string::npos) << r.out;
    // The match stops before the value of T, because that is a fitted number and may differ in its
    // last digits.
    EXPECT_NE(r.out.find("{\"unit\":1,\"top\":20,\"bottom\":24,\"T\":"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"unit\":2,\"top\":30,\"bottom\":34,\"T\":"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(out));
    // A second run reads the file back, which shows that the new logs were saved and not just
    // reported.
    const auto info = sq::test::RunCli("info " + out.string());
    EXPECT_NE(info.out.find("Transmissivity"), std::string::npos) << info.out;
    fs::remove(out);
}

TEST(FlowCli, RefusedChecksExitOneAndWriteNothing) {
    const fs::path out = fs::temp_directory_path() / ("sq-flow-bad-" + std::to_string(::getpid()) + ".stv");
    // The later --set replaces the flow trace already given in kTraces. A trace in time units then
    // fails the check on flow units.
    const auto r = sq::test::RunCli("run flow " + kExample + kTraces + " --set 'Select flow trace=Time' -o " + out.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error: Flow trace units must be of type flow."), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(out));
}

TEST(FlowCli, PlotWritesThePage) {
    // The help text lists the plot command only in builds that can draw, so it serves to tell them
    // apart.
    if (sq::test::RunCli("help").out.find("plot VIEW") == std::string::npos)
        GTEST_SKIP() << "strataquill-cli was built without the user interface";
    const fs::path png = fs::temp_directory_path() / ("sq-flow-" + std::to_string(::getpid()) + ".png");
    const auto r = sq::test::RunCli("plot flow " + kExample + " --index 60" + kTraces + " -o " + png.string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream f(png, std::ios::binary);
    // The buffer starts with eight zero bytes, so a short or absent file fails the comparison and
    // substr stays in range. The first byte of a PNG signature is not a letter, hence the offset
    // of 1.
    std::string head(8, '\0');
    f.read(head.data(), 8);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    fs::remove(png);
}

TEST(FlowCli, CommittedFlowExampleIsWhatTheGeneratorWrites) {
    std::ifstream f(std::string(SQ_SOURCE_DIR) + "/examples/synthetic-flow-truth.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The text is compared byte for byte, so a change to the generator or its record means writing
    // the example again.
    EXPECT_EQ(text, sq::fixtures::FlowTruthText(sq::fixtures::ExampleFlowRecord(), "synthetic-flow.stv"));
}
