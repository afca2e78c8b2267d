// Formula log as a method: a new line trace from an expression over line traces.
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "processing/FormulaLog.h"
#include "processing/Method.h"
#include "processing/MethodTraces.h"

namespace sq {
namespace {

// These labels are also the keys under which Validate and Run read the values, so both sides must
// use the same constants.
constexpr const char* kNameKey = "New Log Name";
constexpr const char* kUnitsKey = "New Log Units";
constexpr const char* kFormulaKey = "Formula";
constexpr const char* kStoredKey = "Select Existing Formula";

// Has two ways in: a formula typed in full is checked in Validate, while gaps to be filled from a
// stored formula are filled and checked in Run. Both lead to the same CheckFormulaLog.
class CFormulaLogMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "formula-log";
        i.menuText = "Fo&rmula Log";
        i.commandId = 32864;
        i.menuPlace = "Trace Tools";
        i.statusTip = "Compute a new log from a formula of existing logs";
        i.summary = "Adds a line trace computed from a formula over line traces ({NAME} operands)";
        i.dialogTitle = "Formula Log";
        i.helpTopic = 131256;  // help topics are 0x20000 + the dialog's number (184)
        i.ownDialog = true;  // the stored formulas of the repository: Add New, Save, Delete
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        return {
            CParamSpec::Text("name", kNameKey, "", 15).Help("name of the new log"),
            CParamSpec::Text("units", kUnitsKey, "", 15).Help("units of the new log"),
            CParamSpec::Text("formula", kFormulaKey, "", 250)
                .Help("e.g. ({RHOB}-1)*2.65; operators apply left to right without precedence"),
            CParamSpec::Model("stored_formula", kStoredKey, "FormulaLogs", true)
                .Help("a stored formula: fills the new log's name and the formula where they are not given"),
        };
    }

    // A document without line traces is accepted here; the operand lookup then refuses the
    // formula.
    bool CanRun(const CStrataquillDoc* doc) const override { return doc != nullptr; }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        // A stored formula is read in Run, which checks what it gives.
        if (!v.Text(kStoredKey).empty() && (v.Text(kNameKey).empty() || v.Text(kFormulaKey).empty())) return {};
        // Reached when no stored formula is chosen, or when name and formula are both typed, in
        // which case Run does not consult the stored one either.
        return CheckFormulaLog(doc, v.Text(kNameKey), v.Text(kFormulaKey));
    }

    double AddedSamples(const CStrataquillDoc& doc, const CParamValues&) const override {
        // The count depends on the document alone, so it is known before a stored formula is read.
        // It is the grid's estimate even when the log will follow the first trace's positions.
        return FormulaLogGrid(doc).SampleCount();
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        std::string name = v.Text(kNameKey), formula = v.Text(kFormulaKey);
        const std::string& stored = v.Text(kStoredKey);
        // Typed text wins over the record: with the name "PHI" typed and the formula left empty,
        // only the formula is taken from the repository.
        if (!stored.empty() && (name.empty() || formula.empty())) {
            CRepository* repo = ctx.Repository();
            if (!repo) return false;
            CFormulaLogStore store(*repo);
            if (!store.Open(ctx.sink)) return false;
            auto record = store.Find(stored);
            if (!record) {
                ctx.sink.Warn("Error: No formula named \"" + stored + "\" in the repository.");
                return false;
            }
            if (name.empty()) name = record->logName;
            if (formula.empty()) formula = record->formula;
        }
        // Checks the final texts, which Validate has not seen if a record filled a gap. The
        // document is still unchanged at this point, so a refusal leaves nothing to undo.
        auto messages = CheckFormulaLog(ctx.doc, name, formula);
        for (const auto& m : messages) ctx.sink.Warn(m);
        if (!messages.empty()) return false;
        // The units come from the parameter alone; a stored formula does not fill them.
        CLineTrace* t = AddFormulaLog(ctx.doc, name, v.Text(kUnitsKey), formula);
        result.Added(*t);
        ctx.doc.SetModified();
        ctx.doc.UpdateAllViews(kHintRedraw);
        return true;
    }
};

CMethodRegistrar<CFormulaLogMethod> registrar;

}  // namespace
}  // namespace sq
