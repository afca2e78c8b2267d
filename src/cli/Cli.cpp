/*
 * Common ground for the commands: their registry, access to the repository, console messages and
 * the reading of arguments. Helpers report failure by throwing CCliError, so their callers need no
 * result checks; bad or missing arguments carry the value 2. Messages go to standard error.
 */
#include "cli/Cli.h"

#include "base/Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

#include <filesystem>

#include "document/AutoScale.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"

namespace sq::cli {

namespace {
// A static inside the function is built on first use, so commands can register while other static
// objects are still being constructed.
std::map<std::string, CCommand>& Registry() {
    static std::map<std::string, CCommand> r;
    return r;
}
}  // namespace

// Follows the Linux link to the running program; if that can't be read, the current directory
// stands in.
std::string ProgramDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

CLazyRepository MethodRunRepository(CMessageSink& sink) {
    // The path is handed over as a callback, so this function itself resolves nothing.
    return CLazyRepository(sink, [] { return ResolveRepositoryPath(ProgramDirectory()); });
}

std::unique_ptr<CRepository> OpenRepository(CRepository::OpenMode mode) {
    // The reason is the one line of the failure.
    CRecordingSink sink;
    auto repo = CRepository::Open(ResolveRepositoryPath(ProgramDirectory()), sink, mode);
    if (!repo) {
        std::string why;
        // Joins all collected messages with spaces into one error text.
        for (const auto& t : sink.Texts()) why += (why.empty() ? "" : " ") + t;
        throw CCliError{why.empty() ? "the repository could not be opened" : why};
    }
    // On success the collected messages would be lost with the local sink, so they are printed
    // here.
    for (const auto& t : sink.Texts()) std::cerr << EscapeForMessage(t, true) << "\n";
    return repo;
}

// The key is copied before the assignment moves c, so c.name is still intact. A second command of
// the same name replaces the first.
void RegisterCommand(CCommand c) { Registry()[c.name] = std::move(c); }
const std::map<std::string, CCommand>& Commands() { return Registry(); }

void CConsoleSink::Warn(const std::string& text) {
    ++warnings;
    reported = true;
    std::cerr << EscapeForMessage(text, true) << "\n";
}
void CConsoleSink::Notify(const std::string& text) {
    reported = true;
    std::cerr << EscapeForMessage(text, true) << "\n";
}
// Reads no input: it prints the question with the preset answer and returns that answer.
bool CConsoleSink::AskYesNo(const std::string& text) {
    std::cerr << EscapeForMessage(text, true) << " [" << (answer_ ? "Yes" : "No") << "]\n";
    return answer_;
}

// No is the default, and --no wins when both are given.
bool AnswerFromArgs(const CArgs& a) { return a.Has("--yes") && !a.Has("--no"); }

std::string Shown(const std::string& value) { return ShownInMessage(value); }
std::string Quoted(const std::string& value) { return "\"" + Shown(value) + "\""; }

void LoadOrFail(CStrataquillDoc& doc, const std::string& path) {
    std::string error;
    if (!LoadDocument(doc, path, error)) throw CCliError{Shown(path) + ": " + error};
    // Scale warnings are printed but don't fail the load; the sink is local, so its count doesn't
    // reach the caller.
    CConsoleSink sink;
    WarnUnusableScales(doc, sink);
}

void SaveOrFail(CStrataquillDoc& doc, const std::string& path) {
    std::string error;
    if (!SaveDocument(doc, path, error)) throw CCliError{error};
}

// Counts k from zero. The reference points into a and must not outlive it.
const std::string& Positional(const CArgs& a, size_t k, const char* what) {
    if (k >= a.positional.size()) throw CCliError{std::string("missing ") + what, 2};
    return a.positional[k];
}

std::string Required(const CArgs& a, const std::string& option) {
    auto it = a.options.find(option);
    // An option given with an empty value counts as missing.
    if (it == a.options.end() || it->second.empty()) throw CCliError{"missing option " + option, 2};
    return it->second;
}

int ParseInt(const std::string& text, const char* what) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "12x" fails, as do an empty text, a leading space or plus
    // sign, and a number too large for int.
    if (ec != std::errc() || p != text.data() + text.size())
        throw CCliError{std::string("invalid ") + what + ": " + Quoted(text), 2};
    return v;
}

double ParseDouble(const std::string& text, const char* what) {
    double v = 0;
    // Also accepts "inf" and "nan"; callers that need a finite number must check, as
    // ParseFloatValue does.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
        throw CCliError{std::string("invalid ") + what + ": " + Quoted(text), 2};
    return v;
}

float ParseFloatValue(const std::string& text, const char* what) {
    const double v = ParseDouble(text, what);
    // Checked as a double before narrowing, because converting a value beyond the float range,
    // such as 1e39, is undefined.
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        throw CCliError{std::string("invalid ") + what + ": " + Quoted(text) +
                            " (a finite number between -3.4e38 and 3.4e38 is needed)",
                        2};
    return static_cast<float>(v);
}

}  // namespace sq::cli
