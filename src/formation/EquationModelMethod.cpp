// Equation models as a method: what the "Equation Models" dialog does with one of its
// buttons (Done: the new log when asked for; Save, New, Delete: the model in the
// repository, calibrated from ground truth first when coefficients are marked).
#include <cerrno>
#include <cstdlib>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "formation/EquationModel.h"
#include "formation/EquationModelParams.h"
#include "processing/Method.h"
#include "repository/Repository.h"
#include "repository/RepositoryRecords.h"

namespace sq {

// Rows are numbered from 1 in the keys but from 0 in the arrays of CEquationModelInput, so key k
// belongs to element k - 1. EquationParams declares the parameters under these texts and the
// readers look them up by the same texts, so build them only through these functions.
std::string EquationLogKey(int k) { return "Logs " + std::to_string(k); }
std::string EquationCoefKey(int k) { return "Coefficient Values " + std::to_string(k); }
std::string EquationMarkKey(int k) { return "Calculate from ground truth " + std::to_string(k); }
std::string EquationDepthKey(int k) { return "Depth " + std::to_string(k); }
std::string EquationValueKey(int k) { return "Ground Truth " + std::to_string(k); }

// The order is fixed: Run switches on the index into this list, so moving an entry without its
// case would make one button do another's work.
const std::vector<std::string>& EquationModelButtons() {
    static const std::vector<std::string> b = {"Done", "Save", "New", "Delete"};
    return b;
}

// Listed in index order, so the position of a chosen text is the equation number itself.
std::vector<std::string> EquationListTexts() {
    std::vector<std::string> out;
    for (int e = 0; e < kEquationCount; ++e) out.push_back(EquationInfo(e)->listText);
    return out;
}

// Blanks and tabs around the number are dropped, and a text of nothing else counts as empty. "
// 12.5 " gives 12.5; "12 ft" fails because strtod stops before the end of the text. Since out is
// reset first, a failure also leaves it empty.
bool ReadOptionalNumber(const std::string& text, std::optional<float>& out) {
    out.reset();
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return true;
    const size_t e = text.find_last_not_of(" \t");
    const std::string t = text.substr(b, e - b + 1);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE) return false;
    out = static_cast<float>(v);
    return true;
}

// A depth or ground truth that is not a number arrives here as empty, because the result of
// ReadOptionalNumber is dropped; Validate is what reports such texts.
CEquationModelInput EquationInputFromValues(const CStrataquillDoc& doc, const CParamValues& v) {
    CEquationModelInput in;
    in.equation = v.Has(kEquationKey) ? v.Index(kEquationKey) : -1;
    for (int k = 1; k <= 3; ++k) {
        // The parameter holds a position in the document while the equation code works with names.
        // No choice, or a position without a trace, becomes the empty name that means "not
        // chosen".
        const int i = v.Has(EquationLogKey(k)) ? v.Index(EquationLogKey(k)) : -1;
        const CTrace* t = i >= 0 ? doc.TraceAt(static_cast<size_t>(i)) : nullptr;
        in.logNames[static_cast<size_t>(k - 1)] = t ? t->name : std::string();
    }
    for (int k = 1; k <= 4; ++k) {
        const size_t j = static_cast<size_t>(k - 1);
        in.coef[j] = v.Float(EquationCoefKey(k));
        // Marks are only set here, never removed, so a flag that is off does not undo an earlier
        // one: with only flag 2 on, coefficients 2, 3 and 4 end up marked.
        if (v.Flag(EquationMarkKey(k))) SetCalculateMark(in.marked, k - 1, true);
        ReadOptionalNumber(v.Text(EquationDepthKey(k)), in.depth[j]);
        ReadOptionalNumber(v.Text(EquationValueKey(k)), in.value[j]);
    }
    return in;
}

