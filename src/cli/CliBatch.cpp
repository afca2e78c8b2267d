// batch: one recipe over many documents or LAS files, one task per borehole, on local
// processes or on a Dask scheduler. Dask is Python: the command hands its arguments to
// the strataquill package's batch command, which submits the tasks; nothing here
// schedules work.
//
//   batch RECIPE.json FILES... -o OUTDIR [--workers N [--force-workers]] [--scheduler ADDRESS]
//         [--csv SUMMARY.csv] [--resume] [--yes]
//
// Python runs isolated (-I): neither the current folder nor PYTHONPATH nor the user's
// site folder is on its path, so a file named like a module the batch imports
// (argparse.py, pandas.py) in the folder where the command is started is never run. The
// package's folder is given to it explicitly. The Python process takes this process's
// place (exec), so signals reach it directly.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace sq::cli {
namespace {

#ifdef SQ_PYTHON_EXECUTABLE
// The folder that holds the package strataquill: python/ beside the program in the
// build tree, or the system's Python folder of an installed program; empty when
// neither holds it (the interpreter's own path then has to find it).
std::string PackageFolder() {
    namespace fs = std::filesystem;
    const fs::path program(ProgramDirectory());
    for (const fs::path& candidate : {program / "python", program / ".." / "lib" / "python3" / "dist-packages"}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate / "strataquill" / "__init__.py", ec)) {
            const fs::path resolved = fs::weakly_canonical(candidate, ec);
            return ec ? candidate.string() : resolved.string();
        }
    }
    return {};
}

// Run by `python3 -I -c`: argv[1] is the package's folder (or empty), the rest the
// batch command's words.
constexpr const char* kBootstrap =
    "import sys\n"
    "if sys.argv[1]:\n"
    "    sys.path.insert(0, sys.argv[1])\n"
    "from strataquill.__main__ import main\n"
    "sys.exit(main(sys.argv[2:]))\n";
#endif

int RunBatch(const std::vector<std::string>& words) {
#ifndef SQ_PYTHON_EXECUTABLE
    (void)words;
    throw CCliError{"this strataquill-cli was built without the Python module, which batch runs need"};
#else
    // The Python the module was built for; STRATAQUILL_PYTHON names another.
    const char* env = std::getenv("STRATAQUILL_PYTHON");
    const std::string python = env && *env ? env : SQ_PYTHON_EXECUTABLE;
    std::vector<std::string> args{python, "-I", "-c", kBootstrap, PackageFolder(), "batch"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The arguments go to the program as they are, never through a shell.
    execv(python.c_str(), argv.data());
    throw CCliError{"cannot run " + python + ": " + std::strerror(errno)};
#endif
}

CCommandRegistrar reg{CCommand::Raw(
    "batch",
    "RECIPE.json FILES... -o OUTDIR [--workers N [--force-workers]] [--scheduler ADDRESS] [--csv SUMMARY.csv] "
    "[--resume] [--yes]",
    RunBatch)};

}  // namespace
}  // namespace sq::cli
