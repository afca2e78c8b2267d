/*
 * Decides which curves can serve as a method's inputs, by comparing the curve family a name and
 * unit match with the comma-separated family names of a role. Family names are compared in lower
 * case, without outer blanks or a parenthesised tail. The trace preselection goes through a
 * method's parameters in order and proposes a document trace only where exactly one fits. Its
 * overload taking a repository path first loads the families and adds the built-in ones that roles
 * need, then hands over to the other.
 */
#include "repository/CurveRoles.h"

#include <algorithm>
#include <cctype>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "document/Trace.h"
#include "repository/ImportLayout.h"

namespace sq {

namespace {

std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The role's family names, lower case.
std::vector<std::string> RoleFamilies(const std::string& role) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = role.find(',', start);
        // Without a further comma the count is npos, so the last item runs to the end of the
        // string. Blank items are dropped: "A, ,B" gives "a" and "b".
        const std::string item = Lower(Trimmed(role.substr(start, comma == std::string::npos ? comma : comma - start)));
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// The roles the methods' inputs name; a family of one of these names tells a role.
const std::vector<std::string>& KnownRoleFamilies() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const char* role : {kRoleGammaRay, kRoleCaliper, kRoleResistivity, kRoleFluidResistivity,
                                 kRoleFluidVelocity, kRoleTemperature, kRoleBulkDensity})
            for (const std::string& f : RoleFamilies(role)) all.push_back(f);
        return all;
    }();
    return names;
}

// The range check comes before the shift, which a negative kind would make undefined. Each bit
// stands for one kind: a mask of 5 lists kinds 0 and 2.
bool Listed(unsigned kinds, int32_t kind) { return kind >= 0 && kind < 4 && (kinds & (1u << kind)); }

}  // namespace

std::string CurveFamilyBaseName(const std::string& familyName) {
    std::string name = familyName;
    const size_t open = name.find('(');
    // Cuts from the first "(" to the end, even past the ")": "Abc (x) y" becomes "Abc". An
    // unclosed parenthesis stays part of the name.
    if (open != std::string::npos && name.find(')', open) != std::string::npos) name.erase(open);
    return Trimmed(name);
}

bool FamilyHasRole(const CCurveFamiliesRecord& family, const std::string& role) {
    const std::vector<std::string> names = RoleFamilies(role);
    return std::find(names.begin(), names.end(), Lower(CurveFamilyBaseName(family.name))) != names.end();
}

std::vector<CCurveFamiliesRecord> FamiliesForRoles(const std::vector<CCurveFamiliesRecord>& families) {
    std::vector<CCurveFamiliesRecord> out = families;
    // Looks in the caller's families, not in the growing result, so built-in families sharing a
    // base name are all added when the caller has none of that name.
    auto named = [&families](const std::string& lowerName) {
        return std::any_of(families.begin(), families.end(), [&](const CCurveFamiliesRecord& f) {
            return Lower(CurveFamilyBaseName(f.name)) == lowerName;
        });
    };
    for (const CCurveFamiliesRecord& builtIn : DefaultCurveFamilies()) {
        const std::string base = Lower(CurveFamilyBaseName(builtIn.name));
        const auto& known = KnownRoleFamilies();
        if (std::find(known.begin(), known.end(), base) != known.end() && !named(base)) out.push_back(builtIn);
    }
    return out;
}

bool CurveHasRole(const std::vector<CCurveFamiliesRecord>& families, const std::string& name,
                  const std::string& unit, const std::string& role) {
    bool fits = false;
    // No matching family means no role; the value of `fits` does not affect the answer.
    const CCurveFamiliesRecord* f = MatchCurveFamily(families, name, unit, fits);
    return f && FamilyHasRole(*f, role);
}

std::vector<CTracePreselection> PreselectedTraces(const CStrataquillDoc& doc, const std::vector<CParamSpec>& specs,
                                                  const CParamValues& chosen,
                                                  const std::vector<CCurveFamiliesRecord>& families) {
    std::vector<CTracePreselection> out;
    std::vector<std::string> served;  // roles, and sets of kinds as "#kinds"
    for (const CParamSpec& spec : specs) {
        if (spec.kind != EParamKind::Trace) continue;
        const bool byKind = !(spec.traceKinds & kLineTraces);
        if (!byKind && spec.role.empty()) continue;  // which curve it wants is not told
        // The "#" keeps sets of kinds apart from role names in the one list.
        const std::string what = byKind ? "#" + std::to_string(spec.traceKinds) : Lower(spec.role);
        if (std::find(served.begin(), served.end(), what) != served.end()) continue;
        // Recorded before the check for an existing choice, so a second parameter with the same
        // role gets no proposal even if the first is already chosen.
        served.push_back(what);
        const std::string key = spec.Key();
        if (chosen.Has(key) && chosen.Get(key).index >= 0) continue;
        size_t found = 0, count = 0;
        // Stops at the second match, since two candidates already make the choice ambiguous.
        for (size_t i = 0; i < doc.TraceCount() && count < 2; ++i) {
            if (!Listed(spec.traceKinds, doc.KindAt(i))) continue;
            const CTrace* t = doc.TraceAt(i);
            // A parameter with a role takes line traces only, even if its mask lists other kinds
            // as well.
            if (!byKind && (doc.KindAt(i) != kLineTraceKind || !CurveHasRole(families, t->name, t->units, spec.role)))
                continue;
            found = i;
            ++count;
        }
        if (count == 1) out.push_back(CTracePreselection{key, found});
    }
    return out;
}

std::vector<CTracePreselection> PreselectedTraces(const CStrataquillDoc& doc, const std::vector<CParamSpec>& specs,
                                                  const CParamValues& chosen, const std::string& repositoryPath) {
    // A note about an unreadable repository belongs to an import, not to a dialog
    // opening: the built-in families serve then.
    CRecordingSink quiet;
    return PreselectedTraces(doc, specs, chosen, FamiliesForRoles(CurveFamiliesForImport(repositoryPath, quiet)));
}

}  // namespace sq
