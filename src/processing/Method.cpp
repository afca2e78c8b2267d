#include "processing/Method.h"
#include "processing/MethodInputs.h"
#include "processing/RunMethod.h"

#include <algorithm>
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
std::map<std::string, std::unique_ptr<CMethod>>& Registry() {
    static std::map<std::string, std::unique_ptr<CMethod>> r;
    return r;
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
    for (auto& [k, v] : members) j.members.push_back({k, std::move(v)});
    return j;
}

void CMethodResult::Added(const CTrace& trace) { PushUnique(added, trace.name); }
void CMethodResult::Changed(const CTrace& trace) { PushUnique(changed, trace.name); }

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

double CMethod::AddedSamples(const CStrataquillDoc&, const CParamValues&) const { return 0.0; }

std::unique_ptr<CProcess> CMethod::MakePlotContent(CStrataquillDoc*, const CParamValues&) const { return nullptr; }

void RegisterMethod(std::unique_ptr<CMethod> method) {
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
    return it == Registry().end() ? nullptr : it->second.get();
}

const CMethod* FindMethodByCommand(int commandId) {
    for (const auto& [name, m] : Registry())
        if (m->Info().commandId == commandId) return m.get();
    return nullptr;
}

int PlotModeOfCommand(int commandId) {
    for (const auto& [name, m] : Registry()) {
        const CMethodInfo info = m->Info();
        if (info.commandId == commandId && info.plotMode >= 0) return info.plotMode;
    }
    return -1;
}

const CMethod* FindMethodByPlotMode(int mode) {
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

ParamAsker SetParamAsker(ParamAsker asker) {
    ParamAsker previous = std::move(Asker());
    Asker() = std::move(asker);
    return previous;
}

bool AskMethodParams(const CMethod& method, CStrataquillDoc* doc, CParamValues& values) {
    return Asker() ? Asker()(method, doc, values) : true;
}

CMethodRunOutcome ReadMethodValues(const CMethod& method, const CStrataquillDoc* doc,
                                   const std::vector<std::pair<std::string, std::string>>& givenText,
                                   CParamValues& values) {
    CMethodRunOutcome out;
    const std::vector<CParamSpec> specs = method.Params(doc);
    values = DefaultParamValues(specs, doc);
    // A label may hold "=" itself ("(0 = none)"): KEY=VALUE split at its first "=" then
    // gives no key; the longest key that the whole text starts with, followed by "=",
    // takes it.
    std::vector<std::pair<std::string, std::string>> given = givenText;
    for (auto& [key, text] : given) {
        if (FindParam(specs, key)) continue;
        const std::string whole = key + "=" + text;
        size_t best = 0;
        for (const auto& spec : specs) {
            const std::string k = spec.Key();
            if (k.size() > best && whole.size() > k.size() && whole[k.size()] == '=' &&
                NormalizeParamKey(whole.substr(0, k.size())) == NormalizeParamKey(k))
                best = k.size();
        }
        if (best > 0) {
            key = whole.substr(0, best);
            text = whole.substr(best + 1);
        }
    }
    // Every key first, so that an unknown key is reported before any range.
    for (const auto& [key, text] : given) {
        if (!FindParam(specs, key)) {
            out.status = CMethodRunOutcome::Status::BadInput;
            out.badKey = key;
            out.reason = "unknown key";
            return out;
        }
    }
    std::map<std::string, std::string> last;  // later values win
    std::vector<std::string> order;
    for (const auto& [key, text] : given) {
        const std::string k = NormalizeParamKey(key);
        if (!last.count(k)) order.push_back(key);
        last[k] = text;
    }
    // In dialog order, as the dialog reads its controls.
    for (const auto& spec : specs) {
        auto it = last.find(NormalizeParamKey(spec.label));
        if (it == last.end()) continue;
        CParamValue v;
        std::string message;
        switch (ReadParam(spec, it->second, doc, v, message)) {
        case EParamRead::Ok: values.Set(spec.Key(), v); break;
        case EParamRead::Unusable:
            out.status = CMethodRunOutcome::Status::BadInput;
            out.badKey = spec.Key();
            out.reason = message;
            return out;
        case EParamRead::OutOfRange:
            // The dialog stops at the first control it cannot accept.
            out.status = CMethodRunOutcome::Status::Refused;
            out.badKey = spec.Key();
            out.messages.push_back(message);
            return out;
        }
    }
    return out;
}

bool RunMethod(const CMethod& method, CMethodContext& ctx, const CParamValues& values, CMethodResult& result) {
    CMethodRunGuard guard(method, ctx.doc, ctx.sink);
    if (!guard.Admit(values)) return false;
    CNewTraceWatch watch(ctx.doc);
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
    if (out.status != CMethodRunOutcome::Status::Ok) return out;
    return RunMethodWithValues(method, ctx, values);
}

CMethodRunOutcome RunMethodWithValues(const CMethod& method, CMethodContext& ctx, const CParamValues& values) {
    CMethodRunOutcome out;
    out.messages = method.Validate(ctx.doc, values);
    if (!out.messages.empty()) {
        for (const auto& m : out.messages) ctx.sink.Warn(m);
        out.status = CMethodRunOutcome::Status::Refused;
        return out;
    }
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
    for (const auto& t : doc.traces) before_.push_back(t.get());
}

bool CMethodRunGuard::Admit(const CParamValues& values) {
    const double added = method_.AddedSamples(doc_, values);
    if (added == 0.0) return true;
    double samples = 0.0;
    for (const auto& t : doc_.traces) samples += static_cast<double>(t->SampleCount());
    if (WithinSampleBudget(added, samples)) return true;
    return sink_.AskYesNo(TooManySamplesQuestion(added, samples));
}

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
        if (!isNew && !listed(result.changed, t->name) && !listed(result.added, t->name)) continue;
        if (auto* line = dynamic_cast<CLineTrace*>(t))
            for (float& v : line->values)
                if (!std::isfinite(v)) v = NullValue;
        if (!isNew) continue;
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
    doc_.UpdateAllViews(kHintRedraw);
    return false;
}

