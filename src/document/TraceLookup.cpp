/*
 * Turns a typed trace name into an index in two passes over the document, the second of which runs
 * only when the first finds nothing. The result holds an index, a list of candidate names, or
 * neither. The message function words the two failing outcomes and takes the lookup result to tell
 * them apart.
 */
#include "document/TraceLookup.h"

#include <algorithm>

#include "base/Text.h"
#include "document/StrataquillDoc.h"

namespace sq {

namespace {
// Folds only A to Z, so bytes outside ASCII must be identical and the locale plays no part.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

CTraceLookup LookUpTrace(const CStrataquillDoc& doc, const std::string& name,
                         const std::function<bool(size_t)>& eligible) {
    CTraceLookup out;
    const auto ok = [&](size_t i) { return doc.TraceAt(i) && (!eligible || eligible(i)); };
    // Counting down makes the last of several equal names win; the test comes before the
    // decrement, so index 0 is still visited.
    for (size_t i = doc.TraceCount(); i-- > 0;)
        if (ok(i) && doc.TraceAt(i)->name == name) {
            out.index = static_cast<int>(i);
            return out;
        }
    int last = -1;
    // Collects distinct spellings, not traces: "GR" twice leaves one name and picks the second
    // trace, while "GR" and "gr" leave two and no index.
    std::vector<std::string> names;
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        if (!ok(i) || !SameIgnoringCase(doc.TraceAt(i)->name, name)) continue;
        last = static_cast<int>(i);
        if (std::find(names.begin(), names.end(), doc.TraceAt(i)->name) == names.end())
            names.push_back(doc.TraceAt(i)->name);
    }
    if (names.size() == 1) out.index = last;
    else if (names.size() > 1) out.candidates = std::move(names);
    return out;
}

std::string TraceLookupMessage(const CTraceLookup& lookup, const std::string& name, const std::string& what) {
    // Shortening comes before escaping, so the cut cannot fall inside an escape sequence.
    const std::string shown = EscapeForMessage(ShortenForMessage(name));
    if (!lookup.Ambiguous()) return "the document has no " + what + " named \"" + shown + "\"";
    std::string list;
    for (size_t i = 0; i < lookup.candidates.size(); ++i)
        list += (i ? ", \"" : "\"") + EscapeForMessage(ShortenForMessage(lookup.candidates[i])) + "\"";
    return "\"" + shown + "\" matches more than one " + what + " when case is ignored: " + list +
           " (give the name exactly)";
}

}  // namespace sq
