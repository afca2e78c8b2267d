#include "display/UndoHistory.h"

#include <QAction>
#include <map>

#include "base/OutputFile.h"
#include "display/UiServices.h"
#include "document/StrataquillDoc.h"

namespace sq::ui {

namespace {

std::map<const CStrataquillDoc*, CUndoHistory*>& Histories() {
    static std::map<const CStrataquillDoc*, CUndoHistory*> histories;
    return histories;
}

}  // namespace

QString StepName(const QString& menuText) {
    QString s = menuText.section('\t', 0, 0);
    // "&&" is a literal ampersand; a single '&' only marks the mnemonic.
    s.replace("&&", QString(QChar(0x1)));
    s.remove('&');
    s.replace(QChar(0x1), '&');
    return s.trimmed();
}

// ---- a step ---------------------------------------------------------------------------------------

CDocumentChangeCommand::CDocumentChangeCommand(CStrataquillDoc& doc, std::unique_ptr<CDocumentChange> change,
                                               const QString& text)
    : doc_(doc), change_(std::move(change)) {
    setText(text);
}

void CDocumentChangeCommand::undo() {
    if (!done_) return;
    if (!change_->Revert(doc_)) {
        // The document no longer holds what this step changed: nothing is touched, and
        // the history is dropped once the stack is done with the step.
        failed_ = true;
        return;
    }
    done_ = false;
    doc_.UpdateAllViews(kHintRecomputePage);
}

void CDocumentChangeCommand::redo() {
    if (done_) return;  // pushed after the command made the change
    if (!change_->Apply(doc_)) {
        failed_ = true;
        return;
    }
    done_ = true;
    doc_.UpdateAllViews(kHintRecomputePage);
}

// ---- the history ----------------------------------------------------------------------------------

CUndoHistory::CUndoHistory(CStrataquillDoc& doc, QObject* parent) : QObject(parent), doc_(doc) {
    stack_.setUndoLimit(kUndoLimit);
    // A document that opens modified (an import) has no saved state to come back to.
    if (doc_.modified) stack_.resetClean();
    outline_ = CDocumentOutline::Of(doc_);
    Histories()[&doc_] = this;
}

CUndoHistory::~CUndoHistory() {
    auto it = Histories().find(&doc_);
    if (it != Histories().end() && it->second == this) Histories().erase(it);
    // Steps hold traces of this document only; they go with the stack.
}

CUndoHistory* UndoHistoryOf(const CStrataquillDoc* doc) {
    auto it = Histories().find(doc);
    return it == Histories().end() ? nullptr : it->second;
}

void CUndoHistory::Synced() {
    doc_.modified = !stack_.isClean();
    outline_ = CDocumentOutline::Of(doc_);
}

void CUndoHistory::Drop() {
    const bool wasModified = doc_.modified;
    stack_.clear();
    // The state the file holds can no longer be reached by undoing.
    if (wasModified) stack_.resetClean();
    outline_ = CDocumentOutline::Of(doc_);
}

void CUndoHistory::CheckInSync() {
    if (recorder_ || busy_) return;  // a command or a step is under way
    if (!(CDocumentOutline::Of(doc_) == outline_)) Drop();
}

size_t CUndoHistory::ByteSize() const {
    size_t n = 0;
    for (int i = 0; i < stack_.count(); ++i)
        if (const auto* c = dynamic_cast<const CDocumentChangeCommand*>(stack_.command(i))) n += c->ByteSize();
    return n;
}

CRecipe CUndoHistory::RecipeSteps() const {
    CRecipe recipe;
    for (int i = 0; i < stack_.index(); ++i)
        if (const auto* c = dynamic_cast<const CDocumentChangeCommand*>(stack_.command(i)); c && c->RecipeStep())
            recipe.push_back(*c->RecipeStep());
    return recipe;
}

void CUndoHistory::Push(std::unique_ptr<CDocumentChange> change, bool complete, const QString& text,
                        std::optional<CRecipeStep> recipeStep) {
    if (!complete) {
        Drop();
        return;
    }
    if (!change) {
        outline_ = CDocumentOutline::Of(doc_);
        return;
    }
    const size_t bytes = change->ByteSize();
    if (bytes > byteBudget_) {
        // Too large to keep: this command cannot be undone, nor can the ones before it.
        Drop();
        return;
    }
    if (ByteSize() + bytes > byteBudget_) {
        // The oldest steps must go; a stack only lets go of all of them at once. The
        // state before this command stays the saved one if it was.
        const bool savedBefore = stack_.isClean();
        stack_.clear();
        if (!savedBefore) stack_.resetClean();
    }
    busy_ = true;
    auto* command = new CDocumentChangeCommand(doc_, std::move(change), text);
    command->SetRecipeStep(std::move(recipeStep));
    stack_.push(command);
    busy_ = false;
    Synced();
}

void CUndoHistory::Undo() {
    CheckInSync();
    if (!stack_.canUndo()) return;
    auto* step = dynamic_cast<CDocumentChangeCommand*>(const_cast<QUndoCommand*>(stack_.command(stack_.index() - 1)));
    busy_ = true;
    stack_.undo();
    busy_ = false;
    // A step that found the document in another state went without touching it; the
    // steps around it would not fit either.
    if (!step || step->Failed()) Drop();
    Synced();
}

void CUndoHistory::Redo() {
    CheckInSync();
    if (!stack_.canRedo()) return;
    auto* step = dynamic_cast<CDocumentChangeCommand*>(const_cast<QUndoCommand*>(stack_.command(stack_.index())));
    busy_ = true;
    stack_.redo();
    busy_ = false;
    if (!step || step->Failed()) Drop();
    Synced();
}

bool CUndoHistory::CanUndo() {
    CheckInSync();
    return stack_.canUndo();
}

bool CUndoHistory::CanRedo() {
    CheckInSync();
    return stack_.canRedo();
}

QString CUndoHistory::UndoText() { return CanUndo() ? "Undo " + stack_.undoText() : QString(); }
QString CUndoHistory::RedoText() { return CanRedo() ? "Redo " + stack_.redoText() : QString(); }

void CUndoHistory::MarkSaved() {
    CheckInSync();
    stack_.setClean();
    Synced();
}

void UndoOrRedo(CStrataquillDoc* doc, bool redo) {
    CUndoHistory* h = UndoHistoryOf(doc);
    if (!h) return;
    if (redo) h->Redo();
    else h->Undo();
}

void UpdateUndoActions(QAction* undo, QAction* redo, CStrataquillDoc* doc) {
    CUndoHistory* h = UndoHistoryOf(doc);
    for (QAction* a : {undo, redo}) {
        if (!a) continue;
        const bool isRedo = a == redo;
        const QString step = !h ? QString() : isRedo ? h->RedoText() : h->UndoText();
        // "&Undo Depth Shift Trace": the step's name after the command's own word.
        QString text = isRedo ? "&Redo" : "&Undo";
        if (!step.isEmpty()) text += " " + step.section(' ', 1);
        if (a->text() != text) a->setText(text);
        a->setEnabled(!step.isEmpty());
    }
}

// ---- recording a command ----------------------------------------------------------------------------

CUndoScope::CUndoScope(CStrataquillDoc& doc, const QString& stepName) : name_(stepName) {
    CUndoHistory* h = UndoHistoryOf(&doc);
    if (!h) return;
    if (h->recorder_) {
        outer_ = h;  // inside another command's scope: this one adds to it
        return;
    }
    h->CheckInSync();
    history_ = h;
    recorder_ = std::make_unique<CChangeRecorder>(doc);
    h->recorder_ = recorder_.get();
}

CUndoScope::~CUndoScope() {
    if (history_ && history_->recorder_ == recorder_.get()) {
        history_->recorder_ = nullptr;
        history_->reported_.clear();
    }
}

void CUndoScope::KeepPriorState(const CTrace& trace) {
    if (CChangeRecorder* r = Recorder()) r->KeepPriorState(trace);
}

void CUndoScope::KeepLineTracesAnd(const std::vector<const CTrace*>& others) {
    if (CChangeRecorder* r = Recorder()) r->KeepLineTracesAnd(others);
}

CChangeRecorder* CUndoScope::Recorder() const {
    if (recorder_) return recorder_.get();
    return outer_ ? outer_->recorder_ : nullptr;
}

void CUndoScope::SetRecipeStep(CRecipeStep step) { recipeStep_ = std::move(step); }

void CUndoScope::Commit(const std::vector<std::string>& reportedChanged) {
    if (outer_) {
        outer_->reported_.insert(outer_->reported_.end(), reportedChanged.begin(), reportedChanged.end());
        return;
    }
    if (!history_ || !recorder_) return;
    bool complete = true;
    std::vector<std::string> reported = std::move(history_->reported_);
    history_->reported_.clear();
    reported.insert(reported.end(), reportedChanged.begin(), reportedChanged.end());
    auto change = recorder_->Finish(complete, reported);
    history_->recorder_ = nullptr;
    history_->Push(std::move(change), complete, name_, std::move(recipeStep_));
    recorder_.reset();
    history_ = nullptr;
}

bool SaveHistoryAsRecipe(CStrataquillDoc& doc, CUiServices& services) {
    const CUndoHistory* history = UndoHistoryOf(&doc);
    const CRecipe recipe = history ? history->RecipeSteps() : CRecipe{};
    if (recipe.empty()) {
        services.Sink().Notify("Note: The document's history holds no method runs to save as a recipe.");
        return false;
    }
    const QString suggested = QString::fromStdString(doc.title.empty() ? std::string("recipe") : doc.title) + ".json";
    const QString path = services.GetSaveFileName("Save Steps as Recipe", suggested, "Recipes (*.json)");
    if (path.isEmpty()) return false;
    const std::string text = RecipeToJson(recipe);
    std::string error;
    if (!WriteFileAtomically(path.toStdString(),
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error)) {
        services.Sink().Warn(error);
        return false;
    }
    return true;
}

}  // namespace sq::ui
