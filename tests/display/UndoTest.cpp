// Undo and redo in the program: one step per command (methods, paste, delete, stroke
// edit, property sheet), named in the Edit menu, bounded, aware of the saved state;
// and the context menu of a trace header acting on the trace under the pointer.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "UiTestSupport.h"
#include "display/CommandIds.h"
#include "display/LogView.h"
#include "display/TraceTabDlg.h"
#include "display/UndoHistory.h"
#include "document/DocumentFile.h"
#include "processing/Recipe.h"
#include "processing/Method.h"
#include "processing/ui/MethodDialog.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

namespace {

// Exercises the undo history through a main frame built anew for every test. Each case opens a
// small document, runs commands or methods on it, and then compares trace names, sample values,
// the Edit menu's texts and the modified flag after undo and redo. Dialogs, menus and file choices
// are answered by handlers or scripted paths that have to be set before the command that needs
// them. Enabled states and menu texts are read after UpdateCommandUI, so a helper or test that
// changes the document directly calls it first.
CStrataquillView* LogViewOf(CMainFrame& f) { return dynamic_cast<CStrataquillView*>(f.ActiveView()); }

// Lays the header out first, because headerRect is only worth reading once the page has placed it.
// The result is the centre of that rectangle turned into a pixel for mouse events, so a click
// lands well inside the trace's header.
QPoint HeaderPixel(CStrataquillView* view, size_t trace) {
    view->Page()->LayoutHeader();
    const CRect& r = view->Document()->TraceAt(trace)->headerRect;
    return view->ToPixel(CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Keeps document order and duplicates, so comparing the result checks where a trace stands as well
// as that it exists; a pasted RES gives GR, SP, RES, RES.
std::vector<std::string> Names(const CStrataquillDoc* doc) {
    std::vector<std::string> n;
    for (const auto& t : doc->traces) n.push_back(t->name);
    return n;
}

// Returns null both for a name that is not found (negative index) and for a trace that is not a
// line trace. Most callers dereference the result at once and so rely on the trace being there;
// where two traces share a name, go by index instead.
const CLineTrace* Line(const CStrataquillDoc* doc, const std::string& name) {
    const int i = doc->FindTrace(name);
    return i < 0 ? nullptr : dynamic_cast<const CLineTrace*>(doc->TraceAt(size_t(i)));
}

// The Edit menu's text of an action without '&'.
QString MenuText(CMainFrame& f, int id) {
    // The action's text changes with the history, so it is refreshed before it is read.
    f.UpdateCommandUI();
    return StepName(f.Action(id)->text());
}

// Turns pairs of dialog label and typed text into the values a method takes. A refused value ends
// the whole run through qFatal, since QVERIFY expands to a plain return and cannot be used in a
// function that returns a value.
CParamValues MethodValues(const CMethod& m, CStrataquillDoc* doc,
                          const std::vector<std::pair<std::string, std::string>>& given) {
    CParamValues v;
    const auto out = ReadMethodValues(m, doc, given, v);
    if (out.status != CMethodRunOutcome::Status::Ok) qFatal("method values not read: %s", out.reason.c_str());
    return v;
}

}  // namespace

class UndoTest : public QObject {
    Q_OBJECT
    QTemporaryDir config_, dir_;
    std::unique_ptr<CMainFrame> frame_;
    // Belongs to the frame of the running test: init fetches it anew, so nothing set on it carries
    // over to the next test.
    CScriptedServices* script_ = nullptr;

    // The call inside needs its namespace, as this member hides the helper of the same name. The
    // refresh afterwards lets tests read enabled states straight away.
    CStrataquillDoc* OpenThreeTraces() {
        CStrataquillDoc* doc = sqtest::OpenThreeTraces(*frame_);
        frame_->UpdateCommandUI();
        return doc;
    }

    // Replaces the selection rather than adding to it. The numbers are positions in the document
    // at the time of the call, so they shift after a delete: in GR, SP, RES, position 0 is GR, and
    // once GR is gone it is SP.
    void Select(CStrataquillDoc* doc, std::initializer_list<size_t> which) {
        doc->header.ClearSelections();
        for (size_t i : which) doc->header.Select(i);
        frame_->UpdateCommandUI();
    }

private slots:
    // Points the settings at a temporary folder before any frame exists, so that on platforms
    // following XDG a run neither reads nor changes the user's own configuration.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); }
    void init() {
        frame_ = std::make_unique<CMainFrame>();
        frame_->resize(1000, 800);
        frame_->show();
        // The mouse tests aim at pixels of a window on screen, so no test starts before the window
        // system has shown it.
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        script_ = Script(*frame_);
    }
    void cleanup() {
        // Clears the flag so that no document counts as unsaved when its frame is destroyed.
        for (auto& d : frame_->Documents()) d->SetModified(false);
        frame_.reset();
    }

    void stepNamesFromMenuTexts() {
        QCOMPARE(StepName("Depth &Shift Trace"), QString("Depth Shift Trace"));
        QCOMPARE(StepName("&Paste\tCtrl+V"), QString("Paste"));
        // A doubled ampersand is a literal one in Qt menu texts, so it shrinks to one instead of
        // vanishing like a mnemonic mark.
        QCOMPARE(StepName("Salt && Pepper"), QString("Salt & Pepper"));
    }

    // A method changing a trace in place and one adding a trace: undone and redone with
    // the values compared; the menu names the step.
    void methodOutputsUndoneAndRedone() {
        CStrataquillDoc* doc = OpenThreeTraces();
        QCOMPARE(MenuText(*frame_, ID_EDIT_UNDO), QString("Undo"));
        QVERIFY(!frame_->Action(ID_EDIT_UNDO)->isEnabled());
        const CMethod* shift = FindMethod("depth-shift");
        QVERIFY(shift);
        // A copy, not a reference: the method and the undo both change the trace's own depths.
        const std::vector<float> before = Line(doc, "SP")->depths;
        QVERIFY(RunMethodInProgram(*shift, *doc, script_->sink,
                                   MethodValues(*shift, doc, {{"Select Trace", "SP"},
                                                              {"Enter amount to depth shift trace", "10"}})));
        const std::vector<float> shifted = Line(doc, "SP")->depths;
        // The amount is typed in feet while the depths are stored in the canonical unit, so the
        // expected difference is 10 ft converted. The small tolerance covers float rounding.
        QVERIFY(std::fabs(shifted[0] - before[0] - ToCanonical(kFeet, 10.0f)) < 1e-3f);
        QCOMPARE(MenuText(*frame_, ID_EDIT_UNDO), QString("Undo Depth Shift Trace"));
        QVERIFY(frame_->Action(ID_EDIT_UNDO)->isEnabled());

        const CMethod* create = FindMethod("create-log");
        QVERIFY(create);
        QVERIFY(RunMethodInProgram(*create, *doc, script_->sink,
                                   MethodValues(*create, doc,
                                                {{"Log to create or change", "RAMP"},
                                                 {"Beginning depth", "1240"},
                                                 {"Ending depth", "1250"},
                                                 {"Beginning log value", "0"},
                                                 {"Ending log value", "10"}})));
        QCOMPARE(Names(doc), (std::vector<std::string>{"GR", "SP", "RES", "RAMP"}));
        const std::vector<float> ramp = Line(doc, "RAMP")->values;
        QVERIFY(ramp.size() > 2);
        QCOMPARE(MenuText(*frame_, ID_EDIT_UNDO), QString("Undo Create/Edit Log"));

        // Steps come off newest first: this one takes RAMP away again, and the next one puts SP's
        // depths back.
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QCOMPARE(Names(doc), (std::vector<std::string>{"GR", "SP", "RES"}));
        QCOMPARE(MenuText(*frame_, ID_EDIT_REDO), QString("Redo Create/Edit Log"));
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        // Compared exactly, without a tolerance: undo has to restore the old depths themselves,
        // which shifting back by 10 ft might miss by a rounding error.
        QCOMPARE(Line(doc, "SP")->depths, before);
        QVERIFY(!frame_->Action(ID_EDIT_UNDO)->isEnabled());

        // Redo runs in the original order, the shift before the new log, and must end with the
        // same values as the first run.
        frame_->ExecuteCommand(ID_EDIT_REDO);
        QCOMPARE(Line(doc, "SP")->depths, shifted);
        frame_->ExecuteCommand(ID_EDIT_REDO);
        // Checked for null first, because the next line dereferences the trace that redo has just
        // brought back.
        QVERIFY(Line(doc, "RAMP"));
        QCOMPARE(Line(doc, "RAMP")->values, ramp);
        QVERIFY(!frame_->Action(ID_EDIT_REDO)->isEnabled());
    }

    void pasteUndoneAndRedone() {
        CStrataquillDoc* doc = OpenThreeTraces();
        Select(doc, {2});
        frame_->ExecuteCommand(ID_EDIT_COPY);
        QVERIFY(!frame_->Action(ID_EDIT_UNDO)->isEnabled());  // a copy changes nothing
        frame_->ExecuteCommand(ID_EDIT_PASTE);
        QCOMPARE(Names(doc), (std::vector<std::string>{"GR", "SP", "RES", "RES"}));
        QCOMPARE(MenuText(*frame_, ID_EDIT_UNDO), QString("Undo Paste"));
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QCOMPARE(Names(doc), (std::vector<std::string>{"GR", "SP", "RES"}));
        // The header keeps its own entries beside the traces, so undo has to take the pasted entry
        // out there too.
        QCOMPARE(doc->header.EntryCount(), size_t(3));
        frame_->ExecuteCommand(ID_EDIT_REDO);
        QCOMPARE(Names(doc), (std::vector<std::string>{"GR", "SP", "RES", "RES"}));
        // Fetched by index because both traces are now called RES and a search by name yields just
        // one of them.
        QCOMPARE(static_cast<const CLineTrace*>(doc->TraceAt(3))->values,
                 static_cast<const CLineTrace*>(doc->TraceAt(2))->values);
    }

    void strokeEditUndone() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        // The click on the header picks GR as the trace that the stroke will change.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, HeaderPixel(view, 0));  // GR
        view->setFocus();
        const std::vector<float> before = Line(doc, "GR")->values;
        // Both stroke points are measured from here, at 200 and 260 units, so the test does not
        // depend on how tall the header is.
        const int32_t trackTop = view->Page()->TrackTop();
        // Holding Shift switches the page to edit mode; it stays down until the stroke is
        // finished, and the mouse events carry the modifier as well.
        QTest::keyPress(view, Qt::Key_Shift);
        QVERIFY(view->Page()->editMode);
        // Built by hand because QTest::mouseMove takes neither held buttons nor modifiers, and the
        // drag needs both. The event's own button is NoButton, as Qt expects for a move.
        auto move = [&](CPoint at, Qt::MouseButtons buttons) {
            const QPointF px = view->ToPixel(at);
            QMouseEvent ev(QEvent::MouseMove, px, view->viewport()->mapToGlobal(px), Qt::NoButton, buttons,
                           Qt::ShiftModifier);
            QApplication::sendEvent(view->viewport(), &ev);
        };
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, view->ToPixel(CPoint{50, trackTop - 200}));
        move(CPoint{50, trackTop - 200}, Qt::LeftButton);
        // The drag now spans 60 units of track, and however many moves it takes, a single undo
        // below must bring all the samples back.
        move(CPoint{50, trackTop - 260}, Qt::LeftButton);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, view->ToPixel(CPoint{50, trackTop - 260}));
        QTest::keyRelease(view, Qt::Key_Shift);
        const std::vector<float> stroked = Line(doc, "GR")->values;
        QVERIFY(stroked != before);
        QCOMPARE(MenuText(*frame_, ID_EDIT_UNDO), QString("Undo Stroke Edit"));
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QCOMPARE(Line(doc, "GR")->values, before);
        frame_->ExecuteCommand(ID_EDIT_REDO);
        QCOMPARE(Line(doc, "GR")->values, stroked);
    }

    void propertySheetChangeUndone() {
        CStrataquillDoc* doc = OpenThreeTraces();
        doc->propertyPage = 2;
        // Set up before the command runs, because the sheet is modal and the command does not
        // return until it closes. Any other widget is left alone.
        WhenModalShows([&](QWidget* w) {
            auto* sheet = qobject_cast<CTraceTabDlg*>(w);
            if (!sheet) return;
            sheet->TracePage(1)->maxValue->setText("250");
            // Two fields change under one OK, so one undo must put both back: the name from SP2 to
            // SP and the maximum from 250 to 100.
            sheet->TracePage(1)->name->setText("SP2");
            sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        frame_->ExecuteCommand(ID_TRACE_PROPERTIES);
        QCOMPARE(doc->TraceAt(1)->name, std::string("SP2"));
        QCOMPARE(doc->TraceAt(1)->scaleMax, 250.0f);
        QCOMPARE(MenuText(*frame_, ID_EDIT_UNDO), QString("Undo Trace Properties"));
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QCOMPARE(doc->TraceAt(1)->name, std::string("SP"));
        QCOMPARE(doc->TraceAt(1)->scaleMax, 100.0f);
    }

    // Right-click on the header of a trace outside the selection: the menu acts on that
    // trace alone; Delete removes it without asking, and Undo brings it back.
    void contextMenuDeleteActsOnTheTraceUnderThePointer() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        Select(doc, {0});
        // Kept only to compare addresses later: undo must put the very same trace object back, not
        // a copy. It is not dereferenced while the trace is out of the document.
        const CTrace* res = doc->TraceAt(2);
        bool chosen = false;
        WhenModalShows([&](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                if (a->text() == "Delete" && a->isEnabled()) {
                    // Chosen through the keyboard like a user would, which triggers the action and
                    // closes the menu together.
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    chosen = true;
                    return;
                }
            }
            // Without a usable Delete entry the menu is closed, so the test fails on the chosen
            // flag instead of hanging in the menu.
            menu->close();
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, HeaderPixel(view, 2));
        QTRY_VERIFY(chosen);
        QTRY_COMPARE(Names(doc), (std::vector<std::string>{"GR", "SP"}));
        QVERIFY(script_->sink.entries.empty());  // no question: Undo brings it back
        QCOMPARE(MenuText(*frame_, ID_EDIT_UNDO), QString("Undo Delete"));
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QCOMPARE(Names(doc), (std::vector<std::string>{"GR", "SP", "RES"}));
        QCOMPARE(doc->TraceAt(2), res);
        // The right-click moved the selection from GR to RES, and undo selects the restored trace,
        // not the one selected before the click.
        QVERIFY(doc->header.IsSelected(2));
        QVERIFY(!doc->header.IsSelected(0));
    }

    // A right-click on a trace already in the selection keeps the whole selection.
    void contextMenuKeepsASelectionThatHoldsTheTrace() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        Select(doc, {0, 2});
        bool shown = false;
        // The menu is closed without choosing anything, so whatever the selection is afterwards
        // comes from the right-click alone.
        WhenModalShows([&](QWidget* w) {
            shown = true;
            w->close();
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, HeaderPixel(view, 2));
        QTRY_VERIFY(shown);
        QVERIFY(doc->header.IsSelected(0));
        QVERIFY(doc->header.IsSelected(2));
        QVERIFY(!doc->header.IsSelected(1));
    }

    void undoLimitHolds() {
        CStrataquillDoc* doc = OpenThreeTraces();
        const CMethod* shift = FindMethod("depth-shift");
        QVERIFY(shift);
        const float first = Line(doc, "GR")->depths[0];
        // Ten runs more than the history keeps, each 1 ft, so undoing all that is left should end
        // 10 ft away from the first depth.
        const int runs = CUndoHistory::kUndoLimit + 10;
        for (int i = 0; i < runs; ++i)
            QVERIFY(RunMethodInProgram(*shift, *doc, script_->sink,
                                       MethodValues(*shift, doc, {{"Select Trace", "GR"},
                                                                  {"Enter amount to depth shift trace", "1"}})));
        CUndoHistory* h = UndoHistoryOf(doc);
        QVERIFY(h);
        QCOMPARE(h->Stack().count(), CUndoHistory::kUndoLimit);
        // Staying under the byte budget shows that it was the step limit, not the size, that
        // dropped the oldest steps.
        QVERIFY(h->ByteSize() < CUndoHistory::kByteBudget);
        int undone = 0;
        // The comma operator refreshes the menu before each check; otherwise the loop would go by
        // a stale enabled state.
        while (frame_->UpdateCommandUI(), frame_->Action(ID_EDIT_UNDO)->isEnabled()) {
            frame_->ExecuteCommand(ID_EDIT_UNDO);
            ++undone;
            // Stops the loop if undo never runs out.
            QVERIFY(undone <= CUndoHistory::kUndoLimit);
        }
        QCOMPARE(undone, CUndoHistory::kUndoLimit);
        // The ten oldest shifts are beyond the limit and stay.
        QVERIFY(std::fabs(Line(doc, "GR")->depths[0] - first - ToCanonical(kFeet, 10.0f)) < 1e-2f);
    }

    // The steps together hold at most the byte budget: past it the older steps go, and
    // a step larger than the budget is not kept at all.
    void byteBudgetHolds() {
        CStrataquillDoc* doc = OpenThreeTraces();
        // A fourth trace, so that one is left after three deletes. It is added directly, not as a
        // step, and the refresh that follows lets the history take note before the first delete.
        doc->AddTrace(MakeLine("CAL", kFeet, 1234.5f, 0.5f, 600), kLineTraceKind, 0);
        frame_->UpdateCommandUI();
        CUndoHistory* h = UndoHistoryOf(doc);
        QVERIFY(h);
        Select(doc, {0});
        frame_->ExecuteCommand(ID_EDIT_DELETE);  // GR: 600 samples
        const size_t one = h->ByteSize();
        // A deleted trace must count with at least its depths and values: 600 samples x 2 x 4
        // bytes = 4800.
        QVERIFY(one >= 600 * 2 * sizeof(float));
        // Room for two and a half steps the size of the first. With 4800 bytes each, the budget is
        // 12000: two deletes take 9600 and fit, a third would make 14400.
        h->SetByteBudget(one * 5 / 2);
        Select(doc, {0});
        frame_->ExecuteCommand(ID_EDIT_DELETE);  // SP
        QCOMPARE(h->Stack().count(), 2);
        Select(doc, {0});
        frame_->ExecuteCommand(ID_EDIT_DELETE);  // RES: past the budget
        // The count falls from 2 to 1, so going past the budget drops all the older steps together
        // and keeps the newest, not merely the single oldest one.
        QCOMPARE(h->Stack().count(), 1);
        QVERIFY(h->ByteSize() <= one * 5 / 2);
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QCOMPARE(Names(doc), (std::vector<std::string>{"RES", "CAL"}));
        QVERIFY(!frame_->Action(ID_EDIT_UNDO)->isEnabled());
        QVERIFY(doc->modified);  // the older deletes are not undone and not saved

        // Half the size of the first step, so the next delete cannot fit even on its own.
        h->SetByteBudget(one / 2);
        Select(doc, {0});
        frame_->ExecuteCommand(ID_EDIT_DELETE);  // larger than the whole budget
        QCOMPARE(Names(doc), (std::vector<std::string>{"CAL"}));
        // The delete itself still takes effect, but nothing is left to undo, and the redo pending
        // from the undo above is gone as well.
        QCOMPARE(h->Stack().count(), 0);
        QVERIFY(!frame_->Action(ID_EDIT_UNDO)->isEnabled());
        QVERIFY(!frame_->Action(ID_EDIT_REDO)->isEnabled());
    }

    // Saving marks the clean state: undoing back to it clears the modified flag.
    void cleanStateAfterSave() {
        CStrataquillDoc* doc = OpenThreeTraces();
        Select(doc, {1});
        frame_->ExecuteCommand(ID_EDIT_DELETE);
        // Stands for the file name the user would type; the scripted services hand it over when
        // the document is saved.
        script_->savePath = dir_.filePath("undo.stv");
        QVERIFY(frame_->SaveDocument(doc, true));
        QVERIFY(!doc->modified);
        Select(doc, {0});
        frame_->ExecuteCommand(ID_EDIT_DELETE);
        QVERIFY(doc->modified);
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QVERIFY(!doc->modified);  // back to the saved state
        QCOMPARE(Names(doc), (std::vector<std::string>{"GR", "RES"}));
        // One step further back than the save: SP is in the document again but not in the file, so
        // the flag comes on.
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QVERIFY(doc->modified);
        QCOMPARE(Names(doc), (std::vector<std::string>{"GR", "SP", "RES"}));
        // The saved state is a position in the history, so reaching it by redo clears the flag
        // just as undo did.
        frame_->ExecuteCommand(ID_EDIT_REDO);
        QVERIFY(!doc->modified);
    }

    // The document changed in a way no step recorded: the history goes rather than
    // undo a step that no longer fits.
    void historyDroppedWhenTheDocumentChangedOutsideIt() {
        CStrataquillDoc* doc = OpenThreeTraces();
        Select(doc, {1});
        frame_->ExecuteCommand(ID_EDIT_DELETE);
        QVERIFY(frame_->Action(ID_EDIT_UNDO)->isEnabled());
        doc->RemoveTraceAt(0);  // behind the history's back
        frame_->UpdateCommandUI();
        QVERIFY(!frame_->Action(ID_EDIT_UNDO)->isEnabled());
        // Run although the action is disabled: the command must do nothing, leaving RES alone
        // instead of putting SP back at a position that no longer fits.
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        QCOMPARE(Names(doc), (std::vector<std::string>{"RES"}));
        QVERIFY(doc->modified);
    }

    // Edit > Save Steps as Recipe: the method runs done so far (not an undone one), which
    // replayed on the document as it was give the same traces, bit for bit, as the
    // program's commands did.
    void methodRunsSavedAsARecipeReplayTheSame() {
        CStrataquillDoc* doc = OpenThreeTraces();
        // Taken before the first run, so that the replay starts from the same bytes as the
        // commands did.
        const std::vector<uint8_t> original = SerializeDocument(*doc);
        // The order matters: the formula reads GR after the filter has smoothed it, so a recipe
        // saved in another order would give a different Mix.
        const struct {
            const char* method;
            std::vector<std::pair<std::string, std::string>> given;
        } runs[] = {
            {"filter", {{"Select Trace", "GR"}, {"Enter number of points in half filter", "2"}}},
            {"formula-log", {{"Formula", "{GR}/2+{SP}"}, {"New Log Name", "Mix"}, {"New Log Units", "API"}}},
            {"depth-shift", {{"Select Trace", "SP"}, {"Enter amount to depth shift trace", "10"}}},
        };
        for (const auto& run : runs) {
            const CMethod* m = FindMethod(run.method);
            QVERIFY(m);
            // Values are read right before each run, against the document as the earlier runs left
            // it.
            QVERIFY(RunMethodInProgram(*m, *doc, script_->sink, MethodValues(*m, doc, run.given)));
        }
        frame_->ExecuteCommand(ID_EDIT_UNDO);  // the depth shift is not part of the recipe
        script_->savePath = dir_.filePath("steps.json");
        frame_->ExecuteCommand(ID_SAVE_RECIPE);
        CRecipe recipe;
        std::string error;
        QVERIFY2(ReadRecipeFile(script_->savePath.toStdString(), recipe, error), error.c_str());
        // Three runs less the undone one; the order they ran in is checked next.
        QCOMPARE(recipe.size(), size_t(2));
        QCOMPARE(recipe[0].method, std::string("filter"));
        QCOMPARE(recipe[1].method, std::string("formula-log"));
        // Saved under the parameters' ids, not the dialogs' labels.
        QCOMPARE(recipe[0].params, (ParamTexts{{"trace", "GR"}, {"half_width", "2"}}));

        CStrataquillDoc replay;
        QVERIFY(DeserializeDocument(original, replay, error));
        CRecordingSink sink;
        CMethodContext ctx{replay, sink};
        const CRecipeOutcome out = RunRecipe(recipe, ctx);
        QVERIFY2(out.Ok(), DescribeRecipeStop(out).c_str());
        QCOMPARE(Names(&replay), Names(doc));
        // The names matched above, so both documents hold the same number of traces and the index
        // is valid in each.
        for (size_t i = 0; i < doc->TraceCount(); ++i) {
            const auto* a = dynamic_cast<const CLineTrace*>(doc->TraceAt(i));
            const auto* b = dynamic_cast<const CLineTrace*>(replay.TraceAt(i));
            QVERIFY(a && b);
            QVERIFY(std::memcmp(a->values.data(), b->values.data(), a->values.size() * sizeof(float)) == 0 &&
                    a->values.size() == b->values.size());
            QVERIFY(a->depths == b->depths);
        }

        // A document without method runs has nothing to save.
        const QString other = dir_.filePath("none.json");
        script_->savePath = other;
        // The new document becomes the active one, and the command acts on that, not on the one
        // with a history.
        frame_->NewDocument();
        frame_->ExecuteCommand(ID_SAVE_RECIPE);
        QVERIFY(!QFile::exists(other));
        // Checked before back() is called, which is undefined on an empty list.
        QVERIFY(!script_->sink.entries.empty());
        QCOMPARE(script_->sink.entries.back().text,
                 std::string("Note: The document's history holds no method runs to save as a recipe."));
    }
};

// The include below is needed because a class with Q_OBJECT is declared in a source file, so its
// generated code has to be compiled in here.
QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
