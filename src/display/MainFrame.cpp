/*
 * Runs the main window: it owns the open documents, lists the child windows that show them, and
 * carries menu, toolbar and drop input to the right one. Commands are actions keyed by id;
 * triggering one calls ExecuteCommand, and registered handlers receive a context with the frame,
 * the services, the document and a message sink. docs_ owns the documents, watchers_ holds an
 * observer for each, and frames_ lists the windows; the active document is looked up through the
 * active frame and not stored. A document is adopted before its first window is added, and its
 * watcher and its views' links go before the document does. Titles, menus and readouts are
 * recomputed from this state, with a timer to catch what no signal reports.
 */
#include "display/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cstdio>
#include <map>

#include "display/ChildFrame.h"
#include "display/DialogFit.h"
#include "display/CrossPlotView.h"
#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "display/DocumentView.h"
#include "display/HelpPages.h"
#include "display/LogView.h"
#include "display/TraceTabDlg.h"
#include "display/UndoHistory.h"
#include "document/AutoScale.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "render/LogPageRender.h"

namespace sq::ui {

namespace {

const char* kIdleText = "Press F1 for help; Left click header to select; Right click for menu.";

// The format must take exactly one double. Text beyond 63 characters is cut by snprintf, not
// written past the buffer. With "D: %8.3f", 12.5 gives "D:   12.500": the number is padded to
// eight characters.
QString Readout(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return QString::fromLatin1(buf);
}

}  // namespace

// Follows one document for the main frame: a reset of the document resets the depth
// slider, and every change refreshes the enabled state of the commands. It holds the
// document's undo history.
class CDocWatcher : public CDocObserver {
public:
    // Registering here means the watcher hears only what happens to the document after its
    // adoption; a reset made earlier, as while a file is loaded, does not reach it.
    CDocWatcher(CMainFrame* frame, CStrataquillDoc* doc) : frame_(frame), doc_(doc), history_(*doc) {
        doc_->AddObserver(this);
    }
    // The destructor still calls the document, so a watcher has to be destroyed first.
    // DestroyDocument and the frame's destructor both keep that order.
    ~CDocWatcher() override { doc_->RemoveObserver(this); }
    void OnDocumentUpdate(int) override { frame_->UpdateCommandUI(); }
    void OnResetToDefaults() override {
        frame_->SetSliderPosition(0);
        frame_->ReadSlider(false);
    }

private:
    CMainFrame* frame_;
    CStrataquillDoc* doc_;
    // Lives exactly as long as the watcher, so erasing the watcher of a document also ends its
    // undo history.
    CUndoHistory history_;
};

// The order of the Create calls matters: menus, toolbar and status bar fetch their actions by id,
// so CreateActions has to run first. The recent files are loaded after the menus that list them
// exist.
CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    InstallDialogFitting();
    services_ = std::make_unique<CDialogServices>(this);
    // One printer serves the whole session. The print dialogs and previews all work on it, so a
    // paper size chosen once holds for the next print and for printing to a file.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setWindowTitle("Strataquill");
    mdi_ = new QMdiArea(this);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    setAcceptDrops(true);
    CreateActions();
    CreateMenus();
    CreateToolbar();
    CreateStatusBar();
    LoadRecentFiles();
    // F1 in dialogs and the context-help click reach the help pages of their topics.
    SetHelpTopic(this, kMainWindowHelpTopic);
    qApp->installEventFilter(new CHelpEventFilter(this));
    // Qt also emits this with a null window when none is active any more. The handler ignores the
    // argument and asks ActiveFrame, which accepts only windows still listed in frames_.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        SwitchMenus();
        UpdateTitles();
        // A plot view brings the range of the samples it counts to the depth slider.
        if (CDocumentView* view = ActiveView(); view && view->IsPlotView()) SetSliderRangeFor(view);
        UpdateCommandUI();
        UpdateStatusReadouts();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::UpdateCommandUI);

    // The two timers work in turn: the single-shot delay runs first, and only if the button is
    // still down when it ends does the repeating timer start. A short click therefore never
    // repeats. 1000 ms / 125 ms gives the eight steps a second.
    repeatDelay_.setSingleShot(true);
    repeatDelay_.setInterval(1000);
    repeatTimer_.setInterval(125);
    connect(&repeatDelay_, &QTimer::timeout, this, [this] {
        QToolButton* b = repeatForward_ ? stepForward_ : stepBack_;
        if (b->isDown()) repeatTimer_.start();
    });
    // Each tick checks the button again, so the repetition ends by itself on the first tick after
    // the button has come up.
    connect(&repeatTimer_, &QTimer::timeout, this, [this] {
        QToolButton* b = repeatForward_ ? stepForward_ : stepBack_;
        if (b->isDown()) Step(repeatForward_);
        else repeatTimer_.stop();
    });
    // The framework's idle update: enabled states and status-bar readouts.
    idleTimer_.setInterval(250);
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        UpdateCommandUI();
        UpdateStatusReadouts();
    });
    idleTimer_.start();
    SwitchMenus();
    UpdateCommandUI();
}

