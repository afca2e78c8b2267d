#include "cli/Cli.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <filesystem>

#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"

namespace sq::cli {

namespace {
std::map<std::string, CCommand>& Registry() {
    static std::map<std::string, CCommand> r;
    return r;
}
}  // namespace

std::string ProgramDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

std::unique_ptr<CRepository> OpenRepository(CRepository::OpenMode mode) {
    CConsoleSink sink;
    auto repo = CRepository::Open(ResolveRepositoryPath(ProgramDirectory()), sink, mode);
    if (!repo) throw CCliError{"the repository could not be opened"};
    return repo;
}

void RegisterCommand(CCommand c) { Registry()[c.name] = std::move(c); }
const std::map<std::string, CCommand>& Commands() { return Registry(); }

void CConsoleSink::Warn(const std::string& text) {
    ++warnings;
    std::cerr << text << "\n";
}
void CConsoleSink::Notify(const std::string& text) { std::cerr << text << "\n"; }
bool CConsoleSink::AskYesNo(const std::string& text) {
    std::cerr << text << " [" << (answer_ ? "Yes" : "No") << "]\n";
    return answer_;
}

bool AnswerFromArgs(const CArgs& a) { return a.Has("--yes") && !a.Has("--no"); }

void LoadOrFail(CStrataquillDoc& doc, const std::string& path) {
    std::string error;
    if (!LoadDocument(doc, path, error)) throw CCliError{path + ": " + error};
}

void SaveOrFail(CStrataquillDoc& doc, const std::string& path) {
    std::string error;
    if (!SaveDocument(doc, path, error)) throw CCliError{error};
}

const std::string& Positional(const CArgs& a, size_t k, const char* what) {
    if (k >= a.positional.size()) throw CCliError{std::string("missing ") + what, 2};
    return a.positional[k];
}

std::string Required(const CArgs& a, const std::string& option) {
    auto it = a.options.find(option);
    if (it == a.options.end() || it->second.empty()) throw CCliError{"missing option " + option, 2};
    return it->second;
}

int ParseInt(const std::string& text, const char* what) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
        throw CCliError{std::string("invalid ") + what + ": \"" + text + "\"", 2};
    return v;
}

double ParseDouble(const std::string& text, const char* what) {
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size())
        throw CCliError{std::string("invalid ") + what + ": \"" + text + "\"", 2};
    return v;
}

// ---- JSON --------------------------------------------------------------------------

std::string CJson::Escape(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

void CJson::Separator() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.back()) os_ << ",";
    first_.back() = false;
}

CJson& CJson::BeginObject() {
    Separator();
    os_ << "{";
    first_.push_back(true);
    return *this;
}
CJson& CJson::EndObject() {
    first_.pop_back();
    os_ << "}";
    return *this;
}
CJson& CJson::BeginArray() {
    Separator();
    os_ << "[";
    first_.push_back(true);
    return *this;
}
CJson& CJson::EndArray() {
    first_.pop_back();
    os_ << "]";
    return *this;
}
CJson& CJson::Key(const std::string& k) {
    Separator();
    os_ << Escape(k) << ":";
    afterKey_ = true;
    return *this;
}
CJson& CJson::Value(const std::string& s) {
    Separator();
    os_ << Escape(s);
    return *this;
}
CJson& CJson::Value(double v) {
    Separator();
    if (!std::isfinite(v)) {
        os_ << "null";
    } else {
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        os_.write(buf, p - buf);
    }
    return *this;
}
CJson& CJson::Value(float v) {
    Separator();
    if (!std::isfinite(v)) {
        os_ << "null";
    } else {
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);  // shortest round-trip form
        os_.write(buf, p - buf);
    }
    return *this;
}
CJson& CJson::Value(int64_t v) {
    Separator();
    os_ << v;
    return *this;
}
CJson& CJson::Value(bool b) {
    Separator();
    os_ << (b ? "true" : "false");
    return *this;
}

}  // namespace sq::cli
