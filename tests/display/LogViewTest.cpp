// The log view in its window: header clicks with and without Ctrl, the context menu and
// double click to the property sheet, copy and paste between documents through the
// system clipboard, scrolling, the readouts under the mouse, the Shift-drag stroke
// edit, the property sheet applied from the window, printing to PDF and a screenshot.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>
#include <cmath>
#include <functional>

#include "UiTestSupport.h"
#include "display/ChildFrame.h"
#include "display/CommandIds.h"
#include "display/LogView.h"
#include "display/QtClipboard.h"
#include "display/StrataquillApp.h"
#include "display/TraceTabDlg.h"
#include "render/LogPageRender.h"
#include "testing/DemoBorehole.h"

using namespace sq;
using namespace sq::ui;
using namespace sqtest;

namespace {

// The cast gives null when the active view is of another type or there is none, which is why
// several tests check the result with QVERIFY before using it.
CStrataquillView* LogViewOf(CMainFrame& f) { return dynamic_cast<CStrataquillView*>(f.ActiveView()); }

// Pixel at the centre of a trace's header box.
QPoint HeaderPixel(CStrataquillView* view, size_t trace) {
    // The layout is run first so that headerRect holds the box as it now stands. After a resize or
    // a new trace, the rectangle could otherwise be the one from an earlier layout and the click
    // would miss.
    view->Page()->LayoutHeader();
    const CRect& r = view->Document()->TraceAt(trace)->headerRect;
    return view->ToPixel(CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The click goes to the viewport, not to the view itself, because a scroll area receives its mouse
// events there and ToPixel gives positions in that widget.
void ClickHeader(CStrataquillView* view, size_t trace, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, HeaderPixel(view, trace));
}

// Gives one flag per trace in document order, so a test compares the whole selection at once and
// also notices a trace that was selected by mistake.
std::vector<bool> Selection(const CStrataquillDoc* doc) {
    std::vector<bool> out;
    for (size_t i = 0; i < doc->TraceCount(); ++i) out.push_back(doc->header.IsSelected(i));
    return out;
}

}  // namespace

// Each test slot runs between init() and cleanup() and so has a frame of its own. The system
// clipboard and the two temporary directories are shared by the whole run, so files written to
// dir_ need names that do not clash between tests.
class LogViewTest : public QObject {
    Q_OBJECT
    QTemporaryDir config_, dir_;
    // Held by pointer so that cleanup() can destroy the window after each test and a test can
    // replace it with a frame made in another way.
    std::unique_ptr<CMainFrame> frame_;
    // Set again in init() for each new frame. The test that puts another frame in place of the
    // first does not use it afterwards.
    CScriptedServices* script_ = nullptr;

    // The member has the same name as the helper in sqtest and hides it, so the call needs the
    // qualification. The traces come in the order GR, SP, RES, and the tests refer to them by the
    // indexes 0, 1 and 2.
    CStrataquillDoc* OpenThreeTraces() {
        CStrataquillDoc* doc = sqtest::OpenThreeTraces(*frame_);
        return doc;
    }

private slots:
    // Runs once before the first frame exists. Settings that Qt looks up under XDG_CONFIG_HOME
    // then go to a temporary directory, and neither the user's settings nor those of an earlier
    // run affect the tests.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); }
    void init() {
        frame_ = std::make_unique<CMainFrame>();
        frame_->resize(1000, 800);
        frame_->show();
        // The tests turn page positions into pixels, so the window must be on screen with its
        // final layout before the first of them is computed.
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        script_ = Script(*frame_);
    }
    void cleanup() {
        // The modified flags are cleared before the frame is destroyed, so that edits left by a
        // test, including one that stopped early at a failed check, do not count as unsaved
        // changes during teardown.
        for (auto& d : frame_->Documents()) d->SetModified(false);
        frame_.reset();
    }

    void headerClicksWithAndWithoutCtrl() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        QVERIFY(view);
        ClickHeader(view, 0);
        QCOMPARE(Selection(doc), (std::vector<bool>{true, false, false}));
        ClickHeader(view, 2, Qt::ControlModifier);
        QCOMPARE(Selection(doc), (std::vector<bool>{true, false, true}));
        // The enabled state of an action is brought up to date here explicitly. Reading
        // isEnabled() without this call could show the state from before the clicks.
        frame_->UpdateCommandUI();
        QVERIFY(frame_->Action(ID_EDIT_COPY)->isEnabled());
        ClickHeader(view, 1);  // without Ctrl: only that one
        QCOMPARE(Selection(doc), (std::vector<bool>{false, true, false}));
        ClickHeader(view, 1);  // the selected box again: the others are cleared, it stays
        QCOMPARE(Selection(doc), (std::vector<bool>{false, true, false}));
        ClickHeader(view, 1, Qt::ControlModifier);  // with Ctrl it toggles off
        QCOMPARE(Selection(doc), (std::vector<bool>{false, false, false}));
        frame_->UpdateCommandUI();
        QVERIFY(!frame_->Action(ID_EDIT_COPY)->isEnabled());
        QVERIFY(!frame_->Action(ID_EDIT_DELETE)->isEnabled());
    }