// Child widgets are deleted by the base class, after the members of this class are gone. Signals
// sent during that time would run handlers on destroyed members, so the timer and the connections
// are cut first.
CMainFrame::~CMainFrame() {
    idleTimer_.stop();
    disconnect(mdi_, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    // The views outlive docs_ here, as they are deleted with the child widgets. Detaching clears
    // their document pointer now, so their own destructors do not reach for a document that no
    // longer exists.
    for (CChildFrame* f : frames_)
        if (f->View()) f->View()->DetachDocument();
    // Cleared by hand while the documents still exist, because each watcher unregisters from its
    // document; the declaration order of the members then does not matter.
    watchers_.clear();
}

// A null argument keeps the present services, so the code that uses services_ need not test it. A
// replacement destroys the old object, and a reference to its Sink() must not be kept across this
// call.
void CMainFrame::SetServices(std::unique_ptr<CUiServices> services) {
    if (services) services_ = std::move(services);
}

// ---- actions and menus ---------------------------------------------------------------

QAction* CMainFrame::MakeAction(int id, const QString& menuText) {
    // The menu text carries its accelerator after a tab: "&New\tCtrl+N".
    QString text = menuText.section('\t', 0, 0);
    auto* a = new QAction(text, this);
    // The action carries its id and its full menu text as properties, since its own text has lost
    // the part after the tab: "&New\tCtrl+N" becomes "&New".
    a->setProperty("command", id);
    a->setProperty("menuText", menuText);
    connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    // Ids must be unique: a second action made with the same id would take the place of the first
    // in this lookup, while the first stayed connected.
    actions_[id] = a;
    return a;
}

// Gives null for an id that MakeAction never registered. The menu and toolbar code passes the
// result on without a test, so an id has to be registered before it is put in a menu there.
QAction* CMainFrame::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Builds two complete sets of menus once, one for no open document and one for an open document;
// SwitchMenus only exchanges them. Both sets hold the same QAction objects, so an enabled or
// checked state set once shows in both.
void CMainFrame::CreateMenus() {
    auto importMenu = [this](QMenu* file) {
        QMenu* m = file->addMenu("&Import");
        for (int id : {ID_IMPORT_RD, ID_IMPORT_TEXT, ID_IMPORT_LAS, ID_IMPORT_CLP_SONIC}) m->addAction(Action(id));
        m->addSeparator();
        m->addAction(Action(ID_IMPORT_AUTO_SCALE));
    };
    auto viewMenu = [this]() {
        auto* m = new QMenu("&View", this);
        m->addAction(Action(ID_VIEW_TOOLBAR));
        m->addAction(Action(ID_VIEW_STATUS_BAR));
        m->addSeparator();
        for (int id : {ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, ID_VIEW_ZOOM_FIT}) m->addAction(Action(id));
        return m;
    };
    auto helpMenu = [this]() {
        auto* m = new QMenu("&Help", this);
        m->addAction(Action(ID_HELP_FINDER));
        m->addSeparator();
        m->addAction(Action(ID_APP_ABOUT));
        return m;
    };

    // Menu 128: no document open.
    {
        auto* file = new QMenu("&File", this);
        file->addAction(Action(ID_FILE_NEW));
        file->addAction(Action(ID_FILE_OPEN));
        importMenu(file);
        file->addSeparator();
        file->addAction(Action(ID_FILE_PRINT_SETUP));
        file->addSeparator();
        // The recent files are entries of the File menu itself, not of a submenu, so the File menu
        // is what RebuildRecentMenu works on.
        recentMenuNoDoc_ = file;
        // The mark is how RebuildRecentMenu finds the place to insert the entries. Without it they
        // would be added at the end of the menu, after Exit.
        file->addSeparator()->setProperty("recentEnd", true);
        file->addAction(Action(ID_APP_EXIT));
        noDocMenus_ = {file, viewMenu(), helpMenu()};
    }
    // Menu 129: a document open.
    {
        auto* file = new QMenu("&File", this);
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS})
            file->addAction(Action(id));
        file->addSeparator();
        importMenu(file);
        QMenu* exp = file->addMenu("&Export");
        for (int id : {ID_EXPORT_WELLCAD, ID_EXPORT_TEXT, ID_EXPORT_LAS}) exp->addAction(Action(id));
        QMenu* image = exp->addMenu("&Image");
        image->addAction(Action(ID_EXPORT_IMAGE_ASCII));
        image->addAction(Action(ID_EXPORT_IMAGE_SEG2));
        file->addSeparator();
        for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_FILE_PRINT_TO_FILE})
            file->addAction(Action(id));
        file->addSeparator();
        recentMenuDoc_ = file;
        file->addSeparator()->setProperty("recentEnd", true);
        file->addAction(Action(ID_APP_EXIT));

        auto* edit = new QMenu("&Edit", this);
        for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO}) edit->addAction(Action(id));
        edit->addSeparator();
        for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE}) edit->addAction(Action(id));
        edit->addSeparator();
        edit->addAction(Action(ID_TRACE_PROPERTIES));
        edit->addAction(Action(ID_WELL_HEADER));
        edit->addAction(Action(ID_AUTO_SCALE));
        edit->addAction(Action(ID_TEMPLATES));
        edit->addSeparator();
        edit->addAction(Action(ID_SAVE_RECIPE));

        // The Process menu and its submenus come from the command table's menu column.
        auto* process = new QMenu("&Process", this);
        // Submenus are keyed by their whole path, not by their last name, so equal names under
        // different parents stay separate. A menu column "&Process/A/B" uses the keys "&Process",
        // "&Process/A" and "&Process/A/B"; the first is entered here.
        std::map<QString, QMenu*> submenus{{"&Process", process}};
        // Commands appear in the order of the table, and a submenu is placed where its first
        // command comes up. Rows with an empty path or another top menu are skipped.
        for (const CFrameCommand& c : CommandTable()) {
            const QStringList path = QString::fromUtf8(c.menu).split('/', Qt::SkipEmptyParts);
            if (path.isEmpty() || path.front() != "&Process") continue;
            QMenu* m = process;
            QString key = path.front();
            // Starts at 1 because part 0 is the Process menu itself. Each pass goes one level
            // down, and m ends as the menu that takes the command.
            for (qsizetype k = 1; k < path.size(); ++k) {
                key += '/' + path[k];
                // The lookup inserts a null pointer for a new path, and the reference lets the
                // next line fill that same entry.
                QMenu*& sub = submenus[key];
                if (!sub) sub = m->addMenu(path[k]);
                m = sub;
            }
            m->addAction(Action(c.id));
        }

        auto* window = new QMenu("&Window", this);
        for (int id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_WINDOW_ARRANGE})
            window->addAction(Action(id));
        // The open windows follow the arrangement commands, the active one checked.
        connect(window, &QMenu::aboutToShow, this, [this, window] {
            // actions() returns a copy of the list, so removing entries does not disturb the loop.
            // The list is rebuilt at each opening, and only actions marked "windowEntry" are taken
            // out; the arrangement commands stay.
            for (QAction* a : window->actions())
                if (a->property("windowEntry").toBool()) {
                    window->removeAction(a);
                    a->deleteLater();
                }
            QAction* sep = window->addSeparator();
            // The separator carries the mark too; otherwise one more would be left behind at each
            // opening of the menu.
            sep->setProperty("windowEntry", true);
            int n = 0;
            for (CChildFrame* f : frames_) {
                QAction* a = window->addAction(QString("&%1 %2").arg(++n).arg(ShownWindowTitle(f)));
                a->setProperty("windowEntry", true);
                a->setCheckable(true);
                a->setChecked(f == ActiveFrame());
                // The window may have closed since the menu was filled. The captured pointer is
                // only compared with the list until it is found there.
                connect(a, &QAction::triggered, this, [this, f] {
                    if (std::find(frames_.begin(), frames_.end(), f) != frames_.end()) mdi_->setActiveSubWindow(f);
                });
            }
        });
        docMenus_ = {file, edit, process, viewMenu(), window, helpMenu()};
    }
    // Both File menus exist only now. This fills them from recent_, and LoadRecentFiles repeats it
    // once the stored list has been read.
    RebuildRecentMenu();
}

