// The commands of the main frame as one table: menu text with its accelerator, status
// tip, keys, the rule that enables the entry, a notice shown before the command and what
// it does. Commands without an action here are imports, plot views and the commands
// that other files register (CommandRegistry.h).
#include <QAction>
#include <QMdiArea>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStyle>
#include <QWhatsThis>

#include "display/AboutBox.h"
#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "display/DocumentView.h"
#include "display/ImportSettings.h"
#include "display/MainFrame.h"
#include "processing/Method.h"
#include "display/QtClipboard.h"
#include "display/LogView.h"
#include "display/UndoHistory.h"
#include "document/AutoScale.h"
#include "document/StrataquillDoc.h"

namespace sq::ui {

// clang-format off
const std::vector<CMainFrame::CFrameCommand>& CMainFrame::CommandTable() {
    using E = EnableWhen;
    // Built on the first call and kept for the life of the program. The lambdas capture nothing
    // and get the frame and the active document at each call, so a row holds no window state; the
    // document may be null, hence the tests in the rows that use it. A null action sends the id on
    // to the other branches of ExecuteCommand. The toolbar and status bar rows therefore need
    // their empty lambdas: with nullptr, their ids would fall through to RunRegisteredCommand.
    static const std::vector<CFrameCommand> table = {
    {ID_FILE_NEW, "&New\tCtrl+N", "", "Ctrl+N", E::Always, "", [](CMainFrame& f, CStrataquillDoc*) { f.NewDocument(); }},
    {ID_FILE_OPEN, "&Open...\tCtrl+O", "", "Ctrl+O", E::Always, "", [](CMainFrame& f, CStrataquillDoc*) { f.OpenAsked(); }},
    {ID_FILE_CLOSE, "&Close", "", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc* doc) { if (doc) f.CloseDocument(doc); }},
    {ID_FILE_SAVE, "&Save\tCtrl+S", "", "Ctrl+S", E::Document, "", [](CMainFrame& f, CStrataquillDoc* doc) { if (doc) f.SaveDocument(doc, false); }},
    {ID_FILE_SAVE_AS, "Save &As...", "", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc* doc) { if (doc) f.SaveDocument(doc, true); }},
    {ID_IMPORT_RD, "&RD File", "", "", E::Handler, "", nullptr},
    {ID_IMPORT_TEXT, "Te&xt File", "", "", E::Handler, "", nullptr},
    {ID_IMPORT_LAS, "&LAS File", "", "", E::Handler, "", nullptr},
    {ID_IMPORT_CLP_SONIC, "MSI &CLP Sonic", "", "", E::Handler, "", nullptr},
    {ID_IMPORT_AUTO_SCALE, "&Auto Scale Imported Curves", "Give imported curves rounded scales and distinct colours", "", E::Always, "", [](CMainFrame& f, CStrataquillDoc*) { SetImportAutoScale(f.Action(ID_IMPORT_AUTO_SCALE)->isChecked()); }},
    {ID_EXPORT_WELLCAD, "&WellCAD File", "", "", E::Handler, "", nullptr},
    {ID_EXPORT_TEXT, "Te&xt File", "", "", E::Handler, "", nullptr},
    {ID_EXPORT_LAS, "&LAS File", "", "", E::Handler, "", nullptr},
    {ID_EXPORT_IMAGE_ASCII, "&ASCII", "", "", E::Handler, "", nullptr},
    {ID_EXPORT_IMAGE_SEG2, "SEG-2", "", "", E::Never, "", nullptr},
    {ID_FILE_PRINT, "&Print...\tCtrl+P", "", "Ctrl+P", E::View, "", [](CMainFrame& f, CStrataquillDoc*) { f.PrintActive(ID_FILE_PRINT); }},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "", "", E::View, "", [](CMainFrame& f, CStrataquillDoc*) { f.PrintActive(ID_FILE_PRINT_PREVIEW); }},
    {ID_FILE_PRINT_SETUP, "P&rint Setup...", "", "", E::Always, "", [](CMainFrame& f, CStrataquillDoc*) { f.PageSetup(); }},
    {ID_FILE_PRINT_TO_FILE, "Print to F&ile...", "Print the active window's pages to a PDF file", "", E::View, "", [](CMainFrame& f, CStrataquillDoc*) { f.PrintActiveToFile(); }},
    {ID_APP_EXIT, "E&xit", "", "", E::Always, "", [](CMainFrame& f, CStrataquillDoc*) { f.close(); }},
    {ID_EDIT_UNDO, "&Undo\tCtrl+Z", "", "Ctrl+Z|Alt+Backspace", E::Document, "", [](CMainFrame&, CStrataquillDoc* doc) { UndoOrRedo(doc, false); }},
    {ID_EDIT_REDO, "&Redo\tCtrl+Y", "", "Ctrl+Y|Ctrl+Shift+Z", E::Document, "", [](CMainFrame&, CStrataquillDoc* doc) { UndoOrRedo(doc, true); }},
    {ID_EDIT_CUT, "Cu&t\tCtrl+X", "", "Ctrl+X|Shift+Delete", E::Selection, "", [](CMainFrame& f, CStrataquillDoc*) { f.ClipboardCommand(ID_EDIT_CUT); }},
    {ID_EDIT_COPY, "&Copy\tCtrl+C", "", "Ctrl+C|Ctrl+Insert", E::Selection, "", [](CMainFrame& f, CStrataquillDoc*) { f.ClipboardCommand(ID_EDIT_COPY); }},
    {ID_EDIT_PASTE, "&Paste\tCtrl+V", "", "Ctrl+V|Shift+Insert", E::ClipboardData, "", [](CMainFrame& f, CStrataquillDoc*) { f.ClipboardCommand(ID_EDIT_PASTE); }},
    {ID_EDIT_DELETE, "&Delete", "", "Del", E::Selection, "", [](CMainFrame&, CStrataquillDoc* doc) { if (doc) doc->DeleteSelected(); }},
    {ID_TRACE_PROPERTIES, "Trace &Properties", "Modify the current plotting parameters", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc* doc) { if (doc) f.OpenTraceProperties(doc); }},
    {ID_WELL_HEADER, "&Well Header...", "Show and edit the well and parameter items of the borehole and the descriptions of its curves", "", E::Handler, "", nullptr},
    {ID_AUTO_SCALE, "&Auto Scale", "Scale each selected trace to the rounded range of its data", "", E::Selection, "", [](CMainFrame&, CStrataquillDoc* doc) { if (doc) AutoScaleSelected(*doc); }},
    {ID_TEMPLATES, "T&emplates", "", "", E::Handler, "", nullptr},
    {ID_SAVE_RECIPE, "Save Steps as &Recipe...", "Save the methods run on this document as a recipe to replay on other boreholes", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc* doc) { if (doc) SaveHistoryAsRecipe(*doc, f.Services()); }},
    {ID_CREATE_EDIT_LOG, "Create/Edit &Log", "", "", E::Handler, "", nullptr, "&Process/&Trace Tools"},
    {ID_DEPTH_SHIFT, "Depth &Shift Trace", "", "", E::Handler, "", nullptr, "&Process/&Trace Tools"},
    {ID_FILTER_TRACE, "&Filter Trace", "", "", E::Handler, "", nullptr, "&Process/&Trace Tools"},
    {ID_FORMULA_LOG, "Fo&rmula Log", "", "", E::Handler, "", nullptr, "&Process/&Trace Tools"},
    {ID_DEPTH_CUTOFF, "&Depth Cutoff", "", "", E::Handler, "", nullptr, "&Process/&Trace Tools"},
    {ID_UNIT_CONVERSIONS, "&Unit Conversions", "", "", E::Handler, "", nullptr, "&Process/&Trace Tools"},
    {ID_DEPTH_MERGE, "Depth &Merge Logs", "", "", E::Handler, "", nullptr, "&Process/&Trace Tools"},
    {ID_BH_VOLUMETRIC, "BH &Volumetric Calculations", "", "", E::Handler, "", nullptr, "&Process/&Common Logs"},
    {ID_NORMAL_RES_CORR, "Normal Resistivity &BH Corrections", "", "", E::Handler, "", nullptr, "&Process/&Common Logs"},
    {ID_SALINITY, "&Salinity", "", "", E::Handler, "", nullptr, "&Process/&Common Logs"},
    {ID_DENSITY_COMP, "&Density Compensation", "", "", E::Handler, "", nullptr, "&Process/&Common Logs"},
    {ID_GAMMA_CALIBRATION, "&Gamma Calibration", "", "", E::Handler, "", nullptr, "&Process/&Common Logs"},
    {ID_LITHOLOGY, "&Lithology (Z/A Ratio)", "", "", E::Never, "", nullptr, "&Process/&Common Logs"},
    {ID_FIRST_ARRIVAL, "First &Arrival (Wave View)", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs"},
    {ID_VELOCITY_ARRIVAL, "&Velocity from Arrival Times", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs"},
    {ID_FLUID_VELOCITY, "&Fluid Velocity", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs"},
    {ID_MODE_VELOCITY, "&Mode Velocity", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs"},
    {ID_FREQUENCY_CONTENT, "Fre&quency Content", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs"},
    {ID_AMPLITUDE, "Ampli&tude", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs"},
    {ID_SHEAR_VELOCITY, "&Shear Velocity", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs/&Stoneley Inversion"},
    {ID_STONELEY_DENSITY, "&Density", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs/&Stoneley Inversion"},
    {ID_SHEAR_AND_DENSITY, "Shear &and Density", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs/&Stoneley Inversion"},
    {ID_CEMENT_BOND, "&Cement Bond Log", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs"},
    {ID_MECHANICAL_PROPS, "Mechanical &Properties", "", "", E::Handler, "", nullptr, "&Process/&Sonic Logs"},
    {ID_SPECTRUM_VIEW, "&Process/Calibrate (Spectrum View)", "", "", E::Handler, "", nullptr, "&Process/S&pectral Gamma Logs"},
    {ID_ENERGY_WINDOWS, "&Add/Edit Windows", "", "", E::Handler, "", nullptr, "&Process/S&pectral Gamma Logs"},
    {ID_WINDOWED_MODEL, "Add/Edit &Windowed Calibration Model", "", "", E::Handler, "", nullptr, "&Process/S&pectral Gamma Logs"},
    {ID_SPECTRUM_MODEL, "Add/Edit &Spectrum Calibration Model", "", "", E::Handler, "", nullptr, "&Process/S&pectral Gamma Logs"},
    {ID_SPECTRAL_BH_CORR, "&Borehole Corrections", "", "", E::Handler, "", nullptr, "&Process/S&pectral Gamma Logs"},
    {ID_TRANSMISSIVITY, "&Transmissivity and Storage", "", "", E::Handler, "", nullptr, "&Process/F&low Logs"},
    {ID_CROSS_PLOT, "&Cross Plot", "", "", E::Handler, "", nullptr, "&Process/Formation &Evaluation"},
    {ID_GRAPHICAL_MODEL, "&Graphical Model", "", "", E::Handler, "", nullptr, "&Process/Formation &Evaluation"},
    {ID_EQUATION_MODEL, "&Equation Model", "", "", E::Handler, "", nullptr, "&Process/Formation &Evaluation"},
    {ID_PRINCIPAL_COMPONENTS, "&Principal Components", "", "", E::Handler, "", nullptr, "&Process/Formation &Evaluation"},
    {ID_VIEW_TOOLBAR, "&Toolbar", "", "", E::Always, "", [](CMainFrame&, CStrataquillDoc*) {}  /* the checkable action toggles the bar */},
    {ID_VIEW_STATUS_BAR, "&Status Bar", "", "", E::Always, "", [](CMainFrame&, CStrataquillDoc*) {}  /* the checkable action toggles the bar */},
    {ID_VIEW_ZOOM_IN, "Zoom &In\tCtrl++", "Show the log at the next finer depth scale", "Ctrl++|Ctrl+=", E::LogView, "", [](CMainFrame& f, CStrataquillDoc*) { if (auto* v = dynamic_cast<CStrataquillView*>(f.ActiveView())) v->ZoomBy(1); }},
    {ID_VIEW_ZOOM_OUT, "Zoom &Out\tCtrl+-", "Show the log at the next coarser depth scale", "Ctrl+-", E::LogView, "", [](CMainFrame& f, CStrataquillDoc*) { if (auto* v = dynamic_cast<CStrataquillView*>(f.ActiveView())) v->ZoomBy(-1); }},
    {ID_VIEW_ZOOM_FIT, "Zoom to &Fit", "Show the whole log in the window", "", E::LogView, "", [](CMainFrame& f, CStrataquillDoc*) { if (auto* v = dynamic_cast<CStrataquillView*>(f.ActiveView())) v->ZoomToFit(); }},
    {ID_WINDOW_NEW, "&New Window", "", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc*) { f.NewWindow(); }},
    {ID_WINDOW_CASCADE, "&Cascade", "", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc*) { f.mdi_->cascadeSubWindows(); }},
    {ID_WINDOW_TILE_HORZ, "Tile &Horizontally", "", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc*) { f.TileWindows(true); }},
    {ID_WINDOW_TILE_VERT, "Tile &Vertically", "", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc*) { f.TileWindows(false); }},
    {ID_WINDOW_ARRANGE, "&Arrange Icons", "", "", E::Document, "", [](CMainFrame& f, CStrataquillDoc*) { f.ArrangeIcons(); }},
    {ID_HELP_FINDER, "&Help Topics", "", "", E::HelpFolder, "", [](CMainFrame& f, CStrataquillDoc*) { f.ShowHelpTopics(); }},
    {ID_APP_ABOUT, "&About Strataquill...", "", "", E::Always, "", [](CMainFrame& f, CStrataquillDoc*) { CAboutBox box(&f); box.exec(); }},
    {ID_CONTEXT_HELP, "Context Help\tShift+F1", "", "Shift+F1", E::Always, "", [](CMainFrame&, CStrataquillDoc*) { QWhatsThis::enterWhatsThisMode(); }},
    {ID_HELP, "Help\tF1", "", "F1", E::HelpFolder, "", [](CMainFrame& f, CStrataquillDoc*) { f.ShowActiveHelp(); }},
    {ID_NEXT_PANE, "Next Window\tF6", "", "F6", E::Document, "", [](CMainFrame& f, CStrataquillDoc*) { f.mdi_->activateNextSubWindow(); }},
    {ID_PREV_PANE, "Previous Window\tShift+F6", "", "Shift+F6", E::Document, "", [](CMainFrame& f, CStrataquillDoc*) { f.mdi_->activatePreviousSubWindow(); }},
    {ID_STEP_BACK, "Step Back", "", "", E::Always, "", [](CMainFrame& f, CStrataquillDoc*) { f.Step(false); }},
    {ID_STEP_FORWARD, "Step Forward", "", "", E::Always, "", [](CMainFrame& f, CStrataquillDoc*) { f.Step(true); }},
    };
    // The same vector comes back each time, which is why FindFrameCommand can hand out pointers to
    // its rows.
    return table;
}
// clang-format on

const CMainFrame::CFrameCommand* CMainFrame::FindFrameCommand(int id) {
    // A linear search in which the first row wins, so a second row with the same id would never be
    // found. An id without a row gives null, as for the "Recent File" placeholder, and callers
    // have to test for it.
    for (const CFrameCommand& c : CommandTable())
        if (c.id == id) return &c;
    return nullptr;
}

// Makes one action per table row, then sets up the few that need more. The loop has to come first,
// because the lines after it use the result of Action(id) without a null test: removing a row they
// name would break start-up here.
void CMainFrame::CreateActions() {
    for (const CFrameCommand& c : CommandTable()) {
        QAction* a = MakeAction(c.id, QString::fromUtf8(c.text));
        // The test reads the first character, so a row without a tip or keys must hold "" and not
        // a null pointer.
        if (*c.statusTip) a->setStatusTip(QString::fromUtf8(c.statusTip));
        if (*c.keys) {
            QList<QKeySequence> seqs;
            // The bar separates alternative keys for one command: "Ctrl+Z|Alt+Backspace" becomes
            // two sequences, and Qt treats the first as the primary one. "Ctrl++|Ctrl+=" splits
            // the same way, into the plus key and the equals key.
            for (const QString& k : QString::fromLatin1(c.keys).split('|')) seqs.append(QKeySequence(k));
            a->setShortcuts(seqs);
            // The keys act while the main window is the active one, so they do not fire from a
            // separate dialog in front of it.
            a->setShortcutContext(Qt::WindowShortcut);
            addAction(a);  // keys work while the action is in no visible menu
        }
    }

    // Checkable comes before checked, since a check state only counts on a checkable action.
    Action(ID_VIEW_TOOLBAR)->setCheckable(true);
    Action(ID_VIEW_STATUS_BAR)->setCheckable(true);
    Action(ID_VIEW_TOOLBAR)->setChecked(true);
    Action(ID_VIEW_STATUS_BAR)->setChecked(true);
    Action(ID_IMPORT_AUTO_SCALE)->setCheckable(true);
    // The entry starts from the stored setting, and its row in the table writes isChecked() back,
    // so the check mark and the setting agree. That row does not flip the mark itself: it stores
    // whatever state the action has when it runs.
    Action(ID_IMPORT_AUTO_SCALE)->setChecked(ImportAutoScale());

    // Icons from the style are built into Qt, whereas fromTheme gives an empty icon where the
    // desktop has no icon theme with that name; such an action then has only its text.
    QStyle* st = style();
    Action(ID_FILE_NEW)->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    Action(ID_FILE_OPEN)->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    Action(ID_FILE_SAVE)->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    Action(ID_EDIT_CUT)->setIcon(QIcon::fromTheme("edit-cut"));
    Action(ID_EDIT_COPY)->setIcon(QIcon::fromTheme("edit-copy"));
    Action(ID_EDIT_PASTE)->setIcon(QIcon::fromTheme("edit-paste"));
    Action(ID_FILE_PRINT)->setIcon(QIcon::fromTheme("document-print"));
    Action(ID_APP_ABOUT)->setIcon(st->standardIcon(QStyle::SP_MessageBoxInformation));
    Action(ID_CONTEXT_HELP)->setIcon(st->standardIcon(QStyle::SP_TitleBarContextHelpButton));

    // One action per slot of the recent list, made once. They are kept in recentActions_ and not
    // made through MakeAction; UpdateCommandUI walks actions_, so its rules do not apply to them.
    for (int i = 0; i < kRecentCount; ++i) {
        auto* a = new QAction(this);
        a->setProperty("command", ID_FILE_MRU_FILE1 + i);
        // The slot number is captured, not the path, because the list changes while the actions
        // stay: the path is looked up at the moment of the click.
        connect(a, &QAction::triggered, this, [this, i] {
            // The list can be shorter than the number of slots.
            if (i >= recent_.size()) return;
            // A copy, since opening a file may change recent_, and removeAll below should not be
            // given a reference into the list it is editing.
            QString path = recent_[i];
            if (!OpenDocumentFile(path)) {
                // A file that fails to open leaves the list, and the shorter list is saved before
                // the menu is rebuilt from it.
                recent_.removeAll(path);
                SaveRecentFiles();
                RebuildRecentMenu();
            }
        });
        recentActions_.push_back(a);
    }
    // This id has no row in the table, so UpdateCommandUI finds no rule for it and keeps it
    // disabled.
    auto* placeholder = MakeAction(ID_FILE_MRU_FILE1, "Recent File");
    placeholder->setEnabled(false);
}

// Runs a command by its id, whichever way it was asked for. The enabled states are refreshed
// first, since the selection or the clipboard may have changed since the last refresh and the test
// below relies on them.
void CMainFrame::ExecuteCommand(int id) {
    UpdateCommandUI();
    // A disabled action ends the call before a notice is shown or a history step is opened. An id
    // that has no action at all is not stopped here and goes on to the branches below.
    if (QAction* a = Action(id); a && !a->isEnabled()) return;
    const CFrameCommand* c = FindFrameCommand(id);
    // A notice in the table is shown at every run, unlike the notice of a method below, which
    // noticed_ limits to one per id.
    if (c && *c->notice) services_->Sink().Warn(c->notice);
    // A method's notice comes with its registration; it is shown the first time the
    // command runs in a session, not at every run.
    if (const CMethod* m = FindMethodByCommand(id); m && !m->Info().notice.empty() && noticed_.insert(id).second)
        services_->Sink().Warn(m->Info().notice);
    // The commands that change the document in the main frame's own table record one
    // step of its history each (methods record theirs where they run).
    std::unique_ptr<CUndoScope> step;
    // A new row whose action changes the document has to be added here to get a history step.
    // Templates and the well header have no action in the table but are listed too: the step is
    // open while their registered handler runs.
    const bool recorded = id == ID_EDIT_CUT || id == ID_EDIT_PASTE || id == ID_EDIT_DELETE ||
                          id == ID_TRACE_PROPERTIES || id == ID_TEMPLATES || id == ID_AUTO_SCALE ||
                          id == ID_WELL_HEADER;
    // The step takes its name from the menu text of the row and belongs to the document that is
    // active before the command runs. Without a document there is nothing to record.
    if (recorded && ActiveDocument() && c) step = std::make_unique<CUndoScope>(*ActiveDocument(), StepName(c->text));
    // The order decides who handles an id: the row's own action, then imports, then plot views,
    // then registered commands. Plot modes count from 0 and a negative result means the id is no
    // plot command, hence the test for >= 0.
    if (c && c->run) c->run(*this, ActiveDocument());
    else if (IsImportCommand(id)) RunImport(id, QString());
    else if (PlotModeOfCommand(id) >= 0) RunPlotCommand(PlotModeOfCommand(id));
    else RunRegisteredCommand(id);
    // Committed only after the command has returned, so that the step spans the whole change; a
    // command that throws never reaches this line.
    if (step) step->Commit();
    // The command may have changed the selection, the history or the active document, so the
    // states are worked out again.
    UpdateCommandUI();
}

// Works out the enabled state of every action in actions_ from its rule in the table.
// ExecuteCommand uses the result as its gate, so a rule that gives false blocks the command itself
// and not just its menu entry.
void CMainFrame::UpdateCommandUI() {
    CStrataquillDoc* doc = ActiveDocument();
    CDocumentView* view = ActiveView();
    // False when no window is open as well as for a plot window, which keeps the zoom commands to
    // log views.
    const bool logView = view && !view->IsPlotView();
    for (auto& [id, a] : actions_) {
        const CFrameCommand* c = FindFrameCommand(id);
        bool on = false;
        switch (c ? c->enabled : EnableWhen::Never) {  // the "Recent File" placeholder: never
        case EnableWhen::Always: on = true; break;
        case EnableWhen::Never: on = false; break;
        case EnableWhen::Document: on = doc != nullptr; break;
        case EnableWhen::Selection: on = doc && doc->SelectedCount() > 0; break;
        // The document is tested first, so the clipboard is looked at only when there is something
        // to paste into.
        case EnableWhen::ClipboardData: on = doc && ClipboardHasTraceData(); break;
        case EnableWhen::LogView: on = logView; break;
        case EnableWhen::View: on = view != nullptr; break;
        case EnableWhen::HelpFolder: on = !HelpFolder().isEmpty(); break;
        case EnableWhen::Handler:
            // The cases follow the order of the branches in ExecuteCommand. An import needs a
            // handler but no open document.
            if (IsImportCommand(id)) {
                on = FindUiCommand(id) != nullptr;
            } else if (PlotModeOfCommand(id) >= 0) {
                // These are the two things RunPlotCommand needs to open a window: without a
                // document it returns silently, and without a factory OpenPlotWindow warns that
                // the command failed.
                on = doc && GetPlotViewFactory() != nullptr;
            } else {
                // A registered command may have an extra rule. Without one, a document and a
                // handler are enough; with one, the rule is called last and so never gets a null
                // document.
                const EnableRule* rule = FindUiEnableRule(id);
                on = doc && FindUiCommand(id) != nullptr && (!rule || (*rule)(doc));
            }
            break;
        }
        a->setEnabled(on);
    }
    // Has to follow the loop, which has just enabled both actions for any open document and would
    // overwrite what is set here.
    UpdateUndoActions(Action(ID_EDIT_UNDO), Action(ID_EDIT_REDO), doc);
    // The "*" of a document with unsaved changes follows with the commands.
    UpdateTitles();
}

// An empty path means that the user cancelled. The result of opening is not used, whereas a recent
// entry drops its path when opening fails.
void CMainFrame::OpenAsked() {
    QString path = services_->GetOpenFileName("Open", kDocumentFileFilter);
    if (!path.isEmpty()) OpenDocumentFile(path);
}

// The dialog edits the frame's own printer, so accepted settings stay in printer_ and the result
// of exec() is not needed. The frame keeps ownership.
void CMainFrame::PageSetup() {
    QPageSetupDialog dlg(printer_.get(), this);
    dlg.exec();
}

// Serves cut, copy and paste; any id other than the first two pastes, so callers must pass one of
// the three. The history step for cut and paste is opened in ExecuteCommand, so a direct call here
// would go without it.
void CMainFrame::ClipboardCommand(int id) {
    CStrataquillDoc* doc = ActiveDocument();
    if (!doc) return;
    CMessageSink& sink = services_->Sink();
    // The port lives only for this call; the document reaches the clipboard through it.
    CQtClipboardPort clip;
    if (id == ID_EDIT_CUT) doc->Cut(clip, sink);
    else if (id == ID_EDIT_COPY) doc->Copy(clip, sink);
    else doc->Paste(clip, sink);
}

}  // namespace sq::ui
