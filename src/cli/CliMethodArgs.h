#pragma once
// The arguments that `run` and `plot` share: the document, the method's key/value
// pairs from --set and --params, the output and the depth index.
#include <string>
#include <utility>
#include <vector>

namespace sq::cli {

struct CMethodArgs {
    std::string document;
    std::string output;  // -o
    std::vector<std::pair<std::string, std::string>> values;  // --params first, then --set in order
    int index = -1;      // --index
    bool json = false;
    bool answer = false;  // --yes
    bool help = false;
};

// Reads words[first..]: throws CCliError (status 2, mentioning hint) on a fault. With
// plot, --index is required and -o names the picture.
CMethodArgs ParseMethodArgs(const std::vector<std::string>& words, size_t first, const std::string& hint, bool plot);

}  // namespace sq::cli
