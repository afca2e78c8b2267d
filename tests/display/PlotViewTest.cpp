// The plot view: modes, reuse and closing, the depth slider and its keys, the mouse
// routing to the content, the logical mapping and printing.
#include <QImage>
#include <QMdiArea>
#include <QPrinter>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "UiTestSupport.h"
#include "display/ChildFrame.h"
#include "display/CommandIds.h"
#include "display/CrossPlotView.h"
#include "display/JobRunner.h"
#include "display/MainFrame.h"
#include "document/LineTrace.h"
#include "jobs/Job.h"
#include "support/TestTraces.h"
#include "canvas/RecordingCanvas.h"

using namespace sq;
using namespace sq::ui;

namespace {

// A content of the tests' own that records what the view asks of it.
struct CTestContent : CProcess {
    using CProcess::CProcess;
    int processResult = 1;
    std::vector<bool> processCalls;  // the fromMenu flags
    int rightButtons = 0;
    bool clickResult = false;
    std::vector<QPoint> clicks;
    bool pickResult = false;
    std::vector<std::pair<int, QPoint>> picks;
    int draws = 0;
    // The trace the content counts once its "dialog" has chosen it (null: the document's
    // first), and the index of every computation.
    const CTrace* chosenTrace = nullptr;
    const CTrace* countedTrace = nullptr;
    std::vector<int32_t> computedAt;

    const CTrace* DepthTrace() const override { return InDocument(countedTrace) ? countedTrace : nullptr; }
    int Process(bool fromMenu) override {
        processCalls.push_back(fromMenu);
        if (fromMenu && chosenTrace) countedTrace = chosenTrace;
        computedAt.push_back(currentIndex);
        ready = processResult != 0;
        return processResult;
    }
    void Draw(CCanvas& c) override {
        ++draws;
        c.SetBrush(CBrush{false, Rgb(255, 0, 0)});
        c.Rectangle(CRect{100, -100, 300, -300});
    }
    void OnRightButton() override { ++rightButtons; }
    void FillAxes(CPlotAxes& a) const override {
        a.xMin = 0.0004f;
        a.xMax = 1200.0f;
        a.yMax = 0.05f;
    }
    bool Click(int32_t x, int32_t y, const CRect&) override {
        clicks.push_back({x, y});
        return clickResult;
    }
    bool PickAtMouse(int which, int32_t x, int32_t y, const CRect&) override {
        picks.push_back({which, {x, y}});
        return pickResult;
    }
};

// Records the hints the document sends.
struct CHintRecorder : CDocObserver {
    std::vector<int> hints;
    void OnDocumentUpdate(int hint) override { hints.push_back(hint); }
};

}  // namespace

class PlotViewTest : public QObject {
    Q_OBJECT

    std::vector<CTestContent*> made_;
    int refuseNext_ = 0;

    CTestContent* Last() { return made_.empty() ? nullptr : made_.back(); }

    void AddTrace(CStrataquillDoc& doc, int samples) {
        test::AddLine(doc, test::MakeEvenLine("", "", size_t(samples), 10.0f, 1.0f, [](size_t i) { return float(i); }));
    }

private slots:
    void init() {
        made_.clear();
        refuseNext_ = 0;
        for (int32_t mode = kPlotFrequency; mode <= kPlotFlow; ++mode)
            RegisterPlotContent(mode, [this](CStrataquillDoc* doc) {
                auto c = std::make_unique<CTestContent>(doc);
                if (refuseNext_ > 0) {
                    --refuseNext_;
                    c->processResult = 0;
                }
                made_.push_back(c.get());
                return c;
            });
    }
    void cleanup() {
        for (int32_t mode = kPlotFrequency; mode <= kPlotFlow; ++mode) RegisterPlotContent(mode, {});
    }