std::string MethodHelpText(const CMethod& method, const CStrataquillDoc* doc) {
    const CMethodInfo info = method.Info();
    std::ostringstream os;
    os << info.name << ": " << info.summary << "\n";
    os << "Menu: Process > " << (info.menuPlace.empty() ? "" : info.menuPlace + " > ");
    for (char c : info.menuText)
        if (c != '&') os << c;
    os << " (command " << info.commandId << ")";
    if (info.plotMode >= 0) os << ", plot view mode " << info.plotMode;
    os << "\n\nParameters (--set KEY=VALUE; keys compare without regard to case):\n";
    for (const auto& spec : method.Params(doc)) {
        os << "  " << spec.Key() << "  [" << ParamKindName(spec.kind) << "]";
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
            for (size_t i = 0; i < spec.choices.size(); ++i) {
                os << (i ? " |" : "") << " \"";
                for (char c : spec.choices[i])
                    if (c != '&') os << c;
                os << "\"";
            }
            os << (spec.kind == EParamKind::Choice ? " (or its 0-based index)" : "");
            os << "; default " << (spec.defaultValue.empty() ? "none" : "\"" + spec.defaultValue + "\"");
            break;
        }
        case EParamKind::Trace: {
            os << " a trace name or #N (";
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

std::vector<const CTrace*> TracesOfParams(const CMethod& method, const CStrataquillDoc& doc,
                                          const CParamValues& values) {
    std::vector<const CTrace*> out;
    for (const CParamSpec& spec : method.Params(&doc)) {
        if (spec.kind != EParamKind::Trace || !values.Has(spec.Key())) continue;
        const int64_t index = values.Get(spec.Key()).index;
        if (index < 0 || static_cast<uint64_t>(index) >= doc.TraceCount()) continue;
        const CTrace* t = doc.TraceAt(static_cast<size_t>(index));
        if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}

}  // namespace sq
