/*
 * Turns parameter descriptions, and the texts given for them, into checked values. The factories
 * build the specs, ResolveParamKeys matches given keys to them, ReadParam converts a text into a
 * CParamValue, and CParamValues keeps such values under a normalized key. Key matching rests on
 * NormalizeParamKey, so ids, labels and aliases compare alike. Pointers from FindParam and
 * ResolveParamKeys refer into the caller's spec list, which must outlive them and not be resized
 * meanwhile. A failed read comes back as an EParamRead with a message, while asking for an absent
 * key throws.
 */
#include "document/MethodParams.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "base/Text.h"
#include "document/StrataquillDoc.h"
#include "document/Trace.h"
#include "document/TraceLookup.h"

namespace sq {

namespace {

// An all-blank text gives an empty string, since both ends meet. The casts matter: isspace is
// undefined for a negative char, which bytes above 127 can be.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "&Save && Quit" becomes "Save & Quit", and a lone "&" at the end is dropped.
std::string WithoutAmpersands(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // "&&" shows one ampersand
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// A whole text as a double, as an edit control reads it: blanks around it allowed,
// nothing else after the number.
bool ReadWholeDouble(const std::string& text, double& v) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    // from_chars takes a leading "-" but no "+", so the plus is skipped by hand. A text of just
    // "+" then leaves nothing to parse and fails.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
    // The pointer test refuses trailing text such as "3m". The isfinite test is needed because
    // from_chars also reads "inf" and "nan" successfully.
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(v);
}

bool ReadWholeInteger(const std::string& text, int64_t& v) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
    // "2.5" fails here because parsing stops at the point, and a value beyond int64_t fails
    // through ec.
    return ec == std::errc() && p == t.data() + t.size();
}

const char* KindWord(int32_t kind) {
    switch (kind) {
    case 0: return "a line trace";
    case 1: return "an image trace";
    case 2: return "a sonic trace";
    case 3: return "a spectral trace";
    }
    return "a trace of an unknown kind";
}

// Joins the names of the set bits for use in messages: kinds 5 (bits 0 and 2) gives "line or sonic
// traces". With all four bits set the list is just "traces".
std::string KindList(unsigned kinds) {
    const char* names[] = {"line", "image", "sonic", "spectral"};
    if ((kinds & kAnyTraces) == kAnyTraces) return "traces";
    std::string out;
    int n = 0;
    for (int k = 0; k < 4; ++k)
        if (kinds & (1u << k)) out += std::string(n++ ? " or " : "") + names[k];
    return out + " traces";
}

// The bounds are tested before the shift, because shifting by a negative or too large count is
// undefined. Kind k corresponds to bit k of ETraceKinds.
bool TraceKindListed(unsigned kinds, int32_t kind) {
    return kind >= 0 && kind < 4 && (kinds & (1u << kind)) != 0;
}

}  // namespace

// Ampersands go first, so that a blank uncovered by removing one is still trimmed: "& Depth "
// becomes "depth".
std::string NormalizeParamKey(const std::string& text) { return Lower(Trim(WithoutAmpersands(text))); }

// Keeps the label's case for display; CParamValues lowers it when storing and looking up.
std::string CParamSpec::Key() const { return Trim(WithoutAmpersands(label)); }

// An empty key names nothing, even where a spec's id or label is empty itself.
bool CParamSpec::Answers(const std::string& key) const {
    const std::string k = NormalizeParamKey(key);
    if (k.empty()) return false;
    if (k == NormalizeParamKey(id) || k == NormalizeParamKey(label)) return true;
    for (const auto& a : aliases)
        if (k == NormalizeParamKey(a)) return true;
    return false;
}

bool IsParamId(const std::string& id) {
    if (id.empty() || !(id[0] >= 'a' && id[0] <= 'z') || id.back() == '_') return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        // Reading id[i - 1] is in range because the check above has made the first character a
        // letter, so an underscore is met only from index 1 on.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c == '_' && id[i - 1] != '_');
        if (!ok) return false;
    }
    return true;
}

// Compares each pair of specs once, the earlier one's names against the later one. Names that
// coincide within a single spec are not faults, so id "depth" with label "Depth" is accepted. A
// clash is reported once per clashing name, so one pair can give several entries.
std::vector<std::string> ParamKeyFaults(const std::vector<CParamSpec>& specs) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < specs.size(); ++i) {
        const CParamSpec& s = specs[i];
        const std::string who = "\"" + s.Key() + "\"";
        if (!IsParamId(s.id)) faults.push_back(who + ": id \"" + s.id + "\" is not snake_case");
        // Every name of this parameter against every name of the ones after it.
        std::vector<std::string> names{s.id, s.label};
        names.insert(names.end(), s.aliases.begin(), s.aliases.end());
        for (size_t j = i + 1; j < specs.size(); ++j)
            for (const auto& n : names)
                if (specs[j].Answers(n))
                    faults.push_back(who + " and \"" + specs[j].Key() + "\" both answer to \"" + n + "\"");
    }
    return faults;
}

