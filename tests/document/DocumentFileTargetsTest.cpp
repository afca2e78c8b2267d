#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "../io/IoTestUtil.h"
#include "base/OutputFile.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "support/TestTraces.h"

using namespace sq;

namespace {
std::unique_ptr<CLineTrace> Gamma() {
    return test::MakeLine("GR", "API", {{1.0f, 2.0f}});
}
}  // namespace

// Saving through a link replaces the file it points to and keeps the link, also a link
// whose target does not exist yet; /dev/null (a character device named on purpose) is
// written; a pipe, which would block, and a read-only file are refused and left as they
// are; no temporary file remains.
TEST(DocumentFileTargets, LinksDevicesPipesAndReadOnlyFiles) {
    namespace fs = std::filesystem;
    test::CTempDir dir;
    CStrataquillDoc doc;
    doc.AddTrace(Gamma(), kLineTraceKind, 0);
    std::string error;

    const std::string real = dir / "real.stv", link = dir / "link.stv";
    test::WriteFile(real, "old");
    fs::create_symlink(real, link);
    ASSERT_TRUE(SaveDocument(doc, link, error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    CStrataquillDoc back;
    ASSERT_TRUE(LoadDocument(back, real, error)) << error;
    EXPECT_EQ(back.TraceCount(), 1u);

    const std::string dangling = dir / "dangling.stv", later = dir / "later.stv";
    fs::create_symlink("later.stv", dangling);
    ASSERT_TRUE(SaveDocument(doc, dangling, error)) << error;
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_TRUE(fs::is_regular_file(later));

    EXPECT_TRUE(SaveDocument(doc, "/dev/null", error)) << error;

    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(SaveDocument(doc, pipe, error));
    EXPECT_EQ(error, "Unable to create \"" + pipe + "\": it is not a regular file.");
    struct stat st;
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string readOnly = dir / "ro.stv";
    test::WriteFile(readOnly, "keep");
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_FALSE(SaveDocument(doc, readOnly, error));
    EXPECT_EQ(error, "Unable to create \"" + readOnly + "\": the file is read-only.");
    EXPECT_EQ(test::ReadFile(readOnly), "keep");

    size_t leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) leftovers += e.path().filename().string()[0] == '.';
    EXPECT_EQ(leftovers, 0u);
}

// A temporary file of this target left by a process that no longer runs is removed by
// the next save; one of a running process (this one's parent) is left alone.
TEST(DocumentFileTargets, StaleTemporaryFilesAreRemoved) {
    namespace fs = std::filesystem;
    test::CTempDir dir;
    CStrataquillDoc doc;
    doc.AddTrace(Gamma(), kLineTraceKind, 0);
    // A process that has ended: a child that exits at once, waited for.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string stale = dir / (".well.stv." + std::to_string(child) + ".AbC123");
    const std::string live = dir / (".well.stv." + std::to_string(::getppid()) + ".XyZ789");
    const std::string other = dir / (".other.stv." + std::to_string(child) + ".AbC123");
    for (const auto& p : {stale, live, other}) test::WriteFile(p, "partial");
    std::string error;
    ASSERT_TRUE(SaveDocument(doc, dir / "well.stv", error)) << error;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
}

// A process stopped by SIGTERM, SIGINT or SIGHUP in the middle of writing leaves no
// temporary file and does not touch the target.
TEST(DocumentFileTargets, InterruptedWriteLeavesNoTemporaryFile) {
    namespace fs = std::filesystem;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        test::CTempDir dir;
        const std::string target = dir / "out.txt";
        test::WriteFile(target, "old");
        pid_t child = ::fork();
        if (child == 0) {
            COutputFile f;
            if (!f.Create(target) || !f.Write(std::string(3 << 20, 'x'))) ::_exit(3);
            ::raise(sig);
            ::_exit(4);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
        size_t entries = 0;
        for (const auto& e : fs::directory_iterator(dir.Path())) entries += e.path() != fs::path(target);
        EXPECT_EQ(entries, 0u) << sig;
        EXPECT_EQ(test::ReadFile(target), "old");
    }
}

// Opening a folder as a document says so, not that the file is too large.
TEST(DocumentFileTargets, FolderIsNoDocument) {
    test::CTempDir dir;
    CStrataquillDoc doc;
    std::string error;
    EXPECT_FALSE(LoadDocument(doc, dir.Path(), error));
    EXPECT_EQ(error, "Unable to open \"" + dir.Path() + "\": Is a directory.");
    EXPECT_EQ(doc.TraceCount(), 0u);
}
