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
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWhatsThis>
#include <cstdio>

#include "display/AboutBox.h"
#include "display/ChildFrame.h"
#include "display/CrossPlotView.h"
#include "display/CommandIds.h"
#include "display/CommandRegistry.h"
#include "display/DocumentView.h"
#include "display/LogView.h"
#include "display/QtClipboard.h"
#include "display/TraceTabDlg.h"
#include "document/DocumentFile.h"
#include "document/StrataquillDoc.h"
#include "processing/Method.h"

namespace sq::ui {

namespace {

PlotViewFactory& PlotFactory() {
    static PlotViewFactory f;
    return f;
}

const char* kIdleText = "Press F1 for help; Left click header to select; Right click for menu.";
const char* kFileFilter = "Strataquill Files (*.stv)";

QString Readout(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return QString::fromLatin1(buf);
}

}  // namespace

void SetPlotViewFactory(PlotViewFactory factory) { PlotFactory() = std::move(factory); }
const PlotViewFactory& GetPlotViewFactory() { return PlotFactory(); }

// Follows one document for the main frame: a reset of the document resets the depth
// slider, and every change refreshes the enabled state of the commands.
class CDocWatcher : public CDocObserver {
public:
    CDocWatcher(CMainFrame* frame, CStrataquillDoc* doc) : frame_(frame), doc_(doc) { doc_->AddObserver(this); }
    ~CDocWatcher() override { doc_->RemoveObserver(this); }
    void OnDocumentUpdate(int) override { frame_->UpdateCommandUI(); }
    void OnResetToDefaults() override {
        frame_->SetSliderPosition(0);
        frame_->ReadSlider(false);
    }

private:
    CMainFrame* frame_;
    CStrataquillDoc* doc_;
};

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    services_ = std::make_unique<CDialogServices>(this);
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
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        SwitchMenus();
        UpdateTitles();
        UpdateCommandUI();
        UpdateStatusReadouts();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::UpdateCommandUI);

    repeatDelay_.setSingleShot(true);
    repeatDelay_.setInterval(1000);
    repeatTimer_.setInterval(125);
    connect(&repeatDelay_, &QTimer::timeout, this, [this] {
        QToolButton* b = repeatForward_ ? stepForward_ : stepBack_;
        if (b->isDown()) repeatTimer_.start();
    });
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

