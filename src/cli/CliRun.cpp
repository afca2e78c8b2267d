// run: every interpretation method of the registry, with its parameters read as its
// dialog reads them.
//
//   run --list
//   run METHOD [DOC.stv] --help [--json]
//   run METHOD DOC.stv [-o OUT.stv] [--set KEY=VALUE]... [--params P.json] [--json]
//                      [--index I] [--yes|--no]
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "base/CollectingSink.h"
#include "base/JsonValueWrite.h"
#include "cli/Cli.h"
#include "cli/CliMethodArgs.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"

namespace sq::cli {

// Lists the registered methods, explains one of them, or runs it on a document. RunMethod takes
// its words unparsed and deals with --list and --help first; otherwise it loads the document,
// reads the parameter values, runs the method, saves and reports, in that order. The messages of a
// run are gathered in a collecting sink so that WriteRunJson can put them in the JSON. The recipe
// command writes its steps with WriteRunJson too, so a change to these keys alters the output of
// both commands.
void WriteRunJson(CJson& j, const std::string& method, bool ok, const CMethodResult& result,
                  const std::vector<std::string>& messages) {
    j.BeginObject();
    j.Key("method").Value(method);
    j.Key("ok").Value(ok);
    j.Key("added").Array(result.added);
    j.Key("changed").Array(result.changed);
    j.Key("messages").Array(messages);
    j.Key("results");
    // A method that gave no results object still gets an empty one, so a reader of the JSON can
    // count on "results" being an object.
    if (result.results.type == CJsonValue::Type::Object) WriteJsonValue(j, result.results);
    else j.BeginObject().EndObject();
    j.EndObject();
}

namespace {

// Drops the & that marks the shortcut letter in a menu text, so "&Open" is listed as "Open".
std::string Plain(const std::string& menuText) {
    std::string out;
    for (char c : menuText)
        if (c != '&') out += c;
    return out;
}

int RunList() {
    for (const CMethod* m : AllMethods()) {
        const CMethodInfo info = m->Info();
        std::string name = info.name;
        // Pads short names to 28 characters; the maximum keeps resize from cutting a longer one.
        // The menu column below does the same with 40, its two quotation marks included.
        name.resize(std::max<size_t>(name.size(), 28), ' ');
        std::string menu = "\"" + Plain(info.menuText) + "\"";
        menu.resize(std::max<size_t>(menu.size(), 40), ' ');
        std::cout << name << " " << menu << " " << info.summary << "\n";
    }
    return 0;
}

int RunMethod(const std::vector<std::string>& words) {
    if (words.empty()) throw CCliError{"missing method name (try: strataquill-cli run --list)", 2};
    if (words[0] == "--list") {
        if (words.size() > 1) throw CCliError{"unexpected argument " + Quoted(words[1]), 2};
        return RunList();
    }
    const CMethod* method = FindMethod(words[0]);
    if (!method) throw CCliError{"unknown method " + Quoted(words[0]) + " (try: strataquill-cli run --list)", 2};
    const std::string helpHint = "see: strataquill-cli run " + method->Info().name + " --help";

    CMethodArgs a = ParseMethodArgs(words, 1, helpHint, /*plot=*/false);
    if (a.help) {
        // With a document, choices that follow the document (trace lists, window lengths)
        // are listed as that document offers them.
        CStrataquillDoc helpDoc;
        // The document is loaded only when one was named; otherwise the help functions get a null
        // pointer and not the empty helpDoc.
        if (!a.document.empty()) LoadOrFail(helpDoc, a.document);
        if (a.json) {
            CJson j(std::cout);
            WriteJsonValue(j, MethodHelpJson(*method, a.document.empty() ? nullptr : &helpDoc));
            std::cout << "\n";
            return 0;
        }
        std::cout << MethodHelpText(*method, a.document.empty() ? nullptr : &helpDoc);
        const std::string name = method->Info().name;
        std::cout << "\nUsage: strataquill-cli run " << name
                  << " DOC.stv [-o OUT.stv] [--set KEY=VALUE]... [--params P.json] [--json] [--index I] [--yes|--no]\n"
                  << "       strataquill-cli run " << name
                  << " DOC.stv --help   (the choices as that document offers them)\n"
                  << "       strataquill-cli run " << name << " --help --json   (the parameters as one JSON object)\n";
        return 0;
    }
    if (a.document.empty()) throw CCliError{"missing document (" + helpHint + ")", 2};

    CStrataquillDoc doc;
    LoadOrFail(doc, a.document);
    CConsoleSink console(a.answer);
    // Locals are destroyed in reverse order, so the console outlives the sink built on it, and the
    // document, sink and repository outlive the context that uses them.
    CCollectingSink sink(console);
    CLazyRepository repository = MethodRunRepository(sink);
    CMethodContext ctx{doc, sink};
    ctx.depthIndex = a.index;
    ctx.repository = repository.Opener();

    using S = CMethodRunOutcome::Status;
    CParamValues values;
    CMethodRunOutcome out = ReadMethodValues(*method, &doc, a.values, values);
    if (out.status == S::BadInput) throw CCliError{Quoted(out.badKey) + ": " + out.reason + " (" + helpHint + ")", 2};
    // A refusal skips the run but does not return here, so --json still reports it, with ok false
    // and these messages.
    if (out.status == S::Refused) {
        // The dialog puts the focus on the control; here the message names its key.
        for (const auto& m : out.messages) sink.Warn(Shown(out.badKey) + ": " + m);
    } else {
        out = RunMethodWithValues(*method, ctx, values);
        // The notes are sent before the JSON is written, so they appear among its messages.
        if (out.status == S::Ok)
            for (const std::string& note : DocumentUnitNotes(*method, doc, a.values)) sink.Notify(note);
    }
    // Saving comes before the report, so a save that throws leaves no JSON claiming success.
    // Without -o the method still runs, but the changed document is dropped.
    if (out.status == S::Ok && !a.output.empty()) SaveOrFail(doc, a.output);
    if (a.json) {
        CJson j(std::cout);
        WriteRunJson(j, method->Info().name, out.status == S::Ok, out.result, sink.texts);
        std::cout << "\n";
    }
    return out.status == S::Ok ? 0 : 1;
}

CCommandRegistrar reg{CCommand::Raw(
    "run",
    "--list | METHOD --help [--json] | METHOD DOC.stv [-o OUT.stv] [--set KEY=VALUE]... [--params P.json] "
    "[--json] [--index I] [--yes|--no]",
    RunMethod)};

}  // namespace
}  // namespace sq::cli
