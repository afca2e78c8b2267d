/*
 * Draws log pages and plots into PNG, SVG and PDF files and onto paged print devices. The page or
 * plot model issues its own drawing calls through a CQtCanvas; the code here picks the transform,
 * the clip and the destination. Log pages are laid out in hundredths of an inch, 800 units across.
 * Printing has a fixed order: raise the margins, measure the geometry, count pages from it, then
 * draw with that same geometry. PNG, SVG and plot PDF output is built in memory and handed to
 * PutInPlace, while a document PDF streams into a QSaveFile that is committed last.
 */
#include "render/LogPageRender.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "base/Text.h"
#include "canvas/PlotFrame.h"
#include "view/PlotViewModel.h"
#include <algorithm>
#include <cmath>

#include "view/LogPage.h"
#include "render/QtCanvas.h"
#include "base/OutputFile.h"
#include "document/StrataquillDoc.h"

namespace sq::ui {

namespace {
// Pages are drawn into memory and then put in place whole, so that a failed write
// reports the failure and leaves no partial file behind.
bool PutInPlace(const QByteArray& bytes, const QString& path, std::string& error) {
    // An empty buffer is refused here, so an existing file at the path is not replaced by one of
    // zero length.
    if (bytes.isEmpty()) {
        error = "nothing was drawn";
        return false;
    }
    return WriteFileAtomically(path.toStdString(),
                               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                                        static_cast<size_t>(bytes.size())),
                               error);
}

// Draws the page at one SVG user unit per page unit: size and view box are equal, and at
// resolution 100 the 800 units come to 8 inches. A heightUnits of 1100 is thus 11 inches. The
// caller's page keeps the new windowHeight afterwards.
bool DrawSvg(CLogPage& page, QIODevice& device, int heightUnits) {
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(QSize(800, heightUnits));
    svg.setViewBox(QRect(0, 0, 800, heightUnits));
    svg.setResolution(100);
    svg.setTitle(QStringLiteral("Strataquill log page"));
    QPainter p;
    if (!p.begin(&svg)) return false;
    p.fillRect(QRect(0, 0, 800, heightUnits), Qt::white);
    p.setClipRect(QRect(0, 0, 800, heightUnits));
    {
        CQtCanvas canvas(p, CQtCanvas::ScreenTransform(800));
        page.windowHeight = heightUnits;
        page.Draw(canvas);
    }
    // QSvgGenerator writes its document to the device when painting ends, so the device holds the
    // full SVG only after this call.
    return p.end();
}
}  // namespace

// Renders the window from the page's current top at any pixel width. Sizes below 1 are raised to
// 1, and windowHeight stays changed on the caller's page.
QImage RenderLogPageImage(CLogPage& page, int widthPx, int heightUnits) {
    widthPx = std::max(1, widthPx);
    heightUnits = std::max(1, heightUnits);
    // Keeps the page's proportions: 1200 pixels wide with 1100 units of height gives 1100 * 1200 /
    // 800 = 1650 pixels.
    const int heightPx = std::max(1, int(std::lround(double(heightUnits) * widthPx / 800.0)));
    QImage img(widthPx, heightPx, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The fresh painter has no transform yet, so this clip is in pixels.
    p.setClipRect(QRect(0, 0, widthPx, heightPx));
    {
        CQtCanvas canvas(p, CQtCanvas::ScreenTransform(widthPx));
        page.windowHeight = heightUnits;
        page.Draw(canvas);
    }
    p.end();
    return img;
}

// Draws into memory first, so a drawing failure returns before the path is touched. Callers get
// only true or false, not the reason.
bool RenderLogPageSvg(CLogPage& page, const QString& path, int heightUnits) {
    heightUnits = std::max(1, heightUnits);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!DrawSvg(page, buffer, heightUnits)) return false;
    std::string error;
    return PutInPlace(bytes, path, error);
}