    void copyAndPasteBetweenDocuments() {
        CStrataquillDoc* a = OpenThreeTraces();
        CStrataquillView* va = LogViewOf(*frame_);
        // Traces 0 and 2 are chosen with a gap between them, so the paste further down shows that
        // the unselected SP in the middle is left out and the order is kept.
        ClickHeader(va, 0);
        ClickHeader(va, 2, Qt::ControlModifier);
        frame_->ExecuteCommand(ID_EDIT_COPY);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime && mime->hasFormat("application/x-strataquill-trace-data"));
        // The expected bytes are built from the same document while its selection is unchanged, so
        // the clipboard must hold exactly what BuildClipboardContainer() gives for GR and RES.
        std::vector<uint8_t> expected = a->BuildClipboardContainer();
        QByteArray bytes = mime->data("application/x-strataquill-trace-data");
        QCOMPARE(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
        QVERIFY(!a->modified || a->TraceCount() == 3);

        // Into a document that has traces: added at the end, same vertical unit.
        CStrataquillDoc* b = frame_->NewDocument();
        b->AddTrace(MakeLine("CAL", kFeet, 900.0f, 1.0f, 100), kLineTraceKind, 0);
        // Adding CAL is not what is being tested, so the flag is cleared and the check of
        // b->modified after the paste can be met only by the paste.
        b->SetModified(false);
        frame_->UpdateCommandUI();
        QVERIFY(frame_->Action(ID_EDIT_PASTE)->isEnabled());
        frame_->ExecuteCommand(ID_EDIT_PASTE);
        // One trace was there and two were copied, which makes three: CAL stays at index 0, and GR
        // and RES follow in the order they had in the source document.
        QCOMPARE(b->TraceCount(), size_t(3));
        QCOMPARE(b->TraceAt(1)->name, std::string("GR"));
        QCOMPARE(b->TraceAt(2)->name, std::string("RES"));
        QVERIFY(b->modified);
        QVERIFY(script_->sink.entries.empty());

        // Into an empty document: no questions, the view scrolls to the rounded
        // shallowest depth (1234.5 ft at 10 ft/inch: 1230).
        CStrataquillDoc* c = frame_->NewDocument();
        CStrataquillView* vc = LogViewOf(*frame_);
        QCOMPARE(vc->TopDepth(), 0.0f);
        frame_->ExecuteCommand(ID_EDIT_PASTE);
        QCOMPARE(c->TraceCount(), size_t(2));
        QCOMPARE(vc->TopDepth(), 1230.0f);
        QVERIFY(script_->sink.entries.empty());

        // Cut takes the selection out of the source document.
        frame_->setFocus();
        // Commands act on the active document, and by now that is the last one created. The source
        // document's window has to be activated again before Cut, and the comparison below makes
        // sure that it was.
        CChildFrame* fa = frame_->FramesOf(a).front();
        fa->showMaximized();
        QMdiArea* mdi = fa->mdiArea();
        mdi->setActiveSubWindow(fa);
        QCOMPARE(frame_->ActiveDocument(), a);
        // The two header clicks at the start of the test still determine the selection in this
        // document, so Cut removes GR and RES and leaves SP as the single trace.
        frame_->ExecuteCommand(ID_EDIT_CUT);
        QCOMPARE(a->TraceCount(), size_t(1));
        QCOMPARE(a->TraceAt(0)->name, std::string("SP"));
    }

    void pasteOfForeignBytesIsRefused() {
        CStrataquillDoc* doc = OpenThreeTraces();
        auto* mime = new QMimeData;
        // The length is given because the bytes contain zeros, and a QByteArray built from the
        // bare pointer would end at the first one. Four bytes and the seven letters of "garbage"
        // make 11.
        mime->setData("application/x-strataquill-trace-data", QByteArray("\x05\x00\x00\x00garbage", 11));
        // The clipboard takes ownership of the QMimeData, so the test must not delete it.
        QGuiApplication::clipboard()->setMimeData(mime);
        frame_->ExecuteCommand(ID_EDIT_PASTE);
        QCOMPARE(doc->TraceCount(), size_t(3));
        // The message is recorded by the scripted services, so no box blocks the test. Comparing
        // the whole list also shows that it was reported exactly once.
        QCOMPARE(script_->sink.Texts(),
                 std::vector<std::string>{"Error: The clipboard does not hold readable trace data."});
    }

