#pragma once
// An interpretation method: one class that describes its parameters once, checks them
// into the dialog's messages and runs on a document. The registry holds every method
// with its menu command and, where it has one, its plot view mode; the program's menus
// and dialogs, the command line's `run` and `plot`, and the tests all start from it.
//
// A method registers itself in its own source file:
//
//     static sq::CMethodRegistrar<CDepthShiftMethod> registrar;
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/MethodParams.h"
#include "base/Json.h"

namespace sq {

class CStrataquillDoc;
class CMessageSink;
class CJobHost;
class CRepository;
class CProcess;
class CTrace;

// What a run needs besides its parameters.
struct CMethodContext {
    CMethodContext(CStrataquillDoc& d, CMessageSink& s) : doc(d), sink(s) {}
    CStrataquillDoc& doc;
    CMessageSink& sink;
    // Background work: the program's job runner; null runs jobs to their end at once.
    CJobHost* jobs = nullptr;
    // Opens the repository on first use (null result: it could not be opened, and the
    // reason went to the sink). Empty when the caller offers none.
    std::function<CRepository*()> repository;
    // A plot-view method: the one depth index to process; -1 all depths.
    int32_t depthIndex = -1;
    // True in the program (the method may show its status window and keep dialogs
    // open); false on the command line and in tests.
    bool interactive = false;

    CRepository* Repository() const { return repository ? repository() : nullptr; }
};

// What a run did: the traces it added or changed (names, in document order), and the
// figures it shows but does not store (a status window's values, a fit's parameters).
struct CMethodResult {
    std::vector<std::string> added;
    std::vector<std::string> changed;
    // The figures, as an ordered JSON object.
    CJsonValue results{};

    void Added(const CTrace& trace);
    void Changed(const CTrace& trace);
    // Sets results[key] (replacing an earlier value of that key).
    void SetResult(const std::string& key, CJsonValue value);
    void SetResult(const std::string& key, double value);
    void SetResult(const std::string& key, const std::string& value);
};

CJsonValue JsonNumber(double v);
CJsonValue JsonString(std::string s);
CJsonValue JsonArray(std::vector<CJsonValue> items);
CJsonValue JsonObject(std::vector<std::pair<std::string, CJsonValue>> members);

struct CMethodInfo {
    std::string name;        // the command line's name ("depth-shift")
    std::string menuText;    // "Depth &Shift Trace"
    int commandId = 0;       // the menu command (32795)
    std::string menuPlace;   // the submenu path under Process, " > " between levels ("Sonic Logs > Stoneley Inversion")
    std::string statusTip;   // the menu entry's status bar text
    std::string summary;     // one line for `run --list`
    std::string dialogTitle; // the dialog's caption
    int helpTopic = 0;       // the dialog's help topic (0: none)
    int plotMode = -1;       // the plot view mode (0..5) or -1
    // The settings group of stored dialog defaults ("SonicDialog"); "" when the method
    // stores none.
    std::string settingsGroup;
    // A notice shown before the command runs in the program ("" for none).
    std::string notice;
    // True when the method brings a dialog of its own layout (the UI registers it);
    // false: the program generates the dialog from the parameters.
    bool ownDialog = false;
};

class CMethod {
public:
    virtual ~CMethod() = default;

    virtual CMethodInfo Info() const = 0;
    // The parameters, in dialog order. doc (may be null) gives list contents where the
    // parameters depend on the document.
    virtual std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const = 0;
    // When the menu entry is enabled; the default: a document is open.
    virtual bool CanRun(const CStrataquillDoc* doc) const { return doc != nullptr; }
    // The checks of the dialog's OK after every value has been read within its range:
    // the messages that keep the dialog open, in order; empty when Run may go ahead.
    virtual std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& values) const;
    // Runs the method. False when it failed or was cancelled (its messages went to the
    // sink); the document is then as it was, apart from what the method reports.
    virtual bool Run(CMethodContext& ctx, const CParamValues& values, CMethodResult& result) const = 0;
    // How many samples a run would add to the document beyond those it already holds:
    // an estimate from the parameters, made before anything is allocated (a grid from
    // one depth to another by a step). The default, 0, is for methods whose outputs
    // follow samples the document holds.
    virtual double AddedSamples(const CStrataquillDoc& doc, const CParamValues& values) const;
    // Plot-view methods: the content object of the view for a document, set up with
    // the values. The default makes none.
    virtual std::unique_ptr<CProcess> MakePlotContent(CStrataquillDoc* doc, const CParamValues& values) const;
};

// ---- registry ----------------------------------------------------------------------

void RegisterMethod(std::unique_ptr<CMethod> method);
// Every registered method, in the order of their names.
std::vector<const CMethod*> AllMethods();
// By the command line's name, compared without regard to case ("Filter" is "filter").
const CMethod* FindMethod(const std::string& name);
const CMethod* FindMethodByCommand(int commandId);
// The plot-view mode that a menu command opens, -1 when it opens none.
int PlotModeOfCommand(int commandId);
const CMethod* FindMethodByPlotMode(int mode);