// The page count above which RenderDocumentFile wants explicit consent: 100 pages plus one per
// sample over all traces, so 250 samples allow 350. The cap of 1000000 is applied in size_t,
// before the cast, so the result fits an int.
int PrintPageBound(const CStrataquillDoc& doc) {
    size_t samples = 0;
    for (const auto& t : doc.traces) samples += t->SampleCount();
    return static_cast<int>(std::min<size_t>(100 + samples, 1000000));
}

QPageLayout StandardPageLayout(QPageSize::PageSizeId paper) {
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait,
                       QMarginsF(kMinPrintMarginMm, kMinPrintMarginMm, kMinPrintMarginMm, kMinPrintMarginMm),
                       QPageLayout::Millimeter);
}

// Raises each margin to the largest of its present value, the device's own minimum and
// kMinPrintMarginMm; no margin is ever reduced. It changes the printable area, so it must run
// before PrintGeometryOf.
void EnsurePrintableMargins(QPagedPaintDevice& device) {
    QPageLayout layout = device.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);  // margins and the printer's least margins
    const QMarginsF want = layout.margins(), least = layout.minimumMargins();
    auto side = [](double m, double hardware) { return std::max({m, hardware, kMinPrintMarginMm}); };
    const QMarginsF mm(side(want.left(), least.left()), side(want.top(), least.top()), side(want.right(), least.right()),
                       side(want.bottom(), least.bottom()));
    if (mm != want) {
        // In standard mode the margins bound the painting area; in full page mode Qt would leave
        // them out of it.
        layout.setMode(QPageLayout::StandardMode);
        layout.setMargins(mm);
        device.setPageLayout(layout);
    }
}

// Works out how a log page fits the device's present printable area. At 600 dpi, a 4500 x 6000
// area is 750 x 1000 units, so an 800-unit page gets scale 0.9375 and a printableHeight of 1066.
CPrintGeometry PrintGeometryOf(const QPaintDevice& device) {
    CPrintGeometry g;
    g.dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 1200.0;
    const double dpiX = device.logicalDpiX() > 0 ? device.logicalDpiX() : g.dpi;
    // The page is 800 units (8 inches) wide; a narrower printable width shrinks it
    // to fit, never the other way.
    const double widthUnits = device.width() * 100.0 / dpiX;
    // The lower limit keeps the scale above zero, since the next line divides by it.
    g.scale = std::clamp(widthUnits / double(CLogPage::kPageWidth), 0.05, 1.0);
    // Dividing by the scale gives the height in page units: a shrunken page fits more of them on
    // the same paper. Rounding down keeps the last unit inside the area.
    g.printableHeight = std::max(1, int(std::floor(device.height() * 100.0 / g.dpi / g.scale)));
    return g;
}

void DrawPrintedPage(CLogPage& page, QPainter& painter, const CPrintGeometry& g, int n) {
    painter.setClipRect(QRect(0, 0, painter.device()->width(), painter.device()->height()));
    QTransform xf = CQtCanvas::PaperTransform(g.dpi);
    // QTransform::scale acts on the page's coordinates before the paper transform does, so the fit
    // is applied in page units.
    xf.scale(g.scale, g.scale);
    CQtCanvas canvas(painter, xf, true);
    page.DrawPrintPage(canvas, n, g.printableHeight);
}

// Takes the same steps as PrintLogPages, so both arrive at the same count. The device's margins
// may be changed by the call.
int PrintedPageCount(CLogPage& page, QPagedPaintDevice& device) {
    EnsurePrintableMargins(device);
    return page.PageCount(PrintGeometryOf(device).printableHeight);
}