    void modeReuseAndClosingOnACancelledStart() {
        RegisterCrossPlotView();
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        auto* services = sqtest::Script(*frame);
        CStrataquillDoc* doc = frame->NewDocument();
        doc->AddTrace(sqtest::MakeLine("GR", kMeters, 100.0f, 0.1f, 20), kLineTraceKind, 0);
        CHintRecorder hints;
        doc->AddObserver(&hints);

        frame->ExecuteCommand(ID_MODE_VELOCITY);
        auto* view = dynamic_cast<CCrossPlotView*>(frame->ActiveView());
        QVERIFY(view);
        QCOMPARE(view->Mode(), 1);
        QCOMPARE(view->Document(), doc);
        QCOMPARE(made_.size(), size_t{1});
        QCOMPARE(Last()->processCalls, (std::vector<bool>{true}));
        QCOMPARE(hints.hints.back(), int(kHintSliderOrMode));
        QCOMPARE(frame->SliderMax(), 19);
        if (qEnvironmentVariableIsSet("SQ_PLOTVIEW_FRAME_SHOT")) {
            Last()->ready = true;
            frame->resize(1100, 750);
            QTest::qWait(50);
            frame->grab().save(qEnvironmentVariable("SQ_PLOTVIEW_FRAME_SHOT"));
        }

        // The same command again reuses the view.
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        QCOMPARE(frame->FramesOf(doc).size(), size_t{2});
        QCOMPARE(made_.size(), size_t{1});
        QCOMPARE(Last()->processCalls, (std::vector<bool>{true, true}));

        // Another mode opens its own window.
        frame->ExecuteCommand(ID_FIRST_ARRIVAL);
        QCOMPARE(frame->FramesOf(doc).size(), size_t{3});
        auto* wave = dynamic_cast<CCrossPlotView*>(frame->ActiveView());
        QVERIFY(wave && wave != view && wave->Mode() == 2);

        // The reused view's content refuses (its dialog cancelled): its window closes.
        made_[0]->processResult = 0;
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        QTRY_COMPARE(frame->FramesOf(doc).size(), size_t{2});
        for (CChildFrame* f : frame->FramesOf(doc)) QVERIFY(f->View()->PlotMode() != 1);

        // A freshly opened view whose start is cancelled is closed as well.
        refuseNext_ = 1;
        frame->ExecuteCommand(ID_CROSS_PLOT);
        QCOMPARE(made_.size(), size_t{3});
        QCOMPARE(made_[2]->processCalls, (std::vector<bool>{true}));
        QTRY_COMPARE(frame->FramesOf(doc).size(), size_t{2});
        QVERIFY(services->sink.entries.empty());
        doc->RemoveObserver(&hints);
        SetPlotViewFactory(nullptr);
    }

    void sliderRangeAndKeysNAndP() {
        RegisterCrossPlotView();
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        sqtest::Script(*frame);
        CStrataquillDoc* doc = frame->NewDocument();
        doc->AddTrace(sqtest::MakeLine("GR", kMeters, 100.0f, 0.1f, 5), kLineTraceKind, 0);
        frame->ExecuteCommand(ID_FREQUENCY_CONTENT);
        auto* view = dynamic_cast<CCrossPlotView*>(frame->ActiveView());
        QVERIFY(view);
        QCOMPARE(frame->SliderMax(), 4);
        QCOMPARE(frame->Slider()->maximum(), 4);
        CTestContent* content = Last();
        content->processCalls.clear();

        QTest::keyClick(view, Qt::Key_N);
        QCOMPARE(frame->SliderPosition(), 1);
        QCOMPARE(view->DepthIndex(), 1);
        QCOMPARE(content->currentIndex, 1);
        QCOMPARE(content->processCalls, (std::vector<bool>{false}));  // recomputed for the new depth

        QTest::keyClick(view, Qt::Key_P);
        QTest::keyClick(view, Qt::Key_P);  // already at 0: stays
        QCOMPARE(frame->SliderPosition(), 0);
        QCOMPARE(view->DepthIndex(), 0);

        for (int i = 0; i < 7; ++i) QTest::keyClick(view, Qt::Key_N);
        QCOMPARE(frame->SliderPosition(), 4);
        QCOMPARE(view->DepthIndex(), 4);
        QCOMPARE(content->currentIndex, 4);

        // Every plot view of the document follows the slider; a new one starts where
        // the slider stands.
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        auto* second = dynamic_cast<CCrossPlotView*>(frame->ActiveView());
        QVERIFY(second && second != view);
        QCOMPARE(second->DepthIndex(), 4);
        QCOMPARE(Last()->computedAt, (std::vector<int32_t>{4}));
        QTest::keyClick(second, Qt::Key_P);
        QCOMPARE(view->DepthIndex(), 3);
        QCOMPARE(second->DepthIndex(), 3);

        // A position beyond the first trace is bounded by it.
        doc->NotifySliderPosition(40);
        QCOMPARE(view->DepthIndex(), 4);

        // Outside a main frame the keys are offered as signals.
        CStrataquillDoc loose;
        CCrossPlotView alone(&loose);
        alone.SetMode(0);
        QSignalSpy forward(&alone, &CCrossPlotView::stepForwardRequested);
        QSignalSpy back(&alone, &CCrossPlotView::stepBackRequested);
        QTest::keyClick(&alone, Qt::Key_N);
        QTest::keyClick(&alone, Qt::Key_P);
        QTest::keyClick(&alone, Qt::Key_P);
        QCOMPARE(forward.count(), 1);
        QCOMPARE(back.count(), 2);
        SetPlotViewFactory(nullptr);
    }

