/*
 * Holds the registry of processing methods and carries a run from given text to finished traces.
 * Text is read over the defaults into values, the method validates them, and RunMethod then runs
 * it between a guard that limits added samples and one that cleans up the results. Validation
 * happens in RunMethodWithValues, so a direct caller of RunMethod goes without it. The help as
 * text and as JSON is built from the same parameter specifications that the reading uses.
 */
#include "processing/Method.h"
#include "processing/MethodInputs.h"
#include "processing/RunMethod.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "base/MessageSink.h"
#include "base/SampleBudget.h"
#include "base/Text.h"
#include "document/AutoScale.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "document/Trace.h"
#include "view/Process.h"

namespace sq {

namespace {
// A local static is built on first use, so a method registered during static initialization finds
// the map ready whatever the order of the source files. The map owns the methods and keeps them
// sorted by name.
std::map<std::string, std::unique_ptr<CMethod>>& Registry() {
    static std::map<std::string, std::unique_ptr<CMethod>> r;
    return r;
}

// Changes A to Z only, so the result does not depend on the locale.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// An ampersand in a menu text marks the access key and is not meant to be read.
std::string WithoutAmpersands(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '&') out += c;
    return out;
}

void PushUnique(std::vector<std::string>& v, const std::string& name) {
    if (std::find(v.begin(), v.end(), name) == v.end()) v.push_back(name);
}
}  // namespace

CJsonValue JsonNumber(double v) {
    CJsonValue j;
    j.type = CJsonValue::Type::Number;
    j.number = v;
    return j;
}
CJsonValue JsonString(std::string s) {
    CJsonValue j;
    j.type = CJsonValue::Type::String;
    j.text = std::move(s);
    return j;
}
CJsonValue JsonArray(std::vector<CJsonValue> items) {
    CJsonValue j;
    j.type = CJsonValue::Type::Array;
    j.items = std::move(items);
    return j;
}
CJsonValue JsonObject(std::vector<std::pair<std::string, CJsonValue>> members) {
    CJsonValue j;
    j.type = CJsonValue::Type::Object;
    // Members keep the order in which they are given; a repeated key is not detected.
    for (auto& [k, v] : members) j.members.push_back({k, std::move(v)});
    return j;
}

// Outputs are kept by name, once each, so two traces of the same name share one entry. Settle
// later matches traces against these names.
void CMethodResult::Added(const CTrace& trace) { PushUnique(added, trace.name); }
void CMethodResult::Changed(const CTrace& trace) { PushUnique(changed, trace.name); }

// A key set twice keeps its first position and takes the new value. The other overloads wrap their
// value and end up here.
void CMethodResult::SetResult(const std::string& key, CJsonValue value) {
    results.type = CJsonValue::Type::Object;
    for (auto& m : results.members)
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    results.members.push_back({key, std::move(value)});
}
void CMethodResult::SetResult(const std::string& key, double value) { SetResult(key, JsonNumber(value)); }
void CMethodResult::SetResult(const std::string& key, const std::string& value) {
    SetResult(key, JsonString(value));
}

std::vector<std::string> CMethod::Validate(const CStrataquillDoc&, const CParamValues&) const { return {}; }

// Zero makes the run guard skip its question about the number of samples, so a method that adds
// many should override this.
double CMethod::AddedSamples(const CStrataquillDoc&, const CParamValues&) const { return 0.0; }

std::unique_ptr<CProcess> CMethod::MakePlotContent(CStrataquillDoc*, const CParamValues&) const { return nullptr; }

void RegisterMethod(std::unique_ptr<CMethod> method) {
    // The name is copied before the method is moved into the map. A second method of the same name
    // replaces and destroys the first, and pointers to the old one become invalid.
    const std::string name = method->Info().name;
    Registry()[name] = std::move(method);
}

std::vector<const CMethod*> AllMethods() {
    std::vector<const CMethod*> out;
    for (const auto& [name, m] : Registry()) out.push_back(m.get());
    return out;
}

const CMethod* FindMethod(const std::string& name) {
    auto it = Registry().find(name);
    // An exact match wins over one that differs in case; only without it is the registry searched
    // again in lower case.
    if (it != Registry().end()) return it->second.get();
    const std::string wanted = LowerAscii(name);
    for (const auto& [n, m] : Registry())
        if (LowerAscii(n) == wanted) return m.get();
    return nullptr;
}