// Prints pages from through to, counted from 1, and returns how many were drawn, or -1 if painting
// could not begin. A to below 1 or past the end means the last page: with 12 pages, 0 and 0 print
// all 12. A from beyond to draws none and returns 0.
int PrintLogPages(CLogPage& page, QPagedPaintDevice& device, int from, int to) {
    EnsurePrintableMargins(device);
    const CPrintGeometry g = PrintGeometryOf(device);
    const int count = page.PageCount(g.printableHeight);
    if (from < 1) from = 1;
    if (to < 1 || to > count) to = count;
    QPainter p;
    if (!p.begin(&device)) return -1;
    int drawn = 0;
    for (int n = from; n <= to; ++n) {
        // The painter already starts on a first page, so a new one is asked for only between
        // pages; otherwise a blank sheet would lead or trail.
        if (drawn > 0) device.newPage();
        DrawPrintedPage(page, p, g, n);
        ++drawn;
    }
    p.end();
    page.EndPrinting();
    return drawn;
}

CRenderResult RenderDocumentFile(CStrataquillDoc& doc, const std::string& path, std::optional<float> top,
                                 double heightInches, bool allowManyPages, QPageSize::PageSizeId paper) {
    CRenderResult r;
    const QString qpath = QString::fromStdString(path);
    const QString ext = QFileInfo(qpath).suffix().toLower();
    if (ext != "png" && ext != "svg" && ext != "pdf") {
        r.error = "unknown output type \"" + ShownInMessage(ext.toStdString()) + "\" (use .png, .svg or .pdf)";
        return r;
    }
    // Written as a negated range test so that NaN is rejected too.
    if (!(heightInches >= 1.0 && heightInches <= 1000.0)) {
        r.error = "the height must lie between 1 and 1000 inches";
        return r;
    }
    CLogPage page(doc);
    const int heightUnits = int(std::lround(heightInches * 100.0));
    page.SetWindowHeight(heightUnits);
    // A given top is snapped to the grid and then clamped; without one the view starts at the top
    // of the range. The depth actually reached is read back into r.top.
    page.ScrollTo(top ? page.ClampTop(page.SnapToGrid(*top)) : page.RangeTop());
    r.top = page.topDepth;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (ext == "png") {
        QImage img = RenderLogPageImage(page, 1200, heightUnits);  // 150 pixels per inch
        if (img.save(&buffer, "PNG")) r.pages = 1;
    } else if (ext == "svg") {
        if (DrawSvg(page, buffer, std::max(1, heightUnits))) r.pages = 1;
    } else {
        // Pages go into the file as they are drawn (a temporary file put in place at
        // the end), never all held in memory.
        buffer.close();
        QSaveFile file(qpath);
        if (!file.open(QIODevice::WriteOnly)) {
            r.error = "cannot write " + ShownInMessage(path) + ": " + file.errorString().toStdString();
            return r;
        }
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        pdf.setPageLayout(StandardPageLayout(paper));
        pdf.setTitle(QString::fromStdString(doc.title));
        pdf.setCreator(QStringLiteral("Strataquill"));
        const int count = PrintedPageCount(page, pdf);
        if (count > PrintPageBound(doc) && !allowManyPages) {
            // Discards the temporary file, so whatever was at the path before stays as it was.
            file.cancelWriting();
            r.error = "the document would print " + std::to_string(count) + " pages, more than its " +
                      std::to_string(PrintPageBound(doc) - 100) + " samples call for (--yes renders them)";
            return r;
        }
        r.pages = PrintLogPages(page, pdf);
        // Printing covers the whole document rather than the scrolled window, so the requested top
        // does not apply to a PDF.
        r.top = page.RangeTop();
        // PrintLogPages has ended its painter by now, which completes the PDF, so the commit puts
        // a finished file in place. After a failed print the commit is not reached.
        if (r.pages < 0 || !file.commit()) {
            r.pages = -1;
            r.error = "cannot write " + ShownInMessage(path) + (file.errorString().isEmpty() ? "" : ": " + file.errorString().toStdString());
        }
        return r;
    }
    buffer.close();
    std::string reason;
    if (r.pages < 0 || !PutInPlace(bytes, qpath, reason)) {
        r.pages = -1;
        r.error = "cannot write " + path;
        return r;
    }
    return r;
}

