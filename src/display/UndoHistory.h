#pragma once
// The undo history of an open document: a QUndoStack whose steps wrap the core's
// CDocumentChange (one step per command, named after the command's menu text). The
// history is bounded in steps and in the bytes of trace data its steps hold, and it
// is dropped when the document changed in a way no step recorded (the steps would no
// longer fit the document).
//
// A command records itself with a CUndoScope:
//
//     CUndoScope step(doc, "Paste");
//     doc.Paste(...);
//     step.Commit();
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentChange.h"
#include "processing/Recipe.h"

class QAction;

namespace sq {
class CStrataquillDoc;
}

namespace sq::ui {


// A step of the history: one command's change of the document.
class CDocumentChangeCommand : public QUndoCommand {
public:
    CDocumentChangeCommand(CStrataquillDoc& doc, std::unique_ptr<CDocumentChange> change, const QString& text);
    void undo() override;
    void redo() override;
    size_t ByteSize() const { return change_->ByteSize(); }
    // The document was not in the state the step expected: nothing was done.
    bool Failed() const { return failed_; }
    // A method run: the recipe step that replays it on another document.
    const std::optional<CRecipeStep>& RecipeStep() const { return recipeStep_; }
    void SetRecipeStep(std::optional<CRecipeStep> step) { recipeStep_ = std::move(step); }

private:
    std::optional<CRecipeStep> recipeStep_;
    CStrataquillDoc& doc_;
    std::unique_ptr<CDocumentChange> change_;
    bool done_ = true;  // the change is already made when the step is pushed
    bool failed_ = false;
};

class CUndoHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kUndoLimit = 50;
    // Trace data all steps together may hold.
    static constexpr size_t kByteBudget = size_t(256) << 20;

    explicit CUndoHistory(CStrataquillDoc& doc, QObject* parent = nullptr);
    ~CUndoHistory() override;

    QUndoStack& Stack() { return stack_; }
    CStrataquillDoc& Document() { return doc_; }
    // Adds a recorded change as the newest step (null: nothing happened). `complete`
    // false: the command did something no step can take back, and the history is dropped.
    void Push(std::unique_ptr<CDocumentChange> change, bool complete, const QString& text,
              std::optional<CRecipeStep> recipeStep = {});
    // The method runs of the steps done so far (undone steps left out), oldest first,
    // as a recipe.
    CRecipe RecipeSteps() const;
    void Undo();
    void Redo();
    bool CanUndo();
    bool CanRedo();
    // "Undo Paste" / "Redo Paste" without '&'; empty when there is no step.
    QString UndoText();
    QString RedoText();
    // The document was saved: its state now is the clean one.
    void MarkSaved();
    // Drops the history when the document's traces changed outside it (a trace added,
    // removed or given another number of samples by something that made no step).
    void CheckInSync();
    size_t ByteSize() const;
    // The bytes of trace data the steps may hold together (kByteBudget unless set).
    void SetByteBudget(size_t bytes) { byteBudget_ = bytes; }
    // True while a command records a step on the document (scopes nest into it).
    CChangeRecorder* ActiveRecorder() const { return recorder_; }

private:
    friend class CUndoScope;
    void Drop();
    void Synced();

    CStrataquillDoc& doc_;
    QUndoStack stack_;
    CDocumentOutline outline_;  // the document's outline after the newest step
    CChangeRecorder* recorder_ = nullptr;
    bool busy_ = false;  // inside the stack's undo, redo or push
    size_t byteBudget_ = kByteBudget;
    std::vector<std::string> reported_;  // what inner scopes reported changed
};

// The history of an open document of the program; null when it has none (a view made
// without the main window, the command line).
CUndoHistory* UndoHistoryOf(const CStrataquillDoc* doc);

// Edit > Undo and Edit > Redo on a document (nothing without a history).
void UndoOrRedo(CStrataquillDoc* doc, bool redo);
// Enables the Undo and Redo actions for the document's history and names the step in
// their text ("&Undo Paste").
void UpdateUndoActions(QAction* undo, QAction* redo, CStrataquillDoc* doc);

// The name of a step from a command's menu text: '&' and the accelerator after a tab
// removed ("Depth &Shift Trace" -> "Depth Shift Trace").
QString StepName(const QString& menuText);

// Records one command on a document that has a history. A scope inside another on the
// same document adds to the outer one (one step per command). Without a history every
// call does nothing.
class CUndoScope {
public:
    CUndoScope(CStrataquillDoc& doc, const QString& stepName);
    ~CUndoScope();
    CUndoScope(const CUndoScope&) = delete;
    CUndoScope& operator=(const CUndoScope&) = delete;

    // The traces the command may change in place (their samples): see CChangeRecorder.
    void KeepPriorState(const CTrace& trace);
    void KeepLineTracesAnd(const std::vector<const CTrace*>& others);
    // The command is a method run: the step that replays it (Edit > Save Steps as Recipe).
    void SetRecipeStep(CRecipeStep step);
    // Ends the command: its change becomes a step. `reportedChanged`: the names of the
    // traces the command says it changed. A scope destroyed without Commit records
    // nothing (the history is then dropped if the document changed).
    void Commit(const std::vector<std::string>& reportedChanged = {});

private:
    CChangeRecorder* Recorder() const;

    QPointer<CUndoHistory> history_;  // the scope that records
    QPointer<CUndoHistory> outer_;    // the history of the scope this one adds to
    std::unique_ptr<CChangeRecorder> recorder_;
    QString name_;
    std::optional<CRecipeStep> recipeStep_;
};

class CUiServices;
// Edit > Save Steps as Recipe: asks for a file and writes the method runs of the
// document's history as a recipe (written whole or not at all). False when there was
// nothing to save, the user cancelled or the file could not be written (said through
// the services' sink).
bool SaveHistoryAsRecipe(CStrataquillDoc& doc, CUiServices& services);

}  // namespace sq::ui
