#pragma once
// Finding a trace of a document by the name a user typed: the one rule that the
// method parameters, the command line and the Python module share.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sq {

class CStrataquillDoc;

struct CTraceLookup {
    // The trace found, or -1.
    int index = -1;
    // When the name matches only without regard to case and more than one name does:
    // the names that match (in document order, each once). Empty otherwise.
    std::vector<std::string> candidates;
    bool Found() const { return index >= 0; }
    bool Ambiguous() const { return !candidates.empty(); }
};

// Looks a name up among the traces for which `eligible(index)` holds (all when empty).
// A trace of exactly that name comes first; of several, the last one (as a list of
// names selects it). Otherwise the name is compared without regard to ASCII case: a
// match is taken when all matching traces share one name (again the last of them);
// when matching traces differ in name the lookup is ambiguous.
CTraceLookup LookUpTrace(const CStrataquillDoc& doc, const std::string& name,
                         const std::function<bool(size_t)>& eligible = {});

// The message of a failed lookup: no trace of that name, or the candidates of an
// ambiguous one. `what` names what was looked for ("trace", "line trace").
std::string TraceLookupMessage(const CTraceLookup& lookup, const std::string& name, const std::string& what);

}  // namespace sq
