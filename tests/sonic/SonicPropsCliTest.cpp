// The sonic property methods on the command line: registered, run on a saved
// document, and the frequency-content plot drawn to a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "../repository/RepoTestUtil.h"
#include "CasedHole.h"
#include "support/RunCli.h"
#include "SonicPropsTestUtil.h"
#include "document/DocumentFile.h"
#include "view/PlotViewModel.h"
#include "sonic/FrequencyProcess.h"

using namespace sq;
using namespace sq::test;
using sq::test::RunCli;

namespace {

TEST(SonicPropsCli, MethodsRunAndThePlotIsDrawn) {
    sqtest::CTempDir dir;
    CCasedHole h;
    std::string error;
    ASSERT_TRUE(SaveDocument(h.doc, dir.File("hole.stv"), error)) << error;
    const std::string doc = dir.File("hole.stv");

    auto list = RunCli("run --list");
    for (const char* name : {"shear-velocity", "density", "shear-and-density", "mechanical-properties",
                             "frequency-content", "amplitude", "cement-bond-log", "cement-bond-log-use-current"})
        EXPECT_NE(list.out.find(name), std::string::npos) << name;

    auto use = RunCli("run cement-bond-log-use-current " + doc +
                      " --set 'Fluid Velocity Trace=VF' --set 'Caliper Trace=CAL' --set 'Near Waveform Trace=Near'"
                      " --set 'Far Waveform Trace=Far' --set 'Enter depth exhibiting the completely bonded case=10'"
                      " --set 'Enter depth exhibiting the completely unbonded case=11' --json");
    EXPECT_EQ(use.status, 0) << use.out;
    EXPECT_NE(use.out.find("\"bonded amplitude\":200"), std::string::npos) << use.out;

    // Refused: the dialog's message on standard error, exit 1, nothing written.
    auto refused = RunCli("run shear-velocity " + doc + " -o " + dir.File("out.stv"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("Error: No compressional velocity trace selected."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.stv")));

    auto plot = RunCli("plot frequency-content " + doc + " --index 2 --set 'Trace to analyze:=Near'" +
                       " --set 'Window Length:=64 us' -o " + dir.File("f.png"));
    EXPECT_EQ(plot.status, 0) << plot.out;
    EXPECT_GT(std::filesystem::file_size(dir.File("f.png")), 1000u);
}

TEST(SonicPropsCli, ThePlotViewOfModeZeroHoldsTheFrequencyContent) {
    CStrataquillDoc doc;
    CPlotViewModel model(&doc);
    model.SetMode(kPlotFrequency);
    auto* content = dynamic_cast<CFrequencyProcess*>(model.content.get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Process(false), 0);  // no parameters yet: nothing to show
    EXPECT_FALSE(content->ready);
}

}  // namespace
