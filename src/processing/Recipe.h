#pragma once
// A recipe: a list of method runs, in order, each with the keys and values of the
// command line's `run --set` (traces by name). A chain of methods worked out on one
// borehole is saved as a recipe and replayed on others: `strataquill-cli recipe`, the
// Python module's run_recipe and its batch runs all read the same JSON:
//
//     [{"method": "filter", "params": {"Select Trace": "Gamma", "Enter number of points in half filter": 3}},
//      {"method": "formula-log", "params": {"Formula": "{Gamma}/150", "New Log Name": "Vsh"}}]
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "processing/Method.h"

namespace sq {

using ParamTexts = std::vector<std::pair<std::string, std::string>>;

// A parameter's JSON value as the text `--set` gives: a string as it is, a number as
// written, true/false as 1/0. False for anything else (null, arrays, objects).
bool ParamTextOfJson(const CJsonValue& value, std::string& out);
// One JSON object of keys and values (`--params`, a recipe step's "params") as
// key/value texts in the object's order. False with a one-line reason.
bool ParamTextsOfJson(const CJsonValue& object, ParamTexts& out, std::string& error);

struct CRecipeStep {
    std::string method;
    ParamTexts params;
};
using CRecipe = std::vector<CRecipeStep>;

// Reads a recipe from its JSON text; false with a one-line reason ("step 2: ...").
// Methods and keys are not looked up here: RunRecipe reports them with their step.
bool ParseRecipe(std::string_view json, CRecipe& out, std::string& error);
bool RecipeOfJson(const CJsonValue& root, CRecipe& out, std::string& error);
// Reads a recipe file (a regular file, never a pipe or a device); false with the reason
// (the file's name in it).
bool ReadRecipeFile(const std::string& path, CRecipe& out, std::string& error);
// The recipe's JSON text, one step a line.
std::string RecipeToJson(const CRecipe& recipe);

// The step that replays a run of `method` with `values` on another document: every
// parameter the values hold, by its id, in dialog order; traces by name.
CRecipeStep RecipeStepOf(const CMethod& method, const CStrataquillDoc& doc, const CParamValues& values);

// What running a recipe did.
struct CRecipeOutcome {
    using Status = CMethodRunOutcome::Status;
    Status status = Status::Ok;
    size_t stoppedAt = 0;    // the 1-based number of the step that stopped it; 0 when all ran
    std::string method;      // that step's method
    std::string badKey;      // BadInput: the key (empty for an unknown method)
    std::string reason;      // BadInput: why ("unknown method", "unknown key", ...)
    std::vector<std::string> messages;  // Refused, Failed: the step's messages
    std::vector<CMethodResult> results;  // of the steps that ran to their end, in order
    // The messages and questions of every step that ran (the last one: the stopped step).
    std::vector<std::vector<std::string>> stepMessages;
    // With restoreOnStop: false when the changes of the steps before the stop could not
    // all be taken back.
    bool restored = true;

    bool Ok() const { return status == Status::Ok; }
};

// Runs the steps in order, each exactly as `run` runs a method (RunMethodWithText),
// and stops at the first step that is not Ok. With restoreOnStop the document is then
// put back as it was before the recipe (callers that discard the document on a stop,
// the command line and batch tasks, save that work).
CRecipeOutcome RunRecipe(const CRecipe& recipe, CMethodContext& ctx, bool restoreOnStop = false);

// Looks up every step's method and keys in the methods' definitions without running
// anything, so that a misspelt key stops a run over many documents before the first:
// BadInput with the step, method and key as RunRecipe would report them, else Ok.
// Values are not read: traces and choices follow each document.
CRecipeOutcome CheckRecipe(const CRecipe& recipe);

// One line on why a recipe stopped (the recipe's method names and keys escaped and
// shortened past 200 characters): "step 2 (filter): Error: ..." (messages joined
// with "; "), or "step 2 (filter): \"Key\": unknown key".
std::string DescribeRecipeStop(const CRecipeOutcome& outcome);

}  // namespace sq