// If methods share a command, the first by name is returned.
const CMethod* FindMethodByCommand(int commandId) {
    for (const auto& [name, m] : Registry())
        if (m->Info().commandId == commandId) return m.get();
    return nullptr;
}

int PlotModeOfCommand(int commandId) {
    for (const auto& [name, m] : Registry()) {
        const CMethodInfo info = m->Info();
        // Goes on past a method that has the command but no plot mode, since another with the same
        // command may have one.
        if (info.commandId == commandId && info.plotMode >= 0) return info.plotMode;
    }
    return -1;
}

const CMethod* FindMethodByPlotMode(int mode) {
    // Negative values stand for no plot mode; without this test they could match a method that has
    // none.
    if (mode < 0) return nullptr;
    for (const auto& [name, m] : Registry())
        if (m->Info().plotMode == mode) return m.get();
    return nullptr;
}

namespace {
ParamAsker& Asker() {
    static ParamAsker asker;
    return asker;
}
}  // namespace

// Hands back the former asker, so that a caller can install its own for a while and then restore
// it.
ParamAsker SetParamAsker(ParamAsker asker) {
    ParamAsker previous = std::move(Asker());
    Asker() = std::move(asker);
    return previous;
}

bool AskMethodParams(const CMethod& method, CStrataquillDoc* doc, CParamValues& values) {
    // Without an asker the values stay as they are and the answer is yes, so a run can go on
    // without a dialog.
    return Asker() ? Asker()(method, doc, values) : true;
}

CMethodRunOutcome ReadMethodValues(const CMethod& method, const CStrataquillDoc* doc,
                                   const std::vector<std::pair<std::string, std::string>>& givenText,
                                   CParamValues& values) {
    CMethodRunOutcome out;
    const std::vector<CParamSpec> specs = method.Params(doc);
    // Starts from the defaults, so a parameter that is not given still has a value. If reading
    // stops at a fault, the parameters before it are already set.
    values = DefaultParamValues(specs, doc);
    // Every key first, so that an unknown key is reported before any range.
    std::vector<CGivenParam> given;
    if (!ResolveParamKeys(specs, givenText, given, out.badKey)) {
        out.status = CMethodRunOutcome::Status::BadInput;
        out.reason = "unknown key";
        return out;
    }
    // In dialog order, as the dialog reads its controls.
    for (const auto& [spec, key, text] : given) {
        CParamValue v;
        std::string message;
        // Text that cannot be read is BadInput, with key and reason; a value out of range is
        // Refused, with a message to show. RunMethodWithText sends only the second kind to the
        // sink.
        switch (ReadParam(*spec, text, doc, v, message)) {
        case EParamRead::Ok: values.Set(spec->Key(), v); break;
        case EParamRead::Unusable:
            out.status = CMethodRunOutcome::Status::BadInput;
            out.badKey = key;
            out.reason = message;
            return out;
        case EParamRead::OutOfRange:
            // The dialog stops at the first control it cannot accept.
            out.status = CMethodRunOutcome::Status::Refused;
            out.badKey = key;
            out.messages.push_back(message);
            return out;
        }
    }
    return out;
}

bool CheckMethodKeys(const CMethod& method, const std::vector<std::pair<std::string, std::string>>& given,
                     std::string& badKey) {
    // Asks for the parameters without a document, so keys can be checked before one is open.
    // Values are not read here.
    const std::vector<CParamSpec> specs = method.Params(nullptr);
    std::vector<CGivenParam> resolved;
    return ResolveParamKeys(specs, given, resolved, badKey);
}

bool RunMethod(const CMethod& method, CMethodContext& ctx, const CParamValues& values, CMethodResult& result) {
    // Built before the run because it notes which traces exist; traces that appear later count as
    // new.
    CMethodRunGuard guard(method, ctx.doc, ctx.sink);
    if (!guard.Admit(values)) return false;
    CNewTraceWatch watch(ctx.doc);
    // The result is held back because Settle must run even after a failure: a failed run may have
    // left traces behind. That is why Settle stands first in the condition below.
    bool ok = method.Run(ctx, values, result);
    // Settled first (non-finite values become missing), then given their look.
    ok = guard.Settle(result) && ok;
    if (ok) watch.PresentAdded();
    return ok;
}