template <class T>
struct CMethodRegistrar {
    CMethodRegistrar() { RegisterMethod(std::make_unique<T>()); }
};

// ---- the guards of every run ---------------------------------------------------------

// What every run of a method passes through, whoever starts it (the command line, the
// program's dialogs, tests), around CMethod::Run:
//  - Admit, before the run: a run that would add more samples than the document's
//    sample budget (SampleBudget) asks first; No ends it with nothing done;
//  - Settle, once the run (and a job it started) has ended: a value that is not a
//    finite number in a line trace that the run added or changed is stored as
//    NullValue, and traces that it added at depths that are not finite numbers are
//    taken out again with one message, so that the document stays one that can be
//    saved and read back.
class CMethodRunGuard {
public:
    CMethodRunGuard(const CMethod& method, CStrataquillDoc& doc, CMessageSink& sink);
    bool Admit(const CParamValues& values);
    // False when added traces had to be taken out. The message goes to `sink`, or to
    // the guard's own sink when null.
    bool Settle(const CMethodResult& result, CMessageSink* sink = nullptr);

private:
    const CMethod& method_;
    CStrataquillDoc& doc_;
    CMessageSink& sink_;
    std::vector<const CTrace*> before_;
};


// "The method would add 20000001 samples (about 160 MB) to a document of 3 samples.
// Add them anyway?"
std::string TooManySamplesQuestion(double added, double documentSamples);

// ---- asking for parameters from inside a run -----------------------------------------

// Plot-view contents ask for their parameters again when started from the menu or on a
// right click. The program installs an asker that shows the method's dialog (true: OK);
// without one (command line, tests) the values stay as they are and the answer is true.
using ParamAsker = std::function<bool(const CMethod& method, CStrataquillDoc* doc, CParamValues& values)>;
ParamAsker SetParamAsker(ParamAsker asker);  // returns the previous one
bool AskMethodParams(const CMethod& method, CStrataquillDoc* doc, CParamValues& values);

// ---- running from text -------------------------------------------------------------

// The outcome of reading parameters and running a method from key/value text.
struct CMethodRunOutcome {
    enum class Status {
        Ok,
        Refused,     // a value out of range or a failed check: the dialog's messages
        BadInput,    // an unknown key or an unusable value
        Failed,      // the method ran and reported failure
    };
    Status status = Status::Ok;
    std::string badKey;     // BadInput, and Refused for a value out of its range: the key
    std::string reason;     // BadInput: why
    std::vector<std::string> messages;  // Refused: the messages, in order
    CMethodResult result;
};

// For a run from keys (a script, the command line, a recipe): each unit choice whose
// default follows the document (metres in a metre document) and that was left out while
// a number was given, named with the unit taken, so that a script's lengths are never
// read in another unit without a word (told once the run has made something). Empty for
// a run with every key or none.
std::vector<std::string> DocumentUnitNotes(const CMethod& method, const CStrataquillDoc& doc,
                                           const std::vector<std::pair<std::string, std::string>>& given);

// Reads `given` (key, value pairs, later ones win) over the dialog's defaults, checks
// the ranges and Validate, and runs the method. Refused messages also go to the sink.
CMethodRunOutcome RunMethodWithText(const CMethod& method, CMethodContext& ctx,
                                    const std::vector<std::pair<std::string, std::string>>& given);

// Runs a method on values already read: Validate (Refused with its messages, which also
// go to the sink), then the guarded run (Failed when it reports failure).
CMethodRunOutcome RunMethodWithValues(const CMethod& method, CMethodContext& ctx, const CParamValues& values);

// Reads the values over the defaults without running: the same statuses as above.
CMethodRunOutcome ReadMethodValues(const CMethod& method, const CStrataquillDoc* doc,
                                   const std::vector<std::pair<std::string, std::string>>& given,
                                   CParamValues& values);

// Checks the keys of a run against the method's parameters without reading values or
// opening a document (a recipe's steps before a batch starts): false with the first key
// that names no parameter in badKey. The same resolution as every run (ResolveParamKeys).
bool CheckMethodKeys(const CMethod& method, const std::vector<std::pair<std::string, std::string>>& given,
                     std::string& badKey);

// `run METHOD --help`: the parameters with id, label, kind, default, range or choices.
std::string MethodHelpText(const CMethod& method, const CStrataquillDoc* doc = nullptr);
// `run METHOD --help --json` and the Python module's method_help:
// {"method", "title", "params": [{"id", "label", "kind", "default", "min", "max",
// "choices", "units", "help"}]}. default is a number for numbers and integers, true or
// false for a flag, a text otherwise, null when there is none; min and max are null
// without a range; choices is null for kinds without items.
CJsonValue MethodHelpJson(const CMethod& method, const CStrataquillDoc* doc = nullptr);

}  // namespace sq
