/*
 * Runs the command line program as a separate process and judges it from outside, by exit status,
 * printed text and the output file it leaves. The first two tests go through RunCli with the
 * example borehole as input and a path in a temporary directory as output. The last test starts
 * the program itself, because it has to name a repository in the environment, and it needs the
 * import to succeed before a formula can be run by name. Status 0 stands for a finished run and 1
 * for a refused one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "support/RunCli.h"
#include "repository/RepoTestUtil.h"

namespace {

using sq::test::RunCli;

// Single quotes keep spaces and shell characters in a path from being split or expanded. A text
// that holds a single quote itself would end the quoting early, so pass none here.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

const std::string kExample = std::string(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.stv";

// One run of every method on the example borehole, through the registry as a user
// runs it.
TEST(ProcessingCli, EveryMethodRunsOnTheExampleBorehole) {
    // The sets text is pasted into the command line as it stands, so each row brings its own shell
    // quoting. Keys hold spaces, which is why the whole key=value pair sits inside the quotes.
    const struct {
        const char* method;
        const char* sets;
        const char* expect;  // a piece of the --json answer
    } cases[] = {
        {"formula-log", "--set 'New Log Name=G3' --set 'Formula={Gamma}+{Gamma}*2'", "\"added\":[\"G3\"]"},
        {"create-log", "--set 'Log to create or change=Ramp' --set 'Beginning depth=10' --set 'Ending depth=20'",
         "\"added\":[\"Ramp\"]"},
        {"depth-shift", "--set 'Select Trace=Gamma' --set 'Enter amount to depth shift trace=1.5'",
         "\"changed\":[\"Gamma\"]"},
        {"filter", "--set 'Select Trace=Gamma' --set 'Enter number of points in half filter=5'",
         "\"changed\":[\"Gamma\"]"},
        {"depth-cutoff",
         "--set 'Select Trace=Gamma' --set 'Enter top depth limit=50' --set 'Enter bottom depth limit=100'",
         "\"changed\":[\"Gamma\"]"},
        {"depth-merge",
         "--set 'Select logs to merge 1=Gamma' --set 'Select logs to merge 2=HV' --set 'Enter name for merged log=M' "
         "--set 'Open interval=Leave interval open'",
         "\"added\":[\"M\"]"},
        {"bh-volume",
         "--set 'Log to add=Vol' --set 'Outer diameter log=Caliper' --set 'Use maximum existing depth settings=1' "
         "--set 'Summing Direction=Bottom to Top'",
         "\"added\":[\"Vol\"]"},
        {"salinity",
         "--set 'Select fluid resistivity log=Fluid Resistivity' --set 'Select temperature log=Temperature'",
         "\"added\":[\"Salinity\"]"},
        {"density-compensation",
         "--set 'Near Density Trace=Gamma' --set 'Far Density Trace=Gamma' --set 'Select Logging Tool=2GDA-1000'",
         "\"added\":[\"Comp Density\"]"},
        {"gamma-calibration",
         "--set 'Gamma Trace=Gamma' --set 'Upper depth limit=50' --set 'Lower depth limit=80' --set 'K factor=0.01' "
         "--set 'Compute=Concentration'",
         "\"results\":{\"Concentration\":"},
        {"resistivity-bh-corrections",
         "--set 'First Trace=Resistivity' --set 'AM Spacing 1=16' --set 'Caliper Trace=Caliper' "
         "--set 'Fluid Resistivity Trace=Fluid Resistivity'",
         "\"added\":[\"Corr Resistivity\"]"},
    };
    sqtest::CTempDir dir;
    for (const auto& c : cases) {
        // The file is named after the method because the cases share one directory. With one
        // common name, the existence check below could be met by the file of an earlier case.
        const std::string out = dir.File(std::string(c.method) + ".stv");
        auto r = RunCli(std::string("run ") + c.method + " " + Quote(kExample) + " " + c.sets + " --json -o " + Quote(out));
        // EXPECT rather than ASSERT lets the loop go on, so one failing method does not hide the
        // results of those after it.
        EXPECT_EQ(r.status, 0) << c.method << ": " << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.method << ": " << r.out;
        // The document is written unless the method only shows figures.
        EXPECT_TRUE(std::filesystem::exists(out)) << c.method;
    }
}

TEST(ProcessingCli, ARefusedCheckExitsWithOneAndWritesNothing) {
    sqtest::CTempDir dir;
    const std::string out = dir.File("x.stv");
    // Trace names in a formula are matched by case: the example has Gamma, so {gamma} finds
    // nothing and the method refuses to run.
    auto r = RunCli("run formula-log " + Quote(kExample) + " --set 'New Log Name=X' --set 'Formula={gamma}' -o " +
                    Quote(out));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error: Specified trace in formula not found in document."), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ProcessingCli, AFormulaLogFromTheRepository) {
    sqtest::CTempDir dir;
    // The trailing space separates the assignment from the program path that is appended after it.
    const std::string env = "STRATAQUILL_REPOSITORY=" + Quote(dir.File("repo.db")) + " ";
    // The record carries its own LogName, G3. The run below gives no log name, so the G3 in its
    // answer can only come from this record.
    sqtest::WriteFileText(dir.File("f.json"), R"([{"Name":"Triple","LogName":"G3","Formula":"{Gamma}*3","Description":""}])");
    // The repository is named by the environment, which `env` sets for the program.
    sq::test::CliResult r;
    const std::string cli = SQ_CLI_PATH;
    auto run = [&](const std::string& args) {
        sq::test::CliResult res;
        // popen reads standard output alone, so 2>&1 is needed for error messages to reach res.out
        // as well.
        FILE* p = popen(("env " + env + cli + " " + args + " 2>&1").c_str(), "r");
        if (!p) return res;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) res.out.append(buf, n);
        // pclose waits for the program and returns a wait status, not an exit code. WEXITSTATUS
        // means something only after a normal exit; a run ended by a signal gets -1, which no exit
        // code can equal.
        int st = pclose(p);
        res.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return res;
    };
    // Import and run are two processes, so the formula has to survive in repo.db between them.
    // ASSERT stops here, since the runs below say nothing without the import.
    r = run("repo import FormulaLogs " + Quote(dir.File("f.json")));
    ASSERT_EQ(r.status, 0) << r.out;
    r = run("run formula-log " + Quote(kExample) + " --set 'Select Existing Formula=Triple' --json");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"added\":[\"G3\"]"), std::string::npos) << r.out;
    // An unknown formula name counts as a refusal with status 1, and the message repeats the name
    // as given.
    r = run("run formula-log " + Quote(kExample) + " --set 'Select Existing Formula=None such'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Error: No formula named \"None such\" in the repository."), std::string::npos) << r.out;
}

}  // namespace