CMethodRunOutcome RunMethodWithText(const CMethod& method, CMethodContext& ctx,
                                    const std::vector<std::pair<std::string, std::string>>& given) {
    CParamValues values;
    CMethodRunOutcome out = ReadMethodValues(method, &ctx.doc, given, values);
    if (out.status == CMethodRunOutcome::Status::Refused) {
        for (const auto& m : out.messages) ctx.sink.Warn(m);
        return out;
    }
    // Bad input goes back without a message to the sink; the caller has the key and the reason in
    // the outcome.
    if (out.status != CMethodRunOutcome::Status::Ok) return out;
    // Replaces the outcome of the reading, which was Ok and carries no messages.
    out = RunMethodWithValues(method, ctx, values);
    // Named for a run that made something; a refused one only gets its checks' messages.
    if (out.status == CMethodRunOutcome::Status::Ok)
        for (const std::string& note : DocumentUnitNotes(method, ctx.doc, given)) ctx.sink.Notify(note);
    return out;
}

// Tells the user that numbers were read in the document's unit because the unit was not given. It
// finds such units by comparing the defaults with and without the document. For a parameter
// "units" the note reads: units not given: Meters, the document's unit (units=Feet reads the
// numbers in feet).
std::vector<std::string> DocumentUnitNotes(const CMethod& method, const CStrataquillDoc& doc,
                                           const std::vector<std::pair<std::string, std::string>>& given) {
    auto isGiven = [&given](const CParamSpec& s) {
        for (const auto& g : given)
            if (s.Answers(g.first)) return true;
        return false;
    };
    const std::vector<CParamSpec> specs = method.Params(&doc);
    bool numberGiven = false;
    for (const CParamSpec& s : specs)
        if ((s.kind == EParamKind::Number || s.kind == EParamKind::Integer) && isGiven(s)) numberGiven = true;
    // With no number given there is nothing that could have been meant in another unit.
    if (!numberGiven) return {};
    const std::vector<CParamSpec> plain = method.Params(nullptr);
    std::vector<std::string> notes;
    for (const CParamSpec& s : specs) {
        if ((s.kind != EParamKind::Radio && s.kind != EParamKind::Choice) || isGiven(s)) continue;
        const CParamSpec* before = FindParam(plain, s.id);
        // An unchanged default does not depend on the document, and an empty one names no unit to
        // mention.
        if (!before || before->defaultValue == s.defaultValue || before->defaultValue.empty()) continue;
        std::string former = before->defaultValue;
        // The cast to unsigned char matters: std::tolower is undefined for other negative values
        // than EOF.
        for (char& c : former) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        notes.push_back(s.id + " not given: " + s.defaultValue + ", the document's unit (" + s.id + "=" +
                        before->defaultValue + " reads the numbers in " + former + ")");
    }
    return notes;
}

CMethodRunOutcome RunMethodWithValues(const CMethod& method, CMethodContext& ctx, const CParamValues& values) {
    CMethodRunOutcome out;
    out.messages = method.Validate(ctx.doc, values);
    if (!out.messages.empty()) {
        for (const auto& m : out.messages) ctx.sink.Warn(m);
        out.status = CMethodRunOutcome::Status::Refused;
        return out;
    }
    // Failed covers a run that returned false, a user who declined the added samples, and results
    // taken out again by the guard. Refused, above, means that the method did not run at all.
    if (!RunMethod(method, ctx, values, out.result)) out.status = CMethodRunOutcome::Status::Failed;
    return out;
}

// ---- the guards of every run ------------------------------------------------------------

std::string TooManySamplesQuestion(double added, double documentSamples) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "The method would add %.0f samples (about %.0f MB) to a document of %.0f samples. Add them anyway?",
                  added, added * 8.0 / 1e6, documentSamples);
    return text;
}

CMethodRunGuard::CMethodRunGuard(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink)
    : method_(method), doc_(doc), sink_(sink) {
    // Only addresses are kept, for comparison in Settle; the traces stay owned by the document.
    for (const auto& t : doc.traces) before_.push_back(t.get());
}