    // Each way of moving: the slider's actions, N and P, a new view, a window switch and
    // the command again; two views over traces of different sampling. After every move
    // each view has computed the sample nearest the slider's depth, and the active one
    // writes that depth in its title.
    void everyRouteShowsTheSlidersDepth() {
        RegisterCrossPlotView();
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        sqtest::Script(*frame);
        CStrataquillDoc* doc = frame->NewDocument();
        doc->header.boreholeId = "BH-7";
        doc->AddTrace(sqtest::MakeLine("Fine", kMeters, 100.0f, 0.1f, 50), kLineTraceKind, 0);
        doc->AddTrace(sqtest::MakeLine("Coarse", kMeters, 100.0f, 0.5f, 10), kLineTraceKind, 0);
        const CTrace* fine = doc->TraceAt(0);
        const CTrace* coarse = doc->TraceAt(1);

        frame->ExecuteCommand(ID_FREQUENCY_CONTENT);
        auto* a = dynamic_cast<CCrossPlotView*>(frame->ActiveView());
        QVERIFY(a);
        CTestContent* contentA = Last();

        // The depth of what a view computed last, on the trace it counts.
        auto computedDepth = [&](CCrossPlotView* v, CTestContent* c, const CTrace* trace) {
            if (c->computedAt.empty()) return -1.0f;
            const int32_t i = c->computedAt.back();
            return i >= 0 && size_t(i) < trace->SampleCount() ? trace->DepthAt(size_t(i)) : -1.0f;
            Q_UNUSED(v);
        };
        auto sliderDepth = [&](const CTrace* trace) { return trace->DepthAt(size_t(frame->SliderPosition())); };
        auto titleOf = [](CCrossPlotView* v) {
            CRecordingCanvas rec;
            const_cast<CPlotViewModel&>(v->Model()).DrawFrame(rec);
            for (const auto& t : rec.items)
                if (t.op == CRecordingCanvas::Op::Text && t.text.find("Borehole ID:") != std::string::npos)
                    return QString::fromStdString(t.text);
            return QString();
        };

        // The slider's page step (a jump along it).
        frame->Slider()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QTRY_VERIFY(frame->SliderPosition() > 0);
        QCOMPARE(a->DepthIndex(), frame->SliderPosition());
        QCOMPARE(computedDepth(a, contentA, fine), sliderDepth(fine));
        QCOMPARE(titleOf(a), QString("Frequency vs. Offset     Borehole ID:  BH-7     ") +
                                 QString::fromStdString(PlotDepthText(*fine, frame->SliderPosition())));
        // Then to 102.0 m exactly.
        frame->SetSliderPosition(20);
        frame->ReadSlider(true);
        QCOMPARE(a->DepthIndex(), 20);

        // A view whose dialog chooses the coarse trace opens at the slider's depth on it,
        // and the slider now counts the coarse samples.
        RegisterPlotContent(kPlotModeVelocity, [&](CStrataquillDoc* d) {
            auto c = std::make_unique<CTestContent>(d);
            c->chosenTrace = coarse;
            made_.push_back(c.get());
            return c;
        });
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        auto* b = dynamic_cast<CCrossPlotView*>(frame->ActiveView());
        QVERIFY(b && b != a);
        CTestContent* contentB = Last();
        QCOMPARE(frame->SliderMax(), 9);
        QCOMPARE(frame->SliderPosition(), 4);
        QCOMPARE(computedDepth(b, contentB, coarse), 102.0f);
        QVERIFY(titleOf(b).endsWith("Depth:  102.00 m"));
        QCOMPARE(frame->DepthReadout(), QString("D:  102.000"));

        // N in the coarse view: both views go to 102.5 m.
        QTest::keyClick(b, Qt::Key_N);
        QCOMPARE(computedDepth(b, contentB, coarse), 102.5f);
        QCOMPARE(computedDepth(a, contentA, fine), 102.5f);

        // Switching windows: the slider stands where the active view is.
        for (CChildFrame* f : frame->FramesOf(doc))
            if (f->View() == a) f->mdiArea()->setActiveSubWindow(f);
        QCOMPARE(frame->ActiveView(), static_cast<CDocumentView*>(a));
        QCOMPARE(frame->SliderMax(), 49);
        QCOMPARE(frame->SliderPosition(), 25);
        QVERIFY(titleOf(a).endsWith("Depth:  102.50 m"));

        // P in the fine view: 102.4 m there, the coarse view's nearest sample 102.5 m.
        QTest::keyClick(a, Qt::Key_P);
        QCOMPARE(computedDepth(a, contentA, fine), sliderDepth(fine));
        QCOMPARE(sliderDepth(fine), fine->DepthAt(24));
        QCOMPARE(computedDepth(b, contentB, coarse), 102.5f);

        // The command again (its dialog reopened) keeps the view at its depth, and the
        // slider follows it.
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        QCOMPARE(frame->ActiveView(), static_cast<CDocumentView*>(b));
        QCOMPARE(contentB->processCalls.back(), true);
        QCOMPARE(computedDepth(b, contentB, coarse), 102.5f);
        QCOMPARE(frame->SliderPosition(), 5);
        QCOMPARE(frame->DepthReadout(), QString("D:  102.500"));
        SetPlotViewFactory(nullptr);
    }

