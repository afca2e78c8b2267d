#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../io/IoTestUtil.h"
#include "support/RunCli.h"

using sq::test::RunCli;

namespace {
std::string Quote(const std::string& s) { return "'" + s + "'"; }
}  // namespace

// A mistyped option or a surplus argument is a usage fault: it is named in one line,
// the command does not run and no output file appears.
TEST(CliArgs, UnknownOptionsAndSurplusArgumentsAreRefused) {
    sq::test::CTempDir dir;
    const std::string las = Quote(std::string(SQ_CORPUS_DIR) + "/las/sample_2.0.las");
    const std::string out = dir / "out.stv";
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"import las " + las + " -o " + Quote(out) + " --bogus", "strataquill-cli: unknown option --bogus\n"},
        {"import las " + las + " -o " + Quote(out) + " extra", "strataquill-cli: unexpected argument \"extra\"\n"},
        {"import las " + las + " --output=" + Quote(out), "strataquill-cli: unknown option --output\n"},
        {"import text " + las + " -o " + Quote(out) + " --vertical-axes 1",
         "strataquill-cli: unknown option --vertical-axes\n"},
        {"info " + las + " --jsn", "strataquill-cli: unknown option --jsn\n"},
    };
    for (const auto& c : cases) {
        auto r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), c.message) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find("usage: strataquill-cli "), std::string::npos) << r.out;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
        std::filesystem::remove(out);
    }
    // The options a command lists, the common ones and the --name=value form still work.
    auto ok = RunCli("import las " + las + " -o " + Quote(out) + " --yes");
    EXPECT_EQ(ok.status, 0) << ok.out;
    ok = RunCli("import text " + las + " -o " + Quote(dir / "t.stv") + " --vertical-axis=0");
    EXPECT_EQ(ok.status, 0) << ok.out;
    ok = RunCli("info " + Quote(out) + " --json");
    EXPECT_EQ(ok.status, 0) << ok.out;
    ok = RunCli("render " + Quote(out) + " -o " + Quote(dir / "p.svg") + " --top -5");
    EXPECT_EQ(ok.out.find("unknown option"), std::string::npos) << ok.out;
}
