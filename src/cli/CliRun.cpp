// run: every interpretation method of the registry, with its parameters read as its
// dialog reads them.
//
//   run --list
//   run METHOD --help
//   run METHOD DOC.stv [-o OUT.stv] [--set KEY=VALUE]... [--params P.json] [--json]
//                      [--index I] [--yes|--no]
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "cli/Cli.h"
#include "cli/CliMethodArgs.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"

namespace sq::cli {
namespace {

std::string Plain(const std::string& menuText) {
    std::string out;
    for (char c : menuText)
        if (c != '&') out += c;
    return out;
}

void WriteJsonValue(CJson& j, const CJsonValue& v) {
    switch (v.type) {
    case CJsonValue::Type::Null: j.Value(std::numeric_limits<double>::quiet_NaN()); break;
    case CJsonValue::Type::Bool: j.Value(v.boolean); break;
    case CJsonValue::Type::Number: j.Value(v.number); break;
    case CJsonValue::Type::String: j.Value(v.text); break;
    case CJsonValue::Type::Array:
        j.BeginArray();
        for (const auto& item : v.items) WriteJsonValue(j, item);
        j.EndArray();
        break;
    case CJsonValue::Type::Object:
        j.BeginObject();
        for (const auto& m : v.members) {
            j.Key(m.key);
            WriteJsonValue(j, m.value);
        }
        j.EndObject();
        break;
    }
}

// Collects the messages of the run for --json while passing them on to standard error.
class CCollectingSink : public CMessageSink {
public:
    explicit CCollectingSink(CMessageSink& inner) : inner_(inner) {}
    void Warn(const std::string& text) override {
        texts.push_back(text);
        inner_.Warn(text);
    }
    void Notify(const std::string& text) override {
        texts.push_back(text);
        inner_.Notify(text);
    }
    bool AskYesNo(const std::string& text) override {
        texts.push_back(text);
        return inner_.AskYesNo(text);
    }
    std::vector<std::string> texts;

private:
    CMessageSink& inner_;
};

int RunList() {
    for (const CMethod* m : AllMethods()) {
        const CMethodInfo info = m->Info();
        std::string name = info.name;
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
        if (words.size() > 1) throw CCliError{"unexpected argument \"" + words[1] + "\"", 2};
        return RunList();
    }
    const CMethod* method = FindMethod(words[0]);
    if (!method) throw CCliError{"unknown method \"" + words[0] + "\" (try: strataquill-cli run --list)", 2};
    const std::string helpHint = "see: strataquill-cli run " + words[0] + " --help";

    CMethodArgs a = ParseMethodArgs(words, 1, helpHint, /*plot=*/false);
    if (a.help) {
        // With a document, choices that follow the document (trace lists, window lengths)
        // are listed as that document offers them.
        CStrataquillDoc helpDoc;
        if (!a.document.empty()) LoadOrFail(helpDoc, a.document);
        std::cout << MethodHelpText(*method, a.document.empty() ? nullptr : &helpDoc);
        std::cout << "\nUsage: strataquill-cli run " << words[0]
                  << " DOC.stv [-o OUT.stv] [--set KEY=VALUE]... [--params P.json] [--json] [--index I] [--yes|--no]\n"
                  << "       strataquill-cli run " << words[0]
                  << " DOC.stv --help   (the choices as that document offers them)\n";
        return 0;
    }
    if (a.document.empty()) throw CCliError{"missing document (" + helpHint + ")", 2};

    CStrataquillDoc doc;
    LoadOrFail(doc, a.document);
    CConsoleSink console(a.answer);
    CCollectingSink sink(console);
    std::unique_ptr<CRepository> repository;
    bool repositoryTried = false;
    CMethodContext ctx{doc, sink};
    ctx.depthIndex = a.index;
    ctx.repository = [&]() -> CRepository* {
        if (!repositoryTried) {
            repositoryTried = true;
            repository = CRepository::Open(ResolveRepositoryPath(ProgramDirectory()), sink,
                                           CRepository::OpenMode::CreateIfMissing);
        }
        return repository.get();
    };

    using S = CMethodRunOutcome::Status;
    CParamValues values;
    CMethodRunOutcome out = ReadMethodValues(*method, &doc, a.values, values);
    if (out.status == S::BadInput) throw CCliError{Quoted(out.badKey) + ": " + out.reason + " (" + helpHint + ")", 2};
    if (out.status == S::Refused) {
        // The dialog puts the focus on the control; here the message names its key.
        for (const auto& m : out.messages) sink.Warn(Shown(out.badKey) + ": " + m);
    } else {
        out = RunMethodWithValues(*method, ctx, values);
    }
    if (out.status == S::Ok && !a.output.empty()) SaveOrFail(doc, a.output);
    if (a.json) {
        CJson j(std::cout);
        j.BeginObject();
        j.Key("method").Value(method->Info().name);
        j.Key("ok").Value(out.status == S::Ok);
        j.Key("added").Array(out.result.added);
        j.Key("changed").Array(out.result.changed);
        j.Key("messages").Array(sink.texts);
        j.Key("results");
        if (out.result.results.type == CJsonValue::Type::Object) WriteJsonValue(j, out.result.results);
        else j.BeginObject().EndObject();
        j.EndObject();
        std::cout << "\n";
    }
    return out.status == S::Ok ? 0 : 1;
}

CCommandRegistrar reg{CCommand::Raw("run",
                       "--list | METHOD --help | METHOD DOC.stv [-o OUT.stv] [--set KEY=VALUE]... [--params P.json] "
                       "[--json] [--index I] [--yes|--no]",
                       RunMethod)};

}  // namespace
}  // namespace sq::cli
