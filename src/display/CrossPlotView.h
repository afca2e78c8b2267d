#pragma once
// The plot view: one plot at a time in its own child window. The view draws the frame
// (title, axes, names, units, end values); its content, a CProcess of the view's mode,
// computes the plot for the document's current depth sample and draws inside it.
#include <QWidget>

#include "display/DocumentView.h"
#include "document/StrataquillDoc.h"
#include "view/PlotViewModel.h"

class QPaintDevice;
class QPrinter;

namespace sq::ui {

class CMainFrame;

class CCrossPlotView : public QWidget, public CDocObserver, public CDocumentView {
    Q_OBJECT
public:
    // The view follows the document (it registers as its observer) until destroyed.
    explicit CCrossPlotView(CStrataquillDoc* doc, QWidget* parent = nullptr);
    ~CCrossPlotView() override;

    CStrataquillDoc* Document() const override { return model_.document; }
    // The mode, or kPlotModeNone before SetMode (the generic view).
    int32_t Mode() const { return model_.mode; }
    CProcess* Content() const { return model_.content.get(); }
    const CPlotViewModel& Model() const { return model_; }
    int32_t DepthIndex() const { return model_.depthIndex; }

    // Sets the mode (0..5; anything else gives 2) and makes its content.
    void SetMode(int32_t mode);
    // Activates the view's window, then runs the content's Process with the flag and
    // returns its result (0 without a content). fromMenu: started by the menu command,
    // so the content asks for its parameters again.
    int Process(bool fromMenu);
    // Shows the sample at index (bounded by the document's first trace): the content's
    // current index is set and its result recomputed (content Process(false)).
    void SetDepthIndex(int32_t index);

    // Closes the view's window (its child window when it has one).
    void CloseWindow();
    // Lets go of the document before it is destroyed: the view stops following it and
    // neither the view nor its content refers to it any more (the frame is drawn
    // without a borehole identifier, the content not at all).
    void DetachDocument() override;

    // Prints the frame and content on the printer's page in hundredths of an inch.
    void PrintTo(QPrinter& printer);
    // The same on any device with a resolution (a page image in tests); false when it
    // cannot be drawn on.
    bool PrintOn(QPaintDevice& device);
    // File > Print (the print dialog first) and File > Print Preview on a printer that
    // Print Setup chose.
    void PrintWithDialog(QPrinter& printer);
    void PrintPreview(QPrinter& printer);

    // The logical window for the current client size (at least 800 x 525).
    CSize WindowExtent() const { return PlotWindowExtent(width(), height()); }

    // CDocumentView: what the main frame asks of a plot-view window.
    QWidget* Widget() override { return this; }
    bool IsPlotView() const override { return true; }
    int PlotMode() const override { return Mode(); }
    void SetPlotMode(int mode) override { SetMode(mode); }
    // The document's plot command: Process(true); false closes the window.
    bool StartMode() override { return Process(true) != 0; }
    // The trace the content plots (its samples are the depth slider's), while the
    // document holds it.
    const CTrace* DepthTrace() const override;
    int PlotDepthIndex() const override { return model_.ShownIndex(); }
    void ShowDepthIndex(int index, bool compute) override;
    int IndexAtDepth(float storedDepth) const override { return model_.IndexAtDepth(storedDepth); }

    // CDocObserver
    void OnDocumentUpdate(int hint) override;
    void OnSliderPosition(int index) override { SetDepthIndex(index); }

public slots:
    // The same on a printer of their own.
    void FilePrint();
    void FilePrintPreview();

signals:
    // Keys "N" and "P" in a view outside a main frame (inside one, the keys run the
    // main frame's step forward 106 and step back 105 commands directly).
    void stepForwardRequested();
    void stepBackRequested();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    CRect ClientRect() const { return CRect{0, 0, width(), height()}; }
    // A closed view stops following its document at once (its deletion may come later).
    void StopObserving();
    // The main frame the view's window sits in, if any.
    CMainFrame* MainFrame() const;
    void UpdateDocument(int hint, bool modified);

    CPlotViewModel model_;
    bool attached_ = false;
};

// Makes the main frame's plot-view windows CCrossPlotView objects (the plot commands
// of the menus open them from then on).
void RegisterCrossPlotView();

}  // namespace sq::ui
