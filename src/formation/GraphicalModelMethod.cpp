// Graphical models as a method: what the "Graphical Models" dialog does with its New,
// Save and Delete buttons on the repository table GraphicalModels.
#include "base/MessageSink.h"
#include "formation/GraphicalModel.h"
#include "formation/GraphicalModelParams.h"
#include "processing/Method.h"
#include "repository/Repository.h"
#include "repository/RepositoryRecords.h"

namespace sq {

// Parameter keys count constituents from 1. Params declares its fields with these builders and
// GraphicalModelFromValues reads them back with the same ones, so a change of wording here reaches
// both sides together.
std::string ConstituentNameKey(int k) { return "Name of Constituent " + std::to_string(k); }
std::string ConstituentXKey(int k) { return "X Value " + std::to_string(k); }
std::string ConstituentYKey(int k) { return "Y Value " + std::to_string(k); }
std::string ModelLogNameKey(int k) { return "Log Names for X, Y, and Z Values " + std::to_string(k); }

// The position in this list is the model's type number: the radio index goes into
// CGraphicalModel::type unchanged, so the order must match kModelUnary = 0, kModelBinary = 1 and
// kModelTernary = 2.
const std::vector<std::string>& GraphicalModelTypeNames() {
    static const std::vector<std::string> names = {"Unary", "Binary", "Tertiary"};
    return names;
}
// Run decides by position (0 adds, 1 changes, 2 deletes), not by text, so reordering this list
// would make a button do another button's work.
const std::vector<std::string>& GraphicalModelButtons() {
    static const std::vector<std::string> names = {"New", "Save", "Delete"};
    return names;
}

// Name and description stay empty here, because they come from different fields for New and for
// Save; Run fills them in once it knows the button.
CGraphicalModel GraphicalModelFromValues(const CParamValues& v) {
    CGraphicalModel m;
    m.type = v.Has(kModelTypeKey) ? v.Index(kModelTypeKey) : kModelNoType;
    for (int k = 1; k <= 3; ++k) {
        // Keys run from 1 to 3 and the arrays from 0 to 2, so "X Value 2" lands in x[1].
        const size_t j = static_cast<size_t>(k - 1);
        m.constituentNames[j] = v.Text(ConstituentNameKey(k));
        m.x[j] = v.Float(ConstituentXKey(k));
        m.y[j] = v.Float(ConstituentYKey(k));
    }
    m.xLogName = v.Text(ModelLogNameKey(1));
    m.yLogName = v.Text(ModelLogNameKey(2));
    return m;
}

namespace {

class CGraphicalModelMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "graphical-model";
        i.helpTopic = 131251;  // 0x20000 + the dialog's number (179)
        i.menuText = "&Graphical Model";
        i.commandId = 32861;
        i.menuPlace = "Formation Evaluation";
        i.statusTip = "Edit the graphical constituent models of the repository";
        i.summary = "Adds, changes or deletes a graphical model (unary, binary, ternary) in GraphicalModels";
        i.dialogTitle = "Graphical Models";
        i.ownDialog = true;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc*) const override {
        std::vector<CParamSpec> s;
        CParamSpec type = CParamSpec::Radio("model_type", kModelTypeKey, GraphicalModelTypeNames(), 0);
        type.optional = true;
        // Radio is given index 0 as its default; clearing it leaves the parameter without a value
        // until the user chooses, and GraphicalModelFromValues then reports kModelNoType instead
        // of a unary model.
        type.defaultValue.clear();
        s.push_back(type.Help("none chosen at start"));
        for (int k = 1; k <= 3; ++k) {
            s.push_back(CParamSpec::Text("constituent_" + std::to_string(k), ConstituentNameKey(k), "", 255));
            s.push_back(CParamSpec::Number("x_" + std::to_string(k), ConstituentXKey(k), 0.0));
            s.push_back(CParamSpec::Number("y_" + std::to_string(k), ConstituentYKey(k), 0.0));
        }
        s.push_back(CParamSpec::Text("x_log", ModelLogNameKey(1), "", 255).Help("the X log's name"));
        s.push_back(CParamSpec::Text("y_log", ModelLogNameKey(2), "", 255).Help("the Y log's name"));
        s.push_back(
            CParamSpec::Model("model", kModelSelectKey, "GraphicalModels", true).Help("Save, Delete: the model"));
        s.push_back(CParamSpec::Text("description", kModelDescriptionKey, "", 255).Help("Save: the description"));
        s.push_back(CParamSpec::Text("new_name", kModelNewNameKey, "", 255).Help("New: the new model's name"));
        s.push_back(CParamSpec::Text("new_description", kModelNewDescriptionKey, "", 255)
                        .Help("New: the new model's description"));
        s.push_back(CParamSpec::Choice("button", kModelButtonKey, GraphicalModelButtons(), 0));
        return s;
    }

    // The document pointer is ignored because Run works on the repository table alone.
    bool CanRun(const CStrataquillDoc*) const override { return true; }

    // Checks come before the write in each branch, and a false return means that no record was
    // written by a completed call. New takes its name and description from the "new" fields, Save
    // keeps the selected record's name and takes only the description.
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        CGraphicalModel m = GraphicalModelFromValues(v);
        // A negative index, meaning no button in the values, counts as 0 and therefore as New.
        const int button = std::max(0, v.Index(kModelButtonKey));
        const std::string selected = v.Text(kModelSelectKey);
        try {
            CRepository* repo = ctx.Repository();
            if (!repo) return false;
            CGraphicalModelsRepository set(*repo);
            if (!set.Open(ctx.sink)) return false;
            std::vector<std::string> names;
            // The names already in the table are collected first, since the check of a new model
            // needs them.
            for (const auto& r : set.Walk()) names.push_back(r.name);
            std::optional<CGraphicalModelsRecord> record;
            if (!selected.empty()) record = set.FindByName(selected);
            // New needs no selection. Save and Delete do, and a name that is not found in the
            // table is treated like an empty selection; below this point record holds a value for
            // both.
            if (button != 0 && !record) {
                ctx.sink.Warn("Error: No model selected.");
                return false;
            }
            // Delete leaves before the validation, so a model can be removed whatever the
            // constituent fields contain.
            if (button == 2) {
                set.Delete(record->id);
                result.SetResult("deleted", record->name);
                return true;
            }
            const std::string newName = v.Text(kModelNewNameKey);
            // The messages are all shown before giving up, so the user sees each fault of the
            // input at once.
            const auto messages = ValidateGraphicalModel(m, newName, button == 0, names);
            for (const auto& text : messages) ctx.sink.Warn(text);
            if (!messages.empty()) return false;
            if (button == 0) {
                m.name = newName;
                m.description = v.Text(kModelNewDescriptionKey);
                CGraphicalModelsRecord r = GraphicalModelRecord(m);
                set.Add(r);
            } else {
                // The stored name is kept, so Save cannot rename a model.
                m.name = record->name;
                m.description = v.Text(kModelDescriptionKey);
                CGraphicalModelsRecord r = GraphicalModelRecord(m);
                // The record is built from the model, which carries no id; without this line
                // Change would not be told which row to replace.
                r.id = record->id;
                set.Change(r);
            }
            result.SetResult("saved", m.name);
            return true;
        } catch (const CRepositoryError& e) {
            // Only repository errors are turned into a message here; other exceptions pass on to
            // the caller.
            ReportRepositoryError(ctx.sink, e);
            return false;
        }
    }
};

CMethodRegistrar<CGraphicalModelMethod> registrar;

}  // namespace
}  // namespace sq
