#pragma once
// The parameters of an interpretation method, described once: a stable snake_case id
// for scripts, the dialog's labels, kinds, defaults, ranges and choices. The generated
// dialog, the command line's --set and --params, recipes, --help and the stored
// defaults all read the same description.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sq {

class CStrataquillDoc;

enum class EParamKind {
    Number,   // floating-point edit, optionally bounded
    Integer,  // whole-number edit, optionally bounded
    Text,     // free text, optionally limited in length
    Choice,   // drop-down list: an item's text or its 0-based index
    Radio,    // radio group: the group's label is the key, a radio's text the value
    Flag,     // check box: its text is the key, 0 or 1
    Trace,    // a trace of the document: its name (the last of that name) or #N
    Model,    // a record of a repository table, by its Name
    File,     // a file path
};

// Which traces a Trace parameter lists (document kinds, Part of the trace model).
enum ETraceKinds : unsigned {
    kLineTraces = 1u << 0,
    kImageTraces = 1u << 1,
    kSonicTraces = 1u << 2,
    kSpectralTraces = 1u << 3,
    kAnyTraces = 0xFu,
};

struct CParamSpec {
    std::string id;            // the script name: snake_case, unique within the method ("half_width")
    std::string label;         // as the dialog shows it ("&" allowed)
    // Labels the parameter had before (a corrected spelling): still accepted as keys,
    // so that saved recipes and scripts keep running.
    std::vector<std::string> aliases;
    EParamKind kind = EParamKind::Number;
    std::string defaultValue;  // the text the dialog opens with ("" for none)
    bool hasRange = false;
    double min = 0.0, max = 0.0;
    int maxLength = 0;                 // Text: at most this many characters (0: no limit)
    std::vector<std::string> choices;  // Choice, Radio
    std::string units;                 // for --help
    unsigned traceKinds = kAnyTraces;  // Trace
    bool optional = false;             // Trace, Model, Choice: may be left unset
    std::string table;                 // Model: the repository table
    std::string settingName;           // value name of a stored default ("" when not stored)
    std::string help;                  // one line for --help
    // Trace: the curve families whose curves it wants ("Caliper"; the roles of
    // repository/CurveRoles.h), so that a dialog can open on the document's only such
    // curve. Empty: any trace of the listed kinds.
    std::string role;

    // The label without "&", trimmed: the dialog's control name and the key under which
    // a read value is kept (CParamValues).
    std::string Key() const;
    // True when a given key names this parameter: its id, its label or an earlier
    // label, compared as NormalizeParamKey compares.
    bool Answers(const std::string& key) const;

    // Every factory takes the id first, then the label.
    static CParamSpec Number(std::string id, std::string label, double def, std::optional<double> min = {},
                             std::optional<double> max = {}, std::string units = "");
    static CParamSpec Integer(std::string id, std::string label, int64_t def, std::optional<int64_t> min = {},
                              std::optional<int64_t> max = {});
    static CParamSpec Text(std::string id, std::string label, std::string def = "", int maxLength = 0);
    static CParamSpec Choice(std::string id, std::string label, std::vector<std::string> choices, int def = 0);
    static CParamSpec Radio(std::string id, std::string label, std::vector<std::string> choices, int def = 0);
    static CParamSpec Flag(std::string id, std::string label, bool def = false);
    static CParamSpec Trace(std::string id, std::string label, unsigned kinds = kAnyTraces, bool optional = false);
    static CParamSpec Model(std::string id, std::string label, std::string table, bool optional = false);
    static CParamSpec File(std::string id, std::string label, std::string def = "");

    CParamSpec& Help(std::string text) {
        help = std::move(text);
        return *this;
    }
    CParamSpec& Stored(std::string name) {
        settingName = std::move(name);
        return *this;
    }
    CParamSpec& Units(std::string u) {
        units = std::move(u);
        return *this;
    }
    CParamSpec& Role(std::string families) {
        role = std::move(families);
        return *this;
    }
    CParamSpec& Alias(std::string oldLabel) {
        aliases.push_back(std::move(oldLabel));
        return *this;
    }
};

// True for a usable id: lower-case letters, digits and single underscores, starting
// with a letter, not ending with an underscore.
bool IsParamId(const std::string& id);

