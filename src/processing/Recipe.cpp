/*
 * Carries a chain of method runs between JSON text and a document. Reading goes from file to JSON
 * value to a list of steps and checks only the shape; the parameter values stay texts until a step
 * runs, so they are read against the document as the steps before have left it. The readers return
 * false with a reason, while running and checking put everything into one outcome, which
 * DescribeRecipeStop turns into a line. Building a step from a finished run goes the other way,
 * and its JSON text can be read back by the same parser.
 */
#include "processing/Recipe.h"

#include <memory>
#include <sstream>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/CollectingSink.h"
#include "base/Text.h"
#include "document/DocumentChange.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "processing/MethodInputs.h"

namespace sq {

// A number keeps its written text where the JSON value has one, so its digits are not rounded on
// the way; only a number without text is formatted. On false `out` is left as it was.
bool ParamTextOfJson(const CJsonValue& v, std::string& out) {
    switch (v.type) {
    case CJsonValue::Type::String: out = v.text; return true;
    case CJsonValue::Type::Number: out = v.text.empty() ? FormatParamNumber(v.number) : v.text; return true;
    case CJsonValue::Type::Bool: out = v.boolean ? "1" : "0"; return true;
    default: return false;
    }
}

// Adds to `out` without clearing it, and pairs read before a bad value stay in it. A key that
// occurs twice gives two pairs, in their order.
bool ParamTextsOfJson(const CJsonValue& object, ParamTexts& out, std::string& error) {
    if (object.type != CJsonValue::Type::Object) {
        error = std::string("expected an object of keys and values, not ") + object.TypeName();
        return false;
    }
    for (const auto& m : object.members) {
        std::string text;
        if (!ParamTextOfJson(m.value, text)) {
            error = "the value of \"" + ShownInMessage(m.key) + "\" must be a string, a number or true/false";
            return false;
        }
        out.emplace_back(m.key, std::move(text));
    }
    return true;
}

// After a failure `out` still holds the steps before the bad one, so callers must go by the return
// value. An empty list is a valid recipe of no steps. "params" may be left out, "method" may not;
// if a step repeats "method" the last one counts, while the pairs of a repeated "params" are added
// up.
bool RecipeOfJson(const CJsonValue& root, CRecipe& out, std::string& error) {
    out.clear();
    if (root.type != CJsonValue::Type::Array) {
        error = std::string("a recipe is a list of steps, not ") + root.TypeName();
        return false;
    }
    for (size_t i = 0; i < root.items.size(); ++i) {
        const CJsonValue& item = root.items[i];
        // Steps count from 1 in messages, as `stoppedAt` does: items[1] is reported as "step 2: ".
        const std::string where = "step " + std::to_string(i + 1) + ": ";
        if (item.type != CJsonValue::Type::Object) {
            error = where + "expected an object {\"method\": ..., \"params\": {...}}";
            return false;
        }
        CRecipeStep step;
        bool hasMethod = false;
        for (const auto& m : item.members) {
            if (m.key == "method") {
                if (m.value.type != CJsonValue::Type::String || m.value.text.empty()) {
                    error = where + "\"method\" must be a method's name";
                    return false;
                }
                step.method = m.value.text;
                hasMethod = true;
            } else if (m.key == "params") {
                std::string why;
                if (!ParamTextsOfJson(m.value, step.params, why)) {
                    error = where + "\"params\": " + why;
                    return false;
                }
            } else {
                // A misspelt member would otherwise be passed over without a word.
                error = where + "unknown member \"" + ShownInMessage(m.key) + "\" (a step has \"method\" and \"params\")";
                return false;
            }
        }
        if (!hasMethod) {
            error = where + "missing \"method\"";
            return false;
        }
        out.push_back(std::move(step));
    }
    return true;
}

bool ParseRecipe(std::string_view json, CRecipe& out, std::string& error) {
    CJsonValue root;
    if (!ParseJson(json, root, error)) return false;
    return RecipeOfJson(root, out, error);
}

bool ReadRecipeFile(const std::string& path, CRecipe& out, std::string& error) {
    // A pipe or a device would be read without end: a recipe is a file.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &st) != 0) {
        error = "cannot read the recipe \"" + ShownInMessage(path) + "\": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read the recipe \"" + ShownInMessage(path) + "\": not a regular file";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error)) {
        error = EscapeForMessage(error);
        return false;
    }
    // Only a view into `bytes`, which must stay alive and unchanged until the parse is done.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ParseRecipe(text, out, error)) {
        error = ShownInMessage(path) + ": " + error;
        return false;
    }
    return true;
}

