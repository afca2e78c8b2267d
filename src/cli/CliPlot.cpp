// plot: the page of a plot view (frame and content, drawn by the window's own code)
// for one depth index, with a method's parameters, to PNG, SVG or PDF.
#ifdef SQ_WITH_UI
#include <QGuiApplication>
#include <iostream>

#include "cli/Cli.h"
#include "cli/CliMethodArgs.h"
#include "render/LogPageRender.h"
#include "document/StrataquillDoc.h"
#include "view/PlotViewModel.h"
#include "processing/Method.h"

namespace sq::cli {
namespace {

// Tests the request in stages and draws only at the end: the view name comes first, then the
// arguments, the document, the parameter values and the method's own validation, and only then is
// Qt started and the plot model built. Bad names and values typed by the user are thrown as
// CCliError with status 2, while a refusal by the method goes to the console sink as warnings and
// gives status 1. The plot content keeps a pointer to that sink, so the sink is declared before
// the model and outlives it.
int RunPlot(const std::vector<std::string>& words) {
    if (words.empty()) throw CCliError{"missing view name (the plot-view methods are listed by: strataquill-cli run --list)", 2};
    const CMethod* method = FindMethod(words[0]);
    if (!method || method->Info().plotMode < 0)
        throw CCliError{Quoted(words[0]) + " is not a plot view (the views: " + [] {
                            std::string names;
                            for (const CMethod* m : AllMethods())
                                if (m->Info().plotMode >= 0) names += (names.empty() ? "" : ", ") + m->Info().name;
                            return names.empty() ? std::string("none") : names;
                        }() + ")",
                        2};
    const std::string hint = "see: strataquill-cli run " + words[0] + " --help";
    CMethodArgs a = ParseMethodArgs(words, 1, hint, /*plot=*/true);
    if (a.help) {
        std::cout << MethodHelpText(*method)
                  << "\nUsage: strataquill-cli plot " << words[0]
                  << " DOC.stv --index I [--set KEY=VALUE]... [--params P.json] -o PLOT.png|.svg|.pdf\n";
        return 0;
    }
    if (a.document.empty()) throw CCliError{"missing document (" + hint + ")", 2};

    CStrataquillDoc doc;
    LoadOrFail(doc, a.document);
    CConsoleSink sink(a.answer);
    CParamValues values;
    CMethodRunOutcome read = ReadMethodValues(*method, &doc, a.values, values);
    if (read.status == CMethodRunOutcome::Status::BadInput)
        throw CCliError{Quoted(read.badKey) + ": " + read.reason + " (" + hint + ")", 2};
    if (read.status == CMethodRunOutcome::Status::Refused) {
        for (const auto& m : read.messages) sink.Warn(Shown(read.badKey) + ": " + m);
        return 1;
    }
    auto messages = method->Validate(doc, values);
    if (!messages.empty()) {
        for (const auto& m : messages) sink.Warn(m);
        return 1;
    }

    // The variable is not named again, but it must stay in scope until RenderPlotFile is done,
    // because painting text needs a living application object. It is null when an application
    // already exists.
    auto app = MakeOffscreenApplication();
    CPlotViewModel model(&doc);
    model.SetMode(method->Info().plotMode);
    // A null content is accepted: the model then keeps what it had after SetMode, and Process is
    // skipped if that is null too.
    if (auto content = method->MakePlotContent(&doc, values)) model.content = std::move(content);
    // The messages and the JSON report the index returned here, not a.index.
    const int32_t index = model.SetDepthIndex(a.index);
    if (model.content) {
        // The sink is attached before Process runs, since sink.reported is read afterwards to tell
        // whether a reason has already been given.
        model.content->sink = &sink;
        if (!model.content->Process(false)) {
            // Every refusal says why; a content that found nothing to say still fails
            // with one line.
            if (!sink.reported)
                sink.Warn("Error: the " + method->Info().name + " view has no result at index " +
                          std::to_string(index) + " with these parameters.");
            return 1;
        }
    }
    std::string error;
    if (!ui::RenderPlotFile(model, a.output, 1100, 850, error)) throw CCliError{error};
    if (a.json) {
        CJson j(std::cout);
        j.BeginObject();
        j.Key("view").Value(method->Info().name);
        j.Key("output").Value(a.output);
        j.Key("index").Value(index);
        j.EndObject();
        std::cout << "\n";
    } else {
        std::cout << "Plotted " << method->Info().name << " at index " << index << " to " << Shown(a.output) << "\n";
    }
    return 0;
}

CCommandRegistrar reg{CCommand::Raw(
    "plot", "VIEW DOC.stv --index I [--set KEY=VALUE]... [--params P.json] -o PLOT.png|.svg|.pdf", RunPlot)};

}  // namespace
}  // namespace sq::cli
#endif