CMainFrame::~CMainFrame() {
    idleTimer_.stop();
    disconnect(mdi_, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    for (CChildFrame* f : frames_)
        if (f->View()) f->View()->DetachDocument();
    watchers_.clear();
}

void CMainFrame::SetServices(std::unique_ptr<CUiServices> services) {
    if (services) services_ = std::move(services);
}

// ---- actions and menus ---------------------------------------------------------------

QAction* CMainFrame::MakeAction(int id, const QString& menuText) {
    // The menu text carries its accelerator after a tab: "&New\tCtrl+N".
    QString text = menuText.section('\t', 0, 0);
    auto* a = new QAction(text, this);
    a->setProperty("command", id);
    a->setProperty("menuText", menuText);
    connect(a, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    actions_[id] = a;
    return a;
}

QAction* CMainFrame::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::CreateActions() {
    struct Item {
        int id;
        const char* text;
    };
    static const Item items[] = {
        {ID_FILE_NEW, "&New\tCtrl+N"},
        {ID_FILE_OPEN, "&Open...\tCtrl+O"},
        {ID_FILE_CLOSE, "&Close"},
        {ID_FILE_SAVE, "&Save\tCtrl+S"},
        {ID_FILE_SAVE_AS, "Save &As..."},
        {ID_IMPORT_RD, "&RD File"},
        {ID_IMPORT_TEXT, "Te&xt File"},
        {ID_IMPORT_LAS, "&LAS File"},
        {ID_IMPORT_CLP_SONIC, "MSI &CLP Sonic"},
        {ID_EXPORT_WELLCAD, "&WellCAD File"},
        {ID_EXPORT_TEXT, "Te&xt File"},
        {ID_EXPORT_LAS, "&LAS File"},
        {ID_EXPORT_IMAGE_ASCII, "&ASCII"},
        {ID_EXPORT_IMAGE_SEG2, "SEG-2"},
        {ID_FILE_PRINT, "&Print...\tCtrl+P"},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
        {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
        {ID_FILE_PRINT_TO_FILE, "Print to F&ile"},
        {ID_APP_EXIT, "E&xit"},
        {ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
        {ID_EDIT_CUT, "Cu&t\tCtrl+X"},
        {ID_EDIT_COPY, "&Copy\tCtrl+C"},
        {ID_EDIT_PASTE, "&Paste\tCtrl+V"},
        {ID_EDIT_DELETE, "&Delete"},
        {ID_TRACE_PROPERTIES, "Trace &Properties"},
        {ID_TEMPLATES, "T&emplates"},
        {ID_CREATE_EDIT_LOG, "Create/Edit &Log"},
        {ID_DEPTH_SHIFT, "Depth &Shift Trace"},
        {ID_FILTER_TRACE, "&Filter Trace"},
        {ID_FORMULA_LOG, "Fo&rmula Log"},
        {ID_DEPTH_CUTOFF, "&Depth Cutoff"},
        {ID_UNIT_CONVERSIONS, "&Unit Conversions"},
        {ID_DEPTH_MERGE, "Depth &Merge Logs"},
        {ID_BH_VOLUMETRIC, "BH &Volumetric Calculations"},
        {ID_NORMAL_RES_CORR, "Normal Resistivity &BH Corrections"},
        {ID_SALINITY, "&Salinity"},
        {ID_DENSITY_COMP, "&Density Compensation"},
        {ID_GAMMA_CALIBRATION, "&Gamma Calibration"},
        {ID_LITHOLOGY, "&Lithology (Z/A Ratio)"},
        {ID_FIRST_ARRIVAL, "First &Arrival (Wave View)"},
        {ID_VELOCITY_ARRIVAL, "&Velocity from Arrival Times"},
        {ID_FLUID_VELOCITY, "&Fluid Velocity"},
        {ID_MODE_VELOCITY, "&Mode Velocity"},
        {ID_FREQUENCY_CONTENT, "Fre&quency Content"},
        {ID_AMPLITUDE, "Ampli&tude"},
        {ID_SHEAR_VELOCITY, "&Shear Velocity"},
        {ID_STONELEY_DENSITY, "&Density"},
        {ID_SHEAR_AND_DENSITY, "Shear &and Density"},
        {ID_CEMENT_BOND, "&Cement Bond Log"},
        {ID_MECHANICAL_PROPS, "Mechanical &Properties"},
        {ID_SPECTRUM_VIEW, "&Process/Calibrate (Spectrum View)"},
        {ID_ENERGY_WINDOWS, "&Add/Edit Windows"},
        {ID_WINDOWED_MODEL, "Add/Edit &Windowed Calibration Model"},
        {ID_SPECTRUM_MODEL, "Add/Edit &Spectrum Calibration Model"},
        {ID_SPECTRAL_BH_CORR, "&Borehole Corrections"},
        {ID_TRANSMISSIVITY, "&Transmissivity and Storage"},
        {ID_CROSS_PLOT, "&Cross Plot"},
        {ID_GRAPHICAL_MODEL, "&Graphical Model"},
        {ID_EQUATION_MODEL, "&Equation Model"},
        {ID_PRINCIPAL_COMPONENTS, "&Principal Components"},
        {ID_VIEW_TOOLBAR, "&Toolbar"},
        {ID_VIEW_STATUS_BAR, "&Status Bar"},
        {ID_WINDOW_NEW, "&New Window"},
        {ID_WINDOW_CASCADE, "&Cascade"},
        {ID_WINDOW_TILE_HORZ, "Tile &Horizontally"},
        {ID_WINDOW_TILE_VERT, "Tile &Vertically"},
        {ID_WINDOW_ARRANGE, "&Arrange Icons"},
        {ID_HELP_FINDER, "&Help Topics"},
        {ID_APP_ABOUT, "&About Strataquill..."},
        {ID_CONTEXT_HELP, "Context Help\tShift+F1"},
        {ID_HELP, "Help\tF1"},
        {ID_NEXT_PANE, "Next Window\tF6"},
        {ID_PREV_PANE, "Previous Window\tShift+F6"},
        {ID_STEP_BACK, "Step Back"},
        {ID_STEP_FORWARD, "Step Forward"},
    };
    for (const Item& it : items) MakeAction(it.id, QString::fromUtf8(it.text));

    // Accelerator table.
    auto keys = [this](int id, std::initializer_list<QKeySequence> seqs) {
        QAction* a = Action(id);
        a->setShortcuts(QList<QKeySequence>(seqs));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);  // keys work while the action is in no visible menu
    };
    keys(ID_EDIT_COPY, {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Insert")});
    keys(ID_FILE_NEW, {QKeySequence("Ctrl+N")});
    keys(ID_FILE_OPEN, {QKeySequence("Ctrl+O")});
    keys(ID_FILE_PRINT, {QKeySequence("Ctrl+P")});
    keys(ID_FILE_SAVE, {QKeySequence("Ctrl+S")});
    keys(ID_EDIT_PASTE, {QKeySequence("Ctrl+V"), QKeySequence("Shift+Insert")});
    keys(ID_EDIT_UNDO, {QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")});
    keys(ID_EDIT_DELETE, {QKeySequence(Qt::Key_Delete)});
    keys(ID_EDIT_CUT, {QKeySequence("Ctrl+X"), QKeySequence("Shift+Delete")});
    keys(ID_HELP, {QKeySequence(Qt::Key_F1)});
    keys(ID_CONTEXT_HELP, {QKeySequence("Shift+F1")});
    keys(ID_NEXT_PANE, {QKeySequence(Qt::Key_F6)});
    keys(ID_PREV_PANE, {QKeySequence("Shift+F6")});

    Action(ID_TRACE_PROPERTIES)->setStatusTip("Modify the current plotting parameters");
    Action(ID_VIEW_TOOLBAR)->setCheckable(true);
    Action(ID_VIEW_STATUS_BAR)->setCheckable(true);
    Action(ID_VIEW_TOOLBAR)->setChecked(true);
    Action(ID_VIEW_STATUS_BAR)->setChecked(true);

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

    for (int i = 0; i < kRecentCount; ++i) {
        auto* a = new QAction(this);
        a->setProperty("command", ID_FILE_MRU_FILE1 + i);
        connect(a, &QAction::triggered, this, [this, i] {
            if (i >= recent_.size()) return;
            QString path = recent_[i];
            if (!OpenDocumentFile(path)) {
                recent_.removeAll(path);
                SaveRecentFiles();
                RebuildRecentMenu();
            }
        });
        recentActions_.push_back(a);
    }
    auto* placeholder = MakeAction(ID_FILE_MRU_FILE1, "Recent File");
    placeholder->setEnabled(false);
}

void CMainFrame::CreateMenus() {
    auto importMenu = [this](QMenu* file) {
        QMenu* m = file->addMenu("&Import");
        for (int id : {ID_IMPORT_RD, ID_IMPORT_TEXT, ID_IMPORT_LAS, ID_IMPORT_CLP_SONIC}) m->addAction(Action(id));
    };
    auto viewMenu = [this]() {
        auto* m = new QMenu("&View", this);
        m->addAction(Action(ID_VIEW_TOOLBAR));
        m->addAction(Action(ID_VIEW_STATUS_BAR));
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
        recentMenuNoDoc_ = file;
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
        for (int id : {ID_EDIT_UNDO}) edit->addAction(Action(id));
        edit->addSeparator();
        for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE}) edit->addAction(Action(id));
        edit->addSeparator();
        edit->addAction(Action(ID_TRACE_PROPERTIES));
        edit->addAction(Action(ID_TEMPLATES));

        auto* process = new QMenu("&Process", this);
        auto group = [&](const char* title, std::initializer_list<int> ids) {
            QMenu* m = process->addMenu(title);
            for (int id : ids) m->addAction(Action(id));
        };
        group("&Trace Tools", {ID_CREATE_EDIT_LOG, ID_DEPTH_SHIFT, ID_FILTER_TRACE, ID_FORMULA_LOG, ID_DEPTH_CUTOFF,
                               ID_UNIT_CONVERSIONS, ID_DEPTH_MERGE});
        group("&Common Logs", {ID_BH_VOLUMETRIC, ID_NORMAL_RES_CORR, ID_SALINITY, ID_DENSITY_COMP,
                               ID_GAMMA_CALIBRATION, ID_LITHOLOGY});
        group("&Sonic Logs", {ID_FIRST_ARRIVAL, ID_VELOCITY_ARRIVAL, ID_FLUID_VELOCITY, ID_MODE_VELOCITY,
                              ID_FREQUENCY_CONTENT, ID_AMPLITUDE, ID_SHEAR_VELOCITY, ID_STONELEY_DENSITY,
                              ID_SHEAR_AND_DENSITY, ID_CEMENT_BOND, ID_MECHANICAL_PROPS});
        group("S&pectral Gamma Logs", {ID_SPECTRUM_VIEW, ID_ENERGY_WINDOWS, ID_WINDOWED_MODEL, ID_SPECTRUM_MODEL,
                                       ID_SPECTRAL_BH_CORR});
        group("F&low Logs", {ID_TRANSMISSIVITY});
        group("Formation &Evaluation", {ID_CROSS_PLOT, ID_GRAPHICAL_MODEL, ID_EQUATION_MODEL,
                                        ID_PRINCIPAL_COMPONENTS});

        auto* window = new QMenu("&Window", this);
        for (int id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT, ID_WINDOW_ARRANGE})
            window->addAction(Action(id));
        // The open windows follow the arrangement commands, the active one checked.
        connect(window, &QMenu::aboutToShow, this, [this, window] {
            for (QAction* a : window->actions())
                if (a->property("windowEntry").toBool()) {
                    window->removeAction(a);
                    a->deleteLater();
                }
            QAction* sep = window->addSeparator();
            sep->setProperty("windowEntry", true);
            int n = 0;
            for (CChildFrame* f : frames_) {
                QAction* a = window->addAction(QString("&%1 %2").arg(++n).arg(f->windowTitle()));
                a->setProperty("windowEntry", true);
                a->setCheckable(true);
                a->setChecked(f == ActiveFrame());
                connect(a, &QAction::triggered, this, [this, f] {
                    if (std::find(frames_.begin(), frames_.end(), f) != frames_.end()) mdi_->setActiveSubWindow(f);
                });
            }
        });
        docMenus_ = {file, edit, process, viewMenu(), window, helpMenu()};
    }
    RebuildRecentMenu();
}

void CMainFrame::SwitchMenus() {
    const bool wantDoc = ActiveDocument() != nullptr;
    if (wantDoc == hasDocMenus_ && !menuBar()->actions().isEmpty()) return;
    hasDocMenus_ = wantDoc;
    menuBar()->clear();
    for (QMenu* m : wantDoc ? docMenus_ : noDocMenus_) menuBar()->addMenu(m);
}

void CMainFrame::RebuildRecentMenu() {
    for (QMenu* file : {recentMenuNoDoc_, recentMenuDoc_}) {
        if (!file) continue;
        // The recent-file entries sit just before the separator marked "recentEnd".
        QAction* end = nullptr;
        for (QAction* a : file->actions())
            if (a->property("recentEnd").toBool()) end = a;
        for (QAction* a : recentActions_) file->removeAction(a);
        file->removeAction(Action(ID_FILE_MRU_FILE1));
        if (recent_.isEmpty()) {
            file->insertAction(end, Action(ID_FILE_MRU_FILE1));
            continue;
        }
        for (int i = 0; i < recent_.size() && i < kRecentCount; ++i) file->insertAction(end, recentActions_[i]);
    }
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
    connect(stepBack_, &QToolButton::released, this, &CMainFrame::OnStepReleased);
    connect(stepForward_, &QToolButton::released, this, &CMainFrame::OnStepReleased);
    // Dragging tells the plot views at every move; the end of a drag only re-reads.
    connect(slider_, &QSlider::sliderMoved, this, [this](int) { ReadSlider(true); });
    connect(slider_, &QSlider::sliderReleased, this, [this] { ReadSlider(false); });
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            QTimer::singleShot(0, this, [this] { ReadSlider(true); });
    });
    connect(Action(ID_VIEW_TOOLBAR), &QAction::toggled, tb, &QToolBar::setVisible);
}

void CMainFrame::CreateStatusBar() {
    idleLabel_ = new QLabel(kIdleText, this);
    idleLabel_->setObjectName("IdleText");
    statusBar()->addWidget(idleLabel_, 1);
    valuePane_ = new QLabel(this);
    valuePane_->setObjectName("ValuePane");
    depthPane_ = new QLabel(this);
    depthPane_->setObjectName("DepthPane");
    QFont mono("Liberation Mono");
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

void CMainFrame::ExecuteCommand(int id) {
    UpdateCommandUI();
    if (QAction* a = Action(id); a && !a->isEnabled()) return;
    CStrataquillDoc* doc = ActiveDocument();
    CMessageSink& sink = services_->Sink();
    switch (id) {
    case ID_FILE_NEW: NewDocument(); break;
    case ID_FILE_OPEN: {
        QString path = services_->GetOpenFileName("Open", kFileFilter);
        if (!path.isEmpty()) OpenDocumentFile(path);
        break;
    }
    case ID_FILE_CLOSE:
        if (doc) CloseDocument(doc);
        break;
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        if (doc) SaveDocument(doc, id == ID_FILE_SAVE_AS);
        break;
    case ID_APP_EXIT: close(); break;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE: {
        if (!doc) break;
        CQtClipboardPort clip;
        if (id == ID_EDIT_CUT) doc->Cut(clip, sink);
        else if (id == ID_EDIT_COPY) doc->Copy(clip, sink);
        else doc->Paste(clip, sink);
        break;
    }
    case ID_EDIT_DELETE:
        if (doc) doc->DeleteSelected();
        break;
    case ID_TRACE_PROPERTIES:
        if (doc) OpenTraceProperties(doc);
        break;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW: PrintActive(id); break;
    case ID_FILE_PRINT_SETUP: {
        QPageSetupDialog dlg(printer_.get(), this);
        dlg.exec();
        break;
    }
    case ID_VIEW_TOOLBAR:
    case ID_VIEW_STATUS_BAR: break;  // the checkable actions toggle the bars
    case ID_WINDOW_NEW: NewWindow(); break;
    case ID_WINDOW_CASCADE: mdi_->cascadeSubWindows(); break;
    case ID_WINDOW_TILE_HORZ: TileWindows(true); break;
    case ID_WINDOW_TILE_VERT: TileWindows(false); break;
    case ID_WINDOW_ARRANGE: ArrangeIcons(); break;
    case ID_NEXT_PANE: mdi_->activateNextSubWindow(); break;
    case ID_PREV_PANE: mdi_->activatePreviousSubWindow(); break;
    case ID_HELP:
    case ID_HELP_FINDER: ShowHelpTopics(); break;
    case ID_CONTEXT_HELP: QWhatsThis::enterWhatsThisMode(); break;
    case ID_APP_ABOUT: {
        CAboutBox box(this);
        box.exec();
        break;
    }
    case ID_STEP_BACK: Step(false); break;
    case ID_STEP_FORWARD: Step(true); break;
    default:
        if (IsImportCommand(id)) RunImport(id, QString());
        else if (PlotModeOfCommand(id) >= 0) RunPlotCommand(PlotModeOfCommand(id));
        else RunRegisteredCommand(id);
        break;
    }
    UpdateCommandUI();
}

void CMainFrame::RunRegisteredCommand(int id) {
    const CommandHandler* h = FindUiCommand(id);
    CStrataquillDoc* doc = ActiveDocument();
    if (!h || !doc) return;
    CCommandContext ctx{this, doc, &services_->Sink(), QString()};
    (*h)(ctx);
}

CStrataquillDoc* CMainFrame::RunImport(int id, const QString& path) {
    const CommandHandler* h = FindUiCommand(id);
    if (!h) return nullptr;
    CStrataquillDoc* doc = NewDocument();
    CCommandContext ctx{this, doc, &services_->Sink(), path};
    bool ok = (*h)(ctx);
    // The handler may have closed windows; look the document up again.
    bool alive = false;
    for (auto& d : docs_) alive = alive || d.get() == doc;
    if (!alive) return nullptr;
    if (!ok) {
        doc->SetModified(false);
        CloseDocument(doc);
        return nullptr;
    }
    doc->PositionViews();
    doc->UpdateAllViews(kHintRedraw);
    UpdateTitles();
    return doc;
}

void CMainFrame::UpdateCommandUI() {
    CStrataquillDoc* doc = ActiveDocument();
    CDocumentView* view = ActiveView();
    const bool logView = view && !view->IsPlotView();
    const int selected = doc ? doc->SelectedCount() : 0;
    for (auto& [id, a] : actions_) {
        bool on = false;
        switch (id) {
        case ID_FILE_NEW:
        case ID_FILE_OPEN:
        case ID_FILE_PRINT_SETUP:
        case ID_APP_EXIT:
        case ID_VIEW_TOOLBAR:
        case ID_VIEW_STATUS_BAR:
        case ID_APP_ABOUT:
        case ID_CONTEXT_HELP:
        case ID_STEP_BACK:
        case ID_STEP_FORWARD: on = true; break;
        case ID_HELP:
        case ID_HELP_FINDER: on = !HelpFolder().isEmpty(); break;
        case ID_FILE_MRU_FILE1: on = false; break;  // the "Recent File" placeholder
        case ID_FILE_CLOSE:
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS:
        case ID_WINDOW_NEW:
        case ID_WINDOW_CASCADE:
        case ID_WINDOW_TILE_HORZ:
        case ID_WINDOW_TILE_VERT:
        case ID_WINDOW_ARRANGE:
        case ID_NEXT_PANE:
        case ID_PREV_PANE: on = doc != nullptr; break;
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
        case ID_EDIT_DELETE: on = doc && selected > 0; break;
        case ID_EDIT_PASTE: on = doc && ClipboardHasTraceData(); break;
        case ID_TRACE_PROPERTIES: on = doc != nullptr; break;
        case ID_FILE_PRINT:
        case ID_FILE_PRINT_PREVIEW: on = logView; break;
        case ID_EDIT_UNDO:
        case ID_EXPORT_IMAGE_SEG2:
        case ID_LITHOLOGY:
        case ID_FILE_PRINT_TO_FILE: on = false; break;
        default:
            if (IsImportCommand(id)) on = FindUiCommand(id) != nullptr;
            else if (PlotModeOfCommand(id) >= 0) on = doc && GetPlotViewFactory() != nullptr;
            else {
                // A method's command also follows the method's own rule.
                const CMethod* method = FindMethodByCommand(id);
                on = doc && FindUiCommand(id) != nullptr && (!method || method->CanRun(doc));
            }
            break;
        }
        a->setEnabled(on);
    }
}

// ---- documents -------------------------------------------------------------------------

CStrataquillDoc* CMainFrame::AdoptDocument(std::unique_ptr<CStrataquillDoc> doc) {
    CStrataquillDoc* raw = doc.get();
    docs_.push_back(std::move(doc));
    watchers_[raw] = std::make_unique<CDocWatcher>(this, raw);
    return raw;
}

CChildFrame* CMainFrame::AddFrame(CStrataquillDoc* doc, CDocumentView* view) {
    (void)doc;
    auto* frame = new CChildFrame(this, view);
    frames_.push_back(frame);
    // Maximizing or restoring a child window changes what the main title must show; the
    // title is set again once the window has finished its own change.
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { UpdateTitles(); });
    });
    mdi_->addSubWindow(frame);
    frame->showMaximized();
    mdi_->setActiveSubWindow(frame);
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
    made->title = "Strataquill" + std::to_string(++untitledCount_);
    CStrataquillDoc* doc = AdoptDocument(std::move(made));
    doc->ResetToDefaults();  // also puts the depth slider back to 0
    doc->modified = false;
    AddFrame(doc, new CStrataquillView(doc));
    return doc;
}

