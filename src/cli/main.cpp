// strataquill-cli: every importer, exporter and method of Strataquill without a window.
#include <algorithm>
#include <iostream>
#include <new>
#include <set>
#include <sstream>
#include <string>

#include "base/Text.h"
#include "cli/Cli.h"

using namespace sq::cli;

namespace {
// Each place that quotes what a user typed shortens it; this bounds a whole message
// line besides, whatever it holds.
constexpr size_t kLongestMessage = 4096;

void PrintHelp(std::ostream& os) {
    os << "Usage: strataquill-cli COMMAND [ARGUMENTS] [OPTIONS]\n\nCommands:\n";
    for (const auto& [name, c] : Commands()) os << "  " << name << " " << c.usage << "\n";
    os << "\nCommon options: --json (machine-readable output), --yes/--no (answer to questions)\n";
}

// A lone "-" and words such as "-5" or "-.5" are not options, so a negative number can stand as a
// plain argument; "-o" and "--json" are.
bool IsOptionWord(const std::string& w) {
    return w.size() > 1 && w[0] == '-' && !(std::isdigit((unsigned char)w[1]) || w[1] == '.');
}

// What a command accepts is read from its usage line: the options it names, and as many
// arguments as it names outside options ("DOC.stv -o OUT.las": one argument, DOC.stv).
struct CAccepted {
    std::set<std::string> options{"--json", "--yes", "--no"};
    size_t positional = 0;
};

// For "DOC.stv --trace INDEX [--units UNIT -o OUT.stv]" the result is one positional argument, and
// --trace, --units and -o besides the three common options. Parse checks the typed words against
// this, so a change to a usage text changes what the command accepts.
CAccepted AcceptedBy(const CCommand& c) {
    CAccepted acc;
    std::string usage = c.usage;
    // With its bracket left on, "[--units" would not start with '-' and would be counted as a
    // positional argument.
    for (char& ch : usage)
        if (ch == '[' || ch == ']') ch = ' ';
    std::istringstream words(usage);
    std::string w;
    bool valueFollows = false;
    while (words >> w) {
        if (IsOptionWord(w)) {
            acc.options.insert(w);
            // Only an option listed in valueOptions swallows the next word; the word after a plain
            // flag counts as positional.
            valueFollows = std::find(c.valueOptions.begin(), c.valueOptions.end(), w) != c.valueOptions.end();
        } else {
            if (!valueFollows) ++acc.positional;
            valueFollows = false;
        }
    }
    // An option that takes a value is accepted even when the usage text does not name it.
    for (const auto& v : c.valueOptions) acc.options.insert(v);
    return acc;
}

CArgs Parse(int argc, char** argv, int first, const CCommand& c) {
    const CAccepted accepted = AcceptedBy(c);
    CArgs a;
    for (int i = first; i < argc; ++i) {
        std::string t = argv[i];
        bool takesValue = false;
        for (const auto& v : c.valueOptions) takesValue |= (v == t);
        // The next word is taken as the value whatever it looks like, so "--trace -1" yields "-1".
        // A repeated option keeps its last value.
        if (takesValue) {
            if (i + 1 >= argc) throw CCliError{"option " + t + " needs a value", 2};
            a.options[t] = argv[++i];
        } else if (t.size() > 2 && t.rfind("--", 0) == 0 && t.find('=') != std::string::npos) {
            // The split is at the first '=', so the value may contain more of them, and "--units="
            // stores an empty value.
            std::string name = t.substr(0, t.find('='));
            if (!accepted.options.count(name)) throw CCliError{"unknown option " + Shown(name), 2};
            a.options[name] = t.substr(t.find('=') + 1);
        } else if (IsOptionWord(t)) {
            if (!accepted.options.count(t)) throw CCliError{"unknown option " + Shown(t), 2};
            a.flags.insert(t);
        } else {
            if (a.positional.size() >= accepted.positional) throw CCliError{"unexpected argument " + Quoted(t), 2};
            a.positional.push_back(t);
        }
    }
    return a;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help" ||
        std::string(argv[1]) == "-h") {
        // Help that was asked for exits with 0; a call without a command prints the same text but
        // exits with 2.
        PrintHelp(std::cout);
        return argc < 2 ? 2 : 0;
    }
    const auto& cmds = Commands();
    std::string name = argv[1];
    int first = 2;
    // Two-word names such as "run unit-conversion" are tried before the single word, and the
    // arguments then start one place later.
    if (argc >= 3 && cmds.count(name + " " + argv[2])) {
        name = name + " " + argv[2];
        first = 3;
    }
    auto it = cmds.find(name);
    if (it == cmds.end()) {
        std::cerr << "strataquill-cli: unknown command " << Quoted(name) << " (try: strataquill-cli help)\n";
        return 2;
    }
    try {
        // A raw command gets its words unparsed, so none of the checks in Parse apply to it.
        if (it->second.runRaw) return it->second.runRaw(std::vector<std::string>(argv + first, argv + argc));
        CArgs args = Parse(argc, argv, first, it->second);
        return it->second.run(args);
    } catch (const CCliError& e) {
        std::cerr << "strataquill-cli: " << sq::EscapeForMessage(sq::ShortenForMessage(e.text, kLongestMessage), true) << "\n";
        // Status 2 marks a wrong command line, as thrown by Parse, and only then is the usage
        // repeated.
        if (e.status == 2) std::cerr << "usage: strataquill-cli " << it->second.name << " " << it->second.usage << "\n";
        return e.status;
    } catch (const std::bad_alloc&) {
        std::cerr << "strataquill-cli: not enough memory for this document\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "strataquill-cli: " << sq::EscapeForMessage(sq::ShortenForMessage(e.what(), kLongestMessage), true) << "\n";
        return 1;
    }
}