// What is wrong with a method's parameter list as a set of keys: a missing or
// malformed id, an id or label given twice, an id that is another parameter's label,
// an earlier label that names another parameter. Empty when nothing is.
std::vector<std::string> ParamKeyFaults(const std::vector<CParamSpec>& specs);

// Normalises a label or a key the way keys are compared: "&" removed, blanks at both
// ends trimmed, lower case.
std::string NormalizeParamKey(const std::string& text);

// One parameter's value as it was read.
struct CParamValue {
    std::string text;    // as given (the item's text for Choice/Radio, the name for Model)
    double number = 0.0; // Number, Integer (also Flag 0/1)
    int64_t index = -1;  // Choice/Radio: item index; Trace: index in the document (-1 none)
};

// The values of every parameter of a method, by key.
// A double as a float without overflow: held to the largest finite float past it (NaN
// stays NaN).
inline float NumberAsFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return v != v ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(std::clamp(v, -kMax, kMax));
}

class CParamValues {
public:
    void Set(const std::string& key, CParamValue v) { values_[NormalizeParamKey(key)] = std::move(v); }
    bool Has(const std::string& key) const { return values_.count(NormalizeParamKey(key)) > 0; }
    const CParamValue& Get(const std::string& key) const;

    double Number(const std::string& key) const { return Get(key).number; }
    // The number as a float; a value past the float range is held to its largest
    // finite number (a scale or a step of 1e300 means "as far as a float goes").
    float Float(const std::string& key) const { return NumberAsFloat(Get(key).number); }
    int64_t Integer(const std::string& key) const { return static_cast<int64_t>(Get(key).number); }
    bool Flag(const std::string& key) const { return Get(key).number != 0.0; }
    // Choice/Radio: the chosen item's index (-1 none); Trace: the trace's document index.
    int Index(const std::string& key) const { return static_cast<int>(Get(key).index); }
    const std::string& Text(const std::string& key) const { return Get(key).text; }

    const std::map<std::string, CParamValue>& All() const { return values_; }

private:
    std::map<std::string, CParamValue> values_;
};

// What reading a value gave.
enum class EParamRead {
    Ok,
    Unusable,    // not a value of that kind at all (not a number, no such item or trace)
    OutOfRange,  // a value, but refused by the range: message holds the dialog's text
};

// Reads a text as the dialog reads it. doc resolves trace names (may be null when the
// method has no trace parameter). message: the reason for Unusable or the dialog's
// message for OutOfRange.
EParamRead ReadParam(const CParamSpec& spec, const std::string& text, const CStrataquillDoc* doc, CParamValue& out,
                     std::string& message);

// The values the dialog opens with (defaults), read against the document.
CParamValues DefaultParamValues(const std::vector<CParamSpec>& specs, const CStrataquillDoc* doc);

// The one resolution of a given key: the parameter whose id, label or earlier label
// matches (compared without regard to case); null when none.
const CParamSpec* FindParam(const std::vector<CParamSpec>& specs, const std::string& key);
// The result points into the list: a list that dies at the end of the call (a method's
// Params(doc) straight in) would leave it dangling. Keep the list in a variable.
const CParamSpec* FindParam(std::vector<CParamSpec>&& specs, const std::string& key) = delete;

// Given keys and value texts, each resolved to the parameter it names.
struct CGivenParam {
    const CParamSpec* spec = nullptr;  // points into the list the keys were resolved against
    std::string key;                   // as given (the last of the parameter's keys)
    std::string text;
};

// Resolves every given key with FindParam. KEY=VALUE split at its first "=" gives no
// key where a label holds "=" itself ("(0 = none)"): the longest label (or earlier
// label) that the whole text starts with, followed by "=", takes it. A parameter given
// more than once keeps its last value; the result is in the order of the specs. False
// at the first key that names no parameter, with that key in badKey.
bool ResolveParamKeys(const std::vector<CParamSpec>& specs,
                      const std::vector<std::pair<std::string, std::string>>& given, std::vector<CGivenParam>& out,
                      std::string& badKey);

// The dialog's range messages, as the edit controls give them.
std::string NumberRangeMessage(double min, double max);
std::string IntegerRangeMessage(int64_t min, int64_t max);
std::string TextLengthMessage(int maxLength);

// The kind's name for --help ("number", "integer", "choice", ...).
const char* ParamKindName(EParamKind kind);
// A number as the dialog's edit shows it: shortest text that reads back the same.
std::string FormatParamNumber(double v);

}  // namespace sq