void CMainFrame::SwitchMenus() {
    const bool wantDoc = ActiveDocument() != nullptr;
    // Returns when the right set is already shown, which spares the bar a rebuild at each
    // activation. The test for an empty bar lets the first call through, when the flag may already
    // agree but nothing has been put up.
    if (wantDoc == hasDocMenus_ && !menuBar()->actions().isEmpty()) return;
    hasDocMenus_ = wantDoc;
    // The menus are children of the frame, so clearing the bar takes them off without deleting
    // them and they can be put back later.
    menuBar()->clear();
    for (QMenu* m : wantDoc ? docMenus_ : noDocMenus_) menuBar()->addMenu(m);
}

// Takes the old entries out of both File menus and inserts the current ones, so it can be called
// again whenever recent_ changes.
void CMainFrame::RebuildRecentMenu() {
    for (QMenu* file : {recentMenuNoDoc_, recentMenuDoc_}) {
        if (!file) continue;
        // The recent-file entries sit just before the separator marked "recentEnd".
        QAction* end = nullptr;
        for (QAction* a : file->actions())
            if (a->property("recentEnd").toBool()) end = a;
        for (QAction* a : recentActions_) file->removeAction(a);
        // The ID_FILE_MRU_FILE1 action fills the place of the entries while the list is empty. It
        // is removed here in both cases, so it never stands beside real entries.
        file->removeAction(Action(ID_FILE_MRU_FILE1));
        if (recent_.isEmpty()) {
            file->insertAction(end, Action(ID_FILE_MRU_FILE1));
            continue;
        }
        // Each entry goes directly before the same separator, so inserting them in rising order
        // leaves the newest file on top.
        for (int i = 0; i < recent_.size() && i < kRecentCount; ++i) file->insertAction(end, recentActions_[i]);
    }
    // The entries are shared by both menus, so their texts are set once, outside the menu loop.
    // Index 0 is shown as "&1" and the path, which makes the digit its access key.
    for (int i = 0; i < kRecentCount; ++i) {
        if (i < recent_.size()) {
            recentActions_[i]->setText(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(recent_[i])));
            recentActions_[i]->setVisible(true);
        } else {
            recentActions_[i]->setVisible(false);
        }
    }
}