std::string FormatParamNumber(double v) {
    char buf[64];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        double back = 0.0;
        std::from_chars(buf, buf + std::char_traits<char>::length(buf), back);
        if (back == v || static_cast<float>(back) == static_cast<float>(v)) break;
    }
    return buf;
}

CParamSpec CParamSpec::Number(std::string id, std::string label, double def, std::optional<double> min,
                              std::optional<double> max, std::string units) {
    CParamSpec s;
    s.id = std::move(id);
    s.label = std::move(label);
    s.kind = EParamKind::Number;
    s.defaultValue = FormatParamNumber(def);
    // A range exists only when both bounds are given; with a single bound hasRange stays false and
    // ReadParam checks nothing.
    if (min && max) {
        s.hasRange = true;
        s.min = *min;
        s.max = *max;
    }
    s.units = std::move(units);
    return s;
}

CParamSpec CParamSpec::Integer(std::string id, std::string label, int64_t def, std::optional<int64_t> min,
                               std::optional<int64_t> max) {
    CParamSpec s;
    s.id = std::move(id);
    s.label = std::move(label);
    s.kind = EParamKind::Integer;
    s.defaultValue = std::to_string(def);
    if (min && max) {
        s.hasRange = true;
        // Bounds are held as doubles, which are exact for integers up to 2^53 in magnitude.
        s.min = static_cast<double>(*min);
        s.max = static_cast<double>(*max);
    }
    return s;
}

CParamSpec CParamSpec::Text(std::string id, std::string label, std::string def, int maxLength) {
    CParamSpec s;
    s.id = std::move(id);
    s.label = std::move(label);
    s.kind = EParamKind::Text;
    s.defaultValue = std::move(def);
    s.maxLength = maxLength;
    return s;
}

CParamSpec CParamSpec::Choice(std::string id, std::string label, std::vector<std::string> choices, int def) {
    CParamSpec s;
    s.id = std::move(id);
    s.label = std::move(label);
    s.kind = EParamKind::Choice;
    // The default text is copied out of choices before the list is moved into the spec; the other
    // order would index an emptied vector. An index outside the list, such as -1, means nothing is
    // preselected: the default stays empty and the spec becomes optional, so that ReadParam
    // accepts the empty text.
    if (def >= 0 && static_cast<size_t>(def) < choices.size()) s.defaultValue = choices[static_cast<size_t>(def)];
    else s.optional = true;
    s.choices = std::move(choices);
    return s;
}

CParamSpec CParamSpec::Radio(std::string id, std::string label, std::vector<std::string> choices, int def) {
    // Shares Choice's handling of the default and differs only in kind, which makes ReadParam
    // refuse item indices.
    CParamSpec s = Choice(std::move(id), std::move(label), std::move(choices), def);
    s.kind = EParamKind::Radio;
    return s;
}

CParamSpec CParamSpec::Flag(std::string id, std::string label, bool def) {
    CParamSpec s;
    s.id = std::move(id);
    s.label = std::move(label);
    s.kind = EParamKind::Flag;
    s.defaultValue = def ? "1" : "0";
    return s;
}

CParamSpec CParamSpec::Trace(std::string id, std::string label, unsigned kinds, bool optional) {
    CParamSpec s;
    s.id = std::move(id);
    s.label = std::move(label);
    s.kind = EParamKind::Trace;
    s.traceKinds = kinds;
    s.optional = optional;
    return s;
}

CParamSpec CParamSpec::Model(std::string id, std::string label, std::string table, bool optional) {
    CParamSpec s;
    s.id = std::move(id);
    s.label = std::move(label);
    s.kind = EParamKind::Model;
    s.table = std::move(table);
    s.optional = optional;
    return s;
}

CParamSpec CParamSpec::File(std::string id, std::string label, std::string def) {
    CParamSpec s;
    s.id = std::move(id);
    s.label = std::move(label);
    s.kind = EParamKind::File;
    s.defaultValue = std::move(def);
    return s;
}

// Throws std::out_of_range for an absent key, and so do the typed getters, which go through here.
// The reference points into the map and lasts as long as its entry.
const CParamValue& CParamValues::Get(const std::string& key) const {
    auto it = values_.find(NormalizeParamKey(key));
    if (it == values_.end()) throw std::out_of_range("no parameter \"" + key + "\"");
    return it->second;
}