// The list's brackets and separators are written here and each step gets a writer of its own,
// which keeps a step on its line. An empty recipe gives "[]". Values go out as their texts, which
// ParamTextOfJson takes back unchanged.
std::string RecipeToJson(const CRecipe& recipe) {
    std::ostringstream os;
    os << "[";
    for (size_t i = 0; i < recipe.size(); ++i) {
        os << (i ? ",\n " : "");
        CJson j(os);
        j.BeginObject();
        j.Key("method").Value(recipe[i].method);
        j.Key("params").BeginObject();
        for (const auto& [key, text] : recipe[i].params) j.Key(key).Value(text);
        j.EndObject();
        j.EndObject();
    }
    os << "]\n";
    return os.str();
}

// Values are looked up by the spec's key but stored under its id, so the two must not be swapped
// here.
CRecipeStep RecipeStepOf(const CMethod& method, const CStrataquillDoc& doc, const CParamValues& values) {
    CRecipeStep step;
    step.method = method.Info().name;
    for (const CParamSpec& spec : method.Params(&doc)) {
        if (!values.Has(spec.Key())) continue;
        const CParamValue& v = values.Get(spec.Key());
        // Saved under the parameter's id, which stays when a label is reworded.
        if (spec.kind == EParamKind::Trace) {
            // By name, so that the step finds the trace of that name in another document.
            const bool named = v.index >= 0 && static_cast<uint64_t>(v.index) < doc.TraceCount();
            // No selection (a negative index) or an index past the last trace is stored as an
            // empty text; the parameter itself stays in the step.
            step.params.emplace_back(spec.id, named ? doc.TraceAt(static_cast<size_t>(v.index))->name : std::string());
        } else {
            step.params.emplace_back(spec.id, v.text);
        }
    }
    return step;
}

// An unknown method or a step that is not Ok leaves the loop by `break`, not by `return`, so that
// both reach the restore below. Steps after the stop are not touched.
CRecipeOutcome RunRecipe(const CRecipe& recipe, CMethodContext& ctx, bool restoreOnStop) {
    CRecipeOutcome out;
    std::vector<std::unique_ptr<CDocumentChange>> changes;  // of the steps so far, to take back
    bool complete = true;
    for (size_t i = 0; i < recipe.size(); ++i) {
        const CRecipeStep& step = recipe[i];
        const CMethod* method = FindMethod(step.method);
        if (!method) {
            out.status = CRecipeOutcome::Status::BadInput;
            out.stoppedAt = i + 1;
            out.method = step.method;
            out.reason = "unknown method";
            break;
        }
        std::unique_ptr<CChangeRecorder> recorder;
        if (restoreOnStop) {
            // Has to exist before the step runs, since it records against the state the step
            // starts from. The values are read here just to learn which traces the parameters
            // name; if they cannot be read, the run below gets the same texts and its status
            // decides.
            recorder = std::make_unique<CChangeRecorder>(ctx.doc);
            CParamValues values;
            if (ReadMethodValues(*method, &ctx.doc, step.params, values).status == CMethodRunOutcome::Status::Ok)
                recorder->KeepLineTracesAnd(TracesOfParams(*method, ctx.doc, values));
        }
        // The step's messages go on to the caller's sink and are kept for the outcome.
        CCollectingSink stepSink(ctx.sink);
        CMethodContext stepCtx{ctx.doc, stepSink};
        stepCtx.jobs = ctx.jobs;
        stepCtx.repository = ctx.repository;
        stepCtx.depthIndex = ctx.depthIndex;
        stepCtx.interactive = ctx.interactive;
        CMethodRunOutcome run = RunMethodWithText(*method, stepCtx, step.params);
        // Stored before the status is looked at, so a stopped step's messages are included. An
        // unknown method adds no entry: if step 3 is unknown, there are two.
        out.stepMessages.push_back(stepSink.texts);
        if (recorder) {
            bool stepComplete = true;
            // Comes before the status check as well, so that whatever a failing step had already
            // changed can be taken back with the rest.
            auto change = recorder->Finish(stepComplete, run.result.changed);
            // Once one step's record is incomplete this stays false, whatever the later steps
            // report.
            complete = complete && stepComplete;
            if (change) changes.push_back(std::move(change));
        }
        if (run.status != CMethodRunOutcome::Status::Ok) {
            out.status = run.status;
            out.stoppedAt = i + 1;
            out.method = step.method;
            out.badKey = run.badKey;
            out.reason = run.reason;
            // A refusal carries the dialog's messages; a failed run said why through the sink.
            out.messages = run.status == CMethodRunOutcome::Status::Failed ? stepSink.texts : run.messages;
            break;
        }
        out.results.push_back(std::move(run.result));
    }
    if (restoreOnStop && !out.Ok()) {
        // Newest first, because each change was recorded on top of the ones before it. A failed
        // revert does not end the loop; the older changes are still tried.
        for (auto it = changes.rbegin(); it != changes.rend(); ++it)
            if (!(*it)->Revert(ctx.doc)) complete = false;
        out.restored = complete;
    }
    return out;
}

