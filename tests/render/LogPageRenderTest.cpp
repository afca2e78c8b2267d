// The Qt canvas and the page renderers: pixels of a rendered page, upright text,
// SVG and PDF output of the log page.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "testing/DemoBorehole.h"
#include "view/LogPage.h"
#include "render/LogPageRender.h"
#include "render/QtCanvas.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"

using namespace sq;

class LogPageRenderTest : public QObject {
    Q_OBJECT
private slots:
    void textStaysUpright();
    void shapesLandWherePageUnitsSay();
    void demoPagePixels();
    void printedPagesAfterTheFirstHaveNoHeader();
    void svgAndPdfFiles();
};

namespace {
bool Dark(QRgb c) { return qGray(c) < 128; }
}  // namespace

void LogPageRenderTest::textStaysUpright() {
    // A big "T" hanging from its anchor: the bar (dark across) must be at the top of
    // the glyph, the stem below, and the glyph below the anchor (y up on the page).
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    {
        ui::CQtCanvas dc(p, ui::CQtCanvas::ScreenTransform(400));  // 2 page units per pixel
        CFont f;
        f.height = 200;
        dc.SetFont(f);
        dc.SetTextAlign(kAlignLeft | kAlignTop);
        dc.SetTextColor(Rgb(0, 0, 0));
        dc.TextOut(100, -100, "T");
    }
    p.end();
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Dark(img.pixel(x, y))) {
                if (top < 0) top = y;
                bottom = y;
            }
    QVERIFY(top >= 50);  // below the anchor at pixel y 50
    QVERIFY(bottom > top + 20);
    auto darkInRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < img.width(); ++x) n += Dark(img.pixel(x, y)) ? 1 : 0;
        return n;
    };
    QVERIFY2(darkInRow(top + 2) > 3 * darkInRow(bottom - 2), "the bar of the T is not at the top");
}

void LogPageRenderTest::shapesLandWherePageUnitsSay() {
    QImage img(800, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    {
        ui::CQtCanvas dc(p, ui::CQtCanvas::ScreenTransform(800));
        dc.FillRect(CRect{100, -50, 200, -150}, Rgb(255, 0, 0));
        dc.FillRow(-30, 10, {{400, 50, Rgb(0, 255, 0)}, {450, 50, Rgb(0, 0, 255)}});
    }
    p.end();
    QCOMPARE(img.pixel(150, 100), qRgb(255, 0, 0));
    QCOMPARE(img.pixel(50, 100), qRgb(255, 255, 255));
    QCOMPARE(img.pixel(420, 25), qRgb(0, 255, 0));
    QCOMPARE(img.pixel(480, 25), qRgb(0, 0, 255));
    QCOMPARE(img.pixel(420, 35), qRgb(255, 255, 255));
}

void LogPageRenderTest::demoPagePixels() {
    auto doc = fixtures::MakeDemoBorehole();
    CLogPage page(*doc);
    page.SetWindowHeight(1100);
    page.ScrollTo(page.RangeTop());
    QCOMPARE(page.topDepth, 100.0f);
    const QImage img = ui::RenderLogPageImage(page, 800, 1100);
    QCOMPARE(img.size(), QSize(800, 1100));
    const int top = -page.TrackTop();  // pixel row of the tracks' top edge
    // The frame's left edge is black, the sonic image fills the Right track with its
    // blue-128 colour map, the page's outside is white.
    QVERIFY(Dark(img.pixel(0, top + 300)));
    const QRgb s = img.pixel(520, top + 300);
    QCOMPARE(qBlue(s), 128);
    QVERIFY(qRed(s) + qGreen(s) >= 240);
    if (qEnvironmentVariableIsSet("SQ_RENDER_DIR"))
        img.save(qEnvironmentVariable("SQ_RENDER_DIR") + "/demo-page.png");

    // Vertical depth labels read upward, centred on their lines: the label of the
    // line at 110 m covers pixel rows around that line inside the depth column.
    doc->textHorizontal = 0;
    const QImage rotated = ui::RenderLogPageImage(page, 800, 1100);
    if (qEnvironmentVariableIsSet("SQ_RENDER_DIR"))
        rotated.save(qEnvironmentVariable("SQ_RENDER_DIR") + "/demo-page-vertical.png");
    const int line = top + 100;
    int above = 0, below = 0;
    for (int x = 255; x < 293; ++x)
        for (int d = 1; d < 14; ++d) {
            above += Dark(rotated.pixel(x, line - d)) ? 1 : 0;
            below += Dark(rotated.pixel(x, line + d)) ? 1 : 0;
        }
    QVERIFY(above > 10);
    QVERIFY(below > 10);
}

void LogPageRenderTest::printedPagesAfterTheFirstHaveNoHeader() {
    // Paper at 100 dots per inch: one dot per page unit.
    auto doc = fixtures::MakeDemoBorehole();
    CLogPage page(*doc);
    page.SetWindowHeight(700);
    QCOMPARE(page.PageCount(1050), 3);
    for (int n = 1; n <= 2; ++n) {
        QImage img(800, 1050, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        {
            ui::CQtCanvas dc(p, ui::CQtCanvas::PaperTransform(100), true);
            page.DrawPrintPage(dc, n, 1050);
        }
        p.end();
        if (qEnvironmentVariableIsSet("SQ_RENDER_DIR"))
            img.save(qEnvironmentVariable("SQ_RENDER_DIR") + QString("/print-page-%1.png").arg(n));
        // Page 1: the depth column's head shows the unit label "Mtrs"; page 2 starts
        // with the tracks' top line at row 0 and an empty depth column below it.
        int dark = 0;
        for (int x = 256; x < 293; ++x)
            for (int y = 3; y < 20; ++y) dark += Dark(img.pixel(x, y)) ? 1 : 0;
        if (n == 1)
            QVERIFY(dark > 20);
        else
            QCOMPARE(dark, 0);
        QVERIFY(Dark(img.pixel(100, 0)));
    }
    page.EndPrinting();
    QCOMPARE(page.topDepth, 100.0f);
}

void LogPageRenderTest::svgAndPdfFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto doc = fixtures::MakeDemoBorehole();
    auto r = ui::RenderDocumentFile(*doc, dir.filePath("page.svg").toStdString(), 150.0f, 8.0);
    QCOMPARE(r.pages, 1);
    QCOMPARE(r.top, 150.0f);
    QFile svg(dir.filePath("page.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.contains("DEMO-1"));

    // PDF: every page as printing counts them (Letter, quarter-inch margins: 1050
    // printable units).
    const std::string pdf = dir.filePath("all.pdf").toStdString();
    r = ui::RenderDocumentFile(*doc, pdf, std::nullopt, 11.0);
    CLogPage counter(*doc);
    QCOMPARE(r.pages, counter.PageCount(1050));
    QVERIFY(r.pages >= 2);
    QFile f(QString::fromStdString(pdf));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");

    // Unknown type and unwritable paths are refused with a reason.
    r = ui::RenderDocumentFile(*doc, dir.filePath("page.bmp").toStdString(), std::nullopt, 11.0);
    QCOMPARE(r.pages, -1);
    QVERIFY(r.error.find("unknown output type") != std::string::npos);
    r = ui::RenderDocumentFile(*doc, dir.filePath("no/such/dir/page.png").toStdString(), std::nullopt, 11.0);
    QCOMPARE(r.pages, -1);
    QVERIFY(r.error.find("cannot write") != std::string::npos);
}

QTEST_MAIN(LogPageRenderTest)
#include "LogPageRenderTest.moc"
