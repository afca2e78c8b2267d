#pragma once
// The main window: document windows in an MDI area, the menus (one set without a
// document, one with), the toolbar with the depth slider and its step buttons, the
// status bar with the depth and value readouts, dropped files, recent files and the
// closing rules of documents and windows.
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "display/UiServices.h"

class QAction;
class QPrinter;
class QLabel;
class QMdiArea;
class QMenu;
class QSlider;
class QToolButton;

namespace sq {
class CStrataquillDoc;
class CTrace;
}

namespace sq::ui {

class CChildFrame;
class CDocumentView;
class CStrataquillView;
class CDocWatcher;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // ---- services (tests put scripted ones in) ----------------------------------
    void SetServices(std::unique_ptr<CUiServices> services);
    CUiServices& Services() { return *services_; }

    // ---- documents ---------------------------------------------------------------
    CStrataquillDoc* NewDocument();
    // Opens a document file in a new log-view window (or activates the window that
    // already shows it); nullptr with a message when it cannot be read.
    CStrataquillDoc* OpenDocumentFile(const QString& path);
    // Save (saveAs false: to the document's file when it has one) through the file
    // dialog; false when cancelled or failed.
    bool SaveDocument(CStrataquillDoc* doc, bool saveAs);
    // Offers a modified document for saving; false when the user cancels.
    bool SaveModified(CStrataquillDoc* doc);
    // Closes a document and all its windows after the save prompt; false when the
    // user cancelled.
    bool CloseDocument(CStrataquillDoc* doc);
    // Offers every modified document for saving; false when the user cancelled.
    bool SaveAllModified();
    const std::vector<std::unique_ptr<CStrataquillDoc>>& Documents() const { return docs_; }
    CStrataquillDoc* ActiveDocument() const;
    CDocumentView* ActiveView() const;
    CChildFrame* ActiveFrame() const;
    std::vector<CChildFrame*> FramesOf(const CStrataquillDoc* doc) const;
    const std::vector<CChildFrame*>& Frames() const { return frames_; }

    // ---- commands -----------------------------------------------------------------
    // When a command of the table is enabled. Handler: an import while its importer is
    // registered, a plot command with a document and a plot view, any other command with
    // a document, a registered handler and, when it brings one, its enable rule.
    // View: a log view or a plot view is active (printing either).
    enum class EnableWhen { Always, Never, Document, Selection, ClipboardData, LogView, View, HelpFolder, Handler };
    // One row of the command table (MainFrameCommands.cpp).
    struct CFrameCommand {
        int id;
        const char* text;       // menu text, the accelerator after a tab
        const char* statusTip;  // "" for none
        const char* keys;       // accelerators, "|" between them
        EnableWhen enabled;
        const char* notice;  // shown before the command runs ("" for none)
        // What the command does; null for imports, plot views and registered commands.
        void (*run)(CMainFrame& frame, CStrataquillDoc* doc);
        // Where the command sits in the document's menus, "/" between a menu and its
        // submenus ("&Process/&Sonic Logs"); "" where the menus place it by hand. Commands
        // of one submenu appear in the order of this table.
        const char* menu = "";
    };
    static const std::vector<CFrameCommand>& CommandTable();
    static const CFrameCommand* FindFrameCommand(int id);
    static constexpr const char* kDocumentFileFilter = "Strataquill Files (*.stv)";

    QAction* Action(int id) const;
    // Runs a command as the menu would (nothing when it is disabled).
    void ExecuteCommand(int id);
    // Runs an importer on a new document; the document is closed again when the
    // importer fails. Returns the document or nullptr.
    CStrataquillDoc* RunImport(int id, const QString& path);
    // Recomputes which commands are enabled (the framework's idle update).
    void UpdateCommandUI();
    // Dropped files: ".RD" paths to the raw-data import, others opened as documents.
    void DropFiles(const QStringList& paths);
    void OpenTraceProperties(CStrataquillDoc* doc);