void CMainFrame::CreateToolbar() {
    QToolBar* tb = addToolBar("Standard");
    tb->setObjectName("Toolbar");
    tb->setMovable(true);
    tb->setAllowedAreas(Qt::TopToolBarArea);
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE}) tb->addAction(Action(id));
    tb->addSeparator();
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) tb->addAction(Action(id));
    tb->addSeparator();
    for (int id : {ID_FILE_PRINT, ID_APP_ABOUT, ID_CONTEXT_HELP}) tb->addAction(Action(id));
    tb->addSeparator();

    stepBack_ = new QToolButton(tb);
    stepBack_->setArrowType(Qt::LeftArrow);
    stepBack_->setToolTip("Step Back");
    stepBack_->setObjectName("StepBack");
    tb->addWidget(stepBack_);
    slider_ = new QSlider(Qt::Horizontal, tb);
    slider_->setObjectName("DepthSlider");
    slider_->setTickPosition(QSlider::NoTicks);
    slider_->setFixedWidth(300);
    slider_->setRange(0, sliderMax_);
    tb->addWidget(slider_);
    stepForward_ = new QToolButton(tb);
    stepForward_->setArrowType(Qt::RightArrow);
    stepForward_->setToolTip("Step Forward");
    stepForward_->setObjectName("StepForward");
    tb->addWidget(stepForward_);

    // Holding a step button steps once, then after a second eight times a second.
    connect(stepBack_, &QToolButton::pressed, this, [this] { OnStepPressed(false); });
    connect(stepForward_, &QToolButton::pressed, this, [this] { OnStepPressed(true); });
    // The release handler is shared by both buttons; only the press tells the direction.
    connect(stepBack_, &QToolButton::released, this, &CMainFrame::OnStepReleased);
    connect(stepForward_, &QToolButton::released, this, &CMainFrame::OnStepReleased);
    // Dragging tells the plot views at every move; the end of a drag only re-reads.
    connect(slider_, &QSlider::sliderMoved, this, [this](int pos) {
        // The slider takes the new value only after telling of the move: the position
        // comes with the signal (reading the slider here would give the one before).
        sliderPosition_ = pos;
        if (CStrataquillDoc* doc = ActiveDocument()) GiveSliderToPlotViews(doc, pos);
        UpdateStatusReadouts();
    });
    // By now the slider holds its final value, so it can be read directly, unlike during a move.
    connect(slider_, &QSlider::sliderReleased, this, [this] { ReadSlider(false); });
    // Covers the keyboard and clicks beside the handle; drags are left to sliderMoved. Qt emits
    // this signal before the slider takes its new value, so the reading waits for the next turn of
    // the event loop.
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            QTimer::singleShot(0, this, [this] { ReadSlider(true); });
    });
    connect(Action(ID_VIEW_TOOLBAR), &QAction::toggled, tb, &QToolBar::setVisible);
}

void CMainFrame::CreateStatusBar() {
    idleLabel_ = new QLabel(kIdleText, this);
    idleLabel_->setObjectName("IdleText");
    // Added as a normal widget, so a temporary message covers the idle text and uncovers it again
    // when it ends. The two panes are permanent widgets and stay visible throughout.
    statusBar()->addWidget(idleLabel_, 1);
    valuePane_ = new QLabel(this);
    valuePane_->setObjectName("ValuePane");
    depthPane_ = new QLabel(this);
    depthPane_->setObjectName("DepthPane");
    QFont mono("Liberation Mono");
    // If the named font is not installed, the hint makes Qt look for another fixed-width one.
    // Together with the padded numbers this keeps the panes from changing width as the values run.
    mono.setStyleHint(QFont::Monospace);
    valuePane_->setFont(mono);
    depthPane_->setFont(mono);
    statusBar()->addPermanentWidget(valuePane_);
    statusBar()->addPermanentWidget(depthPane_);
    connect(Action(ID_VIEW_STATUS_BAR), &QAction::toggled, statusBar(), &QStatusBar::setVisible);
    UpdateStatusReadouts();
}

QString CMainFrame::IdleText() const { return idleLabel_->text(); }

// ---- command dispatch ----------------------------------------------------------------

void CMainFrame::RunRegisteredCommand(int id) {
    const CommandHandler* h = FindUiCommand(id);
    CStrataquillDoc* doc = ActiveDocument();
    // Does nothing for an id without a handler or when no document is active, so a handler run
    // from here can count on ctx having a document.
    if (!h || !doc) return;
    CCommandContext ctx{this, services_.get(), doc, &services_->Sink(), QString()};
    (*h)(ctx);
}

// Creates the document and its window first and lets the handler fill them. Returns the document,
// or null when there is no handler, the import fails or the document was closed meanwhile.
CStrataquillDoc* CMainFrame::RunImport(int id, const QString& path) {
    const CommandHandler* h = FindUiCommand(id);
    // Tested before NewDocument, so an unknown id leaves no empty window behind.
    if (!h) return nullptr;
    CStrataquillDoc* doc = NewDocument();
    CCommandContext ctx{this, services_.get(), doc, &services_->Sink(), path};
    bool ok = (*h)(ctx);
    // The handler may have closed windows; look the document up again.
    bool alive = false;
    // Only addresses are compared, since doc may point to a destroyed document at this point and
    // must not be followed until it has been found in docs_.
    for (auto& d : docs_) alive = alive || d.get() == doc;
    if (!alive) return nullptr;
    if (!ok) {
        // Whatever a failed import left in the document is not worth a question: with the flag
        // cleared, CloseDocument closes it without asking to save.
        doc->SetModified(false);
        CloseDocument(doc);
        return nullptr;
    }
    doc->PositionViews();
    doc->UpdateAllViews(kHintRedraw);
    UpdateTitles();
    return doc;
}

// ---- documents -------------------------------------------------------------------------

CStrataquillDoc* CMainFrame::AdoptDocument(std::unique_ptr<CStrataquillDoc> doc) {
    // The document keeps this address when docs_ grows, because the vector moves only the owning
    // pointers. Views, watchers and frames can therefore hold the raw pointer until
    // DestroyDocument.
    CStrataquillDoc* raw = doc.get();
    docs_.push_back(std::move(doc));
    watchers_[raw] = std::make_unique<CDocWatcher>(this, raw);
    return raw;
}