CRecipeOutcome CheckRecipe(const CRecipe& recipe) {
    CRecipeOutcome out;
    for (size_t i = 0; i < recipe.size(); ++i) {
        const CRecipeStep& step = recipe[i];
        out.stoppedAt = i + 1;
        out.method = step.method;
        const CMethod* method = FindMethod(step.method);
        if (!method) {
            out.status = CRecipeOutcome::Status::BadInput;
            out.reason = "unknown method";
            return out;
        }
        // The keys are resolved as a run resolves them, which looks at every key before
        // any value; values are left to the run, since traces and choices follow the
        // document.
        CParamValues values;
        // With no document, trace names cannot be matched, so other refusals are expected here and
        // passed over; only an unknown key counts.
        const CMethodRunOutcome read = ReadMethodValues(*method, nullptr, step.params, values);
        // The reason is compared as text, so this must stay the exact wording that
        // ReadMethodValues uses.
        if (read.status == CMethodRunOutcome::Status::BadInput && read.reason == "unknown key") {
            out.status = CRecipeOutcome::Status::BadInput;
            out.badKey = read.badKey;
            out.reason = read.reason;
            return out;
        }
    }
    // A fresh outcome, because `out` already carries the last step's number and method, which
    // would read as a stop.
    return CRecipeOutcome{};
}

// The step's messages are joined as they are; only the method name and the key go through
// ShownInMessage. A refusal or failure without messages still gets a few words, so the line never
// ends at the colon.
std::string DescribeRecipeStop(const CRecipeOutcome& o) {
    if (o.Ok()) return "";
    std::string s = "step " + std::to_string(o.stoppedAt) + " (" + ShownInMessage(o.method) + "): ";
    switch (o.status) {
    case CRecipeOutcome::Status::BadInput:
        if (!o.badKey.empty()) s += "\"" + ShownInMessage(o.badKey) + "\": ";
        s += o.reason;
        break;
    case CRecipeOutcome::Status::Refused:
    case CRecipeOutcome::Status::Failed: {
        if (o.messages.empty()) {
            s += o.status == CRecipeOutcome::Status::Failed ? "the method failed" : "refused";
            break;
        }
        for (size_t i = 0; i < o.messages.size(); ++i) s += (i ? "; " : "") + o.messages[i];
        break;
    }
    case CRecipeOutcome::Status::Ok: break;
    }
    return s;
}

}  // namespace sq
