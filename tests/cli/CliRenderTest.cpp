// strataquill-cli render on a saved document: PNG, SVG and PDF output, and refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/DemoBorehole.h"
#include "support/RunCli.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"

namespace fs = std::filesystem;

namespace {

using CliRun = sq::test::CliResult;
CliRun Cli(const std::string& args) { return sq::test::RunCli(args); }

// Returns up to the first n bytes. A file that cannot be opened gives an empty string, so a
// missing output fails the caller's comparison. Binary mode keeps the bytes as they were written.
std::string Head(const fs::path& p, size_t n) {
    std::ifstream f(p, std::ios::binary);
    std::string s(n, '\0');
    f.read(s.data(), static_cast<std::streamsize>(n));
    // A file shorter than n fills only part of the buffer. Cutting to the count really read drops
    // the padding zeros, as when a megabyte is asked of a small PDF.
    s.resize(static_cast<size_t>(f.gcount()));
    return s;
}

class CliRender : public ::testing::Test {
protected:
    // Each test starts from a freshly saved demo.stv. A failed save is a fatal failure here, so
    // the test body does not run on a missing document.
    void SetUp() override {
        // The help text tells whether this build can render at all. A skip leaves SetUp before dir
        // is set, yet TearDown still runs, which is why it checks for an empty path.
        if (Cli("help").out.find("render DOC.stv") == std::string::npos)
            GTEST_SKIP() << "strataquill-cli was built without the user interface";
        const char* keep = std::getenv("SQ_RENDER_DIR");
        // The process id keeps test processes that run at the same time out of each other's
        // folder. With SQ_RENDER_DIR set, the tests share that folder and its files stay after the
        // run.
        dir = keep ? fs::path(keep) : fs::temp_directory_path() / ("sq-render-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        auto doc = sq::fixtures::MakeDemoBorehole();
        std::string error;
        ASSERT_TRUE(sq::SaveDocument(*doc, (dir / "demo.stv").string(), error)) << error;
    }
    void TearDown() override {
        if (!std::getenv("SQ_RENDER_DIR") && !dir.empty()) fs::remove_all(dir);
    }
    fs::path dir;
};

}  // namespace

TEST_F(CliRender, WritesPngSvgAndPdf) {
    const std::string doc = (dir / "demo.stv").string();
    CliRun r = Cli("render " + doc + " -o " + (dir / "page.png").string() + " --top 155 --height-inches 6 --json");
    ASSERT_EQ(r.status, 0) << r.out;
    // The text is matched without blanks around the colon, so the compact layout of the JSON is
    // part of what is checked.
    EXPECT_NE(r.out.find("\"pages\":1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"top\":150"), std::string::npos) << r.out;  // snapped to the 10 m grid
    // All 8 signature bytes are compared. The carriage return and line feeds among them would
    // change if the file were ever written in text mode.
    EXPECT_EQ(Head(dir / "page.png", 8), "\x89PNG\r\n\x1a\n");

    r = Cli("render " + doc + " -o " + (dir / "page.svg").string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(Head(dir / "page.svg", 400).find("<svg"), std::string::npos);

    r = Cli("render " + doc + " -o " + (dir / "all.pdf").string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Head(dir / "all.pdf", 5), "%PDF-");
    // 200 m at 10 m per inch on 10.5-inch pages: 3 pages.
    EXPECT_NE(r.out.find("Rendered 3 pages"), std::string::npos) << r.out;
    // 612 points are 8.5 inches at 72 points each, the page width when no paper is named. Only the
    // width is matched. The large read is there because the entry need not be near the start of
    // the file.
    EXPECT_NE(Head(dir / "all.pdf", 1 << 20).find("/MediaBox [0 0 612"), std::string::npos);

    // The paper of the pages: A4 sheets (595 x 842 points).
    r = Cli("render " + doc + " -o " + (dir / "a4.pdf").string() + " --paper A4");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(Head(dir / "a4.pdf", 1 << 20).find("/MediaBox [0 0 595"), std::string::npos);
}

TEST_F(CliRender, RefusesBadInput) {
    const std::string doc = (dir / "demo.stv").string();
    CliRun r = Cli("render " + doc + " -o " + (dir / "page.gif").string());
    // Status 2 stands for a command line that cannot be used: an unknown extension, a zero height,
    // no output or an unknown paper. Status 1, further down, stands for a well-formed command that
    // fails on its files.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("unknown output type"), std::string::npos) << r.out;
    r = Cli("render " + doc + " -o " + (dir / "page.png").string() + " --height-inches 0");
    EXPECT_EQ(r.status, 2) << r.out;
    r = Cli("render " + doc);
    EXPECT_EQ(r.status, 2) << r.out;
    r = Cli("render " + doc + " -o " + (dir / "p.pdf").string() + " --paper B9");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("unknown paper \"B9\""), std::string::npos) << r.out;
    // The refusal must leave nothing behind, not even an empty file under the requested name.
    EXPECT_FALSE(fs::exists(dir / "p.pdf"));
    {
        // The inner block closes the stream, so the text is on disk before the other process opens
        // the file.
        std::ofstream bad(dir / "bad.stv", std::ios::binary);
        bad << "not a document";
    }
    r = Cli("render " + (dir / "bad.stv").string() + " -o " + (dir / "x.png").string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    // The folder "missing" does not exist, and the command is expected to report that instead of
    // creating it.
    r = Cli("render " + doc + " -o " + (dir / "missing" / "x.png").string());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write"), std::string::npos) << r.out;
}

// A write that fails part of the way (here: the file size limit) is reported as a
// failure and leaves no partial page behind.
TEST_F(CliRender, FailedWriteLeavesNoPartialFile) {
    const std::string doc = (dir / "demo.stv").string();
    for (const char* name : {"page.png", "page.svg", "all.pdf"}) {
        // The command needs a shell of its own: the limit then binds only that shell and the
        // program it starts, not the test. Ignoring XFSZ is inherited by the program, so passing 8
        // x 512 = 4096 bytes makes a write return an error instead of ending the process by a
        // signal.
        const fs::path out = dir / name;
        // 8 blocks of 512 bytes: smaller than any of the three pages.
        const std::string cmd = "trap '' XFSZ; ulimit -f 8; " + std::string(SQ_CLI_PATH) + " render '" + doc +
                                "' -o '" + out.string() + "' 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        // The pipe is read to its end before pclose, so the program cannot block on a full pipe.
        // The result is a wait status, and WIFEXITED tells a normal exit from death by a signal.
        const int st = ::pclose(p);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << name << ": " << text;
        // Searching backwards from position 0 can match only at the start, so the message must
        // open the output. The newline count then allows no second line.
        EXPECT_EQ(text.rfind("strataquill-cli: cannot write " + out.string(), 0), 0u) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_FALSE(fs::exists(out)) << name;
    }
}

TEST_F(CliRender, StyleSetsLogarithmicScalesAndFills) {
    const std::string doc = (dir / "demo.stv").string(), styled = (dir / "styled.stv").string();
    // A logarithmic scale from 0 is refused with the property sheet's message.
    CliRun r = Cli("style " + doc + " -o " + styled + " --trace Resistivity --log --min 0 --max 1000");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Error: A logarithmic scale needs a minimum and a maximum above 0."), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(styled));
    r = Cli("style " + doc + " -o " + styled + " --trace Resistivity --log --auto-scale --fill right --fill-color light-blue");
    ASSERT_EQ(r.status, 0) << r.out;
    // Input and output are the same file here. The Resistivity settings from the first command
    // must survive this rewrite, which the checks on the reloaded document confirm.
    r = Cli("style " + styled + " -o " + styled + " --trace Gamma --fill value:75 --fill-color grey --left-color yellow"
            " --depth-scale 1:500");
    ASSERT_EQ(r.status, 0) << r.out;
    sq::CStrataquillDoc back;
    std::string error;
    ASSERT_TRUE(sq::LoadDocument(back, styled, error)) << error;
    const auto* res = dynamic_cast<const sq::CLineTrace*>(back.TraceAt(size_t(back.FindTrace("Resistivity"))));
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->scaleType, sq::kScaleLogarithmic);
    EXPECT_GT(res->scaleMin, 0.0f);
    // The automatic range must span whole decades. For example 0.2 to 2000 gives log10(10000) = 4
    // and passes, while 0.2 to 1000 gives about 3.7, which is not its own rounding.
    EXPECT_FLOAT_EQ(std::log10(res->scaleMax / res->scaleMin), std::round(std::log10(res->scaleMax / res->scaleMin)));
    EXPECT_EQ(res->fill.kind, sq::CCurveFill::RightEdge);
    const auto* gr = dynamic_cast<const sq::CLineTrace*>(back.TraceAt(size_t(back.FindTrace("Gamma"))));
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->fill.kind, sq::CCurveFill::Value);
    EXPECT_FLOAT_EQ(gr->fill.value, 75.0f);
    // The depth scale is kept in metres per inch of paper: 1:500 is 500 x 0.0254 = 12.7.
    EXPECT_FLOAT_EQ(back.depthScale, 12.7f);
    r = Cli("render " + styled + " -o " + (dir / "styled.png").string());
    ASSERT_EQ(r.status, 0) << r.out;
    // Unknown names are usage faults.
    EXPECT_EQ(Cli("style " + doc + " -o " + styled + " --depth-scale 1:333").status, 2);
    // Status 1, not 2: the option is well formed, and only the loaded document can tell that it
    // has no curve of that name.
    EXPECT_EQ(Cli("style " + doc + " -o " + styled + " --trace Gamma --fill curve:Nothing").status, 1);
    EXPECT_EQ(Cli("style " + doc + " -o " + styled + " --trace Gamma --fill left --fill-color mauve").status, 2);
}
