// strataquill-cli: every importer, exporter and method of Strataquill without a window.
#include <iostream>
#include <string>

#include "cli/Cli.h"

using namespace sq::cli;

namespace {
void PrintHelp(std::ostream& os) {
    os << "Usage: strataquill-cli COMMAND [ARGUMENTS] [OPTIONS]\n\nCommands:\n";
    for (const auto& [name, c] : Commands()) os << "  " << name << " " << c.usage << "\n";
    os << "\nCommon options: --json (machine-readable output), --yes/--no (answer to questions)\n";
}

CArgs Parse(int argc, char** argv, int first, const CCommand& c) {
    CArgs a;
    for (int i = first; i < argc; ++i) {
        std::string t = argv[i];
        bool takesValue = false;
        for (const auto& v : c.valueOptions) takesValue |= (v == t);
        if (takesValue) {
            if (i + 1 >= argc) throw CCliError{"option " + t + " needs a value", 2};
            a.options[t] = argv[++i];
        } else if (t.size() > 2 && t.rfind("--", 0) == 0 && t.find('=') != std::string::npos) {
            a.options[t.substr(0, t.find('='))] = t.substr(t.find('=') + 1);
        } else if (t.size() > 1 && t[0] == '-' && !(t.size() > 1 && (std::isdigit((unsigned char)t[1]) || t[1] == '.'))) {
            a.flags.insert(t);
        } else {
            a.positional.push_back(t);
        }
    }
    return a;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help" ||
        std::string(argv[1]) == "-h") {
        PrintHelp(std::cout);
        return argc < 2 ? 2 : 0;
    }
    const auto& cmds = Commands();
    std::string name = argv[1];
    int first = 2;
    if (argc >= 3 && cmds.count(name + " " + argv[2])) {
        name = name + " " + argv[2];
        first = 3;
    }
    auto it = cmds.find(name);
    if (it == cmds.end()) {
        std::cerr << "strataquill-cli: unknown command \"" << name << "\" (try: strataquill-cli help)\n";
        return 2;
    }
    try {
        CArgs args = Parse(argc, argv, first, it->second);
        return it->second.run(args);
    } catch (const CCliError& e) {
        std::cerr << "strataquill-cli: " << e.text << "\n";
        if (e.status == 2) std::cerr << "usage: strataquill-cli " << it->second.name << " " << it->second.usage << "\n";
        return e.status;
    } catch (const std::exception& e) {
        std::cerr << "strataquill-cli: " << e.what() << "\n";
        return 1;
    }
}