bool CMethodRunGuard::Admit(const CParamValues& values) {
    const double added = method_.AddedSamples(doc_, values);
    // Skips counting the document when the method announces no new samples.
    if (added == 0.0) return true;
    double samples = 0.0;
    for (const auto& t : doc_.traces) samples += static_cast<double>(t->SampleCount());
    if (WithinSampleBudget(added, samples)) return true;
    // Beyond the budget the user decides; a no ends the run before the document has been changed.
    return sink_.AskYesNo(TooManySamplesQuestion(added, samples));
}

// Cleans up after a run: non-finite values in its line traces become missing, and if a new trace
// has a file fault, all new ones are removed. Changes to traces that were there before are not
// undone. The optional sink takes the message in place of the one given at construction.
bool CMethodRunGuard::Settle(const CMethodResult& result, CMessageSink* sink) {
    auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    std::vector<const CTrace*> added;
    std::string unreadable;
    for (const auto& owned : doc_.traces) {
        CTrace* t = owned.get();
        // New by address; only those are ever taken out again (a trace of the same name
        // as an output may have been there before the run).
        const bool isNew = std::find(before_.begin(), before_.end(), t) == before_.end();
        // Traces that are neither new nor named in the result are left untouched.
        if (!isNew && !listed(result.changed, t->name) && !listed(result.added, t->name)) continue;
        if (auto* line = dynamic_cast<CLineTrace*>(t))
            for (float& v : line->values)
                if (!std::isfinite(v)) v = NullValue;
        if (!isNew) continue;
        // Only collected here; removing a trace inside the loop would change the list being
        // walked.
        added.push_back(t);
        if (!TraceFileFault(*t).empty())
            unreadable += (unreadable.empty() ? "\"" : ", \"") + ShownInMessage(t->name) + "\"";
    }
    if (unreadable.empty()) return true;
    // The run's results go as a whole: none of the traces it added stays.
    for (const CTrace* t : added) doc_.RemoveTrace(t);
    (sink ? *sink : sink_)
        .Warn("Error: the results would lie at depths that are not finite numbers (" + unreadable +
              "); nothing was added.");
    // The method may already have redrawn the views with the traces that are now gone.
    doc_.UpdateAllViews(kHintRedraw);
    return false;
}

// The document may be null; it is passed to Params, so the defaults shown can differ with it.
std::string MethodHelpText(const CMethod& method, const CStrataquillDoc* doc) {
    const CMethodInfo info = method.Info();
    std::ostringstream os;
    os << info.name << ": " << info.summary << "\n";
    os << "Menu: Process > " << (info.menuPlace.empty() ? "" : info.menuPlace + " > ")
       << WithoutAmpersands(info.menuText);
    os << " (command " << info.commandId << ")";
    if (info.plotMode >= 0) os << ", plot view mode " << info.plotMode;
    os << "\n\nParameters (--set ID=VALUE; the dialog's label in quotes is taken as a key too;\n"
          "keys compare without regard to case):\n";
    for (const auto& spec : method.Params(doc)) {
        os << "  " << spec.id << "  \"" << spec.Key() << "\"  [" << ParamKindName(spec.kind) << "]";
        switch (spec.kind) {
        case EParamKind::Number:
        case EParamKind::Integer:
            os << " default " << (spec.defaultValue.empty() ? "(empty)" : spec.defaultValue);
            if (spec.hasRange) os << ", range " << FormatParamNumber(spec.min) << " to " << FormatParamNumber(spec.max);
            if (!spec.units.empty()) os << ", units " << spec.units;
            break;
        case EParamKind::Text:
        case EParamKind::File:
            os << " default \"" << spec.defaultValue << "\"";
            if (spec.maxLength > 0) os << ", at most " << spec.maxLength << " characters";
            break;
        case EParamKind::Flag: os << " 0 or 1, default " << spec.defaultValue; break;
        case EParamKind::Choice:
        case EParamKind::Radio: {
            os << " one of:";
            for (size_t i = 0; i < spec.choices.size(); ++i)
                os << (i ? " |" : "") << " \"" << WithoutAmpersands(spec.choices[i]) << "\"";
            // Only a Choice is said to take an index; a Radio is listed by its texts alone.
            os << (spec.kind == EParamKind::Choice ? " (or its 0-based index)" : "");
            os << "; default " << (spec.defaultValue.empty() ? "none" : "\"" + spec.defaultValue + "\"");
            break;
        }
        case EParamKind::Trace: {
            os << " a trace name or #N (";
            // The position in this array is the bit number in traceKinds: a mask of 5 has bits 0
            // and 2 set and prints "line, sonic".
            const char* names[] = {"line", "image", "sonic", "spectral"};
            bool first = true;
            for (int k = 0; k < 4; ++k)
                if (spec.traceKinds & (1u << k)) {
                    os << (first ? "" : ", ") << names[k];
                    first = false;
                }
            os << " traces)";
            if (!spec.defaultValue.empty()) os << ", default " << spec.defaultValue;
            if (spec.optional) os << ", may be empty";
            break;
        }
        case EParamKind::Model:
            os << " the Name of a record of the repository table " << spec.table;
            if (spec.optional) os << ", may be empty";
            break;
        }
        if (!spec.help.empty()) os << "\n      " << spec.help;
        os << "\n";
    }
    return os.str();
}

