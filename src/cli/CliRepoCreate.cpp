// repo create: a new, empty model repository file (the nine tables and MasterIndex).
// The installation lays this file down as NewSQRepository.mdb for SQInstallHelper.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "cli/Cli.h"
#include "repository/Repository.h"

namespace sq::cli {
namespace {

namespace fs = std::filesystem;

int RunCreate(const CArgs& a) {
    const fs::path out = Positional(a, 0, "repository file");
    std::error_code ec;
    if (fs::exists(fs::symlink_status(out, ec))) throw CCliError{Shown(out.string()) + " exists; it is left as it is"};
    // The database is made beside the target and linked into place when complete, so
    // that no half-made repository is ever found under the name, and an existing
    // file (made meanwhile) is never replaced.
    fs::path dir = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    std::string temp = (dir / ("." + out.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw CCliError{"cannot create a file in " + Shown(dir.string()) + ": " + std::strerror(errno)};
    ::close(fd);
    fs::remove(temp, ec);  // SQLite makes the file itself
    {
        CConsoleSink sink;
        auto repo = CRepository::Open(temp, sink, CRepository::OpenMode::CreateIfMissing);
        if (!repo) {
            fs::remove(temp, ec);
            throw CCliError{"the repository could not be made"};
        }
    }
    int rc = ::link(temp.c_str(), out.c_str());
    if (rc != 0 && (errno == EPERM || errno == ENOTSUP) && !fs::exists(fs::symlink_status(out, ec)))
        rc = ::rename(temp.c_str(), out.c_str());  // a file system without hard links
    if (rc != 0) {
        int err = errno;
        fs::remove(temp, ec);
        throw CCliError{"cannot create " + Shown(out.string()) + ": " + std::strerror(err)};
    }
    fs::remove(temp, ec);
    return 0;
}

CCommandRegistrar create{{"repo create", "OUT.mdb", {}, RunCreate}};

}  // namespace
}  // namespace sq::cli
