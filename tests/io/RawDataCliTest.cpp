/*
 * Runs the built command line program on small raw data files and checks exit status, messages and
 * the document written. Each test writes its input with a fixture writer, starts the program
 * through RunCli and, after a successful import, loads the output with LoadDocument. Status 0
 * means a document was written, even if a message was reported; 1 is a failed import and 2 a
 * refused option value.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "document/DocumentFile.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "testing/RawDataWriter.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

struct CRun {
    int status;
    std::string out;
    std::string err;
};

// The arguments go to the shell unquoted, so paths in them must hold no spaces. Both streams go to
// files that are read back after the command ends; status -1 stands for a command that did not
// exit normally.
CRun RunCli(const std::string& args) {
    const std::string out = RawDataTempPath("stdout.txt"), err = RawDataTempPath("stderr.txt");
    const std::string cmd = std::string(SQ_CLI_PATH) + " " + args + " >" + out + " 2>" + err;
    int rc = std::system(cmd.c_str());
    auto slurp = [](const std::string& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

TEST(RawDataCli, ImportRdWritesADocumentAndReportsMessages) {
    CRawDataWriter w;
    w.Header(MultichannelHeader({{.name = "GR", .unit = "API"}, {.name = "Bad", .formula = "FLOOR(1)"}}));
    w.Data(5.0f, CPayload().F32(40.0f)).Data(5.1f, CPayload().F32(41.0f));
    const std::string in = RawDataTempPath("BH1.rd"), out = RawDataTempPath("BH1.stv");
    ASSERT_TRUE(w.Save(in));
    CRun r = RunCli("import rd " + in + " -o " + out + " --json");
    EXPECT_EQ(r.status, 0) << r.err;
    // An unsupported formula is reported but does not fail the import: the status stays 0 and both
    // channels still get a trace.
    EXPECT_EQ(r.err, "Error: This formula not supported.\n");
    EXPECT_NE(r.out.find("\"title\":\"BH1\""), std::string::npos) << r.out;
    CStrataquillDoc doc;
    std::string error;
    ASSERT_TRUE(LoadDocument(doc, out, error)) << error;
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(doc.TraceAt(0)->name, "GR");
    EXPECT_EQ(doc.TraceAt(0)->units, "API");
    EXPECT_EQ(doc.TraceAt(0)->SampleCount(), 2u);
}

TEST(RawDataCli, ImportRdFailsOnAnUnrecognizedOrMissingFile) {
    CRawDataWriter w;
    w.Header({"DRIVERNAME=UNKNOWN"});
    const std::string in = RawDataTempPath("odd.rd"), out = RawDataTempPath("odd.stv");
    ASSERT_TRUE(w.Save(in));
    CRun r = RunCli("import rd " + in + " -o " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: Format not recognized.\n"), std::string::npos) << r.err;
    // A failed import must leave no output, which this can show only if no such file existed
    // before the run.
    EXPECT_FALSE(std::ifstream(out).good());
    r = RunCli("import rd " + RawDataTempPath("none.rd") + " -o " + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: unable to open file.\n"), std::string::npos) << r.err;
}

TEST(RawDataCli, ImportClpTakesTheDialogValuesAsOptions) {
    CClpWriter w;
    int p = w.AddWave(std::vector<uint8_t>(256, 128), std::vector<uint8_t>(256, 127));
    w.lines = {"Depth Pntr", "Meters none", "20 " + std::to_string(p)};
    const std::string in = RawDataTempPath("clp.dat"), out = RawDataTempPath("clp.stv");
    ASSERT_TRUE(w.Save(in));
    CRun r = RunCli("import clp " + in + " --holdoff 200 --near-gain 8 --far-gain 2 --depth-offset -1.5 -o " + out);
    EXPECT_EQ(r.status, 0) << r.err;
    CStrataquillDoc doc;
    std::string error;
    ASSERT_TRUE(LoadDocument(doc, out, error)) << error;
    ASSERT_EQ(doc.TraceCount(), 2u);
    auto& nearRx = *dynamic_cast<CSonicTrace*>(doc.TraceAt(0));
    // The holdoff option 200 is stored as 20, and the depth offset is added: 20 - 1.5 = 18.5.
    EXPECT_EQ(nearRx.rxHoldoff, 20);
    EXPECT_EQ(nearRx.rxGain, 8);
    EXPECT_FLOAT_EQ(nearRx.depths[0], 18.5f);
    EXPECT_EQ(nearRx.vectors[0], std::vector<uint16_t>(256, 2047));
    r = RunCli("import clp " + in + " --near-gain 65 -o " + out);
    EXPECT_EQ(r.status, 2);
}

}  // namespace