namespace {
// The plot view's logical window over a client area of w x h device units, y up.
void DrawPlotModel(CPlotViewModel& model, QPainter& painter, int w, int h) {
    painter.fillRect(QRect(0, 0, w, h), Qt::white);
    const CSize extent = PlotWindowExtent(w, h);
    // The two axes scale separately, so the plot stretches to fill w x h. The origin is the top
    // left corner, and the negative y scale puts logical y of -extent.cy on the bottom edge.
    CQtCanvas canvas(painter, QTransform::fromScale(double(w) / extent.cx, -double(h) / extent.cy));
    model.Draw(canvas);
}
}  // namespace

// Draws the header across the top of the area and the plot below it, as large as fits without
// distortion. At 600 dpi, s is 6, so an area 6300 x 4800 is 1050 x 800 units.
void DrawPlotPage(CPlotViewModel& model, QPainter& painter, const QRect& area, double dpi) {
    if (!(dpi > 0.0) || area.width() <= 0 || area.height() <= 0) return;
    const double s = dpi / 100.0;  // device units per hundredth of an inch
    const int32_t width = int32_t(area.width() / s), height = int32_t(area.height() / s);
    int32_t header = 0;
    {
        CQtCanvas canvas(painter, QTransform(s, 0, 0, -s, area.left(), area.top()), true);
        header = model.DrawPrintHeader(canvas, 0, 0, width);
    }
    // One factor serves both axes, taken from the tighter of the full width and the height left
    // under the header. It is not positive when the header uses up the height, and then no plot is
    // drawn.
    const double k = std::min(double(width) / kPlotFrameWidth, double(height - header) / kPlotFrameHeight);
    if (!(k > 0.0)) return;
    // Centres the plot: 900 units of plot in a width of 1050 leaves 75 on each side, or 450 device
    // units at 600 dpi.
    const double left = area.left() + (width - kPlotFrameWidth * k) / 2.0 * s;
    CQtCanvas canvas(painter, QTransform(s * k, 0, 0, -s * k, left, area.top() + header * s), true);
    model.Draw(canvas);
}

// Picks the format from the suffix, in either case. PNG and SVG stretch the plot over widthPx x
// heightPx; PDF ignores those sizes and makes one landscape Letter page.
bool RenderPlotFile(CPlotViewModel& model, const std::string& path, int widthPx, int heightPx, std::string& error) {
    const QString qpath = QString::fromStdString(path);
    const QString ext = QFileInfo(qpath).suffix().toLower();
    if (ext != "png" && ext != "svg" && ext != "pdf") {
        error = "unknown output type \"" + ext.toStdString() + "\" (use .png, .svg or .pdf)";
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    if (ext == "png") {
        QImage img(widthPx, heightPx, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        DrawPlotModel(model, p, widthPx, heightPx);
        p.end();
        drawn = img.save(&buffer, "PNG");
    } else if (ext == "svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(widthPx, heightPx));
        svg.setViewBox(QRect(0, 0, widthPx, heightPx));
        svg.setTitle(QStringLiteral("Strataquill plot"));
        QPainter p;
        if (p.begin(&svg)) {
            DrawPlotModel(model, p, widthPx, heightPx);
            drawn = p.end();
        }
    } else {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                      QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
        pdf.setCreator(QStringLiteral("Strataquill"));
        QPainter p;
        if (p.begin(&pdf)) {
            // The printed page: header and plot filling the sheet.
            DrawPlotPage(model, p, p.viewport(), pdf.resolution());
            drawn = p.end();
        }
    }
    buffer.close();
    std::string reason;
    // drawn is tested first, so bytes from a failed drawing never reach the path; reason is then
    // still empty and is left out of the message.
    if (!drawn || !PutInPlace(bytes, qpath, reason)) {
        error = "cannot write " + ShownInMessage(path) + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    return true;
}

}  // namespace sq::ui