    void scrollingSnapsToTheGrid() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        // The first sample lies at 1234.5 ft, and the view starts at the grid depth above it,
        // which with an interval of 10 ft is 1230.
        QCOMPARE(view->TopDepth(), 1230.0f);
        QScrollBar* sb = view->verticalScrollBar();
        sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(view->TopDepth(), 1240.0f);
        // The scroll bar and the page each keep a position. They must agree after a move, or the
        // next step would start from a different depth than the one shown.
        QCOMPARE(sb->value(), view->Page()->scrollPos);
        // A page is the visible depth less one interval of overlap.
        const float step = view->Page()->PageStep();
        // visibleHeight counts hundredths of an inch and depthScale is depth per inch, so their
        // product divided by 100 is the depth on screen: 600 units at 10 ft per inch show 60 ft. A
        // page step must be smaller than that, or depths between two pages would never be seen.
        QVERIFY(step > 0.0f && step < view->Page()->visibleHeight * doc->depthScale / 100.0f);
        sb->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(view->TopDepth(), 1240.0f + step);
        // End shows the last depth of the data.
        QTest::keyClick(view, Qt::Key_End);
        // The end is reached when the bottom edge of the view, not its top, is at or beyond the
        // last sample.
        QVERIFY(view->TopDepth() + view->Page()->visibleHeight * doc->depthScale / 100.0f >= doc->LastDepthMax());
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->TopDepth(), 1230.0f);
        // Dragging the thumb lands on a grid depth.
        sb->setSliderPosition(137);
        sb->triggerAction(QAbstractSlider::SliderMove);
        // The grid interval in depth units: 10 ft per inch with a spacing of 100 hundredths gives
        // 10 ft. A top depth of 1370 would be k = (1370 - 1230) / 10 = 14, and any top depth off
        // the grid leaves a fraction in k.
        const float I = doc->depthScale * float(doc->majorSpacing) / 100.0f;
        const float k = (view->TopDepth() - 1230.0f) / I;
        QCOMPARE(k, std::round(k));
        // Without this check a thumb that fell back to the start would pass, since k = 0 is also a
        // whole number.
        QVERIFY(view->TopDepth() > 1230.0f);
    }

    void zoomAroundThePointerAndFromTheViewMenu() {
        CStrataquillDoc* doc = frame_->NewDocument();
        // 3001 samples at 0.1 m starting at 100 m reach down to 400 m, which is the 300 m that
        // Zoom to Fit has to show at the end.
        doc->AddTrace(MakeLine("GR", kMeters, 100.0f, 0.1f, 3001), kLineTraceKind, 0);
        doc->PositionViews();
        doc->UpdateAllViews(kHintRedraw);
        CStrataquillView* view = LogViewOf(*frame_);
        QVERIFY(view);
        QCOMPARE(doc->depthScale, 10.0f);
        // Ctrl and the wheel turned up over the tracks: the next finer metric ratio, 1:200.
        const QPoint at = view->ToPixel(CPoint{120, view->Page()->TrackTop() - 300});
        // An angle delta of 120 is one notch of an ordinary wheel, and a positive value means
        // turned away from the user. The event is built by hand so that it carries the Ctrl
        // modifier.
        QWheelEvent wheel(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        // depthScale is metres per inch, and an inch is 0.0254 m, so 1:200 is 200 * 0.0254 = 5.08.
        // In the same way 1:500 is 12.7 and 1:1000 is 25.4. The 10 m per inch of the start lies
        // between the first two, at about 1:394.
        QCOMPARE(doc->depthScale, 5.08f);
        // View > Zoom Out twice: 1:500, then 1:1000; Zoom to Fit shows the 300 m whole.
        frame_->UpdateCommandUI();
        QVERIFY(frame_->Action(ID_VIEW_ZOOM_OUT)->isEnabled());
        frame_->ExecuteCommand(ID_VIEW_ZOOM_OUT);
        QCOMPARE(doc->depthScale, 12.7f);
        frame_->ExecuteCommand(ID_VIEW_ZOOM_OUT);
        QCOMPARE(doc->depthScale, 25.4f);
        frame_->ExecuteCommand(ID_VIEW_ZOOM_FIT);
        QCOMPARE(view->TopDepth(), 100.0f);
        QVERIFY(view->Page()->visibleHeight * doc->depthScale / 100.0f >= 300.0f);
    }

    void navigationAtEveryScaleSeesEveryDepthBothWays() {
        // The arrows, the page keys and the wheel, from Home to End and from End to
        // Home, at every scale the zoom reaches in a metre document starting at 0.1 m.
        CStrataquillDoc* doc = frame_->NewDocument();
        // 5123 samples at 0.1 m starting at 0.1 m end at 512.3 m. Neither end falls on a round
        // depth, so the stops at the top and at the bottom are tested away from the grid.
        doc->AddTrace(MakeLine("GR", kMeters, 0.1f, 0.1f, 5123), kLineTraceKind, 0);
        doc->PositionViews();
        doc->UpdateAllViews(kHintRedraw);
        CStrataquillView* view = LogViewOf(*frame_);
        QVERIFY(view);
        view->setFocus();
        // ZoomBy() returns false when there is no further scale in that direction. Starting from
        // the finest one lets the loop below walk outwards through all of them, testing each once.
        while (view->ZoomBy(1)) {}
        // Positive notches turn the wheel up. No modifier is set, because with Ctrl the wheel
        // zooms and the scale would change in the middle of a pass.
        auto wheel = [view](int notches) {
            const QPoint at = view->ToPixel(CPoint{120, view->Page()->TrackTop() - 100});
            QWheelEvent e(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &e);
        };
        struct Mover {
            const char* what;
            std::function<void(bool down)> step;
        };
        // The three ways of moving share one signature, so the same checks run for each. The wheel
        // entry turns its sign round, since moving down the log is a negative turn.
        const Mover movers[] = {
            {"arrows", [view](bool down) { QTest::keyClick(view, down ? Qt::Key_Down : Qt::Key_Up); }},
            {"page keys", [view](bool down) { QTest::keyClick(view, down ? Qt::Key_PageDown : Qt::Key_PageUp); }},
            {"wheel", [&wheel](bool down) { wheel(down ? -1 : 1); }},
        };
        int scales = 0;
        // The body runs before the zoom is tried, so the finest scale is covered too, and the loop
        // ends after the coarsest one, where ZoomBy(-1) returns false.
        do {
            ++scales;
            // Both values are taken anew for each scale: the depth on screen grows with the scale,
            // and the first depth shown is rounded to a grid that can change with it.
            const double visible = view->Page()->visibleHeight * double(doc->depthScale) / 100.0;
            const double last = doc->LastDepthMax(), first = view->Page()->RangeTop();
            for (const Mover& m : movers) {
                const QString where = QString("%1 at %2").arg(m.what, QString::fromStdString(view->Page()->ScaleText()));
                QTest::keyClick(view, Qt::Key_Home);
                QCOMPARE(double(view->TopDepth()), first);
                // The deepest point shown so far. Each step down must start at or above it,
                // otherwise some depths were skipped.
                double seenTo = view->TopDepth() + visible;
                for (int n = 0;; ++n) {
                    // The loop ends when a step no longer moves the view. The bound turns a view
                    // that would go on moving without end into a failure that names the mover and
                    // the scale.
                    QVERIFY2(n < 5000, qPrintable(where));
                    const float was = view->TopDepth();
                    m.step(true);
                    if (view->TopDepth() == was) break;
                    QVERIFY2(view->TopDepth() > was, qPrintable(where + ": down went up"));
                    // With the top at 100 and 50 m visible, depths to 150 have been seen: a next
                    // top of 140 is accepted, while 160 would leave 150 to 160 unseen. The 1e-3
                    // allows for rounding in the float depths.
                    QVERIFY2(view->TopDepth() <= seenTo + 1e-3, qPrintable(where + QString(": gap below %1").arg(seenTo)));
                    QCOMPARE(view->verticalScrollBar()->value(), view->Page()->scrollPos);
                    seenTo = view->TopDepth() + visible;
                }
                // A view that stops moving before the last sample has come on screen also leaves
                // the loop above, so reaching the end is checked separately.
                QVERIFY2(seenTo >= last, qPrintable(where + QString(": stuck at %1").arg(view->TopDepth())));
                QTest::keyClick(view, Qt::Key_End);
                QVERIFY(view->TopDepth() + visible >= last);
                // The same check upwards: this is the shallowest depth seen so far, and after each
                // step the bottom edge of the view must still reach it.
                double seenFrom = view->TopDepth();
                for (int n = 0;; ++n) {
                    QVERIFY2(n < 5000, qPrintable(where));
                    const float was = view->TopDepth();
                    m.step(false);
                    if (view->TopDepth() == was) break;
                    QVERIFY2(view->TopDepth() < was, qPrintable(where + ": up went down"));
                    QVERIFY2(view->TopDepth() + visible >= seenFrom - 1e-3, qPrintable(where + QString(": gap above %1").arg(seenFrom)));
                    seenFrom = view->TopDepth();
                }
                // Going up must end at exactly the depth that the Home key gives, without a
                // tolerance, whatever steps led there.
                QVERIFY2(double(view->TopDepth()) == first, qPrintable(where + QString(": stuck at %1").arg(view->TopDepth())));
            }
        } while (view->ZoomBy(-1));
        // Guards against a zoom that stops too soon, in which case the loop would pass after
        // testing very few scales.
        QVERIFY(scales >= 8);
    }

    void theScaleHoldsOnScreenAtEveryWidth() {
        // A depth ratio means the same depth per pixel down the screen whatever the
        // window's width: a hundredth of an inch at the screen's logical resolution is a
        // page unit. The depth column's header box names the ratio.
        CStrataquillDoc* doc = frame_->NewDocument();
        doc->AddTrace(MakeLine("GR", kMeters, 0.1f, 0.1f, 5123), kLineTraceKind, 0);
        doc->PositionViews();
        CStrataquillView* view = LogViewOf(*frame_);
        QVERIFY(view);
        // The default of 10 m per inch is not one of the metric ratios, so one step out and one
        // step in are used to arrive at 1:200 exactly.
        view->ZoomBy(-1);  // 10 m per inch to 1:500
        view->ZoomBy(1);   // and in again: 1:200
        QCOMPARE(doc->depthScale, 5.08f);
        QCOMPARE(view->Page()->ScaleText(), std::string("1:200"));
        std::vector<double> perPixel;
        std::vector<int> printedPages;
        for (int width : {700, 1300}) {
            frame_->resize(width, 800);
            // Resizing the frame leads to events for the windows inside it. They have to be
            // handled before the viewport's height and the page's layout are read.
            QApplication::processEvents();
            QCOMPARE(view->viewport()->height() > 200, true);
            // Two rows near the top and the bottom of the tracks. The difference between their
            // depths gives the scale alone, so the height of the header band and the first depth
            // cancel out, and the long distance keeps the error from pixel rounding small.
            const int y0 = 300, y1 = view->viewport()->height() - 5;
            const double d0 = view->Page()->DepthAtY(view->ToPage(QPoint(100, y0)).y);
            const double d1 = view->Page()->DepthAtY(view->ToPage(QPoint(100, y1)).y);
            perPixel.push_back((d1 - d0) / (y1 - y0));
            // The window's visible depth is its height at the ratio.
            const double visible = view->Page()->visibleHeight * double(doc->depthScale) / 100.0;
            // The height in pixels from the top of the tracks to the bottom edge of the viewport,
            // without the header band, which shows no depths.
            const double trackPixels = view->viewport()->height() - view->ToPixel(CPoint{0, view->Page()->TrackTop()}).y();
            // Pixels divided by the logical resolution give inches, and inches times depthScale
            // give metres. At 96 pixels per inch one pixel is about 0.053 m, so the tolerance of
            // 0.2 m is a little under four pixels.
            QVERIFY(std::fabs(visible - trackPixels * double(doc->depthScale) / view->viewport()->logicalDpiY()) < 0.2);
            // Paper keeps its own scale, a hundredth of an inch per unit, at any window:
            // the same pages whatever the width.
            int pages = 0;
            QVERIFY(view->PrintToPdf(dir_.filePath(QString("scale-%1.pdf").arg(width)), &pages));
            printedPages.push_back(pages);
        }
        // The depth that one pixel should cover: at 96 pixels per inch, 5.08 / 96 is about 0.0529
        // m. The two widths are compared with each other and the first also with this value, as
        // both could be wrong by the same factor.
        const double expected = double(doc->depthScale) / view->viewport()->logicalDpiY();
        QVERIFY2(std::fabs(perPixel[0] - perPixel[1]) < expected * 0.02,
                 qPrintable(QString("%1 and %2 m per pixel").arg(perPixel[0]).arg(perPixel[1])));
        QVERIFY(std::fabs(perPixel[0] - expected) < expected * 0.02);
        QCOMPARE(printedPages[0], printedPages[1]);
        // The log is over 500 m long, about 100 inches at this scale, so it needs several pages.
        // With a single page the comparison above would hold even if the paper scale followed the
        // window.
        QVERIFY(printedPages[0] > 1);
    }

    void dragATrackBorder() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        doc->SetModified(false);
        const int32_t y = view->Page()->TrackTop() - 200;
        // The Left track ends at x 250, and TrackBorderAt() gives the index of the track whose
        // right border is there. Inside a track it gives -1, and a press at that place would not
        // start a drag of the border.
        QCOMPARE(view->TrackBorderAt(CPoint{250, y}), 0);
        QCOMPARE(view->TrackBorderAt(CPoint{120, y}), -1);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->ToPixel(CPoint{250, y}));
        // The move is built by hand so that it reports the left button as held in its button state
        // while the button that caused the event is none, as in a real drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(view->ToPixel(CPoint{330, y})),
                         QPointF(view->viewport()->mapToGlobal(view->ToPixel(CPoint{330, y}))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->ToPixel(CPoint{330, y}));
        // The Left track widened to about x 330 (a pixel is more than a page unit); the
        // depth column and the Right tracks moved with it.
        QVERIFY(std::abs(doc->tracks[0].trackRect.right - 330) <= 2);
        // The depth column takes 50 units between the tracks: with the border at 330 the next
        // track starts at 380. The column's own left edge overlaps the border by one unit and lies
        // at 329.
        QCOMPARE(doc->tracks[1].trackRect.left, doc->tracks[0].trackRect.right + 50);
        QCOMPARE(view->Page()->DepthColumnLeft(), doc->tracks[0].trackRect.right - 1);
        QVERIFY(doc->modified);
        // The selection did not change: the press took the border, not a header.
        QCOMPARE(doc->SelectedCount(), 0);
    }

    void logarithmicScaleIsRefusedWithANonPositiveMinimum() {
        CStrataquillDoc* doc = frame_->NewDocument();
        doc->AddTrace(MakeLine("RES", kMeters, 100.0f, 0.1f, 50), kLineTraceKind, 0);
        // Page 0 of the sheet is the depth page, and the trace with index i has page i + 1, so
        // this opens the sheet at the only trace.
        doc->propertyPage = 1;
        QString message;
        bool stayedOpen = false;
        // ExecuteCommand() does not return while the sheet is open, so what is to be done in the
        // sheet must be registered before the command is run.
        WhenModalShows([&](QWidget* w) {
            auto* sheet = qobject_cast<CTraceTabDlg*>(w);
            if (!sheet) return;
            auto* page = static_cast<CTracePropertiesDlg*>(sheet->TracePage(0));
            page->scaleType->button(1)->click();  // Logarithmic, the minimum still 0
            // Registered before OK is clicked below, because that click opens the message box and
            // does not return until the box is closed.
            WhenModalShows([&, sheet, page](QWidget* box) {
                if (auto* mb = qobject_cast<QMessageBox*>(box)) {
                    message = mb->text();
                    mb->accept();
                }
                // Deferred to the event loop so that the message box can close first. Only then
                // does the sheet's visibility show whether it survived the refusal. The pointers
                // sheet and page are captured by value, since the handler they are local to may
                // have ended by then.
                QTimer::singleShot(0, [&, sheet, page] {
                    stayedOpen = sheet->isVisible();
                    page->minValue->setText("1");
                    page->maxValue->setText("1000");
                    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                });
            });
            sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        frame_->ExecuteCommand(ID_TRACE_PROPERTIES);
        QCOMPARE(message, QString("Error: A logarithmic scale needs a minimum and a maximum above 0."));
        QVERIFY(stayedOpen);
        auto* res = static_cast<CLineTrace*>(doc->TraceAt(0));
        // The second OK applies the logarithmic choice made before the refusal, together with the
        // corrected limits, so the refused attempt did not throw away what was entered.
        QCOMPARE(res->scaleType, int32_t(kScaleLogarithmic));
        QCOMPARE(res->scaleMin, 1.0f);
    }

    void readoutsUnderTheMouseAndStrokeEdit() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        ClickHeader(view, 0);  // GR, Left track
        view->setFocus();
        const int32_t trackTop = view->Page()->TrackTop();
        const CPoint p{125, trackTop - 300};  // 3 inches below the top: 30 ft
        QTest::mouseMove(view->viewport(), view->ToPixel(p));
        // The position goes through pixels and back because the mouse can only stand on a whole
        // pixel. The expected depth must come from that rounded place, not from the point asked
        // for.
        const CPoint back = view->ToPage(view->ToPixel(p));
        // Page y falls downwards, so the difference is negative and its product is subtracted:
        // -300 gives 1230 + 10 * 300 * 0.01 = 1260 ft. The expression has the same form and float
        // type as the value it is compared with exactly.
        const float depth = 1230.0f - 10.0f * float(back.y - trackTop) * 0.01f;
        QCOMPARE(view->CursorDepth(), depth);
        char buf[32];
        std::snprintf(buf, sizeof buf, "D: %8.3f", double(depth));
        QCOMPARE(frame_->DepthReadout(), QString(buf));
        auto* gr = dynamic_cast<CLineTrace*>(doc->TraceAt(0));
        std::snprintf(buf, sizeof buf, "V: %8.3f", double(gr->ValueAtDepth(depth)));
        QCOMPARE(frame_->ValueReadout(), QString(buf));
        // A trace without a value at this depth could give zero on both sides of the comparison
        // above. This makes sure that a real value was read.
        QVERIFY(frame_->ValueReadout() != "V:    0.000");

        // Shift held with one trace selected: moving alone changes nothing; a drag with
        // the left button redraws the curve along the stroke.
        doc->SetModified(false);
        // With GR as the single selected trace, holding Shift turns the edit mode on, and
        // releasing it further down turns it off.
        QTest::keyPress(view, Qt::Key_Shift);
        QVERIFY(view->Page()->editMode);
        auto move = [&](CPoint at, Qt::MouseButtons buttons) {
            const QPointF px = view->ToPixel(at);
            QMouseEvent ev(QEvent::MouseMove, px, view->viewport()->mapToGlobal(px), Qt::NoButton, buttons,
                           Qt::ShiftModifier);
            QApplication::sendEvent(view->viewport(), &ev);
        };
        move(CPoint{50, trackTop - 200}, Qt::NoButton);
        move(CPoint{50, trackTop - 260}, Qt::NoButton);
        QVERIFY(!doc->modified);
        // The stroke runs from 200 to 260 units below the top of the tracks, which is 1250 to 1256
        // ft, at a constant x of 50.
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, view->ToPixel(CPoint{50, trackTop - 200}));
        move(CPoint{50, trackTop - 200}, Qt::LeftButton);
        move(CPoint{50, trackTop - 260}, Qt::LeftButton);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, view->ToPixel(CPoint{50, trackTop - 260}));
        // The end of the stroke clears the remembered point, so a later stroke does not start out
        // joined to the last point of this one.
        QCOMPARE(view->Page()->lastEditPoint, (CPoint{0, 0}));
        QTest::keyRelease(view, Qt::Key_Shift);
        QVERIFY(!view->Page()->editMode);
        QVERIFY(doc->modified);
        // x 50 in the Left track of a 0..100 scale is the value 20.
        const float mid = 1230.0f + 23.0f;
        // The Left track is 250 units wide, so x 50 is 50 / 250 * 100 = 20. One page unit is 0.4
        // of the scale, and the tolerance of 0.5 leaves room for the rounding to pixels.
        QVERIFY(std::fabs(gr->ValueAtDepth(mid) - 20.0f) < 0.5f);
    }

    void valueReadoutShowsNothingWithoutAValueAndFollowsScrolling() {
        CStrataquillDoc* doc = OpenThreeTraces();  // GR: 1234.5 to 1534 ft, view top 1230
        CStrataquillView* view = LogViewOf(*frame_);
        ClickHeader(view, 0);
        view->setFocus();
        auto* gr = dynamic_cast<CLineTrace*>(doc->TraceAt(0));
        const int32_t trackTop = view->Page()->TrackTop();
        // The expected text is formatted from the trace itself with the same width and decimals as
        // the readout. It uses ValueAtDepth(), so it follows changes made to the samples.
        auto readout = [&](float depth) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "V: %8.3f", double(gr->ValueAtDepth(depth)));
            return QString(buf);
        };
        // Uses the top depth at the time of the call, so it has to be called before the page is
        // scrolled. After scrolling, the test adds the steps to the depth it noted before.
        auto depthAt = [&](CPoint p) {
            const CPoint back = view->ToPage(view->ToPixel(p));
            return view->TopDepth() - 10.0f * float(back.y - trackTop) * 0.01f;
        };
        // Over the header band, and above the trace's first sample: nothing.
        QTest::mouseMove(view->viewport(), HeaderPixel(view, 0));
        QCOMPARE(frame_->ValueReadout(), QString());
        // Ten units below the top of the tracks is 1 ft, so the pointer is at about 1231 ft, where
        // the trace has no sample yet.
        QTest::mouseMove(view->viewport(), view->ToPixel(CPoint{125, trackTop - 10}));
        QVERIFY(view->CursorDepth() < 1234.5f);
        QCOMPARE(frame_->ValueReadout(), QString());
        // Over the data: the value.
        const CPoint at{125, trackTop - 300};
        QTest::mouseMove(view->viewport(), view->ToPixel(at));
        QCOMPARE(frame_->ValueReadout(), readout(depthAt(at)));
        QVERIFY(!frame_->ValueReadout().isEmpty());
        // Page Down and the arrow keys move the page under the still pointer: depth and
        // value are those now under it.
        const float before = view->CursorDepth();
        const float step = view->Page()->PageStep();  // the window's height less one interval
        QVERIFY(step >= 10.0f);
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(view->TopDepth(), 1230.0f + step);
        QCOMPARE(view->CursorDepth(), before + step);
        QCOMPARE(frame_->ValueReadout(), readout(before + step));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->CursorDepth(), before + step + 10.0f);
        QCOMPARE(frame_->ValueReadout(), readout(before + step + 10.0f));
        // A missing sample under the pointer after a scroll: nothing, not -9999.99.
        int lo = 0, hi = 0;
        // A value between two samples is formed from both, so the two around this depth are
        // blanked. They are written straight into the array without telling the view, and the Up
        // key that follows makes it read them again.
        gr->FindBracket(before + step, lo, hi);
        gr->values[size_t(lo)] = NullValue;
        gr->values[size_t(hi)] = NullValue;
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->CursorDepth(), before + step);
        QCOMPARE(frame_->ValueReadout(), QString());
        // The pointer leaves the view: nothing.
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(!frame_->ValueReadout().isEmpty());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view->viewport(), &leave);
        QCOMPARE(frame_->ValueReadout(), QString());
    }

    void contextMenuAndDoubleClickOpenAtTheTracePage() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        QStringList entries;
        // The menu runs its own event loop, so the handler is registered before the click. It
        // closes whatever widget appeared, menu or not, so that an unexpected window cannot hold
        // up the test.
        WhenModalShows([&](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (menu)
                for (QAction* a : menu->actions()) entries << a->text();
            w->close();
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, HeaderPixel(view, 1));
        // The texts are collected from within the event loop, possibly after the click has
        // returned, so the comparison is repeated until it holds or times out.
        QTRY_COMPARE(entries, QStringList({"Settings", "Cut", "Copy", "Paste", "Delete", "Auto Scale"}));
        // The right click was on trace 1, and with the depth page in front of the trace pages its
        // page number is 2. In the same way the double click on trace 2 opens the sheet at 3.
        QCOMPARE(doc->propertyPage, 2);

        // Starts at a value that no tab has, so a sheet that never opened cannot be taken for one
        // opened at its first tab.
        int openedAt = -1;
        QString firstTab;
        WhenModalShows([&](QWidget* w) {
            if (auto* sheet = qobject_cast<CTraceTabDlg*>(w)) {
                openedAt = sheet->Tabs()->currentIndex();
                firstTab = sheet->Tabs()->tabText(0);
                sheet->reject();
            }
        });
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, HeaderPixel(view, 2));
        QTRY_COMPARE(openedAt, 3);
        QCOMPARE(firstTab, QString("Depth"));
    }

    // Auto Scale from the context menu scales the selected traces only; the Edit menu
    // entry follows the selection.
    void autoScaleFromTheContextMenu() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        frame_->UpdateCommandUI();
        QVERIFY(!frame_->Action(ID_AUTO_SCALE)->isEnabled());
        doc->SetModified(false);
        ClickHeader(view, 1);
        frame_->UpdateCommandUI();
        QVERIFY(frame_->Action(ID_AUTO_SCALE)->isEnabled());
        bool chosen = false;
        WhenModalShows([&](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (a->text() == "Auto Scale" && a->isEnabled()) {
                    // The entry is chosen through the keyboard as a user would do it, which runs
                    // the menu's own triggering and closes it. Calling the action directly would
                    // leave the menu open.
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    chosen = true;
                    return;
                }
            menu->close();
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, HeaderPixel(view, 1));
        QTRY_VERIFY(chosen);
        // SP holds 10 .. 59: five-unit steps from 10 to 60. GR and RES keep 0 .. 100.
        QTRY_COMPARE(doc->TraceAt(1)->scaleMin, 10.0f);
        QCOMPARE(doc->TraceAt(1)->scaleMax, 60.0f);
        QCOMPARE(doc->TraceAt(0)->scaleMax, 100.0f);
        QCOMPARE(doc->TraceAt(2)->scaleMax, 100.0f);
        QVERIFY(doc->modified);
        // One step of the document's history.
        frame_->ExecuteCommand(ID_EDIT_UNDO);
        // A single Undo has to bring back both ends of the scale. If the minimum and the maximum
        // were recorded as separate steps, one of them would still have its new value.
        QCOMPARE(doc->TraceAt(1)->scaleMin, 0.0f);
        QCOMPARE(doc->TraceAt(1)->scaleMax, 100.0f);
    }

    // The description an imported curve brings shows on its page, read only.
    void propertySheetShowsTheDescription() {
        CStrataquillDoc* doc = frame_->NewDocument();
        doc->AddTrace(MakeLine("GR", kMeters, 100.0f, 0.1f, 50), kLineTraceKind, 0);
        doc->TraceAt(0)->description = "GAMMA RAY";
        doc->propertyPage = 1;
        QString shown;
        bool readOnly = false;
        WhenModalShows([&](QWidget* w) {
            auto* sheet = qobject_cast<CTraceTabDlg*>(w);
            if (!sheet) return;
            shown = sheet->TracePage(0)->description->text();
            readOnly = sheet->TracePage(0)->description->isReadOnly();
            sheet->reject();
        });
        frame_->ExecuteCommand(ID_TRACE_PROPERTIES);
        QTRY_COMPARE(shown, QString("GAMMA RAY"));
        QVERIFY(readOnly);
    }

    void propertySheetAppliesNewScaleAndUnit() {
        CStrataquillDoc* doc = frame_->NewDocument();
        doc->AddTrace(MakeLine("GR", kMeters, 100.0f, 0.1f, 500), kLineTraceKind, 0);
        doc->AddTrace(MakeLine("SP", kMeters, 100.0f, 0.1f, 500), kLineTraceKind, 1);
        // Kept in order to show that changing the unit does not rewrite the depths: the sample
        // stays at its stored number while the view, at the end of the test, counts in feet.
        const float stored = doc->TraceAt(0)->depths[0];
        doc->propertyPage = 0;
        bool metersShown = false, timeDisabled = false;
        WhenModalShows([&](QWidget* w) {
            auto* sheet = qobject_cast<CTraceTabDlg*>(w);
            if (!sheet) return;
            CDepthPropertiesDlg* d = sheet->DepthPage();
            metersShown = d->depthUnits->checkedId() == 1;
            timeDisabled = !d->timeUnits->button(2)->isEnabled();
            d->depthUnits->button(0)->click();  // Feet
            d->scaleList->setCurrentIndex(9);    // 1:240 (20 ft/inch)
            // The unit is chosen on the depth page and the scale and units on the page of SP, then
            // one OK takes over both pages together.
            auto* sp = sheet->TracePage(1);
            sp->maxValue->setText("250");
            sp->units->setText("mV");
            sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        frame_->ExecuteCommand(ID_TRACE_PROPERTIES);
        QVERIFY(metersShown);
        QVERIFY(timeDisabled);
        QCOMPARE(doc->depthScale, 20.0f);
        QCOMPARE(doc->majorSpacing, 100);
        QCOMPARE(doc->VerticalUnit(), int32_t(kFeet));
        // SP was not given a vertical unit on its own page. It follows the choice made for the
        // document.
        QCOMPARE(doc->TraceAt(1)->verticalUnit, int32_t(kFeet));
        QCOMPARE(doc->TraceAt(0)->depths[0], stored);
        QCOMPARE(doc->TraceAt(1)->scaleMax, 250.0f);
        QCOMPARE(doc->TraceAt(1)->units, std::string("mV"));
        QVERIFY(doc->modified);
        // Hint 2 put the view at the top of the range, now in feet (100 m = 328.08 ft).
        CStrataquillView* view = LogViewOf(*frame_);
        QCOMPARE(view->TopDepth(), view->Page()->RangeTop());
        // At 20 ft per inch with a spacing of 100 the grid interval is 20 ft, and 328.08 rounded
        // down to it is 16 * 20 = 320.
        QCOMPARE(view->TopDepth(), 320.0f);
    }

    void printsToPdfWithoutPrinter() {
        CStrataquillDoc* doc = OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        const QString pdf = dir_.filePath("page.pdf");
        int pages = 0;
        QVERIFY(view->PrintToPdf(pdf, &pages));
        QVERIFY(pages >= 1);
        // The command line's render draws the same pages for the same paper.
        for (QPageSize::PageSizeId paper : {QPageSize::Letter, QPageSize::A4}) {
            int printed = 0;
            QVERIFY(view->PrintToPdf(dir_.filePath("gui.pdf"), &printed, paper));
            // A new document receives clones of the traces with their kinds and tracks, so the
            // page count of the file renderer depends on the log data and not on the window or its
            // view.
            CStrataquillDoc copy;
            for (size_t i = 0; i < doc->TraceCount(); ++i)
                copy.AddTrace(doc->TraceAt(i)->Clone(), doc->TraceAt(i)->Kind(), doc->TraceAt(i)->trackIndex);
            const auto r = RenderDocumentFile(copy, dir_.filePath("cli.pdf").toStdString(), std::nullopt, 11.0, false, paper);
            QCOMPARE(r.pages, printed);
        }
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray all = f.readAll();
        QVERIFY(all.startsWith("%PDF"));
        // The text "/Type /Page" is also the beginning of "/Type /Pages", the nodes of the page
        // tree, so those are subtracted: three pages under one node are counted as 4 - 1 = 3.
        const int pageObjects = int(all.count("/Type /Page")) - int(all.count("/Type /Pages"));
        QCOMPARE(pageObjects, pages);
        // Printing puts the view back at the top.
        QCOMPARE(view->TopDepth(), view->Page()->RangeTop());
    }

    void printPreviewShowsThePages() {
        OpenThreeTraces();
        CStrataquillView* view = LogViewOf(*frame_);
        // The view is scrolled away from the top first. Otherwise the last check, that it is back
        // at the first depth, would hold even if previewing did not move it at all.
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QVERIFY(view->TopDepth() > view->Page()->RangeTop());
        int pagesShown = -1;
        WhenModalShows([&](QWidget* w) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(w)) {
                auto* widget = preview->findChild<QPrintPreviewWidget*>();
                // A dialog without a preview widget counts as 0 pages, which fails the check below
                // in place of a crash on a null pointer.
                pagesShown = widget ? widget->pageCount() : 0;
                preview->reject();
            }
        });
        frame_->ExecuteCommand(ID_FILE_PRINT_PREVIEW);
        QTRY_VERIFY(pagesShown >= 1);
        // After printing the view is back at the first depth.
        QCOMPARE(view->TopDepth(), view->Page()->RangeTop());
    }

    void screenshotOfTheWindow() {
        CStrataquillDoc* doc = frame_->NewDocument();
        doc->header.boreholeId = "DEMO-1";
        doc->AddTrace(MakeLine("GR", kFeet, 1000.0f, 0.5f, 1000), kLineTraceKind, 0);
        auto sp = MakeLine("SP", kFeet, 1000.0f, 0.5f, 1000, 40.0f);
        sp->colorIndex = 1;
        sp->color = ColorOfIndex(1);
        // The pen is made from the trace's colour, so it is rebuilt after the colour is set and
        // before the trace is handed to the document.
        sp->RebuildPen();
        doc->AddTrace(std::move(sp), kLineTraceKind, 1);
        doc->PositionViews();
        doc->UpdateAllViews(kHintRedraw);
        CStrataquillView* view = LogViewOf(*frame_);
        ClickHeader(view, 1);
        // Leaves the event loop time to repaint the header with the new selection before the
        // window is captured.
        QTest::qWait(50);
        QImage shot = frame_->grab().toImage();
        QVERIFY(!shot.isNull());
        const QString out = QCoreApplication::applicationDirPath() + "/../shell-window.png";
        QVERIFY(shot.save(out));
        // The page is drawn: the view area is not blank.
        QImage area = view->viewport()->grab().toImage();
        int dark = 0;
        // Looking at every second pixel in both directions examines a quarter of the area, so 200
        // dark samples stand for roughly 800 dark pixels, more than a few stray marks.
        for (int y = 0; y < area.height(); y += 2)
            for (int x = 0; x < area.width(); x += 2)
                if (qGray(area.pixel(x, y)) < 128) ++dark;
        QVERIFY(dark > 200);
    }
    void demoBoreholeFromCommandLineAndItsSheet() {
        auto demo = sq::fixtures::MakeDemoBorehole();
        std::string error;
        const QString path = dir_.filePath("demo.stv");
        QVERIFY(sq::SaveDocument(*demo, path.toStdString(), error));
        // The old frame is destroyed before the new one is made, so there are never two main
        // windows at the same time.
        frame_.reset();
        frame_ = CStrataquillApp::InitInstance({path}, false);
        frame_->resize(1100, 850);
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        CStrataquillDoc* doc = frame_->ActiveDocument();
        QVERIFY(doc);
        QCOMPARE(doc->TraceCount(), demo->TraceCount());
        QTest::qWait(50);
        const QString dirOut = QCoreApplication::applicationDirPath() + "/../";
        QVERIFY(frame_->grab().save(dirOut + "shell-demo.png"));
        // QFile::copy() does not overwrite an existing file, so the copy left by an earlier run is
        // removed first.
        QFile::remove(dirOut + "shell-demo.stv");
        QFile::copy(path, dirOut + "shell-demo.stv");  // for trying the program by hand
        // The sheet: a Sonic page for the waveform trace, with its acquisition text.
        CTraceTabDlg sheet(*doc, frame_.get());
        int sonicPage = -1;
        for (size_t i = 0; i < doc->TraceCount(); ++i)
            if (doc->KindAt(i) == kSonicTraceKind) sonicPage = int(i);
        QVERIFY(sonicPage >= 0);
        auto* page = qobject_cast<CSonicPropertiesDlg*>(sheet.TracePage(size_t(sonicPage)));
        QVERIFY(page);
        QVERIFY(page->acquisition->text().startsWith("Acquisition Properties:\nTool Type: "));
        QCOMPARE(page->intensity->value(), 2);
        QCOMPARE(page->minLabel->text(), QString("(110)"));
        // Tab 0 holds the depth page, so the page of a trace is one further along than the trace's
        // index.
        sheet.Tabs()->setCurrentIndex(sonicPage + 1);
        sheet.resize(560, 480);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(sheet.grab().save(dirOut + "shell-sheet.png"));
        // Picks a page of another trace: tab 1 belongs to trace 0, and if that is the sonic trace
        // itself, tab 2 is taken.
        sheet.Tabs()->setCurrentIndex(sonicPage == 0 ? 2 : 1);
        QVERIFY(sheet.grab().save(dirOut + "shell-sheet-line.png"));
        sheet.Tabs()->setCurrentIndex(0);
        QVERIFY(sheet.grab().save(dirOut + "shell-sheet-depth.png"));
        sheet.reject();
    }
};

// Provides a main() that creates the QApplication the widgets need and runs the private slots as
// tests. The .moc file is included after it because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(LogViewTest)
#include "LogViewTest.moc"