CChildFrame* CMainFrame::AddFrame(CStrataquillDoc* doc, CDocumentView* view) {
    (void)doc;
    auto* frame = new CChildFrame(this, view);
    // Listed before the window is shown and activated: the activation handler asks ActiveFrame,
    // which passes over windows missing from frames_.
    frames_.push_back(frame);
    SetHelpTopic(view->Widget(), view->IsPlotView() ? kPlotViewHelpTopic : kLogViewHelpTopic);
    // Maximizing or restoring a child window changes what the main title must show; the
    // title is set again once the window has finished its own change.
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { UpdateTitles(); });
    });
    mdi_->addSubWindow(frame);
    frame->showMaximized();
    mdi_->setActiveSubWindow(frame);
    // Only a log view has these signals. They tie its context menu, pointer and header selection
    // to the same commands and readouts that the main window uses.
    if (auto* lv = dynamic_cast<CStrataquillView*>(view)) {
        connect(lv, &CStrataquillView::commandRequested, this, &CMainFrame::ExecuteCommand);
        connect(lv, &CStrataquillView::cursorMoved, this, &CMainFrame::UpdateStatusReadouts);
        connect(lv, &CStrataquillView::selectionChanged, this, &CMainFrame::UpdateCommandUI);
    }
    SwitchMenus();
    UpdateTitles();
    UpdateCommandUI();
    return frame;
}

CStrataquillDoc* CMainFrame::NewDocument() {
    auto made = std::make_unique<CStrataquillDoc>();
    // Imports also come through here, so they use up numbers too. The first document is
    // "Strataquill1", and a number is not given again when its document closes.
    made->title = "Strataquill" + std::to_string(++untitledCount_);
    // Adopted before the reset, so that the watcher is already listening when the document
    // announces it.
    CStrataquillDoc* doc = AdoptDocument(std::move(made));
    doc->ResetToDefaults();  // also puts the depth slider back to 0
    // Starts as unmodified, so closing an untouched document asks nothing.
    doc->modified = false;
    AddFrame(doc, new CStrataquillView(doc));
    return doc;
}

// Returns the document now open for the path, or null when it cannot be read. A file that is
// already open is not read again: its first window is brought forward, and unsaved changes in it
// stay.
CStrataquillDoc* CMainFrame::OpenDocumentFile(const QString& pathIn) {
    // Made absolute so that "a.stv" and "./a.stv" compare equal below. The comparison itself is on
    // the exact text of the path.
    const QString path = QFileInfo(pathIn).absoluteFilePath();
    for (auto& d : docs_) {
        if (QString::fromStdString(d->header.fileName) == path) {
            auto frames = FramesOf(d.get());
            if (!frames.empty()) mdi_->setActiveSubWindow(frames.front());
            return d.get();
        }
    }
    auto made = std::make_unique<CStrataquillDoc>();
    std::string error;
    // Loads into a document that is not adopted yet. On failure it is simply dropped, with no
    // window, watcher or recent entry to undo.
    if (!LoadDocument(*made, path.toStdString(), error, &services_->Sink())) {
        services_->Sink().Warn(error);
        return nullptr;
    }
    WarnUnusableScales(*made, services_->Sink());
    CStrataquillDoc* doc = AdoptDocument(std::move(made));
    // Reading reset the document to its defaults, which puts the slider back to 0.
    SetSliderPosition(0);
    // Done by hand because the watcher, which does this on a reset, did not exist while the file
    // was being read.
    ReadSlider(false);
    AddFrame(doc, new CStrataquillView(doc));
    AddRecentFile(path);
    return doc;
}

// Returns true only when the file was written. Cancelling the file dialog counts as false, and
// that in turn stops a close that was waiting for the save.
bool CMainFrame::SaveDocument(CStrataquillDoc* doc, bool saveAs) {
    if (!doc) return false;
    QString path = QString::fromStdString(doc->header.fileName);
    if (saveAs || path.isEmpty()) {
        // An unnamed document is offered under its title, such as "Strataquill1.stv"; a named one
        // under its present path.
        QString suggested = path.isEmpty() ? QString::fromStdString(doc->title) + ".stv" : path;
        path = services_->GetSaveFileName("Save As", suggested, kDocumentFileFilter);
        if (path.isEmpty()) return false;
    }
    std::string error;
    // The qualifier is needed: without it the name would find this method instead of the function
    // that writes the file.
    if (!sq::SaveDocument(*doc, path.toStdString(), error)) {
        services_->Sink().Warn(error);
        return false;
    }
    // Reached only after a successful write, so a failed save leaves the history's saved mark
    // where it was.
    if (CUndoHistory* h = UndoHistoryOf(doc)) h->MarkSaved();
    AddRecentFile(QFileInfo(path).absoluteFilePath());
    UpdateTitles();
    return true;
}

// True means the caller may go on and discard the document: it was unmodified, was saved, or the
// user gave up the changes. Answering Yes and then cancelling the file dialog still gives false.
bool CMainFrame::SaveModified(CStrataquillDoc* doc) {
    if (!doc || !doc->modified) return true;
    switch (services_->AskSaveChanges(QString::fromStdString(doc->title))) {
    case SaveAnswer::Yes: return SaveDocument(doc, false);
    case SaveAnswer::No: return true;
    case SaveAnswer::Cancel: return false;
    }
    return false;
}

