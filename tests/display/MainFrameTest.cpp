// The main frame: start-up, documents (New, Open, Save, close rules and save prompts),
// menus and commands, dropped files, recent files, the depth slider and the About box.
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <map>

#include "UiTestSupport.h"
#include "display/AboutBox.h"
#include "display/ChildFrame.h"
#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "display/LogView.h"
#include "display/StrataquillApp.h"
#include "processing/Method.h"
#include "processing/ui/MethodDialog.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

// Qt Test runs the private slots as tests in the order they are declared, with initTestCase() once
// at the start and init() before each test. A test builds its own main frame and, where dialogs or
// messages may come up, installs Script() on it. The test then sets the answers (openPath,
// savePath, saveAnswers) before the command that needs them and reads back saveQuestions and the
// message sink. The command registry and the plot-view factory are reached through free functions
// and outlive a single frame, so a test that changes them puts them back at its end.
class MainFrameTest : public QObject {
    Q_OBJECT
    QTemporaryDir config_, dir_;

private slots:
    // Has to run before the first QSettings object exists, because Qt works out the settings
    // directory once and keeps it. On Unix that directory comes from XDG_CONFIG_HOME.
    void initTestCase() {
        // Keep the recent-file list of these tests away from the user's settings.
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    }
    // The two names have to match the ones the frame uses for its settings. Without the clearing,
    // paths recorded by one test would show up in the next one's exact comparisons of
    // RecentFiles().
    void init() { QSettings("Ardelune", "Strataquill").clear(); }

    // With no document the menu bar is the short one of three menus, and commands that act on a
    // document are disabled while New stays enabled. The depth and value readouts start at zero
    // instead of blank.
    void startsWithoutDocument() {
        auto frame = CStrataquillApp::InitInstance({}, true);
        QVERIFY(frame->Documents().empty());
        QVERIFY(frame->Frames().empty());
        QStringList menus;
        for (QAction* a : frame->menuBar()->actions()) menus << a->text();
        QCOMPARE(menus, QStringList({"&File", "&View", "&Help"}));
        QCOMPARE(frame->IdleText(), QString("Press F1 for help; Left click header to select; Right click for menu."));
        QCOMPARE(frame->DepthReadout(), QString("D:    0.000"));
        QCOMPARE(frame->ValueReadout(), QString("V:    0.000"));
        QVERIFY(frame->Action(ID_FILE_NEW)->isEnabled());
        QVERIFY(!frame->Action(ID_FILE_SAVE)->isEnabled());
        QVERIFY(!frame->Action(ID_EDIT_PASTE)->isEnabled());
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill"));
    }

    void opensFileNamedOnCommandLine() {
        QString path = WriteDocument(dir_, "cmdline.stv", 2);
        auto frame = CStrataquillApp::InitInstance({path}, true);
        QCOMPARE(frame->Documents().size(), size_t(1));
        CStrataquillDoc* doc = frame->ActiveDocument();
        // The pointer is checked before use, since a failed QVERIFY returns from the test at once
        // and so spares the lines below a null access.
        QVERIFY(doc);
        QCOMPARE(doc->TraceCount(), size_t(2));
        QCOMPARE(QString::fromStdString(doc->header.fileName), path);
        QCOMPARE(ShownWindowTitle(frame->ActiveFrame()), QString("cmdline.stv"));
        auto* view = dynamic_cast<CStrataquillView*>(frame->ActiveView());
        QVERIFY(view);
        QCOMPARE(view->TopDepth(), 1000.0f);  // the rounded shallowest depth
        // An open document swaps in the longer menu bar: Edit, Process and Window join the three
        // menus of the empty frame.
        QStringList menus;
        for (QAction* a : frame->menuBar()->actions()) menus << a->text();
        QCOMPARE(menus, QStringList({"&File", "&Edit", "&Process", "&View", "&Window", "&Help"}));
        // A path given at start-up goes into the recent-file list just like a file opened from the
        // menu.
        QCOMPARE(frame->RecentFiles(), QStringList({path}));
    }

    void unreadableFileOnCommandLineLeavesNoDocument() {
        QString path = dir_.filePath("notes.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some text, not a document at all");
        f.close();
        // The frame is built directly instead of through InitInstance(), so that Script() is in
        // place before the file is opened and the warning lands in the recording sink.
        auto frame = std::make_unique<CMainFrame>();
        auto* s = Script(*frame);
        // A failed open returns null, adds no document and reports exactly one warning.
        QVERIFY(!frame->OpenDocumentFile(path));
        QVERIFY(frame->Documents().empty());
        QCOMPARE(s->sink.entries.size(), size_t(1));
        QCOMPARE(s->sink.entries[0].kind, CRecordingSink::Kind::Warn);
    }