CJsonValue MethodHelpJson(const CMethod& method, const CStrataquillDoc* doc) {
    const CMethodInfo info = method.Info();
    const CJsonValue null;
    // An empty text becomes null, so a reader of the JSON can tell an absent entry from a given
    // one.
    auto text = [&](const std::string& t) { return t.empty() ? null : JsonString(t); };
    std::vector<CJsonValue> params;
    for (const auto& spec : method.Params(doc)) {
        CJsonValue def = null;
        switch (spec.kind) {
        case EParamKind::Number:
        case EParamKind::Integer: {
            CParamValue v;
            std::string message;
            // The default is read like typed text. One that is out of range is still shown; an
            // empty or unreadable one stays null.
            if (!spec.defaultValue.empty() &&
                ReadParam(spec, spec.defaultValue, doc, v, message) != EParamRead::Unusable)
                def = JsonNumber(v.number);
            break;
        }
        case EParamKind::Flag: {
            def.type = CJsonValue::Type::Bool;
            def.boolean = spec.defaultValue == "1";
            break;
        }
        case EParamKind::Text:
        case EParamKind::File:
            // An empty default stays an empty string here, while the kinds below turn it into
            // null.
            def = JsonString(spec.defaultValue);
            break;
        case EParamKind::Choice:
        case EParamKind::Radio:
            def = text(WithoutAmpersands(spec.defaultValue));
            break;
        default:
            def = text(spec.defaultValue);
            break;
        }
        CJsonValue choices = null;
        if (spec.kind == EParamKind::Choice || spec.kind == EParamKind::Radio) {
            std::vector<CJsonValue> items;
            for (const auto& c : spec.choices) items.push_back(JsonString(WithoutAmpersands(c)));
            choices = JsonArray(std::move(items));
        }
        params.push_back(JsonObject({
            {"id", JsonString(spec.id)},
            {"label", JsonString(spec.Key())},
            {"kind", JsonString(ParamKindName(spec.kind))},
            {"default", def},
            {"min", spec.hasRange ? JsonNumber(spec.min) : null},
            {"max", spec.hasRange ? JsonNumber(spec.max) : null},
            {"choices", choices},
            {"units", text(spec.units)},
            {"help", text(spec.help)},
        }));
    }
    // Falls back on the menu text, without its access key mark, when the method has no dialog
    // title.
    const std::string title = info.dialogTitle.empty() ? WithoutAmpersands(info.menuText) : info.dialogTitle;
    return JsonObject(
        {{"method", JsonString(info.name)}, {"title", JsonString(title)}, {"params", JsonArray(std::move(params))}});
}

// Collects the traces that the values refer to, in parameter order. A trace chosen for two
// parameters appears once.
std::vector<const CTrace*> TracesOfParams(const CMethod& method, const CStrataquillDoc& doc,
                                          const CParamValues& values) {
    std::vector<const CTrace*> out;
    for (const CParamSpec& spec : method.Params(&doc)) {
        if (spec.kind != EParamKind::Trace || !values.Has(spec.Key())) continue;
        const int64_t index = values.Get(spec.Key()).index;
        // Skips a choice that is empty or no longer fits the document. The sign is tested first,
        // since a negative index cast to unsigned would be a huge number.
        if (index < 0 || static_cast<uint64_t>(index) >= doc.TraceCount()) continue;
        const CTrace* t = doc.TraceAt(static_cast<size_t>(index));
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}

}  // namespace sq