namespace {

std::vector<CParamSpec> EquationParams() {
    std::vector<CParamSpec> s;
    CParamSpec eq = CParamSpec::Choice("equation", kEquationKey, EquationListTexts(), 0);
    eq.optional = true;
    // Clearing the default keeps "no equation chosen" possible, which Run needs: it takes the
    // stored model's equation only when the index is negative.
    eq.defaultValue.clear();
    s.push_back(eq.Help("the equation (its list text or 0-based index)"));
    s.push_back(CParamSpec::Flag("generate_log", kEquationGenerateKey, true).Help("Done adds the new log"));
    for (int k = 1; k <= 3; ++k)
        s.push_back(CParamSpec::Trace("log_" + std::to_string(k), EquationLogKey(k), kLineTraces, true)
                        .Help(k == 1 ? "the logs L1 to L3" : ""));
    for (int k = 1; k <= 4; ++k)
        s.push_back(CParamSpec::Number("coefficient_" + std::to_string(k), EquationCoefKey(k), 0.0)
                        .Help(k == 1 ? "c1 to c4" : ""));
    for (int k = 1; k <= 4; ++k)
        s.push_back(CParamSpec::Flag("calculate_" + std::to_string(k), EquationMarkKey(k), false)
                        .Help(k == 1 ? "marking coefficient k marks every one after it" : ""));
    // Depths and results are text parameters rather than numbers so that an empty field can be
    // told from a real 0.
    for (int k = 1; k <= 4; ++k) {
        s.push_back(CParamSpec::Text("depth_" + std::to_string(k), EquationDepthKey(k))
                        .Help(k == 1 ? "ground-truth depths (display units)" : ""));
        s.push_back(CParamSpec::Text("ground_truth_" + std::to_string(k), EquationValueKey(k))
                        .Help(k == 1 ? "known results at those depths" : ""));
    }
    s.push_back(
        CParamSpec::Model("model", kEquationModelKey, "EquationModels", true)
            .Help("a stored model (Save, Delete); without Basic Equation it also gives the equation and coefficients"));
    s.push_back(CParamSpec::Text("description", kEquationDescriptionKey, "", 255)
                    .Help("Save: the selected model's description"));
    s.push_back(CParamSpec::Text("new_name", kEquationNewNameKey, "", 255).Help("New: the new model's name"));
    s.push_back(CParamSpec::Text("new_description", kEquationNewDescriptionKey, "", 255)
                    .Help("New: the new model's description"));
    s.push_back(CParamSpec::Choice("button", kEquationButtonKey, EquationModelButtons(), 0)
                    .Help("the dialog's button: Done (the new log when asked for), Save, New or Delete"));
    return s;
}

// Has no fields of its own: what a run needs comes in through the context and the parameter
// values.
class CEquationModelMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "equation-model";
        i.helpTopic = 131252;  // 0x20000 + the dialog's number (180)
        i.menuText = "&Equation Model";
        i.commandId = 32862;
        i.menuPlace = "Formation Evaluation";
        i.statusTip = "Derive logs from equation models calibrated with ground truth";
        i.summary = "A new log from one of 17 petrophysical equations; models stored in EquationModels, "
                    "coefficients calibrated from ground truth";
        i.dialogTitle = "Equation Models";
        i.ownDialog = true;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override { return EquationParams(); }

