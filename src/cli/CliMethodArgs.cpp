#include "cli/CliMethodArgs.h"

#include <fstream>
#include <sstream>

#include "cli/Cli.h"
#include "document/MethodParams.h"
#include "base/Json.h"
#include "processing/Recipe.h"

namespace sq::cli {
namespace {

void ReadParamsFile(const std::string& path, std::vector<std::pair<std::string, std::string>>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CCliError{"cannot read " + Shown(path), 2};
    std::stringstream ss;
    ss << in.rdbuf();
    CJsonValue root;
    std::string error;
    if (!ParseJson(ss.str(), root, error)) throw CCliError{Shown(path) + ": " + error, 2};
    if (root.type != CJsonValue::Type::Object) throw CCliError{Shown(path) + ": expected one JSON object", 2};
    if (!ParamTextsOfJson(root, out, error)) throw CCliError{"--params: " + error, 2};
}

}  // namespace

CMethodArgs ParseMethodArgs(const std::vector<std::string>& words, size_t first, const std::string& hint, bool plot) {
    CMethodArgs a;
    std::vector<std::pair<std::string, std::string>> sets;
    std::string paramsFile;
    bool yes = false, no = false;
    auto value = [&](size_t& i) -> const std::string& {
        if (i + 1 >= words.size()) throw CCliError{"option " + Shown(words[i]) + " needs a value (" + hint + ")", 2};
        return words[++i];
    };
    for (size_t i = first; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "--help" || w == "-h") a.help = true;
        else if (w == "--json") a.json = true;
        else if (w == "--yes") yes = true;
        else if (w == "--no") no = true;
        else if (w == "-o") {
            a.output = value(i);
            if (a.output.empty()) throw CCliError{"option -o needs a file name, not an empty text (" + hint + ")", 2};
        }
        else if (w == "--params") paramsFile = value(i);
        else if (w == "--index") {
            a.index = ParseInt(value(i), "depth index");
            if (a.index < 0) throw CCliError{"the depth index must not be negative", 2};
        }
        else if (w == "--set") {
            const std::string& kv = value(i);
            // Split at the first '='; a label that holds '=' itself is put back together
            // by the method's reading of its keys (ReadMethodValues).
            const size_t eq = kv.find('=');
            if (eq == std::string::npos) throw CCliError{"--set wants KEY=VALUE, not " + Quoted(kv) + " (" + hint + ")", 2};
            sets.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (w.size() > 1 && w[0] == '-') {
            throw CCliError{"unknown option " + Shown(w) + " (" + hint + ")", 2};
        } else if (a.document.empty()) {
            a.document = w;
        } else {
            throw CCliError{"unexpected argument " + Quoted(w) + " (" + hint + ")", 2};
        }
    }
    a.answer = yes && !no;
    if (!paramsFile.empty()) ReadParamsFile(paramsFile, a.values);
    a.values.insert(a.values.end(), sets.begin(), sets.end());
    if (plot && !a.help) {
        if (a.output.empty()) throw CCliError{"missing option -o (" + hint + ")", 2};
        if (a.index < 0) throw CCliError{"missing option --index (" + hint + ")", 2};
    }
    return a;
}

}  // namespace sq::cli