bool ResolveParamKeys(const std::vector<CParamSpec>& specs,
                      const std::vector<std::pair<std::string, std::string>>& given, std::vector<CGivenParam>& out,
                      std::string& badKey) {
    out.clear();
    badKey.clear();
    // One slot per spec, filled by position, is what makes a repeated parameter keep its last
    // value and puts the output in spec order.
    std::vector<std::pair<std::string, std::string>> last(specs.size());  // the last key and value of each
    std::vector<bool> seen(specs.size(), false);
    for (const auto& [key, text] : given) {
        const CParamSpec* spec = FindParam(specs, key);
        std::pair<std::string, std::string> kv{key, text};
        if (!spec) {
            // Undoes the split at the first "=". For the label "Step (0 = none)", the text "Step
            // (0 = none)=5" arrives as key "Step (0 " and value " none)=5"; rejoined, its first 15
            // characters match the label and the next one is "=", leaving "5" as the value.
            const std::string whole = key + "=" + text;
            size_t best = 0;
            for (const auto& s : specs) {
                std::vector<std::string> names{s.Key()};
                // Ids are left out, since a valid id holds no "=" and would already have matched
                // whole.
                for (const auto& a : s.aliases) names.push_back(Trim(WithoutAmpersands(a)));
                for (const auto& n : names)
                    if (n.size() > best && whole.size() > n.size() && whole[n.size()] == '=' &&
                        NormalizeParamKey(whole.substr(0, n.size())) == NormalizeParamKey(n)) {
                        // Requiring a strictly longer name lets the longest label win, and the
                        // first spec win a tie.
                        best = n.size();
                        spec = &s;
                    }
            }
            if (!spec) {
                badKey = key;
                return false;
            }
            kv = {whole.substr(0, best), whole.substr(best + 1)};
        }
        // Valid because spec points into specs in both branches, so the difference is its index.
        const auto at = static_cast<size_t>(spec - specs.data());
        last[at] = std::move(kv);
        seen[at] = true;
    }
    for (size_t i = 0; i < specs.size(); ++i)
        if (seen[i]) out.push_back({&specs[i], std::move(last[i].first), std::move(last[i].second)});
    return true;
}

std::string NumberRangeMessage(double min, double max) {
    return "Enter a number between " + FormatParamNumber(min) + " and " + FormatParamNumber(max) + ".";
}
std::string IntegerRangeMessage(int64_t min, int64_t max) {
    return "Enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".";
}
std::string TextLengthMessage(int maxLength) {
    return "Enter no more than " + std::to_string(maxLength) + " characters.";
}

const char* ParamKindName(EParamKind kind) {
    switch (kind) {
    case EParamKind::Number: return "number";
    case EParamKind::Integer: return "integer";
    case EParamKind::Text: return "text";
    case EParamKind::Choice: return "choice";
    case EParamKind::Radio: return "radio";
    case EParamKind::Flag: return "flag";
    case EParamKind::Trace: return "trace";
    case EParamKind::Model: return "model";
    case EParamKind::File: return "file";
    }
    return "?";
}