    // ---- plot views and the depth slider ------------------------------------------
    CDocumentView* OpenPlotWindow(int mode);
    // Gives the depth slider the range of the samples a plot view counts (those of the
    // trace it plots, else of its document's first trace).
    // The slider then stands at the sample the view shows.
    void SetSliderRangeFor(CDocumentView* view);
    // The stored depth (metres or minutes) of the sample the slider stands at, on the
    // trace it counts (that of the plot view that last set its range, while the
    // document holds it, else the document's first trace); false when there is none.
    bool SliderDepth(const CStrataquillDoc* doc, float& storedDepth) const;
    // Gives every plot view of the document the slider's sample: the views that count
    // the slider's trace its index, the others their sample nearest its depth; then
    // hint 4.
    void GiveSliderToPlotViews(CStrataquillDoc* doc, int position);
    void SetSliderPosition(int i);
    void ReadSlider(bool notify);
    int SliderMax() const { return sliderMax_; }
    int SliderPosition() const { return sliderPosition_; }
    QSlider* Slider() const { return slider_; }
    QToolButton* StepButton(bool forward) const { return forward ? stepForward_ : stepBack_; }

    // ---- status bar ---------------------------------------------------------------
    void UpdateStatusReadouts();
    QString DepthReadout() const;
    QString ValueReadout() const;
    QString IdleText() const;

    // ---- recent files -------------------------------------------------------------
    QStringList RecentFiles() const { return recent_; }
    void AddRecentFile(const QString& path);

    // ---- called by child frames ---------------------------------------------------
    bool CanCloseFrame(CChildFrame* frame);
    void FrameClosed(CChildFrame* frame, CStrataquillDoc* doc);

    static constexpr int kRecentCount = 4;

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolbar();
    void CreateStatusBar();
    QAction* MakeAction(int id, const QString& menuText);
    void SwitchMenus();
    CChildFrame* AddFrame(CStrataquillDoc* doc, CDocumentView* view);
    CStrataquillDoc* AdoptDocument(std::unique_ptr<CStrataquillDoc> doc);
    void DestroyDocument(CStrataquillDoc* doc);
    void UpdateTitles();
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void RebuildRecentMenu();
    void RunPlotCommand(int mode);
    void RunRegisteredCommand(int id);
    void OpenAsked();
    void PageSetup();
    void ClipboardCommand(int id);
    void Step(bool forward);
    void OnStepPressed(bool forward);
    void OnStepReleased();
    void NewWindow();
    void TileWindows(bool horizontally);
    void ArrangeIcons();
    void ShowHelpTopics();
    void ShowActiveHelp();
    QString HelpFolder() const;
    void PrintActive(int id);
    // File > Print to File: the active view's pages as a PDF file on the paper Print
    // Setup chose.
    void PrintActiveToFile();

    std::unique_ptr<CUiServices> services_;
    QMdiArea* mdi_ = nullptr;
    std::vector<std::unique_ptr<CStrataquillDoc>> docs_;
    std::map<const CStrataquillDoc*, std::unique_ptr<CDocWatcher>> watchers_;
    std::vector<CChildFrame*> frames_;
    std::map<int, QAction*> actions_;
    std::vector<QMenu*> noDocMenus_, docMenus_;
    QMenu* recentMenuNoDoc_ = nullptr;
    QMenu* recentMenuDoc_ = nullptr;
    std::vector<QAction*> recentActions_;
    QStringList recent_;
    QSlider* slider_ = nullptr;
    QToolButton* stepBack_ = nullptr;
    QToolButton* stepForward_ = nullptr;
    QLabel* idleLabel_ = nullptr;
    QLabel* valuePane_ = nullptr;
    QLabel* depthPane_ = nullptr;
    int sliderMax_ = 1000;
    int sliderPosition_ = 0;
    // The trace whose samples the slider counts (compared, never followed, until the
    // document is known to hold it).
    const CTrace* sliderTrace_ = nullptr;
    int untitledCount_ = 0;
    // The commands whose notice has been shown in this session.
    std::set<int> noticed_;
    bool hasDocMenus_ = false;
    // Auto-repeat of the step buttons: a first delay, then a faster repeat.
    QTimer repeatDelay_;
    QTimer repeatTimer_;
    bool repeatForward_ = false;
    QTimer idleTimer_;
    // The printer chosen by Print Setup, used by Print and Print Preview.
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace sq::ui
