// A plot view of a real method on the example borehole: the depth slider and its
// readout count the samples of the trace the view plots, and the view prints that
// plot on paper and into a PDF file.
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "ModalDriver.h"
#include "display/CommandIds.h"
#include "display/CrossPlotView.h"
#include "display/MainFrame.h"
#include "display/StrataquillApp.h"
#include "document/StrataquillDoc.h"
#include "document/Trace.h"
#include "view/PlotViewModel.h"
#include "sonic/FrequencyProcess.h"

using namespace sq;
using namespace sq::ui;

namespace {

bool Dark(QRgb c) { return qGray(c) < 100; }

QString Readout(double depth) { return QString::asprintf("D: %8.3f", depth); }

}  // namespace

class PlotViewPrintTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<sqtest::CModalDriver> driver_;
    CCrossPlotView* view_ = nullptr;

    void DragSliderTo(int pos) {
        QSlider* slider = frame_->Slider();
        slider->setSliderDown(true);
        slider->setSliderPosition(pos);
        slider->setSliderDown(false);
        QTest::qWait(5);
    }

private slots:
    // Frequency Content of the example borehole, its dialog accepted as it opens: the
    // first sonic receiver, whose samples are not those of the document's first trace.
    void initTestCase() {
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        const QString path = dir_.filePath("borehole.stv");
        QVERIFY(QFile::copy(SQ_SOURCE_DIR "/examples/synthetic-borehole.stv", path));
        frame_ = CStrataquillApp::InitInstance({path}, true);
        driver_ = std::make_unique<sqtest::CModalDriver>(dir_.path());
        // The trace and the window length are chosen as a person would: the first
        // receiver and a window in the middle of the list.
        driver_->beforeAccept = [](QDialog* d) {
            for (QComboBox* c : d->findChildren<QComboBox*>()) {
                if (!c->currentText().isEmpty()) continue;
                const int rx1 = c->findText("RX 1");
                c->setCurrentIndex(rx1 >= 0 ? rx1 : c->count() / 2);
            }
        };
        QVERIFY(frame_->ActiveDocument());
        frame_->Action(ID_FREQUENCY_CONTENT)->trigger();
        QTRY_VERIFY(driver_->Idle());
        view_ = dynamic_cast<CCrossPlotView*>(frame_->ActiveView());
        QVERIFY2(view_, qPrintable(driver_->seen.join(" | ")));
    }

    void cleanupTestCase() {
        if (frame_)
            for (auto& d : frame_->Documents()) d->SetModified(false);
        frame_.reset();
    }

    void sliderAndReadoutFollowThePlottedTrace() {
        const CStrataquillDoc* doc = view_->Document();
        const CTrace* plotted = view_->DepthTrace();
        QVERIFY(plotted);
        QCOMPARE(QString::fromStdString(plotted->name), QString("RX 1"));
        QVERIFY(plotted != doc->TraceAt(0));
        QVERIFY(plotted->SampleCount() != doc->TraceAt(0)->SampleCount());
        QCOMPARE(frame_->SliderMax(), int(plotted->SampleCount()) - 1);
        auto* content = dynamic_cast<CFrequencyProcess*>(view_->Content());
        QVERIFY(content);
        const int last = frame_->SliderMax();
        for (int pos : {0, 50, last / 2, last}) {
            DragSliderTo(pos);
            QCOMPARE(view_->DepthIndex(), pos);
            QCOMPARE(frame_->DepthReadout(), Readout(plotted->DepthAt(size_t(pos))));
            // A waveform at every sample of the receiver: the plot has its spectra and
            // its time axis a range.
            QVERIFY2(content->result.columns > 0, qPrintable(QString("no spectra at sample %1 (%2, window %3)")
                                                                  .arg(pos)
                                                                  .arg(content->traceName.c_str())
                                                                  .arg(content->window)));
            CPlotAxes axes;
            content->FillAxes(axes);
            QVERIFY(axes.xMax > axes.xMin);
        }
    }

    // A landscape letter page at 100 dots per inch: white paper, the header (borehole,
    // depth, method) across the top, then the plot as wide as the page with its x axis a
    // thin line low on the page, the spectra inside; nothing past the paper's edges.
    void printsThePlotOnPaper() {
        DragSliderTo(frame_->SliderMax() / 2);
        QImage page(1100, 850, QImage::Format_RGB32);
        page.setDotsPerMeterX(int(std::lround(100 / 0.0254)));
        page.setDotsPerMeterY(int(std::lround(100 / 0.0254)));
        page.fill(Qt::white);
        QVERIFY(view_->PrintOn(page));
        if (qEnvironmentVariableIsSet("SQ_RENDER_DIR")) page.save(qEnvironmentVariable("SQ_RENDER_DIR") + "/plot-print.png");
        qint64 dark = 0, coloured = 0;
        int lowest = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb c = page.pixel(x, y);
                dark += Dark(c);
                if (Dark(c)) lowest = y;
                coloured += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
            }
        QVERIFY2(dark < page.width() * page.height() / 20, qPrintable(QString("%1 dark pixels").arg(dark)));
        QVERIFY2(coloured > 10000, "no spectra on the page");
        // The page is used down to the last sixth (the x axis's labels).
        QVERIFY2(lowest > page.height() * 5 / 6, qPrintable(QString("the plot ends at %1").arg(lowest)));
        // The x axis: the lowest row that is dark across most of the page's width (the
        // grid lines above it are too), in the lower part of the page, one to three dots
        // thick.
        int axisAt = -1;
        auto darkRow = [&](int y) {
            int run = 0;
            for (int x = 100; x < 1000; ++x) run += Dark(page.pixel(x, y));
            return run > 850;
        };
        for (int y = page.height() / 2; y < page.height(); ++y)
            if (darkRow(y)) axisAt = y;
        QVERIFY2(axisAt > page.height() * 3 / 4, qPrintable(QString("the x axis at %1").arg(axisAt)));
        int thickness = 0;
        while (thickness < 10 && darkRow(axisAt - thickness)) ++thickness;
        QVERIFY2(thickness >= 1 && thickness <= 3, qPrintable(QString("the x axis is %1 dots thick").arg(thickness)));
        // The header: text in the band above the plot's title.
        int headerDark = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 600; ++x) headerDark += Dark(page.pixel(x, y));
        QVERIFY2(headerDark > 300, "no header");
        // What the header says.
        const std::vector<std::string> header = view_->Model().PrintHeaderLines(120);
        QVERIFY(header.size() >= 3);
        const CTrace* plotted = view_->DepthTrace();
        QCOMPARE(QString::fromStdString(header[0]),
                 QString::fromStdString("Borehole ID:  " + view_->Document()->header.boreholeId + "     " +
                                        PlotDepthText(*plotted, frame_->SliderPosition())));
        QCOMPARE(QString::fromStdString(header[1]), QString("Method:  Frequency Content"));
        QVERIFY(QString::fromStdString(header[2]).contains("RX 1"));
    }

    void printsToPdf() {
        const QString path = dir_.filePath("plot.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        view_->PrintTo(printer);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY2(pdf.contains("/Image"), "the spectra are not in the file");
        QVERIFY(pdf.size() > 5000);
    }
};

QTEST_MAIN(PlotViewPrintTest)
#include "PlotViewPrintTest.moc"