// Clears out and message first, so nothing from an earlier call survives; index is then -1 and
// number 0 unless a branch sets them. On OutOfRange a Number or Integer still leaves the parsed
// number in out.
EParamRead ReadParam(const CParamSpec& spec, const std::string& text, const CStrataquillDoc* doc, CParamValue& out,
                     std::string& message) {
    out = CParamValue{};
    out.text = text;
    message.clear();
    switch (spec.kind) {
    case EParamKind::Number: {
        double v = 0.0;
        if (!ReadWholeDouble(text, v)) {
            message = "Enter a number.";
            return EParamRead::Unusable;
        }
        out.number = v;
        if (spec.hasRange && (v < spec.min || v > spec.max)) {
            message = NumberRangeMessage(spec.min, spec.max);
            return EParamRead::OutOfRange;
        }
        return EParamRead::Ok;
    }
    case EParamKind::Integer: {
        int64_t v = 0;
        if (!ReadWholeInteger(text, v)) {
            message = "Enter an integer.";
            return EParamRead::Unusable;
        }
        out.number = static_cast<double>(v);
        if (spec.hasRange && (out.number < spec.min || out.number > spec.max)) {
            message = IntegerRangeMessage(static_cast<int64_t>(spec.min), static_cast<int64_t>(spec.max));
            return EParamRead::OutOfRange;
        }
        return EParamRead::Ok;
    }
    case EParamKind::Text:
    case EParamKind::File:
        // Counts bytes, not characters of a multi-byte encoding. The text is neither trimmed nor
        // altered, so blanks at its ends count too.
        if (spec.maxLength > 0 && text.size() > static_cast<size_t>(spec.maxLength)) {
            message = TextLengthMessage(spec.maxLength);
            return EParamRead::OutOfRange;
        }
        return EParamRead::Ok;
    case EParamKind::Flag: {
        std::string t = Lower(Trim(text));
        if (t == "1" || t == "true" || t == "yes" || t == "on") out.number = 1.0;
        else if (t == "0" || t == "false" || t == "no" || t == "off") out.number = 0.0;
        else {
            message = "expected 0 or 1";
            return EParamRead::Unusable;
        }
        return EParamRead::Ok;
    }
    case EParamKind::Choice:
    case EParamKind::Radio: {
        std::string t = Trim(text);
        if (t.empty() && spec.optional) return EParamRead::Ok;  // nothing chosen
        for (size_t i = 0; i < spec.choices.size(); ++i) {
            // Item texts are tried before indices: with items "1" and "2", the text "1" picks item
            // 0, not item 1. The stored text is the item's own spelling, whatever case was typed.
            if (Lower(Trim(WithoutAmpersands(spec.choices[i]))) == Lower(t)) {
                out.index = static_cast<int64_t>(i);
                out.text = spec.choices[i];
                return EParamRead::Ok;
            }
        }
        int64_t k = -1;
        // An index is taken for Choice alone and must lie within the list; k is tested for being
        // non-negative before the unsigned cast, which would turn -1 into a huge number.
        if (spec.kind == EParamKind::Choice && ReadWholeInteger(t, k) && k >= 0 &&
            static_cast<uint64_t>(k) < spec.choices.size()) {
            out.index = k;
            out.text = spec.choices[static_cast<size_t>(k)];
            return EParamRead::Ok;
        }
        message = "no such item \"" + EscapeForMessage(ShortenForMessage(t)) + "\"";
        return EParamRead::Unusable;
    }
    case EParamKind::Trace: {
        std::string t = Trim(text);
        // Comes before the document check, so an empty selection reads as Ok even when doc is
        // null.
        if (t.empty()) {
            out.index = -1;
            return EParamRead::Ok;  // no selection: the method's own check speaks
        }
        if (!doc) {
            message = "no document to take the trace from";
            return EParamRead::Unusable;
        }
        int64_t k = -1;
        // "#2" is the third trace, counting from 0. If no integer follows the "#", the text falls
        // through to the lookup by name, so a trace may be called "#main".
        if (t[0] == '#' && ReadWholeInteger(t.substr(1), k)) {
            if (k < 0 || static_cast<uint64_t>(k) >= doc->TraceCount()) {
                message = "the document has no trace " + EscapeForMessage(ShortenForMessage(t));
                return EParamRead::Unusable;
            }
            // The index is already known to be in range here, which KindAt and TraceAt rely on.
            if (!TraceKindListed(spec.traceKinds, doc->KindAt(static_cast<size_t>(k)))) {
                message = "trace " + t + " (\"" + EscapeForMessage(doc->TraceAt(static_cast<size_t>(k))->name) +
                          "\") is " + KindWord(doc->KindAt(static_cast<size_t>(k))) + "; this list offers " +
                          KindList(spec.traceKinds);
                return EParamRead::Unusable;
            }
            out.index = k;
            out.text = doc->TraceAt(static_cast<size_t>(k))->name;
            return EParamRead::Ok;
        }
        // By name: the last listed trace of that name, as a list of names selects it;
        // otherwise the one name that matches without regard to case.
        const CTraceLookup found =
            LookUpTrace(*doc, t, [&](size_t i) { return TraceKindListed(spec.traceKinds, doc->KindAt(i)); });
        if (found.Found()) {
            out.index = found.index;
            out.text = doc->TraceAt(static_cast<size_t>(found.index))->name;
            return EParamRead::Ok;
        }
        message = TraceLookupMessage(found, t, KindList(spec.traceKinds));
        return EParamRead::Unusable;
    }
    case EParamKind::Model:
        // The name is looked up by the method, which opens the repository.
        out.text = Trim(text);
        return EParamRead::Ok;
    }
    return EParamRead::Unusable;
}

// Gives each spec an entry, even when its default cannot be read, so that Get finds them all by
// label.
CParamValues DefaultParamValues(const std::vector<CParamSpec>& specs, const CStrataquillDoc* doc) {
    CParamValues values;
    for (const auto& spec : specs) {
        CParamValue v;
        std::string message;
        if (ReadParam(spec, spec.defaultValue, doc, v, message) != EParamRead::Ok) {
            // A default that no longer reads (a trace the document lacks) opens empty.
            v = CParamValue{};
            v.text = spec.defaultValue;
        }
        // Stored under the label, not the id, so later lookups must use the label; earlier labels
        // are not resolved here.
        values.Set(spec.Key(), v);
    }
    return values;
}

// The first match in list order wins, so a name shared by two specs reaches only the earlier one;
// ParamKeyFaults reports such clashes.
const CParamSpec* FindParam(const std::vector<CParamSpec>& specs, const std::string& key) {
    for (const auto& s : specs)
        if (s.Answers(key)) return &s;
    return nullptr;
}

}  // namespace sq