CStrataquillDoc* CMainFrame::OpenDocumentFile(const QString& pathIn) {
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
    if (!LoadDocument(*made, path.toStdString(), error)) {
        services_->Sink().Warn(error);
        return nullptr;
    }
    CStrataquillDoc* doc = AdoptDocument(std::move(made));
    // Reading reset the document to its defaults, which puts the slider back to 0.
    SetSliderPosition(0);
    ReadSlider(false);
    AddFrame(doc, new CStrataquillView(doc));
    AddRecentFile(path);
    return doc;
}

bool CMainFrame::SaveDocument(CStrataquillDoc* doc, bool saveAs) {
    if (!doc) return false;
    QString path = QString::fromStdString(doc->header.fileName);
    if (saveAs || path.isEmpty()) {
        QString suggested = path.isEmpty() ? QString::fromStdString(doc->title) + ".stv" : path;
        path = services_->GetSaveFileName("Save As", suggested, kFileFilter);
        if (path.isEmpty()) return false;
    }
    std::string error;
    if (!sq::SaveDocument(*doc, path.toStdString(), error)) {
        services_->Sink().Warn(error);
        return false;
    }
    AddRecentFile(QFileInfo(path).absoluteFilePath());
    UpdateTitles();
    return true;
}

bool CMainFrame::SaveModified(CStrataquillDoc* doc) {
    if (!doc || !doc->modified) return true;
    switch (services_->AskSaveChanges(QString::fromStdString(doc->title))) {
    case SaveAnswer::Yes: return SaveDocument(doc, false);
    case SaveAnswer::No: return true;
    case SaveAnswer::Cancel: return false;
    }
    return false;
}

