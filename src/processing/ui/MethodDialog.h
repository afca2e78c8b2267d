#pragma once
// The program's side of the methods: a dialog generated from a method's parameters,
// stored dialog defaults, running a method with the program's job runner and
// repository, and the menu commands of every registered method.
//
// A method whose dialog needs a layout of its own (CMethodInfo::ownDialog) registers
// its menu command itself (CUiCommandRegistrar) and calls RunMethodInProgram from its
// dialog; a plot-view method with its own dialog registers it with RegisterParamDialog
// so that its content can ask for the parameters again.
#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "processing/Method.h"

class QComboBox;
class QWidget;
class QDialogButtonBox;

namespace sq::ui {

// The values a dialog opens with: the method's defaults, overlaid with the stored
// defaults of its settings group (methods that store them).
CParamValues OpeningValues(const CMethod& method, const CStrataquillDoc* doc);
// Stores the values as the method's defaults ("Save As Default").
void StoreDefaults(const CMethod& method, const CParamValues& values);
// Forgets the stored defaults ("Restore Defaults").
void ClearStoredDefaults(const CMethod& method);

// Runs a method on a document of the program: the job runner of the main window, the
// repository beside the program, the sink's message boxes. After a successful run the
// document is marked modified and its views updated. True when the run succeeded.
bool RunMethodInProgram(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink, const CParamValues& values,
                        CMethodResult* result = nullptr);

// A dialog made from a parameter description: labelled edits with their ranges, drop
// lists of the document's traces, radio groups, check boxes; OK, Cancel and Help (when
// the program folder has a page for the topic). OK reads every control as the
// description says, then the check function; each message is shown in a box and the
// dialog stays open. Accepted: the values are in Values().
class CParamDialog : public QDialog {
    Q_OBJECT
public:
    using CheckFn = std::function<std::vector<std::string>(const CParamValues& values)>;
    CParamDialog(const std::string& title, std::vector<CParamSpec> specs, CStrataquillDoc* doc,
                 const CParamValues& initial, CMessageSink& sink, CheckFn check = {}, int helpTopic = 0,
                 QWidget* parent = nullptr);
    const CParamValues& Values() const { return values_; }
    // The control of a key (tests).
    QWidget* Control(const std::string& key) const;
    // Reads and checks the controls as OK does; true when the dialog may close.
    bool ReadAndCheck();

    void accept() override;

protected:
    // Sets the controls from the values (keys without a value keep their control).
    void Fill(const CParamValues& values);
    // Reads every control as OK does, without the check function; false (a message to
    // the sink, the focus on the control) when one cannot be read.
    bool ReadControls(CParamValues& out);
    const std::vector<CParamSpec>& Specs() const { return specs_; }
    // More rows than this are laid out in two columns.
    static constexpr int kRowsInOneColumn = 14;
    CStrataquillDoc* Document() const { return doc_; }
    CMessageSink& Sink() const { return sink_; }

private:
    void PreselectOnlyTraces();
    CStrataquillDoc* doc_;
    CMessageSink& sink_;
    std::vector<CParamSpec> specs_;
    CheckFn check_;
    std::map<std::string, QWidget*> controls_;  // normalised key -> control
    CParamValues values_;
};

// The generated dialog of a method: its parameters, its Validate as the check.
class CMethodDialog : public CParamDialog {
    Q_OBJECT
public:
    CMethodDialog(const CMethod& method, CStrataquillDoc* doc, const CParamValues& initial, CMessageSink& sink,
                  QWidget* parent = nullptr);
};

// Shows the method's dialog (its own when registered, else the generated one) with the
// given values; true on OK with the values updated.
using ParamDialogFn = std::function<bool(const CMethod& method, CStrataquillDoc* doc, CParamValues& values,
                                         CMessageSink& sink, QWidget* parent)>;
void RegisterParamDialog(const std::string& methodName, ParamDialogFn fn);
bool ShowParamDialog(const CMethod& method, CStrataquillDoc* doc, CParamValues& values, CMessageSink& sink,
                     QWidget* parent);

// Opens the trace lists of a hand-laid dialog (items' data: the trace's document index)
// that hold no choice as the generated dialog opens its own: on the document's only
// trace that each parameter (by key, in dialog order) wants.
void PreselectTraceLists(const CMethod& method, const CStrataquillDoc& doc,
                         const std::vector<std::pair<std::string, QComboBox*>>& lists);

// Registers a menu command for every method without a dialog of its own (the generated
// dialog, then the run), and the asker through which plot contents ask for their
// parameters. Commands already registered keep their handler. Called once at start-up.
void InstallMethodCommands();

}  // namespace sq::ui
