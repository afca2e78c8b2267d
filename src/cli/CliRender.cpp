// render: a page of the log view to PNG or SVG, or every printed page to PDF. Needs
// Qt's painting, so it exists only when the program is built with the user interface.
#ifdef SQ_WITH_UI
#include <QGuiApplication>
#include <QPageSize>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/Cli.h"
#include "render/LogPageRender.h"
#include "document/StrataquillDoc.h"

namespace sq::cli {
namespace {

// Qt's notes about its runtime environment are not the command's output; only its
// critical messages reach standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << msg.toStdString() << "\n";
}

}  // namespace

std::unique_ptr<QGuiApplication> MakeOffscreenApplication() {
    // Painting text needs a GUI application; the offscreen platform needs no display.
    if (QCoreApplication::instance()) return nullptr;
    qInstallMessageHandler(QuietQtMessages);
    static int argc = 3;
    static char arg0[] = "strataquill-cli", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

namespace {

int RunRender(const CArgs& a) {
    const std::string& in = Positional(a, 0, "document");
    const std::string out = Required(a, "-o");
    std::optional<float> top;
    if (a.options.count("--top")) top = ParseFloatValue(a.Get("--top"), "top depth");
    double inches = 11.0;
    if (a.options.count("--height-inches")) inches = ParseDouble(a.Get("--height-inches"), "height in inches");
    // The paper of a PDF: the pages the program prints on the same paper.
    QPageSize::PageSizeId paper = QPageSize::Letter;
    if (a.options.count("--paper")) {
        const std::string name = a.Get("--paper");
        const std::pair<const char*, QPageSize::PageSizeId> papers[] = {
            {"letter", QPageSize::Letter}, {"legal", QPageSize::Legal}, {"a4", QPageSize::A4}, {"a3", QPageSize::A3}};
        bool known = false;
        for (const auto& [n, id] : papers)
            if (QString::fromStdString(name).compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
                paper = id;
                known = true;
            }
        if (!known) throw CCliError{"unknown paper " + Quoted(name) + " (use letter, legal, a4 or a3)", 2};
    }

    CStrataquillDoc doc;
    LoadOrFail(doc, in);

    auto app = MakeOffscreenApplication();
    ui::CRenderResult r = ui::RenderDocumentFile(doc, out, top, inches, AnswerFromArgs(a), paper);
    if (r.pages < 0)
        throw CCliError{r.error, r.error.rfind("cannot write", 0) == 0 || r.error.rfind("the document would", 0) == 0 ? 1 : 2};
    if (a.Has("--json")) {
        CJson j(std::cout);
        j.BeginObject();
        j.Key("output").Value(out);
        j.Key("pages").Value(r.pages);
        j.Key("top").Value(r.top);
        j.EndObject();
        std::cout << "\n";
    } else {
        std::cout << "Rendered " << r.pages << (r.pages == 1 ? " page" : " pages") << " from depth " << r.top
                  << " to " << out << "\n";
    }
    return 0;
}

CCommandRegistrar reg{{"render", "DOC.stv -o PAGE.png|.svg|.pdf [--top DEPTH] [--height-inches N] [--paper letter|legal|a4|a3]",
                       {"-o", "--top", "--height-inches", "--paper"}, RunRender}};

}  // namespace
}  // namespace sq::cli
#endif