bool CMainFrame::SaveAllModified() {
    for (auto& d : docs_)
        if (!SaveModified(d.get())) return false;
    return true;
}

bool CMainFrame::CloseDocument(CStrataquillDoc* doc) {
    if (!doc || !SaveModified(doc)) return false;
    for (CChildFrame* f : FramesOf(doc)) f->ForceClose();
    DestroyDocument(doc);
    return true;
}

void CMainFrame::DestroyDocument(CStrataquillDoc* doc) {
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

bool CMainFrame::CanCloseFrame(CChildFrame* frame) {
    CStrataquillDoc* doc = frame->Document();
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
        for (auto& d : docs_) known = known || d.get() == doc;
        if (known) DestroyDocument(doc);
    }
    SwitchMenus();
    UpdateTitles();
    UpdateCommandUI();
}

std::vector<CChildFrame*> CMainFrame::FramesOf(const CStrataquillDoc* doc) const {
    std::vector<CChildFrame*> out;
    for (CChildFrame* f : frames_)
        if (f->Document() == doc) out.push_back(f);
    return out;
}

CChildFrame* CMainFrame::ActiveFrame() const {
    auto* f = qobject_cast<CChildFrame*>(mdi_->activeSubWindow());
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
    for (auto& d : docs_) {
        auto frames = FramesOf(d.get());
        QString title = QString::fromStdString(d->title);
        for (size_t i = 0; i < frames.size(); ++i) {
            QString t = frames.size() > 1 ? QString("%1:%2").arg(title).arg(i + 1) : title;
            if (frames[i]->windowTitle() != t) frames[i]->setWindowTitle(t);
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
}

void CMainFrame::OpenTraceProperties(CStrataquillDoc* doc) {
    CTraceTabDlg sheet(*doc, this);
    if (sheet.exec() == QDialog::Accepted) sheet.Apply();
}

// ---- closing ----------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* e) {
    if (!SaveAllModified()) {
        e->ignore();
        return;
    }
    while (!docs_.empty()) {
        CStrataquillDoc* d = docs_.front().get();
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
    recent_.removeAll(path);
    recent_.prepend(path);
    while (recent_.size() > kRecentCount) recent_.removeLast();
    SaveRecentFiles();
    RebuildRecentMenu();
}

// ---- plot views and the depth slider ------------------------------------------------------

CDocumentView* CMainFrame::OpenPlotWindow(int mode) {
    CStrataquillDoc* doc = ActiveDocument();
    if (!doc || !GetPlotViewFactory()) {
        services_->Sink().Warn("Command failed.");
        return nullptr;
    }
    CDocumentView* view = GetPlotViewFactory()(*doc, nullptr);
    if (!view) return nullptr;
    AddFrame(doc, view);
    view->SetPlotMode(mode);
    int n = doc->TraceCount() > 0 ? static_cast<int>(doc->TraceAt(0)->SampleCount()) - 1 : 0;
    sliderMax_ = n < 0 ? 0 : n;
    slider_->setRange(0, sliderMax_);
    return view;
}

void CMainFrame::RunPlotCommand(int mode) {
    CStrataquillDoc* doc = ActiveDocument();
    if (!doc) return;
    if (mode == 3)
        services_->Sink().Warn(
            "Notice: This is a beta release of the spectral gamma module and should be used for testing only!");
    if (mode == 5)
        services_->Sink().Warn("Notice: This is a beta release of the flow module and should be used for testing only!");
    CDocumentView* view = nullptr;
    for (CChildFrame* f : FramesOf(doc))
        if (f->View() && f->View()->IsPlotView() && f->View()->PlotMode() == mode) {
            view = f->View();
            mdi_->setActiveSubWindow(f);
        }
    if (!view) view = OpenPlotWindow(mode);
    if (!view) return;
    if (view->StartMode()) {
        doc->UpdateAllViews(kHintSliderOrMode);
    } else {
        for (CChildFrame* f : FramesOf(doc))
            if (f->View() == view) f->ForceClose();
    }
}

void CMainFrame::SetSliderPosition(int i) {
    sliderPosition_ = i;
    const QSignalBlocker block(slider_);
    slider_->setValue(i);
}

void CMainFrame::ReadSlider(bool notify) {
    sliderPosition_ = slider_->value();
    if (notify)
        if (CStrataquillDoc* doc = ActiveDocument()) doc->NotifySliderPosition(sliderPosition_);
    UpdateStatusReadouts();
}

void CMainFrame::Step(bool forward) {
    const int p = slider_->value();
    if (forward && p < sliderMax_) SetSliderPosition(p + 1);
    if (!forward && p > 0) SetSliderPosition(p - 1);
    ReadSlider(true);
}

void CMainFrame::OnStepPressed(bool forward) {
    repeatForward_ = forward;
    repeatTimer_.stop();
    Step(forward);
    repeatDelay_.start();
}

void CMainFrame::OnStepReleased() {
    repeatDelay_.stop();
    repeatTimer_.stop();
}

// ---- status bar ---------------------------------------------------------------------------

QString CMainFrame::DepthReadout() const {
    double d = 0.0;
    CDocumentView* view = ActiveView();
    if (view && !view->IsPlotView()) {
        d = view->CursorDepth();
    } else if (view) {
        CStrataquillDoc* doc = view->Document();
        if (doc && doc->TraceCount() > 0 && sliderPosition_ >= 0 &&
            static_cast<size_t>(sliderPosition_) < doc->TraceAt(0)->SampleCount())
            d = doc->TraceAt(0)->DepthAt(static_cast<size_t>(sliderPosition_));
    }
    return Readout("D: %8.3f", d);
}

QString CMainFrame::ValueReadout() const {
    CDocumentView* view = ActiveView();
    double v = (view && !view->IsPlotView()) ? view->CursorValue() : 0.0;
    return Readout("V: %8.3f", v);
}

void CMainFrame::UpdateStatusReadouts() {
    if (!depthPane_) return;
    QString d = DepthReadout(), v = ValueReadout();
    if (depthPane_->text() != d) depthPane_->setText(d);
    if (valuePane_->text() != v) valuePane_->setText(v);
}

// ---- windows --------------------------------------------------------------------------------

void CMainFrame::NewWindow() {
    CChildFrame* active = ActiveFrame();
    if (!active || !active->Document()) return;
    CStrataquillDoc* doc = active->Document();
    if (active->View()->IsPlotView()) {
        if (!GetPlotViewFactory()) return;
        CDocumentView* view = GetPlotViewFactory()(*doc, nullptr);
        if (!view) return;
        AddFrame(doc, view);
        view->SetPlotMode(active->View()->PlotMode());
    } else {
        AddFrame(doc, new CStrataquillView(doc));
    }
}

void CMainFrame::TileWindows(bool horizontally) {
    QList<QMdiSubWindow*> wins;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (!w->isMinimized() && w->isVisible()) wins << w;
    if (wins.isEmpty()) return;
    const QRect area = mdi_->viewport()->rect();
    const int n = static_cast<int>(wins.size());
    for (int i = 0; i < n; ++i) {
        wins[i]->showNormal();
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
        w->move(x, bottom - s.height());
        x += s.width();
    }
}

QString CMainFrame::HelpFolder() const {
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& rel : {QString("help"), QString("../share/strataquill/help"), QString("../doc/help")}) {
        QDir d(app + "/" + rel);
        if (d.exists("index.html")) return d.absolutePath();
    }
    return {};
}

void CMainFrame::ShowHelpTopics() {
    QString folder = HelpFolder();
    if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder + "/index.html"));
}

void CMainFrame::PrintActive(int id) {
    if (auto* plot = dynamic_cast<CCrossPlotView*>(ActiveView())) {
        if (id == ID_FILE_PRINT) plot->FilePrint();
        else plot->FilePrintPreview();
        return;
    }
    auto* view = dynamic_cast<CStrataquillView*>(ActiveView());
    if (!view) return;
    if (id == ID_FILE_PRINT) view->PrintWithDialog(*printer_);
    else view->PrintPreview(*printer_);
}

}  // namespace sq::ui