// Stops at the first refusal. Nothing has been closed by then, though documents saved earlier in
// the loop stay saved.
bool CMainFrame::SaveAllModified() {
    for (auto& d : docs_)
        if (!SaveModified(d.get())) return false;
    return true;
}

bool CMainFrame::CloseDocument(CStrataquillDoc* doc) {
    if (!doc || !SaveModified(doc)) return false;
    // FramesOf returns its own list, so the loop is not disturbed when a closing window is taken
    // out of frames_.
    for (CChildFrame* f : FramesOf(doc)) f->ForceClose();
    // The closing of the last window can already have destroyed the document through FrameClosed.
    // DestroyDocument only compares the pointer and uses it as a key, so a second call finds
    // nothing to remove.
    DestroyDocument(doc);
    return true;
}

void CMainFrame::DestroyDocument(CStrataquillDoc* doc) {
    // The watcher goes first, then the views let go, and the document is freed last, because the
    // first two steps still unregister observers from it.
    watchers_.erase(doc);
    for (CChildFrame* f : FramesOf(doc))
        if (f->View()) f->View()->DetachDocument();
    for (auto it = docs_.begin(); it != docs_.end(); ++it) {
        if (it->get() == doc) {
            docs_.erase(it);
            break;
        }
    }
    SwitchMenus();
    UpdateTitles();
    UpdateCommandUI();
}

// Decides whether a window may close and closes the windows that must go with it; the given frame
// itself is left to the caller. With one log view and two plots, closing a plot affects only that
// plot, while closing the log view asks once about saving and then closes both plots.
bool CMainFrame::CanCloseFrame(CChildFrame* frame) {
    CStrataquillDoc* doc = frame->Document();
    // A frame whose view has been detached has nothing to save.
    if (!doc) return true;
    auto frames = FramesOf(doc);
    const bool plot = frame->View() && frame->View()->IsPlotView();
    if (plot && frames.size() > 1) return true;  // a plot-view window closes alone
    // A log-view window (or the document's last window) closes the whole document.
    if (!SaveModified(doc)) return false;
    for (CChildFrame* f : frames)
        if (f != frame) f->ForceClose();
    return true;
}

void CMainFrame::FrameClosed(CChildFrame* frame, CStrataquillDoc* doc) {
    frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
    if (doc && FramesOf(doc).empty()) {
        bool known = false;
        // The document may already have left docs_ when its last window reports, as when
        // DestroyDocument ran first. The search keeps it from being destroyed twice.
        for (auto& d : docs_) known = known || d.get() == doc;
        if (known) DestroyDocument(doc);
    }
    SwitchMenus();
    UpdateTitles();
    UpdateCommandUI();
}

// Lists the windows in the order they were opened, which is also the order of the numbers in their
// titles. A window whose view is detached reports no document and is left out.
std::vector<CChildFrame*> CMainFrame::FramesOf(const CStrataquillDoc* doc) const {
    std::vector<CChildFrame*> out;
    for (CChildFrame* f : frames_)
        if (f->Document() == doc) out.push_back(f);
    return out;
}

CChildFrame* CMainFrame::ActiveFrame() const {
    auto* f = qobject_cast<CChildFrame*>(mdi_->activeSubWindow());
    // A window that is closing can still be the active one for the MDI area after FrameClosed has
    // removed it from frames_; the search keeps such a window out.
    if (f && std::find(frames_.begin(), frames_.end(), f) != frames_.end()) return f;
    // Without keyboard focus (tests, another application active) the MDI area reports no
    // active window; the current one is then the most recent frame.
    f = qobject_cast<CChildFrame*>(mdi_->currentSubWindow());
    if (f && std::find(frames_.begin(), frames_.end(), f) != frames_.end()) return f;
    return nullptr;
}

CDocumentView* CMainFrame::ActiveView() const {
    CChildFrame* f = ActiveFrame();
    return f ? f->View() : nullptr;
}

CStrataquillDoc* CMainFrame::ActiveDocument() const {
    CChildFrame* f = ActiveFrame();
    return f ? f->Document() : nullptr;
}

void CMainFrame::UpdateTitles() {
    // Every title carries Qt's "[*]" mark: the window shows "*" there while its
    // document has unsaved changes.
    for (auto& d : docs_) {
        auto frames = FramesOf(d.get());
        QString title = QString::fromStdString(d->title);
        for (size_t i = 0; i < frames.size(); ++i) {
            // Windows are numbered only when a document has several: one window shows
            // "Strataquill1", two show "Strataquill1:1" and "Strataquill1:2". When one of the two
            // closes, the next call drops the number again.
            QString t = (frames.size() > 1 ? QString("%1:%2").arg(title).arg(i + 1) : title) + "[*]";
            // Titles are set only when they differ, here and below, so that frequent calls cause
            // no needless change events and redrawing.
            if (frames[i]->windowTitle() != t) frames[i]->setWindowTitle(t);
            if (frames[i]->isWindowModified() != d->modified) frames[i]->setWindowModified(d->modified);
        }
    }
    // A maximized child window shows as "Strataquill - [name]". The MDI area adds
    // " - [name]" to the main title by itself unless the title already ends so; the
    // title is therefore always given whole.
    CChildFrame* active = ActiveFrame();
    const bool maximized = active && active->isMaximized();
    QString shown = !active     ? QString("Strataquill")
                    : maximized ? QString("Strataquill - [%1]").arg(active->windowTitle())
                                : QString("Strataquill - %1").arg(active->windowTitle());
    if (windowTitle() != shown) setWindowTitle(shown);
    // The main title contains the child's title and with it the "[*]" mark, so the main window
    // needs the same flag for its star. With no active window the flag is cleared.
    const bool modified = active && active->Document() && active->Document()->modified;
    if (isWindowModified() != modified) setWindowModified(modified);
}

