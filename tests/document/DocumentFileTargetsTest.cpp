#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "../io/IoTestUtil.h"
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

// Saving through a link replaces the file it points to and keeps the link; a target
// that is no regular file (a pipe, a device) is written, never replaced by a file.
TEST(DocumentFileTargets, LinksAndPipesAreWrittenThrough) {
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

    const std::string pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Reading end opened first without waiting, so that the save finds a reader; the
    // small document fits in the pipe's buffer.
    int readFd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readFd, 0);
    const bool saved = SaveDocument(doc, pipe, error);
    std::string received;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(readFd, buf, sizeof buf)) > 0) received.append(buf, static_cast<size_t>(n));
    ::close(readFd);
    EXPECT_TRUE(saved) << error;
    struct stat st;
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(received.rfind("Strataquill Document", 0), 0u) << received.substr(0, 40);
    size_t leftovers = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) leftovers += e.path().filename().string()[0] == '.';
    EXPECT_EQ(leftovers, 0u);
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
