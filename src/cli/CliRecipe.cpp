// recipe: a list of method runs on one document, each as `run` runs it.
//
//   recipe RECIPE.json DOC.stv|FILE.las [-o OUT.stv] [--json] [--yes|--no]
//
// Every step's method and keys are looked up before the document is opened: an unknown
// one is a usage fault (exit status 2) and nothing runs. The first step that is refused
// or fails stops the recipe: its number and messages go to standard error, the exit
// status is 1, and nothing is written.
#include <iostream>

#include "base/Text.h"
#include "cli/Cli.h"
#include "document/StrataquillDoc.h"
#include "io/OpenBorehole.h"
#include "processing/Recipe.h"

namespace sq::cli {
namespace {

// Where the help for a bad method or key is: the list of methods, or the method's keys.
std::string SeeAlso(const CRecipeOutcome& out) {
    if (out.badKey.empty()) return "--list";
    return ShownInMessage(out.method) + " --help";
}

int RunRecipeCommand(const CArgs& a) {
    const std::string& recipePath = Positional(a, 0, "recipe");
    const std::string& docPath = Positional(a, 1, "document");
    CRecipe recipe;
    std::string error;
    if (!ReadRecipeFile(recipePath, recipe, error)) throw CCliError{error, 2};
    if (const CRecipeOutcome check = CheckRecipe(recipe); !check.Ok()) {
        std::cerr << "strataquill-cli: " << DescribeRecipeStop(check) << "\n";
        std::cerr << "see: strataquill-cli run " << SeeAlso(check) << "\n";
        return 2;
    }

    CConsoleSink console(AnswerFromArgs(a));
    CStrataquillDoc doc;
    if (!OpenBorehole(doc, docPath, console, error)) throw CCliError{error};
    CLazyRepository repository = MethodRunRepository(console);
    CMethodContext ctx{doc, console};
    ctx.repository = repository.Opener();
    const CRecipeOutcome out = RunRecipe(recipe, ctx);

    const std::string output = a.Get("-o");
    if (out.Ok() && !output.empty()) SaveOrFail(doc, output);
    if (a.Has("--json")) {
        CJson j(std::cout);
        j.BeginObject();
        j.Key("ok").Value(out.Ok());
        j.Key("stopped_at").Value(static_cast<int64_t>(out.stoppedAt));
        j.Key("reason").Value(DescribeRecipeStop(out));
        j.Key("steps").BeginArray();
        for (size_t i = 0; i < out.stepMessages.size(); ++i) {
            const bool ran = i < out.results.size();
            WriteRunJson(j, recipe[i].method, ran, ran ? out.results[i] : CMethodResult{}, out.stepMessages[i]);
        }
        j.EndArray();
        j.EndObject();
        std::cout << "\n";
    }
    if (out.Ok()) return 0;
    std::cerr << "strataquill-cli: " << DescribeRecipeStop(out) << "\n";
    if (out.status == CRecipeOutcome::Status::BadInput) {
        std::cerr << "see: strataquill-cli run " << SeeAlso(out) << "\n";
        return 2;
    }
    return 1;
}

CCommandRegistrar reg{{"recipe", "RECIPE.json DOC.stv|FILE.las [-o OUT.stv] [--json] [--yes|--no]", {"-o"},
                       RunRecipeCommand}};

}  // namespace
}  // namespace sq::cli
