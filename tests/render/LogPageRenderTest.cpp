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
    void everyPrintedPageRepeatsTheHeader();
    void printedCurvesAreWiderThanAHairline();
    void printedPagesKeepPrintableMargins();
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

void LogPageRenderTest::everyPrintedPageRepeatsTheHeader() {
    // Paper at 100 dots per inch: one dot per page unit.
    auto doc = fixtures::MakeDemoBorehole();
    CLogPage page(*doc);
    page.SetWindowHeight(700);
    QCOMPARE(page.PageCount(1050), 3);
    for (int n = 1; n <= 3; ++n) {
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
        // Every page: the depth column's head shows the unit label "Mtrs", and the
        // tracks start below the header band with their depth labels.
        int dark = 0;
        for (int x = 256; x < 293; ++x)
            for (int y = 3; y < 20; ++y) dark += Dark(img.pixel(x, y)) ? 1 : 0;
        QVERIFY2(dark > 20, qPrintable(QString("page %1 has no header").arg(n)));
        const int top = -page.TrackTop();
        QVERIFY(top > 30);
        QVERIFY(Dark(img.pixel(100, 0)));
        QVERIFY(Dark(img.pixel(100, top)));
        int labels = 0;
        for (int x = 256; x < 293; ++x)
            for (int y = top + 80; y < top + 120; ++y) labels += Dark(img.pixel(x, y)) ? 1 : 0;
        QVERIFY2(labels > 20, qPrintable(QString("page %1 has no depth label below its header").arg(n)));
    }
    // Each page begins where the one before ended: page 2's top depth lies within what
    // page 1 showed below its header.
    const int32_t band = doc->header.headerBox.top - doc->header.headerBox.bottom;
    const float shown = float(1050 - band) * doc->depthScale / 100.0f;
    QVERIFY(page.PageTop(2, 1050) > page.PageTop(1, 1050));
    QVERIFY(page.PageTop(2, 1050) <= page.PageTop(1, 1050) + shown);
    page.EndPrinting();
    QCOMPARE(page.topDepth, 100.0f);
}

namespace {
// A white sheet of `widthIn` x `heightIn` inches at `dpi`, whose resolution the print
// geometry reads.
QImage Sheet(double widthIn, double heightIn, int dpi) {
    QImage img(int(widthIn * dpi), int(heightIn * dpi), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    return img;
}
bool Red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
}  // namespace

void LogPageRenderTest::printedCurvesAreWiderThanAHairline() {
    // A red curve of constant value 30 on a 0..100 scale in the Left track, pen width 0
    // (one dot on a printer), printed at 600 dpi on a sheet 8 x 3 inches.
    CStrataquillDoc doc;
    auto t = std::make_unique<CLineTrace>("RED", 0, 0, 1, 0.0f, 100.0f, "API");
    t->verticalUnit = kMeters;
    t->color = Rgb(255, 0, 0);
    for (int d = 0; d <= 200; ++d) t->AppendSample(float(d), 30.0f);
    doc.AddTrace(std::move(t), kLineTraceKind, 0);
    CLogPage page(doc);
    page.SetWindowHeight(1100);
    QImage sheet = Sheet(8.0, 3.0, 600);
    const ui::CPrintGeometry g = ui::PrintGeometryOf(sheet);
    QCOMPARE(g.dpi, 600.0);
    QCOMPARE(g.scale, 1.0);
    QCOMPARE(g.printableHeight, 300);
    QVERIFY(page.PageCount(g.printableHeight) >= 2);
    const int dotsPerUnit = 6;
    const int minDots = int(std::floor(0.35 / 25.4 * 600));  // 0.35 mm: 8 dots
    for (int n = 1; n <= 2; ++n) {
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        ui::DrawPrintedPage(page, p, g, n);
        p.end();
        if (qEnvironmentVariableIsSet("SQ_RENDER_DIR"))
            sheet.save(qEnvironmentVariable("SQ_RENDER_DIR") + QString("/print-600dpi-%1.png").arg(n));
        // Across a row in the middle of the tracks the curve is one run of red dots
        // around x = 75 units (450 dots), at least 0.35 mm wide.
        const int row = sheet.height() - 50;
        int first = -1, last = -1;
        for (int x = 0; x < 250 * dotsPerUnit; ++x)
            if (Red(sheet.pixel(x, row))) {
                if (first < 0) first = x;
                last = x;
            }
        QVERIFY2(first >= 0, "no curve on the printed page");
        QVERIFY(std::abs((first + last) / 2 - 75 * dotsPerUnit) <= dotsPerUnit);
        QVERIFY2(last - first + 1 >= minDots, qPrintable(QString("the curve is %1 dots wide").arg(last - first + 1)));
        QVERIFY(last - first + 1 <= 3 * minDots);
        // The header band is on every page: the trace's name and scale in red above
        // the tracks.
        const int headerBottom = -page.TrackTop() * dotsPerUnit;
        int redInHeader = 0;
        for (int y = 0; y < headerBottom; ++y)
            for (int x = 0; x < 250 * dotsPerUnit; x += 2) redInHeader += Red(sheet.pixel(x, y)) ? 1 : 0;
        QVERIFY2(redInHeader > 100, qPrintable(QString("page %1 has no trace header").arg(n)));
    }
    page.EndPrinting();
}

void LogPageRenderTest::printedPagesKeepPrintableMargins() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto doc = fixtures::MakeDemoBorehole();
    struct Case {
        QMarginsF asked;  // millimetres
        QMarginsF printed;
    } cases[] = {
        {QMarginsF(0, 0, 0, 0), QMarginsF(6.35, 6.35, 6.35, 6.35)},
        {QMarginsF(2, 20, 7, 1), QMarginsF(6.35, 20, 7, 6.35)},
    };
    for (const Case& c : cases) {
        QPdfWriter pdf(dir.filePath("m.pdf"));
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, c.asked, QPageLayout::Millimeter));
        CLogPage page(*doc);
        QVERIFY(ui::PrintLogPages(page, pdf, 1, 1) == 1);
        const QMarginsF m = pdf.pageLayout().margins(QPageLayout::Millimeter);
        QVERIFY2(std::fabs(m.left() - c.printed.left()) < 0.01 && std::fabs(m.top() - c.printed.top()) < 0.01 &&
                     std::fabs(m.right() - c.printed.right()) < 0.01 &&
                     std::fabs(m.bottom() - c.printed.bottom()) < 0.01,
                 qPrintable(QString("margins %1 %2 %3 %4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom())));
        // The painted area is the sheet less those margins; an A4 sheet is narrower
        // than the page's 8 inches, which shrinks to fit rather than lose its right edge.
        const ui::CPrintGeometry g = ui::PrintGeometryOf(pdf);
        const double widthIn = (210.0 - m.left() - m.right()) / 25.4;
        QVERIFY(std::fabs(g.scale - std::min(1.0, widthIn / 8.0)) < 0.002);
        QVERIFY(g.scale < 1.0);
    }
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
