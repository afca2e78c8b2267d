// File > Export > WellCAD File through the main frame: the checks before the file
// dialog, this platform's answer, and a run against a recording automation client.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "display/CommandIds.h"
#include "display/StatusDlg.h"
#include "display/UiTestSupport.h"
#include "testing/RecordingAutomation.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

namespace {
// topLevelWidgets() lists hidden windows too, so a count of 0 means that the status window is gone
// and not merely hidden.
int StatusWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CStatusDlg*>(w)) ++n;
    return n;
}
}  // namespace

class WellCadCommandTest : public QObject {
    Q_OBJECT
private slots:
    // No automation client is installed here, so the export runs into its checks one after the
    // other: first the line traces, then the program itself.
    void reportsTheMissingProgram() {
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        frame->ExecuteCommand(ID_FILE_NEW);
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc);
        QTemporaryDir dir;
        s->savePath = dir.filePath("out.wcl");

        // No line trace: the plain box, before any file is asked for.
        frame->UpdateCommandUI();
        QVERIFY(frame->Action(ID_EXPORT_WELLCAD)->isEnabled());
        frame->ExecuteCommand(ID_EXPORT_WELLCAD);
        QCOMPARE(s->sink.Texts(), std::vector<std::string>{"Error: No line traces present to export."});
        QCOMPARE(s->sink.entries[0].kind, CRecordingSink::Kind::Notify);

        // With a line trace the first check passes and the next one answers. The kind of message
        // changes with it, from Notify to Warn.
        doc->AddTrace(MakeLine("GR", kMeters, 10.0f, 0.5f, 20), kLineTraceKind, 0);
        s->sink.Clear();
        frame->ExecuteCommand(ID_EXPORT_WELLCAD);
        QCOMPARE(s->sink.Texts(), std::vector<std::string>{"Error: WellCAD not installed or dongle not present."});
        QCOMPARE(s->sink.entries[0].kind, CRecordingSink::Kind::Warn);
        QVERIFY(!QFile::exists(s->savePath));
        QCOMPARE(StatusWindows(), 0);
        // Qt keeps override cursors on a stack, and null means that it is empty: the failed export
        // took back any cursor it had set.
        QVERIFY(!QApplication::overrideCursor());
    }

    void drivesTheAutomationClient() {
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        frame->ExecuteCommand(ID_FILE_NEW);
        CStrataquillDoc* doc = frame->ActiveDocument();
        doc->AddTrace(MakeLine("GR", kMeters, 10.0f, 0.5f, 3), kLineTraceKind, 1);
        // Cleared after the trace is added, so that the check at the end shows whether the export
        // itself marks the document as modified.
        doc->modified = false;
        test::CRecordingAutomation client;
        // The guard is given the address of client, so client has to be declared first: locals are
        // destroyed in reverse order, and the guard goes while the client still exists.
        test::CAutomationGuard guard(&client);

        s->savePath.clear();  // cancelled: WellCAD is never started
        frame->ExecuteCommand(ID_EXPORT_WELLCAD);
        QVERIFY(client.Calls().empty());

        s->savePath = "/data/borehole.wcl";
        frame->ExecuteCommand(ID_EXPORT_WELLCAD);
        QVERIFY(s->sink.entries.empty());
        const auto& calls = client.Calls();
        QVERIFY(calls.size() > 10);
        QCOMPARE(calls.front(), std::string("create WellCAD.Borehole"));
        // The index is unsigned, and size() - 3 would wrap around on a shorter list; the check for
        // more than 10 calls above rules that out.
        QCOMPARE(calls[calls.size() - 3], std::string("borehole call 15 (str \"/data/borehole.wcl\")"));
        QCOMPARE(calls.back(), std::string("release borehole"));
        QVERIFY(std::find(calls.begin(), calls.end(), "log1 put 1 = str \"GR(API)\"") != calls.end());
        QCOMPARE(client.State().live, 0);
        QVERIFY(!doc->modified);
        QCOMPARE(StatusWindows(), 0);
    }
};

QTEST_MAIN(WellCadCommandTest)
#include "WellCadCommandTest.moc"