    void newSaveOpenRoundTrip() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        auto* s = Script(*frame);
        frame->ExecuteCommand(ID_FILE_NEW);
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc);
        QCOMPARE(doc->title, std::string("Strataquill1"));
        QVERIFY(!doc->modified);
        // The arguments after the unit are start depth 12, step 0.1, 200 samples and first value
        // 3. The last two arguments of AddTrace() are the trace kind and the track index, here 1;
        // both the samples and the track are checked after reloading.
        doc->AddTrace(MakeLine("SP", kMeters, 12.0f, 0.1f, 200, 3.0f), kLineTraceKind, 1);
        doc->header.boreholeId = "RT-1";
        QVERIFY(doc->modified);
        // Unsaved changes show as "*" in the child window's title and the main title
        // (the idle update notices them).
        QTRY_COMPARE(ShownWindowTitle(frame->ActiveFrame()), QString("Strataquill1*"));
        // The main title wraps the active child's title in brackets, unsaved mark included.
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill - [Strataquill1*]"));
        // Save of a document without a file asks for a name.
        s->savePath = dir_.filePath("roundtrip.stv");
        // The first save takes the scripted path, stores it in the header, clears the modified
        // flag and renames both windows from the document's title to the bare file name.
        frame->ExecuteCommand(ID_FILE_SAVE);
        QVERIFY(!doc->modified);
        QCOMPARE(QString::fromStdString(doc->header.fileName), s->savePath);
        QCOMPARE(ShownWindowTitle(frame->ActiveFrame()), QString("roundtrip.stv"));
        QCOMPARE(ShownWindowTitle(frame.get()), QString("Strataquill - [roundtrip.stv]"));
        // The document leaves the frame here, so doc is not used again below; the reopened one is
        // reached through back.
        frame->ExecuteCommand(ID_FILE_CLOSE);
        QVERIFY(frame->Documents().empty());
        QVERIFY(s->saveQuestions.isEmpty());  // nothing unsaved: no prompt

        s->openPath = s->savePath;
        frame->ExecuteCommand(ID_FILE_OPEN);
        CStrataquillDoc* back = frame->ActiveDocument();
        QVERIFY(back);
        QCOMPARE(back->TraceCount(), size_t(1));
        QCOMPARE(back->header.boreholeId, std::string("RT-1"));
        // The cast also checks that the trace comes back from the file as a line trace and not
        // just as some trace.
        auto* lt = dynamic_cast<CLineTrace*>(back->TraceAt(0));
        QVERIFY(lt);
        QCOMPARE(lt->name, std::string("SP"));
        QCOMPARE(lt->trackIndex, 1);
        QCOMPARE(lt->SampleCount(), size_t(200));
        // The values made by MakeLine() rise by 1 per sample from the first value, so sample 7
        // holds 3 + 7 = 10.
        QCOMPARE(lt->ValueAt(7), 10.0f);
        // The path is at the front of the list after the save and the open.
        QCOMPARE(frame->RecentFiles().front(), s->savePath);
        // Opening the same file again shows the open document.
        QCOMPARE(frame->OpenDocumentFile(s->savePath), back);
        QCOMPARE(frame->Documents().size(), size_t(1));
        // The recent-file list lives in the settings store.
        QSettings st("Ardelune", "Strataquill");
        // The keys count from 1, with File1 holding the newest path. The value is read while the
        // frame is still alive, so the list has to be stored by then and not just when the frame
        // goes away.
        QCOMPARE(st.value("Recent File List/File1").toString(), s->savePath);
    }

    void recentFilesKeepFourNewestFirst() {
        auto frame = std::make_unique<CMainFrame>();
        // The six additions leave f5, f4, f3, f2, since the list is cut to four and f0 and f1 fall
        // off the end. Adding f3 again moves it to the front instead of listing it twice, which
        // gives f3, f5, f4, f2.
        for (int i = 0; i < 6; ++i) frame->AddRecentFile(QString("/tmp/f%1.stv").arg(i));
        frame->AddRecentFile("/tmp/f3.stv");
        QCOMPARE(frame->RecentFiles(), QStringList({"/tmp/f3.stv", "/tmp/f5.stv", "/tmp/f4.stv", "/tmp/f2.stv"}));
        // The first frame still exists at this point, so the second one can see the list only if
        // each change is stored as it happens.
        auto again = std::make_unique<CMainFrame>();  // read back from the settings store
        QCOMPARE(again->RecentFiles(), frame->RecentFiles());
    }

    void recentFileEntryOpensOrIsDropped() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        auto* s = Script(*frame);
        QString good = WriteDocument(dir_, "recent.stv", 1);
        QString gone = dir_.filePath("gone.stv");
        // The order of the two calls matters: the newest path comes first, so the good file
        // becomes entry 0 and the missing one entry 1.
        frame->AddRecentFile(gone);
        frame->AddRecentFile(good);
        // Finds the menu entry by its command number, which runs on from ID_FILE_MRU_FILE1. Hidden
        // entries are skipped, so a slot without a file gives null.
        auto entry = [&](int i) -> QAction* {
            for (QAction* a : frame->findChildren<QAction*>())
                if (a->property("command").toInt() == ID_FILE_MRU_FILE1 + i && a->isVisible()) return a;
            return nullptr;
        };
        QVERIFY(entry(0) && entry(1));
        QVERIFY(entry(0)->text().endsWith("recent.stv"));
        // The good file is already at the front, so opening it does not reorder the list and the
        // missing file is still entry 1 for the next step.
        entry(0)->trigger();
        QCOMPARE(frame->Documents().size(), size_t(1));
        entry(1)->trigger();  // the file is gone: a message, and it leaves the list
        QCOMPARE(frame->Documents().size(), size_t(1));
        QCOMPARE(s->sink.entries.size(), size_t(1));
        QCOMPARE(frame->RecentFiles(), QStringList({good}));
    }

    void savePromptOnCloseAndQuit() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        auto* s = Script(*frame);
        CStrataquillDoc* doc = frame->NewDocument();
        // Adding a trace sets the modified flag; an untouched new document would close without a
        // question.
        doc->AddTrace(MakeLine("A", kMeters, 0, 1, 10), kLineTraceKind, 0);
        // Cancel keeps the document; No closes it unsaved.
        s->saveAnswers = {SaveAnswer::Cancel};
        // CloseDocument() returns false when the user cancels, and the question names the document
        // by its title.
        QVERIFY(!frame->CloseDocument(doc));
        QCOMPARE(frame->Documents().size(), size_t(1));
        QCOMPARE(s->saveQuestions, QStringList({"Strataquill1"}));
        // Closing the window asks the same; Cancel vetoes the close.
        s->saveAnswers = {SaveAnswer::Cancel};
        // QWidget::close() returns false when the close event is refused, so this checks that the
        // child window passes the Cancel on to Qt.
        QVERIFY(!frame->ActiveFrame()->close());
        QCOMPARE(frame->Documents().size(), size_t(1));
        // Quitting offers every modified document; Yes saves it.
        CStrataquillDoc* other = frame->NewDocument();
        other->AddTrace(MakeLine("B", kMeters, 0, 1, 10), kLineTraceKind, 0);
        // The two cancelled closes above have left their questions in the list; only those of the
        // quit are to be compared below.
        s->saveQuestions.clear();
        // The answers are used up in order: No goes to Strataquill1 and Yes to Strataquill2. The
        // second document has no file yet, so its Yes leads on to the scripted save path, and the
        // existing quit.stv proves it was written.
        s->saveAnswers = {SaveAnswer::No, SaveAnswer::Yes};
        s->savePath = dir_.filePath("quit.stv");
        QVERIFY(frame->close());
        QCOMPARE(s->saveQuestions, QStringList({"Strataquill1", "Strataquill2"}));
        QVERIFY(frame->Documents().empty());
        QVERIFY(QFile::exists(s->savePath));
    }

    void closingRulesOfWindows() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        Script(*frame);
        // Plot windows get their view from this factory. It is set for the whole program and not
        // for one frame, hence the reset to nullptr at the end of the test.
        SetPlotViewFactory([](CStrataquillDoc& d, QWidget* p) { return new CTestPlotView(d, p); });
        CStrataquillDoc* doc = frame->NewDocument();
        doc->AddTrace(MakeLine("A", kMeters, 0, 1, 500), kLineTraceKind, 0);
        // Clears the flag set by AddTrace(), so that the closes below test the window rules alone
        // and no save question comes in between.
        doc->SetModified(false);
        // A second window on the same document makes the titles carry a window number, as in
        // "Strataquill1:1".
        frame->ExecuteCommand(ID_WINDOW_NEW);
        QCOMPARE(frame->FramesOf(doc).size(), size_t(2));
        QCOMPARE(ShownWindowTitle(frame->FramesOf(doc)[0]), QString("Strataquill1:1"));
        // A plot-view window closes alone.
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        QCOMPARE(frame->FramesOf(doc).size(), size_t(3));
        CChildFrame* plot = frame->ActiveFrame();
        QVERIFY(plot->View()->IsPlotView());
        QVERIFY(plot->close());
        // Back from three windows to the two log views, with the document still open. After this,
        // index 1 of FramesOf() is the second log view.
        QCOMPARE(frame->FramesOf(doc).size(), size_t(2));
        QCOMPARE(frame->Documents().size(), size_t(1));
        // Closing the second log-view window closes the document and all its windows.
        QVERIFY(frame->FramesOf(doc)[1]->close());
        QVERIFY(frame->Documents().empty());
        QVERIFY(frame->Frames().empty());
        SetPlotViewFactory(nullptr);
    }

    void everyMenuCommandPresentUnlandedOnesDisabled() {
        auto frame = std::make_unique<CMainFrame>();
        // The frame has to be shown, because isVisible() on the status bar is false as long as its
        // parent window is hidden, and the checks at the end of this test rely on it.
        frame->show();
        Script(*frame);
        frame->NewDocument();
        frame->UpdateCommandUI();
        QList<int> inMenus;
        // Collects command numbers from all menu levels. It is a std::function because the lambda
        // has to call itself by name; separators and other entries without a command property are
        // passed over.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu()) walk(a->menu());
                else if (a->property("command").isValid()) inMenus << a->property("command").toInt();
            }
        };
        for (QAction* a : frame->menuBar()->actions()) walk(a->menu());
        // The numbers are written out instead of using the ID_ constants, so a constant that
        // changes its value fails here too. The failure message prints the missing number.
        const int table[] = {57600, 57601, 57602, 57603, 57604, 32775, 32774, 32776, 32780, 32778, 32777, 32779,
                             32869, 32870, 57607, 57609, 57606, 57616, 57665, 32872, 57635, 57634, 57637, 32851,
                             32771, 32865, 32793, 32795, 32794, 32864, 32798, 32802, 32866, 32854, 32853, 32852,
                             32816, 32856, 32817, 32792, 32801, 32787, 32786, 32789, 32839, 32830, 32831, 32832,
                             32819, 32828, 32841, 32845, 32844, 32842, 32855, 32821, 32857, 32861, 32862, 32863,
                             59392, 59393, 57648, 57650, 57651, 32784, 57649, 57667, 57664};
        for (int id : table) QVERIFY2(inMenus.contains(id), qPrintable(QString::number(id)));
        // The property keeps the full menu text with its shortcut after the tab. Copy has two key
        // sequences, of which the text names one.
        QCOMPARE(frame->Action(ID_EDIT_COPY)->property("menuText").toString(), QString("&Copy\tCtrl+C"));
        QCOMPARE(frame->Action(ID_EDIT_COPY)->shortcuts().size(), 2);
        // An entry without a handler is disabled (the formula log's own handler is set
        // aside for this); SEG-2 and Lithology always are.
        CommandHandler formulaLog;
        EnableRule formulaLogRule;
        // Handler and rule are copied by value, so that they can be put back after the registry
        // entry is gone.
        if (const CommandHandler* h = FindUiCommand(ID_FORMULA_LOG)) formulaLog = *h;
        if (const EnableRule* r = FindUiEnableRule(ID_FORMULA_LOG)) formulaLogRule = *r;
        UnregisterUiCommand(ID_FORMULA_LOG);
        // The enabled state follows the registry only when the command UI is refreshed, so this
        // call comes after each change and before the checks.
        frame->UpdateCommandUI();
        QVERIFY(!frame->Action(ID_FORMULA_LOG)->isEnabled());
        QVERIFY(!frame->Action(ID_EXPORT_IMAGE_SEG2)->isEnabled());
        QVERIFY(!frame->Action(ID_LITHOLOGY)->isEnabled());
        QVERIFY(frame->Action(ID_TRACE_PROPERTIES)->isEnabled());
        // One registration line enables an entry and routes the command to it.
        int calls = 0;
        // The handler holds references to calls and frame, both local to this test, so it has to
        // be unregistered before the test returns.
        RegisterUiCommand(ID_FORMULA_LOG, [&](CCommandContext& c) {
            ++calls;
            return c.doc == frame->ActiveDocument();
        });
        frame->UpdateCommandUI();
        QVERIFY(frame->Action(ID_FORMULA_LOG)->isEnabled());
        frame->Action(ID_FORMULA_LOG)->trigger();
        QCOMPARE(calls, 1);
        UnregisterUiCommand(ID_FORMULA_LOG);
        frame->UpdateCommandUI();
        QVERIFY(!frame->Action(ID_FORMULA_LOG)->isEnabled());
        // An empty handler means that nothing was registered at the start, and then nothing is put
        // back. The rule is restored with the handler, since it decides when the entry is enabled.
        if (formulaLog) RegisterUiCommand(ID_FORMULA_LOG, formulaLog, formulaLogRule);
        // A method's entry also follows the method's rule: nothing to filter in an empty
        // document, while a new log can be created there.
        InstallMethodCommands();
        QVERIFY(FindUiCommand(ID_FILTER_TRACE));
        frame->UpdateCommandUI();
        QVERIFY(!frame->Action(ID_FILTER_TRACE)->isEnabled());
        QVERIFY(frame->Action(ID_CREATE_EDIT_LOG)->isEnabled());
        // The View menu shows and hides the bars.
        frame->Action(ID_VIEW_STATUS_BAR)->trigger();
        QVERIFY(!frame->statusBar()->isVisible());
        frame->Action(ID_VIEW_STATUS_BAR)->trigger();
        QVERIFY(frame->statusBar()->isVisible());
    }

    // Each method's menu entry sits in the Process submenu its registration names (the
    // same place `run METHOD --help` prints), the Stoneley inversions one level down.
    void methodsSitWhereTheirMenuPlaceSays() {
        auto frame = std::make_unique<CMainFrame>();
        Script(*frame);
        frame->NewDocument();
        std::map<int, QString> placeOf;
        // Records for each command the titles of the submenus above it, joined by " > ". The walk
        // starts with an empty path, so an entry directly in Process maps to "", and one two
        // levels down to a place such as "Sonic Logs > Stoneley Inversion".
        std::function<void(QMenu*, const QString&)> walk = [&](QMenu* m, const QString& path) {
            for (QAction* a : m->actions()) {
                // The "&" that marks the access key is removed, since the registered menu places
                // are written without it.
                const QString title = QString(a->text()).remove('&');
                if (a->menu()) walk(a->menu(), path.isEmpty() ? title : path + " > " + title);
                else if (a->property("command").isValid()) placeOf[a->property("command").toInt()] = path;
            }
        };
        QMenu* process = nullptr;
        for (QAction* a : frame->menuBar()->actions())
            if (a->text() == "&Process") process = a->menu();
        QVERIFY(process);
        walk(process, "");
        // Indexing the map with a number that is not there yields an empty string, so a missing
        // entry fails the comparison.
        QCOMPARE(placeOf[ID_SHEAR_VELOCITY], QString("Sonic Logs > Stoneley Inversion"));
        QCOMPARE(placeOf[ID_DEPTH_SHIFT], QString("Trace Tools"));
        int checked = 0;
        for (const CMethod* m : AllMethods()) {
            const CMethodInfo info = m->Info();
            // Null when the command number has no row in the frame's table. The row's text is cut
            // at the tab before the comparison, as "&Copy\tCtrl+C" would become "&Copy", because
            // the method's menu text has no shortcut in it.
            const CMainFrame::CFrameCommand* row = CMainFrame::FindFrameCommand(info.commandId);
            // Buttons of a command's dialog share its number but are no menu entries.
            if (!row || QString::fromUtf8(row->text).section('\t', 0, 0) != QString::fromStdString(info.menuText)) continue;
            // Presence is checked first, because indexing would turn a missing entry into an empty
            // place, the same as an entry directly in Process.
            QVERIFY2(placeOf.count(info.commandId), info.name.c_str());
            QCOMPARE(placeOf[info.commandId], QString::fromStdString(info.menuPlace));
            ++checked;
        }
        // Guards against a loop that skips nearly all methods and so passes without having checked
        // much.
        QVERIFY(checked >= 30);
        // The plot-view commands open their modes through the methods' registrations.
        QCOMPARE(PlotModeOfCommand(ID_MODE_VELOCITY), 1);
        QCOMPARE(PlotModeOfCommand(ID_TRANSMISSIVITY), 5);
        // A method that opens no plot view gives -1.
        QCOMPARE(PlotModeOfCommand(ID_DEPTH_SHIFT), -1);
    }

    void importerFailureLeavesNoDocument() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        auto* s = Script(*frame);
        QStringList read;
        // The program's own importers step aside for the test's and come back after it.
        const CommandHandler* lasHandler = FindUiCommand(ID_IMPORT_LAS);
        const CommandHandler* textHandler = FindUiCommand(ID_IMPORT_TEXT);
        // Copies again, with an empty handler standing for "none registered", which the last lines
        // of this test check before restoring.
        CommandHandler savedLas = lasHandler ? *lasHandler : CommandHandler();
        CommandHandler savedText = textHandler ? *textHandler : CommandHandler();
        UnregisterUiCommand(ID_IMPORT_TEXT);
        // FileImporter() turns a reading function into a command handler: it gets the path, hands
        // the function a document to fill and drops that document if the function returns false.
        // The three runs below cover a cancelled dialog, a failing reader and a successful one.
        RegisterUiCommand(ID_IMPORT_LAS, FileImporter("LAS Files (*.las)", [&](CStrataquillDoc& d, const std::string& p,
                                                                               CMessageSink& sink) {
            read << QString::fromStdString(p);
            if (p.find("bad") != std::string::npos) {
                sink.Warn("Error: not a LAS file.");
                return false;
            }
            d.title = "x";
            d.AddTrace(MakeLine("GR", kFeet, 1234.5f, 0.5f, 10), kLineTraceKind, 0);
            return true;
        }));
        frame->UpdateCommandUI();
        QVERIFY(frame->Action(ID_IMPORT_LAS)->isEnabled());
        QVERIFY(!frame->Action(ID_IMPORT_TEXT)->isEnabled());
        s->openPath.clear();  // the file dialog is cancelled
        frame->ExecuteCommand(ID_IMPORT_LAS);
        QVERIFY(frame->Documents().empty());
        QVERIFY(read.isEmpty());
        s->openPath = "/data/bad.las";  // the importer fails
        frame->ExecuteCommand(ID_IMPORT_LAS);
        QVERIFY(frame->Documents().empty());
        // The reader's own message is the only one; the wrapper adds none. The dropped document
        // raises no save question either.
        QCOMPARE(s->sink.Texts(), std::vector<std::string>{"Error: not a LAS file."});
        QVERIFY(s->saveQuestions.isEmpty());
        s->openPath = "/data/x.las";
        frame->ExecuteCommand(ID_IMPORT_LAS);
        // The cancelled run left no path here, so the reader ran exactly twice.
        QCOMPARE(read, QStringList({"/data/bad.las", "/data/x.las"}));
        CStrataquillDoc* doc = frame->ActiveDocument();
        QVERIFY(doc);
        // An imported document is not saved yet: its title carries the mark.
        QCOMPARE(ShownWindowTitle(frame->ActiveFrame()), QString(doc->modified ? "x*" : "x"));
        // Qt keeps "[*]" in the raw title and draws it as "*" or as nothing, depending on the
        // window's modified state. ShownWindowTitle() gives the drawn form, windowTitle() the raw
        // one.
        QCOMPARE(frame->ActiveFrame()->windowTitle(), QString("x[*]"));
        auto* view = dynamic_cast<CStrataquillView*>(frame->ActiveView());
        QVERIFY(view);
        // The first trace starts at 1234.5, and the view opens at the round depth above it, 1230.
        QCOMPARE(view->TopDepth(), 1230.0f);
        // The test's reader refers to the local list read, so it must leave the registry before
        // the test ends.
        UnregisterUiCommand(ID_IMPORT_LAS);
        if (savedLas) RegisterUiCommand(ID_IMPORT_LAS, savedLas);
        if (savedText) RegisterUiCommand(ID_IMPORT_TEXT, savedText);
    }

    void droppedFilesDispatch() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        auto* s = Script(*frame);
        QStringList imported;
        // For a dropped file the handler finds the path in c.path and a document to fill already
        // in c.doc.
        RegisterUiCommand(ID_IMPORT_RD, [&](CCommandContext& c) {
            imported << c.path;
            c.doc->AddTrace(MakeLine("RD", kMeters, 5, 1, 10), kLineTraceKind, 0);
            return true;
        });
        QString notes = WriteDocument(dir_, "NOTES.STV", 1);
        // This file is not created, so trying to open it has to fail.
        QString rdx = dir_.filePath("X.RDX");
        // The extension is compared whole and without regard to case: FILE.RD and a.rd go to the
        // importer, while X.RDX does not, although it begins with the same letters.
        frame->DropFiles({"/data/logs/FILE.RD", notes, rdx, "/data/a.rd"});
        QCOMPARE(imported, QStringList({"/data/logs/FILE.RD", "/data/a.rd"}));
        QCOMPARE(frame->Documents().size(), size_t(3));  // two imports and NOTES.STV
        bool notesOpen = false;
        for (auto& d : frame->Documents()) notesOpen = notesOpen || d->header.fileName == notes.toStdString();
        QVERIFY(notesOpen);
        // X.RDX was tried as a document file (and could not be read).
        QCOMPARE(s->sink.entries.size(), size_t(1));
        QVERIFY(QString::fromStdString(s->sink.entries[0].text).contains("X.RDX"));
        UnregisterUiCommand(ID_IMPORT_RD);
    }

    void sliderRangeFromFirstTrace() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        Script(*frame);
        CTestPlotView* plot = nullptr;
        // Keeps the newest view in plot so that the test can read the mode, positions and hints it
        // received. The factory refers to a local variable and therefore has to be reset before
        // the test returns.
        SetPlotViewFactory([&](CStrataquillDoc& d, QWidget* p) { return plot = new CTestPlotView(d, p); });
        CStrataquillDoc* doc = frame->NewDocument();
        doc->AddTrace(MakeLine("FIRST", kMeters, 100, 0.1f, 500), kLineTraceKind, 0);
        doc->AddTrace(MakeLine("LONGER", kMeters, 100, 0.1f, 800), kLineTraceKind, 0);
        // The log view is active here, and its slider range is 0 to 1000 whatever the sample
        // counts.
        QCOMPARE(frame->SliderMax(), 1000);
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        QVERIFY(plot);
        QCOMPARE(plot->mode, 1);
        // In a plot view the slider counts samples of the first trace: 500 samples give positions
        // 0 to 499. The longer second trace of 800 samples does not widen the range.
        QCOMPARE(frame->SliderMax(), 499);
        QCOMPARE(frame->Slider()->maximum(), 499);
        // The same command again reuses the window.
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        // One log view and one plot view.
        QCOMPARE(frame->FramesOf(doc).size(), size_t(2));

        frame->SetSliderPosition(499);
        // A step at the end of the range leaves the slider at 499 instead of running past the last
        // sample.
        frame->ExecuteCommand(ID_STEP_FORWARD);
        QCOMPARE(frame->SliderPosition(), 499);
        frame->ExecuteCommand(ID_STEP_BACK);
        QCOMPARE(frame->SliderPosition(), 498);
        // Slider moves are passed on to the active plot view, together with a hint that tells what
        // changed.
        QCOMPARE(plot->positions.back(), 498);
        QCOMPARE(plot->hints.back(), int(kHintSliderOrMode));
        // The depth readout of a plot view: the first trace's depth at the slider.
        QCOMPARE(frame->DepthReadout(), QString("D:  149.800"));

        // Holding a step button: one step at once, then repeats after a second.
        frame->SetSliderPosition(100);
        QTest::mousePress(frame->StepButton(true), Qt::LeftButton);
        QCOMPARE(frame->SliderPosition(), 101);
        // Half a second is shorter than the delay before repeating starts, so the slider must
        // still be at 101.
        QTest::qWait(500);
        QCOMPARE(frame->SliderPosition(), 101);
        // Position 104 takes at least three repeats after the first step. The check polls with a
        // wide time limit, so a slow machine does not fail it.
        QTRY_VERIFY_WITH_TIMEOUT(frame->SliderPosition() >= 104, 5000);
        QTest::mouseRelease(frame->StepButton(true), Qt::LeftButton);
        // Read only after the release, since the slider may have moved on past 104 by then. The
        // wait that follows shows that the repeating has stopped.
        int held = frame->SliderPosition();
        QTest::qWait(400);
        QCOMPARE(frame->SliderPosition(), held);

        // A plot view that declines its mode is closed again.
        SetPlotViewFactory([&](CStrataquillDoc& d, QWidget* p) {
            plot = new CTestPlotView(d, p);
            // Makes the view refuse the mode it is asked for. The window count then stays at two,
            // and plot must not be used after the command because its window has been closed.
            plot->agree = false;
            return plot;
        });
        frame->ExecuteCommand(ID_CROSS_PLOT);
        QCOMPARE(frame->FramesOf(doc).size(), size_t(2));
        SetPlotViewFactory(nullptr);
    }

    void betaNoticesBeforeSpectrumAndFlowModes() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        auto* s = Script(*frame);
        SetPlotViewFactory([](CStrataquillDoc& d, QWidget* p) { return new CTestPlotView(d, p); });
        // No earlier test issues the two commands below, so both notices are still due here.
        frame->NewDocument();
        frame->ExecuteCommand(ID_SPECTRUM_VIEW);
        frame->ExecuteCommand(ID_TRANSMISSIVITY);
        QCOMPARE(s->sink.Texts(),
                 (std::vector<std::string>{
                     "Notice: This is a beta release of the spectral gamma module and should be used for testing only!",
                     "Notice: This is a beta release of the flow module and should be used for testing only!"}));
        // Once per session: running them again shows no notice.
        s->sink.Clear();
        frame->ExecuteCommand(ID_SPECTRUM_VIEW);
        frame->ExecuteCommand(ID_TRANSMISSIVITY);
        QCOMPARE(s->sink.Texts(), std::vector<std::string>{});
        SetPlotViewFactory(nullptr);
    }

    void dropEventAndAcceleratorsReachTheCommands() {
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        // Qt matches shortcuts only in the active window, so the key clicks below would do nothing
        // before the window is activated.
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        Script(*frame);
        // A real drop of a document file opens it.
        QString path = WriteDocument(dir_, "dropped.stv", 1);
        // Both events keep a pointer to this object and do not own it, so it has to outlive them.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &enter);
        // Qt delivers a drop only to a widget that has accepted the drag, so the enter event is
        // checked by itself first.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &drop);
        QCOMPARE(frame->Documents().size(), size_t(1));
        // Ctrl+N makes a new document; Delete removes the selected trace.
        QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(frame->Documents().size(), size_t(2));
        CStrataquillDoc* doc = frame->ActiveDocument();
        doc->AddTrace(MakeLine("A", kMeters, 0, 1, 10), kLineTraceKind, 0);
        doc->AddTrace(MakeLine("B", kMeters, 0, 1, 10), kLineTraceKind, 0);
        // Selects trace A, which is why B is the one left after Delete.
        doc->header.Select(0);
        // Delete depends on the selection, and a disabled action does not react to its shortcut,
        // so the command states are refreshed before the key is sent.
        frame->UpdateCommandUI();
        QTest::keyClick(frame.get(), Qt::Key_Delete);
        QCOMPARE(doc->TraceCount(), size_t(1));
        QCOMPARE(doc->TraceAt(0)->name, std::string("B"));
        // Leaves no document with unsaved changes, so there is nothing to ask about when the frame
        // goes away.
        for (auto& d : frame->Documents()) d->SetModified(false);
    }

    // VersionLine() joins the first two fields as the version and the next two as the build. With
    // two fields the build part is left out, and without any field the version is given as
    // unknown.
    void aboutBoxShowsBuildVersion() {
        // The blanks of the file version's fields never reach the text.
        QCOMPARE(VersionLine("1, 0, 810, 30"), std::string("Strataquill: Version 1.0 build 810.30."));
        QCOMPARE(VersionLine("2,5,0,0"), std::string("Strataquill: Version 2.5 build 0.0."));
        QCOMPARE(VersionLine("2, 5, 0, 0   "), std::string("Strataquill: Version 2.5 build 0.0."));
        QCOMPARE(VersionLine("3, 1"), std::string("Strataquill: Version 3.1."));
        QCOMPARE(VersionLine("   "), std::string("Strataquill: Version unknown."));
        QCOMPARE(VersionLine(""), std::string("Strataquill: Version unknown."));
        CAboutBox box;
        QCOMPARE(box.windowTitle(), QString("About Strataquill"));
        // The program's own version: major.minor, then the patch and build numbers.
        const QStringList parts = QString(SQ_VERSION).split('.');
        // Checked before the parts are indexed. The program's version has three numbers and the
        // line shows four, so the last one is a fixed 0: a version 3.1.7 would read "Version 3.1
        // build 7.0."
        QCOMPARE(parts.size(), 3);
        QCOMPARE(box.VersionText(),
                 QString("Strataquill: Version %1.%2 build %3.0.").arg(parts[0], parts[1], parts[2]));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same
// translation unit.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