    // Empty fields pass. The loop stops at the first bad row, so several bad fields still give a
    // single message.
    std::vector<std::string> Validate(const CStrataquillDoc&, const CParamValues& v) const override {
        std::vector<std::string> out;
        for (int k = 1; k <= 4; ++k) {
            std::optional<float> x;
            if (!ReadOptionalNumber(v.Text(EquationDepthKey(k)), x) ||
                !ReadOptionalNumber(v.Text(EquationValueKey(k)), x)) {
                out.push_back("Enter a number.");
                break;
            }
        }
        return out;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CEquationModelInput in = EquationInputFromValues(ctx.doc, v);
        const std::string selected = v.Text(kEquationModelKey);
        // A button that is not set (negative index) counts as Done.
        const int button = std::max(0, v.Index(kEquationButtonKey));
        std::optional<CEquationModelsRecord> record;
        std::unique_ptr<CEquationModelsRepository> set;
        // The coefficients as they stand (after a calibration, also a failed one).
        auto report = [&] {
            // The lambda captures by reference, so it gives the equation and coefficients at the
            // moment of the call, after a model was loaded or a calibration has changed them.
            std::vector<CJsonValue> coefs;
            for (float c : in.coef) coefs.push_back(JsonNumber(c));
            result.SetResult("equation", static_cast<double>(in.equation));
            result.SetResult("coefficients", JsonArray(std::move(coefs)));
        };
        try {
            // Done without a model name works without a repository. Every other button opens one,
            // which is why the Save, New and Delete cases can use set without testing it.
            if (!selected.empty() || button != 0) {
                CRepository* repo = ctx.Repository();
                if (!repo) return false;
                set = std::make_unique<CEquationModelsRepository>(*repo);
                if (!set->Open(ctx.sink)) return false;
            }
            if (!selected.empty()) {
                record = set->FindByName(selected);
                if (!record) {
                    ctx.sink.Warn("Error: The repository holds no equation model named \"" + selected + "\".");
                    return false;
                }
                // As choosing it in the list: its equation and coefficients, unless an
                // equation is given with its own coefficients.
                if (in.equation < 0) {
                    // All four entered coefficients are replaced here. Logs, marks and ground
                    // truth still come from the parameters, so a stored model can be recalibrated.
                    in.equation = record->formula;
                    for (size_t j = 0; j < 4; ++j) in.coef[j] = record->coef[j];
                }
            }
            bool ok = true;
            switch (button) {
            case 0:  // Done
                // Without the flag, Done changes nothing and just reports the coefficients.
                if (v.Flag(kEquationGenerateKey)) {
                    std::string added;
                    // No calibration call is needed before this one, as GenerateEquationLog does
                    // its own. On failure control still reaches report() below, so the
                    // coefficients are returned along with false.
                    ok = GenerateEquationLog(ctx.doc, in, ctx.sink, &added);
                    if (ok) result.added.push_back(added);
                }
                break;
            case 1:  // Save
                if (!record) {
                    ctx.sink.Warn("Error: No model selected.");
                    return false;
                }
                // Calibration comes before the record is touched, so a failure leaves the stored
                // model as it was.
                if (CalibrationRequested(in) && !CalibrateEquation(ctx.doc, in, ctx.sink)) {
                    report();
                    return false;
                }
                // The name stays, but the description is replaced even by an empty text. These
                // edits are made to the local record and reach the repository through Change.
                record->description = v.Text(kEquationDescriptionKey);
                for (size_t j = 0; j < 4; ++j) record->coef[j] = in.coef[j];
                record->formula = in.equation;
                set->Change(*record);
                result.SetResult("saved", record->name);
                break;
            case 2: {  // New
                // A selected model is not required here. When one is selected and no equation is
                // given, its equation and coefficients are already in the input, so New stores a
                // copy of it under the new name.
                const std::string name = v.Text(kEquationNewNameKey);
                if (name.empty()) {
                    ctx.sink.Warn("Error: No name specified.");
                    return false;
                }
                // Models are looked up by name, so a second one with the same name would be
                // ambiguous. Testing this first also avoids a calibration whose result could not
                // be stored.
                if (set->FindByName(name)) {
                    ctx.sink.Warn("Error: A model with this name already exists in the repository!");
                    return false;
                }
                if (CalibrationRequested(in) && !CalibrateEquation(ctx.doc, in, ctx.sink)) {
                    report();
                    return false;
                }
                CEquationModelsRecord r;
                r.name = name;
                r.description = v.Text(kEquationNewDescriptionKey);
                for (size_t j = 0; j < 4; ++j) r.coef[j] = in.coef[j];
                r.formula = in.equation;
                set->Add(r);
                result.SetResult("saved", name);
                break;
            }
            case 3:  // Delete
                if (!record) {
                    ctx.sink.Warn("Error: No model selected.");
                    return false;
                }
                // The local record outlives the stored one, so its name can still be reported
                // after the deletion.
                set->Delete(record->id);
                result.SetResult("deleted", record->name);
                break;
            }
            report();
            return ok;
        } catch (const CRepositoryError& e) {
            // The try block spans opening, lookup and writing, so a repository error from any of
            // them ends here as a failed run.
            ReportRepositoryError(ctx.sink, e);
            return false;
        }
    }
};

// The class sits in an unnamed namespace and cannot be named from other files; this static object
// is what ties it to the program.
CMethodRegistrar<CEquationModelMethod> registrar;

}  // namespace
}  // namespace sq
