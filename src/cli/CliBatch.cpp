// batch: one recipe over many documents or LAS files, one task per borehole, on local
// processes or on a Dask scheduler. Dask is Python: the command hands its arguments to
// the strataquill package's batch command (python3 -m strataquill batch ...), which
// submits the tasks; nothing here schedules work.
//
//   batch RECIPE.json FILES... -o OUTDIR [--workers N] [--scheduler ADDRESS] [--csv SUMMARY.csv] [--yes]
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

int RunBatch(const std::vector<std::string>& words) {
#ifndef SQ_PYTHON_EXECUTABLE
    (void)words;
    throw CCliError{"this strataquill-cli was built without the Python module, which batch runs need"};
#else
    // The Python the module was built for; STRATAQUILL_PYTHON names another.
    const char* env = std::getenv("STRATAQUILL_PYTHON");
    const std::string python = env && *env ? env : SQ_PYTHON_EXECUTABLE;
    // From the build tree the package lies in python/ beside the program; installed, it
    // is on the system's Python path.
    const std::filesystem::path local = std::filesystem::path(ProgramDirectory()) / "python";
    if (std::filesystem::exists(local / "strataquill" / "__init__.py")) {
        const char* old = std::getenv("PYTHONPATH");
        const std::string path = local.string() + (old && *old ? ":" + std::string(old) : std::string());
        setenv("PYTHONPATH", path.c_str(), 1);
    }
    std::vector<std::string> args{python, "-m", "strataquill", "batch"};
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
    "batch", "RECIPE.json FILES... -o OUTDIR [--workers N] [--scheduler ADDRESS] [--csv SUMMARY.csv] [--yes]",
    RunBatch)};

}  // namespace
}  // namespace sq::cli