    void contentJobsRunBehindTheMainFrame() {
        RegisterCrossPlotView();
        auto frame = std::make_unique<CMainFrame>();
        frame->show();
        sqtest::Script(*frame);
        CStrataquillDoc* doc = frame->NewDocument();
        doc->AddTrace(sqtest::MakeLine("GR", kMeters, 100.0f, 0.1f, 6), kLineTraceKind, 0);
        frame->ExecuteCommand(ID_MODE_VELOCITY);
        auto* runner = frame->findChild<CJobRunner*>();
        QVERIFY(runner);
        QCOMPARE(ApplicationJobHost(), static_cast<CJobHost*>(runner));

        // A job over the document's samples: the main frame is disabled until it ends,
        // and the base job's finishing moves the slider back to 0.
        struct CJobOfContent : CDepthJob {
            CMainFrame* frame;
            std::vector<bool> frameEnabled;
            void ProcessSample(int32_t) override { frameEnabled.push_back(frame->isEnabled()); }
        } job;
        job.frame = frame.get();
        RunDepthJob(job, 6);
        QVERIFY(!frame->isEnabled());
        QTRY_VERIFY(!job.IsRunning());
        QCOMPARE(job.frameEnabled, std::vector<bool>(6, false));
        QTRY_VERIFY(frame->isEnabled());

        frame->SetSliderPosition(3);
        struct CPlain : CJob {
            void StartOn(CJobHost& h) { Begin(h); }
        } plain;
        plain.StartOn(*runner);
        QTRY_VERIFY(!plain.IsRunning());
        QCOMPARE(frame->SliderPosition(), 0);
        frame.reset();
        QCOMPARE(ApplicationJobHost(), nullptr);
        SetPlotViewFactory(nullptr);
    }

    void keysOneToThreePickOnlyInModeVelocity() {
        CStrataquillDoc doc;
        AddTrace(doc, 3);
        doc.modified = false;
        CHintRecorder hints;
        doc.AddObserver(&hints);
        for (int mode : {0, 2, 3, 4, 5}) {
            CCrossPlotView view(&doc);
            view.SetMode(mode);
            view.resize(400, 300);
            view.show();
            QTest::mouseMove(&view, QPoint(50, 60));
            QTest::keyClick(&view, Qt::Key_1);
            QTest::keyClick(&view, Qt::Key_3);
            QVERIFY(Last()->picks.empty());
        }
        CCrossPlotView view(&doc);
        view.SetMode(1);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseMove(&view, QPoint(120, 80));
        QTest::keyClick(&view, Qt::Key_2);
        QCOMPARE(Last()->picks.size(), size_t{1});
        QCOMPARE(Last()->picks[0].first, 2);
        QCOMPARE(Last()->picks[0].second, QPoint(120, 80));
        QVERIFY(hints.hints.empty());  // nothing stored: no update
        QVERIFY(!doc.modified);

        Last()->pickResult = true;
        QTest::keyClick(&view, Qt::Key_3);
        QCOMPARE(Last()->picks.back().first, 3);
        QCOMPARE(hints.hints, (std::vector<int>{kHintRedraw}));
        QVERIFY(doc.modified);
        doc.RemoveObserver(&hints);
    }

