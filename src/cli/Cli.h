#pragma once
// The command registry and shared helpers of strataquill-cli. Each command lives in
// its own file and registers itself with a static CCommandRegistrar.
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Json.h"
#include "base/MessageSink.h"
#include "repository/LazyRepository.h"
#include "repository/Repository.h"

namespace sq {
class CStrataquillDoc;
struct CMethodResult;
}

#ifdef SQ_WITH_UI
#include <memory>
class QGuiApplication;
#endif

namespace sq::cli {

#ifdef SQ_WITH_UI
// A GUI application on the offscreen platform for commands that paint; null when one
// exists already. Keep it alive while painting.
std::unique_ptr<QGuiApplication> MakeOffscreenApplication();
#endif

struct CArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // "--name value" and "-o value"
    std::set<std::string> flags;                 // "--json"
    bool Has(const std::string& flag) const { return flags.count(flag) > 0 || options.count(flag) > 0; }
    std::string Get(const std::string& name, const std::string& def = "") const {
        auto it = options.find(name);
        return it == options.end() ? def : it->second;
    }
};

struct CCommand {
    CCommand() = default;
    CCommand(std::string n, std::string u, std::vector<std::string> values, std::function<int(const CArgs&)> r)
        : name(std::move(n)), usage(std::move(u)), valueOptions(std::move(values)), run(std::move(r)) {}
    // A command that reads its own words (see runRaw).
    static CCommand Raw(std::string n, std::string u, std::function<int(const std::vector<std::string>&)> r) {
        CCommand c;
        c.name = std::move(n);
        c.usage = std::move(u);
        c.runRaw = std::move(r);
        return c;
    }

    std::string name;   // "info", "import las", ...
    std::string usage;  // one line: arguments and options
    std::vector<std::string> valueOptions;  // options that take a value ("-o", "--trace")
    std::function<int(const CArgs&)> run;
    // Commands that read their own arguments (repeated options, per-method keys) get
    // the words after the command name instead of parsed arguments.
    std::function<int(const std::vector<std::string>&)> runRaw;
};

void RegisterCommand(CCommand c);
const std::map<std::string, CCommand>& Commands();

struct CCommandRegistrar {
    explicit CCommandRegistrar(CCommand c) { RegisterCommand(std::move(c)); }
};

// Thrown by helpers for a fault that ends the command with exit status 1 (or 2 for a
// usage fault); main prints "strataquill-cli: <text>".
struct CCliError {
    std::string text;
    int status = 1;
};

// Messages of the core go to standard error; questions are answered by --yes or
// --no (default: No).
class CConsoleSink : public CMessageSink {
public:
    explicit CConsoleSink(bool answer = false) : answer_(answer) {}
    void Warn(const std::string& text) override;
    void Notify(const std::string& text) override;
    bool AskYesNo(const std::string& text) override;
    int warnings = 0;
    bool reported = false;  // a warning or note was written

private:
    bool answer_;
};
bool AnswerFromArgs(const CArgs& a);

// The folder of the running program (the repository's default place).
std::string ProgramDirectory();
// Opens the model repository (STRATAQUILL_REPOSITORY or beside the program), or throws.
std::unique_ptr<CRepository> OpenRepository(CRepository::OpenMode mode);

// The repository of a method run from the command line (STRATAQUILL_REPOSITORY or beside
// the program), opened when the method first asks for it.
CLazyRepository MethodRunRepository(CMessageSink& sink);

// Loads a document or throws CCliError with the reason.
void LoadOrFail(CStrataquillDoc& doc, const std::string& path);
void SaveOrFail(CStrataquillDoc& doc, const std::string& path);
// A value from the command line or a file, quoted for a message: shortened when long,
// control characters and stray bytes escaped.
std::string Quoted(const std::string& value);
// The same without the quotes.
std::string Shown(const std::string& value);
// The required positional argument k or a usage error.
const std::string& Positional(const CArgs& a, size_t k, const char* what);
std::string Required(const CArgs& a, const std::string& option);
int ParseInt(const std::string& text, const char* what);
double ParseDouble(const std::string& text, const char* what);
// A whole text as a value a float holds (a scale end, a cut-off): a finite number within
// the float range; anything else is refused (status 2).
float ParseFloatValue(const std::string& text, const char* what);

// The --json object of one method run: {"method", "ok", "added", "changed", "messages",
// "results"}.
void WriteRunJson(CJson& j, const std::string& method, bool ok, const CMethodResult& result,
                  const std::vector<std::string>& messages);

// The JSON writer of --json output lives with the reader.
using sq::CJson;

}  // namespace sq::cli
