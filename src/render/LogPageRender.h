#pragma once
// Drawing of log pages onto Qt paint devices: an image of one window-sized page,
// an SVG file, and every printed page onto a printer or PDF writer. The log view's
// printing and the command-line render share these.
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace sq {
class CLogPage;
class CPlotViewModel;
class CStrataquillDoc;
}  // namespace sq

namespace sq::ui {

// The page at page.topDepth for a window `heightUnits` page units high, drawn into a
// white image `widthPx` pixels wide (the page's 800 units fill the width).
QImage RenderLogPageImage(CLogPage& page, int widthPx, int heightUnits);
// The same page as an SVG file 800 x heightUnits user units (1/100 inch). False when
// the file cannot be written.
bool RenderLogPageSvg(CLogPage& page, const QString& path, int heightUnits);
// Every page of the document as printing counts them, from page `from` to `to`
// (1-based, inclusive; to < 1: the last page), at one hundredth of an inch per page
// unit, then the view returns to its first depth. Returns the number of pages drawn,
// -1 when the device cannot be painted on.
// The margins are first raised to what the device can print, and at least
// kMinPrintMarginMm; a printable width below 8 inches shrinks the page to fit.
int PrintLogPages(CLogPage& page, QPagedPaintDevice& device, int from = 1, int to = 0);

// The narrowest margin of a printed page, in millimetres (printers cannot print to the
// paper's edge).
inline constexpr double kMinPrintMarginMm = 6.35;
// Portrait paper of the size with the narrowest margins on every side: what the
// command line renders on and what the log view's PDF printing uses.
QPageLayout StandardPageLayout(QPageSize::PageSizeId paper = QPageSize::Letter);
// Raises the device's margins to the least its printer can print and kMinPrintMarginMm.
void EnsurePrintableMargins(QPagedPaintDevice& device);

// How a page of the log view lies on a sheet: device dots per inch, the shrink that
// fits the 800 units into the printable width (1: none), and the printable height in
// page units.
struct CPrintGeometry {
    double dpi = 100.0;
    double scale = 1.0;
    int32_t printableHeight = 1;
};
CPrintGeometry PrintGeometryOf(const QPaintDevice& device);
// Draws printed page n (1-based) onto a painter open on a device of that geometry:
// what every printed, previewed and rendered page goes through.
void DrawPrintedPage(CLogPage& page, QPainter& painter, const CPrintGeometry& g, int n);

// Writes a page (PNG, SVG) or all pages (PDF on `paper`, StandardPageLayout) to
// `path` by its extension. `top`: the wanted top depth (snapped and clamped as a
// scroll would), else the first grid depth of the document. Returns the number of
// pages written, or -1 with `error` set.
struct CRenderResult {
    int pages = -1;
    float top = 0.0f;
    std::string error;
};
// A PDF of more pages than PrintPageBound is refused unless allowManyPages.
CRenderResult RenderDocumentFile(CStrataquillDoc& doc, const std::string& path, std::optional<float> top,
                                 double heightInches, bool allowManyPages = false,
                                 QPageSize::PageSizeId paper = QPageSize::Letter);

// The most pages a print of the document is expected to need: 100 plus one per sample
// of all its traces. More means a depth range far beyond the data (a stray depth); the
// program asks, the command line refuses unless --yes.
int PrintPageBound(const CStrataquillDoc& doc);
// The pages a print on the device takes.
int PrintedPageCount(CLogPage& page, QPagedPaintDevice& device);

// Writes a plot view's page (frame and content, as the window draws them) to `path` by
// its extension: PNG (widthPx x heightPx), SVG (the same size in user units) or a
// one-page PDF (US Letter landscape). False with `error` set when it cannot.
bool RenderPlotFile(CPlotViewModel& model, const std::string& path, int widthPx, int heightPx, std::string& error);

// A plot view's printed page inside `area` (device units) of a painter at dpi dots per
// inch: the header (borehole, depth, method, parameters) across the top, then the frame
// and content as large as the rest of the area holds, centred across it.
void DrawPlotPage(CPlotViewModel& model, QPainter& painter, const QRect& area, double dpi);

}  // namespace sq::ui