void CMainFrame::OpenTraceProperties(CStrataquillDoc* doc) {
    CTraceTabDlg sheet(*doc, this);
    // The dialog's settings reach the document through Apply, which runs only after OK.
    if (sheet.exec() == QDialog::Accepted) sheet.Apply();
}

// ---- closing ----------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* e) {
    // All questions are asked before anything closes, so a Cancel on the last document leaves
    // every window in place.
    if (!SaveAllModified()) {
        e->ignore();
        return;
    }
    while (!docs_.empty()) {
        CStrataquillDoc* d = docs_.front().get();
        // The user has already answered for this document, perhaps with No. Without clearing the
        // flag CloseDocument would ask again, and a Cancel there would keep the document at the
        // front and the loop from ending.
        d->SetModified(false);
        CloseDocument(d);
    }
    e->accept();
}

// ---- dropped files ----------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
    QStringList paths;
    // Only local files are taken; web addresses among the dropped items are ignored.
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) paths << u.toLocalFile();
    e->acceptProposedAction();
    DropFiles(paths);
}

void CMainFrame::DropFiles(const QStringList& paths) {
    activateWindow();
    for (const QString& path : paths) {
        const QString upper = path.toUpper();
        const qsizetype k = upper.indexOf(".RD");
        // Files ending in ".RD", in either case, go to the raw data import and others are opened
        // as documents. For "LOG.rd" the size is 6 and k is 3, which equals 6 - 3.
        if (k >= 0 && k == upper.size() - 3) {
            if (FindUiCommand(ID_IMPORT_RD)) RunImport(ID_IMPORT_RD, path);
            else services_->Sink().Warn("Error: Raw data files cannot be imported by this version.");
        } else {
            OpenDocumentFile(path);
        }
    }
}

// ---- recent files -----------------------------------------------------------------------

void CMainFrame::LoadRecentFiles() {
    QSettings s("Ardelune", "Strataquill");
    s.beginGroup("Recent File List");
    recent_.clear();
    // The stored keys count from 1. Empty slots are skipped, so the files that remain close up
    // without gaps.
    for (int i = 1; i <= kRecentCount; ++i) {
        QString p = s.value(QString("File%1").arg(i)).toString();
        if (!p.isEmpty()) recent_ << p;
    }
    s.endGroup();
    RebuildRecentMenu();
}

void CMainFrame::SaveRecentFiles() const {
    QSettings s("Ardelune", "Strataquill");
    s.beginGroup("Recent File List");
    for (int i = 1; i <= kRecentCount; ++i) {
        if (i <= recent_.size()) s.setValue(QString("File%1").arg(i), recent_[i - 1]);
        else s.remove(QString("File%1").arg(i));
    }
    s.endGroup();
}

void CMainFrame::AddRecentFile(const QString& path) {
    // Removing the path first moves a known file to the front instead of listing it twice: A, B, C
    // with C opened again becomes C, A, B. Both callers pass absolute paths, which keeps equal
    // files equal here.
    recent_.removeAll(path);
    recent_.prepend(path);
    while (recent_.size() > kRecentCount) recent_.removeLast();
    // Stored at once rather than on exit, so the list survives a session that ends abruptly.
    SaveRecentFiles();
    RebuildRecentMenu();
}

// ---- status bar ---------------------------------------------------------------------------

QString CMainFrame::DepthReadout() const {
    double d = 0.0;
    CDocumentView* view = ActiveView();
    if (view && !view->IsPlotView()) {
        d = view->CursorDepth();
    } else if (view) {
        // The depth of the sample the plot view shows, on the trace it plots.
        CStrataquillDoc* doc = view->Document();
        const CTrace* trace = view->DepthTrace();
        // A plot view that names no trace falls back on the document's first one.
        if (!trace && doc) trace = doc->TraceAt(0);
        // In a plot view the slider position is a sample index. Past the end of the trace, or with
        // no trace at all, the depth stays 0 and the pane reads "D:    0.000".
        if (trace && sliderPosition_ >= 0 && static_cast<size_t>(sliderPosition_) < trace->SampleCount())
            d = trace->DepthAt(static_cast<size_t>(sliderPosition_));
    }
    return Readout("D: %8.3f", d);
}

QString CMainFrame::ValueReadout() const {
    CDocumentView* view = ActiveView();
    const bool logView = view && !view->IsPlotView();
    // Only a log view has a value under the pointer; a plot view, or no view, shows 0.
    const float v = logView ? view->CursorValue() : 0.0f;
    // A log view with no value under the pointer (header band, outside the trace's
    // data, a missing sample, no single trace selected) shows nothing, never the null
    // value.
    if (logView && IsNull(v)) return {};
    return Readout("V: %8.3f", double(v));
}

