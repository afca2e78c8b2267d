#include "render/QtCanvas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace sq::ui {

namespace {
QPolygonF ToPolygon(const std::vector<CPoint>& pts) {
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(pts.size()));
    for (const auto& p : pts) poly << QPointF(p.x, p.y);
    return poly;
}
}  // namespace

CQtCanvas::CQtCanvas(QPainter& painter, const QTransform& pageToDevice, bool printing)
    : p_(painter), xf_(pageToDevice), printing_(printing) {
    p_.save();
    p_.setTransform(xf_);
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    SetPen(pen_);
    SetBrush(brush_);
    SetFont(font_);
}

CQtCanvas::~CQtCanvas() { p_.restore(); }

QTransform CQtCanvas::ScreenTransform(int widthPx) {
    const double s = double(widthPx) / 800.0;
    return QTransform(s, 0, 0, -s, 0, 0);
}

QTransform CQtCanvas::ScreenTransform(int widthPx, double dpiY) {
    const double sx = double(widthPx) / 800.0, sy = dpiY > 0.0 ? dpiY / 100.0 : sx;
    return QTransform(sx, 0, 0, -sy, 0, 0);
}

QTransform CQtCanvas::PaperTransform(double dpi) {
    const double s = dpi / 100.0;
    return QTransform(s, 0, 0, -s, 0, 0);
}

double CQtCanvas::UnitPixels() const {
    double s = std::sqrt(xf_.m21() * xf_.m21() + xf_.m22() * xf_.m22());
    return s > 0 ? s : 1.0;
}

double CQtCanvas::UnitPixelsX() const {
    double s = std::sqrt(xf_.m11() * xf_.m11() + xf_.m12() * xf_.m12());
    return s > 0 ? s : 1.0;
}

QRectF CQtCanvas::ToRectF(const CRect& r) const {
    const double x0 = std::min(r.left, r.right), x1 = std::max(r.left, r.right);
    const double y0 = std::min(r.top, r.bottom), y1 = std::max(r.top, r.bottom);
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

void CQtCanvas::SetPen(const CPen& pen) {
    pen_ = pen;
    if (pen.style == kPenNull) {
        p_.setPen(Qt::NoPen);
        return;
    }
    QPen q(ToQColor(pen.color));
    if (printing_) {
        // A width-0 pen would be one printer dot, a hairline at 600 dpi: on paper every
        // line is at least kMinPrintedLineMm wide, and wider pens keep their page-unit
        // width. The width is in page units and goes through the page's mapping like
        // the shapes: a print preview, which shows the printer's page scaled down, then
        // shows the lines scaled down with it (a width in device dots would stay as
        // many screen pixels wide there, many times too thick).
        q.setCosmetic(false);
        q.setWidthF(std::max(double(pen.width), MinPrintedPenUnits()));
    } else if (pen.width <= 0) {
        q.setCosmetic(true);
        q.setWidthF(1.0);
    } else {
        q.setWidthF(pen.width);
    }
    switch (pen.style) {
    case kPenDash: q.setStyle(Qt::DashLine); break;
    case kPenDot: q.setStyle(Qt::DotLine); break;
    case kPenDashDot: q.setStyle(Qt::DashDotLine); break;
    case kPenDashDotDot: q.setStyle(Qt::DashDotDotLine); break;
    default: q.setStyle(Qt::SolidLine); break;
    }
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    p_.setPen(q);
}

void CQtCanvas::SetBrush(const CBrush& brush) {
    brush_ = brush;
    if (brush.null)
        p_.setBrush(Qt::NoBrush);
    else
        p_.setBrush(ToQColor(brush.color));
}

void CQtCanvas::SetFont(const CFont& font) {
    font_ = font;
    const double want = std::max(1.0, std::fabs(double(font.height)) * UnitPixels());
    QFont q(QString::fromStdString(font.family));
    q.setStyleHint(QFont::SansSerif);
    q.setPixelSize(std::max(1, int(std::lround(want))));
    q.setWeight(QFont::Weight(std::clamp(font.weight <= 0 ? 400 : int(font.weight), 100, 900)));
    q.setItalic(font.italic);
    if (font.height > 0) {
        // A positive height is the cell height (ascent + descent), as the platform
        // fonts of the page layout are measured: shrink the em size to match.
        QFontMetricsF fm(q);
        const double cell = fm.ascent() + fm.descent();
        if (cell > 0) q.setPixelSize(std::max(1, int(std::lround(want * want / cell))));
    }
    qfont_ = q;
}

void CQtCanvas::LineTo(int32_t x, int32_t y) {
    p_.drawLine(QPointF(cur_.x, cur_.y), QPointF(x, y));
    cur_ = {x, y};
}

void CQtCanvas::Polyline(const std::vector<CPoint>& pts) {
    if (pts.size() < 2) return;
    p_.drawPolyline(ToPolygon(pts));
}

void CQtCanvas::Polygon(const std::vector<CPoint>& pts) {
    if (pts.size() < 2) return;
    p_.drawPolygon(ToPolygon(pts), Qt::OddEvenFill);
}

void CQtCanvas::Rectangle(const CRect& r) { p_.drawRect(ToRectF(r)); }

void CQtCanvas::RoundRect(const CRect& r, int32_t ellipseW, int32_t ellipseH) {
    p_.drawRoundedRect(ToRectF(r), ellipseW / 2.0, ellipseH / 2.0, Qt::AbsoluteSize);
}

void CQtCanvas::Ellipse(const CRect& r) { p_.drawEllipse(ToRectF(r)); }

void CQtCanvas::FillRect(const CRect& r, ColorRef c) { p_.fillRect(ToRectF(r), ToQColor(c)); }

void CQtCanvas::Segments(const std::vector<CSegment>& segs) {
    if (segs.empty()) return;
    QList<QLineF> lines;
    lines.reserve(static_cast<qsizetype>(segs.size()));
    for (const auto& s : segs) lines.append(QLineF(s.a.x, s.a.y, s.b.x, s.b.y));
    p_.drawLines(lines);
}

void CQtCanvas::FillRow(int32_t bottom, int32_t height, const std::vector<CRowCell>& cells) {
    if (cells.empty() || height <= 0) return;
    int32_t x0 = cells.front().x, x1 = cells.front().x + cells.front().width;
    for (const auto& c : cells) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x + c.width);
    }
    const int w = x1 - x0;
    if (w <= 0 || w > 100000) {
        CCanvas::FillRow(bottom, height, cells);
        return;
    }
    if (p_.paintEngine() && p_.paintEngine()->type() == QPaintEngine::Picture) {
        // A recording (the print preview records the printer's pages and plays them
        // back scaled): the toolkit's playback of scaled row images crashes, so the row
        // goes in as rectangles, one per run of equal colour.
        size_t i = 0;
        while (i < cells.size()) {
            size_t j = i + 1;
            int32_t right = cells[i].x + cells[i].width;
            while (j < cells.size() && cells[j].color == cells[i].color && cells[j].x <= right) {
                right = std::max(right, cells[j].x + cells[j].width);
                ++j;
            }
            FillRect(CRect{cells[i].x, bottom + height, right, bottom}, cells[i].color);
            i = j;
        }
        return;
    }
    // One image row in page units, painted in order, then scaled onto the page: the
    // cells of a row share their height, so one image replaces many rectangles.
    QImage row(w, 1, QImage::Format_ARGB32);
    row.fill(Qt::transparent);
    auto* line = reinterpret_cast<QRgb*>(row.scanLine(0));
    for (const auto& c : cells) {
        const QRgb rgb = qRgb(RedOf(c.color), GreenOf(c.color), BlueOf(c.color));
        for (int32_t x = std::max(c.x, x0); x < c.x + c.width && x < x1; ++x) line[x - x0] = rgb;
    }
    p_.drawImage(QRectF(x0, bottom, w, height), row);
}

void CQtCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
    const QString s = QString::fromStdString(text);
    QFontMetricsF fm(qfont_);
    const double w = fm.horizontalAdvance(s);
    double dx = 0;
    if ((align_ & 3) == kAlignCenter) dx = -w / 2;
    else if ((align_ & 3) == kAlignRight) dx = -w;
    double dy = 0;  // baseline offset in unrotated device space (y down)
    if (align_ & kAlignBottom) dy = -fm.descent();
    else if (align_ & kAlignBaseline) dy = 0;
    else dy = fm.ascent();
    const QPointF anchor = xf_.map(QPointF(x, y));
    p_.save();
    p_.resetTransform();
    p_.translate(anchor);
    if (font_.escapement != 0) p_.rotate(-font_.escapement / 10.0);
    p_.setFont(qfont_);
    if (opaque_) p_.fillRect(QRectF(dx, dy - fm.ascent(), w, fm.ascent() + fm.descent()), ToQColor(background_));
    p_.setPen(ToQColor(textColor_));
    p_.drawText(QPointF(dx, dy), s);
    p_.restore();
}

CSize CQtCanvas::TextExtent(const std::string& text) {
    QFontMetricsF fm(qfont_);
    const double u = UnitPixels();
    return {static_cast<int32_t>(std::lround(fm.horizontalAdvance(QString::fromStdString(text)) / UnitPixelsX())),
            static_cast<int32_t>(std::lround((fm.ascent() + fm.descent()) / u))};
}

CTextMetrics CQtCanvas::TextMetrics() {
    QFontMetricsF fm(qfont_);
    const double u = UnitPixels();
    CTextMetrics m;
    m.ascent = static_cast<int32_t>(std::lround(fm.ascent() / u));
    m.descent = static_cast<int32_t>(std::lround(fm.descent() / u));
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - static_cast<int32_t>(std::lround(qfont_.pixelSize() / u)));
    return m;
}

}  // namespace sq::ui