    void mouseRouting() {
        struct Case {
            int mode;
            bool change;
            std::vector<int> pressHints;
            bool modified;
            std::vector<QPoint> clicksAfterRelease;
        };
        const QPoint at(200, 150);
        const Case cases[] = {
            {0, true, {}, false, {}},
            {2, true, {kHintRedraw}, true, {at}},
            {2, false, {}, false, {at}},
            {3, true, {kHintSliderOrMode}, true, {at, QPoint(0, 0)}},
            {3, false, {}, false, {at, QPoint(0, 0)}},
            {4, true, {kHintSliderOrMode}, false, {at, QPoint(0, 0)}},
        };
        for (const auto& c : cases) {
            CStrataquillDoc doc;
            CHintRecorder hints;
            doc.AddObserver(&hints);
            CCrossPlotView view(&doc);
            view.SetMode(c.mode);
            view.resize(400, 300);
            view.show();
            Last()->clickResult = c.change;
            QTest::mousePress(&view, Qt::LeftButton, {}, at);
            QCOMPARE(hints.hints, c.pressHints);
            QCOMPARE(doc.modified, c.modified);
            hints.hints.clear();
            QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
            QCOMPARE(Last()->clicks, c.clicksAfterRelease);
            // Releasing in modes 3 and 4 always redraws with hint 4.
            QCOMPARE(hints.hints, (c.mode == 3 || c.mode == 4) ? std::vector<int>{kHintSliderOrMode} : std::vector<int>{});

            QTest::mouseClick(&view, Qt::RightButton, {}, at);
            QCOMPARE(Last()->rightButtons, 1);
            doc.RemoveObserver(&hints);
        }
    }

    void drawsTheWholeFrameForAnyClientShape() {
        CStrataquillDoc doc;
        doc.header.boreholeId = "BH-9";
        struct Case {
            QSize size;
            QPoint onXAxis;  // a device point on the x axis line (logical y -475)
        };
        // 800 x 525: one pixel per unit. Twice as wide: still 525 high, 1603 wide.
        // Taller: 800 x 1000 units for 400 x 500 pixels, half a pixel per unit.
        const Case cases[] = {{{800, 525}, {400, 475}}, {{1600, 525}, {700, 475}}, {{400, 500}, {200, 237}}};
        for (const auto& c : cases) {
            CCrossPlotView view(&doc);
            view.SetMode(0);
            view.resize(c.size);
            Last()->Process(false);  // ready: the content draws its red rectangle
            QImage image(c.size, QImage::Format_RGB32);
            view.render(&image);
            auto dark = [&](QPoint p) {
                for (int dy = -1; dy <= 1; ++dy) {
                    QColor col = image.pixelColor(p.x(), p.y() + dy);
                    if (col.red() < 128 && col.green() < 128) return true;
                }
                return false;
            };
            QVERIFY2(dark(c.onXAxis), qPrintable(QString("%1x%2").arg(c.size.width()).arg(c.size.height())));
            // The end of the x axis (logical 789) and the top of the y axis are inside.
            const CSize e = view.WindowExtent();
            const int xEnd = int(788.0 * c.size.width() / e.cx);
            QVERIFY(dark(QPoint(xEnd, c.onXAxis.y())));
            QVERIFY(xEnd < c.size.width());
            QVERIFY(Last()->draws >= 1);
            const int rx = int(200.0 * c.size.width() / e.cx), ry = int(200.0 * c.size.height() / e.cy);
            QCOMPARE(image.pixelColor(rx, ry), QColor(255, 0, 0));
        }
        if (qEnvironmentVariableIsSet("SQ_PLOTVIEW_SHOT")) {
            CCrossPlotView view(&doc);
            view.SetMode(0);
            view.resize(900, 600);
            Last()->Process(false);
            view.grab().save(qEnvironmentVariable("SQ_PLOTVIEW_SHOT"));
        }
    }

    void aDetachedViewOutlivesItsDocument() {
        auto doc = std::make_unique<CStrataquillDoc>();
        AddTrace(*doc, 4);
        CCrossPlotView view(doc.get());
        view.SetMode(2);
        view.resize(400, 300);
        doc->NotifySliderPosition(2);
        QCOMPARE(Last()->currentIndex, 2);
        view.DetachDocument();
        QVERIFY(doc->Observers().empty());
        doc.reset();
        QCOMPARE(view.Document(), nullptr);
        QCOMPARE(Last()->document, nullptr);
        QCOMPARE(view.Process(true), 0);  // nothing to work on
        QImage image(view.size(), QImage::Format_RGB32);
        view.render(&image);  // the frame alone, no borehole
        QCOMPARE(Last()->draws, 0);
    }

    void printsToPdf() {
        CStrataquillDoc doc;
        doc.header.boreholeId = "BH-PDF";
        CCrossPlotView view(&doc);
        view.SetMode(3);
        Last()->Process(false);
        QTemporaryDir dir;
        const QString path = dir.filePath("plot.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        view.PrintTo(printer);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.size() > 1000);
        QVERIFY(f.read(4) == "%PDF");
        QVERIFY(Last()->draws >= 1);
    }
};

QTEST_MAIN(PlotViewTest)
#include "PlotViewTest.moc"