void CMainFrame::UpdateStatusReadouts() {
    // Can be called before the status bar exists. depthPane_ is created after valuePane_, so this
    // one test covers both.
    if (!depthPane_) return;
    QString d = DepthReadout(), v = ValueReadout();
    // This runs on each pointer move and four times a second from the timer; setting only changed
    // texts spares the labels a repaint.
    if (depthPane_->text() != d) depthPane_->setText(d);
    if (valuePane_->text() != v) valuePane_->setText(v);
}

// ---- windows --------------------------------------------------------------------------------

void CMainFrame::NewWindow() {
    CChildFrame* active = ActiveFrame();
    if (!active || !active->Document()) return;
    CStrataquillDoc* doc = active->Document();
    if (active->View()->IsPlotView()) {
        // Without a registered factory plot views cannot be made, and the command does nothing.
        if (!GetPlotViewFactory()) return;
        CDocumentView* view = GetPlotViewFactory()(*doc, nullptr);
        if (!view) return;
        AddFrame(doc, view);
        // The new plot takes over the plot mode of the window it was opened from.
        view->SetPlotMode(active->View()->PlotMode());
    } else {
        AddFrame(doc, new CStrataquillView(doc));
    }
}

void CMainFrame::TileWindows(bool horizontally) {
    // Minimized and hidden windows take no share of the area and keep their place.
    QList<QMdiSubWindow*> wins;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (!w->isMinimized() && w->isVisible()) wins << w;
    if (wins.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = static_cast<int>(wins.size());
    for (int i = 0; i < n; ++i) {
        // A maximized window has to return to its normal state before it can take a geometry of
        // its own.
        wins[i]->showNormal();
        // "Horizontally" gives full-width strips one above the other. Multiplying before dividing
        // keeps rounding from adding up: 700 pixels for three windows give tops of 0, 233 and 466
        // and heights of 233, with one pixel left over.
        QRect r = horizontally ? QRect(0, area.height() * i / n, area.width(), area.height() / n)
                               : QRect(area.width() * i / n, 0, area.width() / n, area.height());
        wins[i]->setGeometry(r);
    }
}

void CMainFrame::ArrangeIcons() {
    int x = 0;
    const int bottom = mdi_->viewport()->height();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isMinimized()) continue;
        QSize s = w->size();
        // Lines the minimized windows up along the bottom edge from the left, each starting where
        // the one before it ends.
        w->move(x, bottom - s.height());
        x += s.width();
    }
}

// The namespace is needed, since the plain name would call this method again without end.
QString CMainFrame::HelpFolder() const { return ui::HelpFolder(); }

void CMainFrame::ShowHelpTopics() {
    // The main window's topic, which leads to every other; else the contents.
    if (!OpenHelpTopic(kMainWindowHelpTopic)) OpenHelpPage(HelpContentsPage());
}

void CMainFrame::ShowActiveHelp() {
    // F1: the topic of the window with the focus (a log view, a plot view), else the
    // main window's.
    QWidget* at = QApplication::focusWidget();
    // With no focus, or with the focus in another top-level window, the active view stands in for
    // the focus widget; with no view either, the main window's topic is used.
    if (!at || at->window() != this) at = ActiveView() ? ActiveView()->Widget() : nullptr;
    const int topic = HelpTopicOf(at ? at : this);
    if (!OpenHelpTopic(topic)) ShowHelpTopics();
}

void CMainFrame::PrintActive(int id) {
    // Any id other than ID_FILE_PRINT opens the preview. The casts pick the kind of view, and
    // nothing happens when the active one is of neither kind.
    if (auto* plot = dynamic_cast<CCrossPlotView*>(ActiveView())) {
        if (id == ID_FILE_PRINT) plot->PrintWithDialog(*printer_);
        else plot->PrintPreview(*printer_);
        return;
    }
    auto* view = dynamic_cast<CStrataquillView*>(ActiveView());
    if (!view) return;
    if (id == ID_FILE_PRINT) view->PrintWithDialog(*printer_);
    else view->PrintPreview(*printer_);
}

void CMainFrame::PrintActiveToFile() {
    CDocumentView* active = ActiveView();
    auto* plot = dynamic_cast<CCrossPlotView*>(active);
    auto* view = dynamic_cast<CStrataquillView*>(active);
    if (!plot && !view) return;
    QString suggested = active->Document() ? QString::fromStdString(active->Document()->header.fileName) : QString();
    // Drops the folder and the last suffix only: "/logs/well.7.stv" gives "well.7", offered as
    // "well.7.pdf".
    suggested = QFileInfo(suggested).completeBaseName();
    if (suggested.isEmpty()) suggested = "Strataquill";
    const QString path = services_->GetSaveFileName("Print to File", suggested + ".pdf", "PDF files (*.pdf)");
    if (path.isEmpty()) return;
    // The file uses the paper size of the session's printer, so it follows the print setup.
    const QPageSize::PageSizeId paper = printer_ ? printer_->pageLayout().pageSize().id() : QPageSize::Letter;
    bool written = false;
    if (view) {
        written = view->PrintToPdf(path, nullptr, paper);
    } else {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        // A plot takes the printer's whole page layout, with orientation and margins, while a log
        // view is given only the paper size and builds the standard layout for it.
        pdf.setPageLayout(printer_ ? printer_->pageLayout() : StandardPageLayout(paper));
        written = plot->PrintOn(pdf);
    }
    if (!written) services_->Sink().Warn("Error: The file " + path.toStdString() + " could not be written.");
}

}  // namespace sq::ui
