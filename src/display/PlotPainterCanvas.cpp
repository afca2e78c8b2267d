/*
 * Draws logical plot shapes on a QPainter in device pixels. The setters only store pen, brush,
 * font and text state; each drawing call turns that state into Qt objects and maps its points, so
 * a change takes effect from the next call on. Sizes are scaled here and not by a painter
 * transform, and only text moves the painter's own origin, for the length of one call.
 */
#include "display/PlotPainterCanvas.h"

#include <QFontMetricsF>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace sq::ui {

// The painter is held by reference, so it must outlive the canvas.
CPlotPainterCanvas::CPlotPainterCanvas(QPainter& painter, double scaleX, double scaleY, double originX, double originY,
                                       bool printing)
    : painter_(painter), scaleX_(scaleX), scaleY_(scaleY), originX_(originX), originY_(originY), printing_(printing) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

void CPlotPainterCanvas::SetPen(const CPen& pen) { pen_ = pen; }

QPen CPlotPainterCanvas::MakePen() const {
    if (pen_.style == kPenNull) return QPen(Qt::NoPen);
    QPen p(Color(pen_.color));
    // A width of 0 or less asks for a hairline: one pixel on screen, half a logical unit in print
    // but at least one pixel. With scaleX 6 the printed line is 3 pixels wide.
    if (pen_.width <= 0) {
        p.setCosmetic(true);
        p.setWidthF(printing_ ? std::max(1.0, scaleX_ * 0.5) : 1.0);
    } else {
        p.setWidthF(pen_.width * scaleX_);
    }
    switch (pen_.style) {
        case kPenDash: p.setStyle(Qt::DashLine); break;
        case kPenDot: p.setStyle(Qt::DotLine); break;
        case kPenDashDot: p.setStyle(Qt::DashDotLine); break;
        case kPenDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
        default: p.setStyle(Qt::SolidLine); break;
    }
    return p;
}

QBrush CPlotPainterCanvas::MakeBrush() const {
    return brush_.null ? QBrush(Qt::NoBrush) : QBrush(Color(brush_.color));
}

QFont CPlotPainterCanvas::MakeFont() const {
    QFont f(QString::fromStdString(font_.family));
    // The sign of the height is dropped: -12 at scaleY 1.5 gives 18 pixels. The minimum of 1 is
    // there because Qt rejects a pixel size of 0.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(font_.height) * scaleY_))));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(font_.weight, 1, 1000)));
    f.setItalic(font_.italic);
    return f;
}

// The current point stays in logical units and moves to the end of the line, so successive calls
// draw a connected path.
void CPlotPainterCanvas::LineTo(int32_t x, int32_t y) {
    painter_.setPen(MakePen());
    painter_.drawLine(Map(cur_.x, cur_.y), Map(x, y));
    cur_ = {x, y};
}

void CPlotPainterCanvas::Polyline(const std::vector<CPoint>& pts) {
    if (pts.size() < 2) return;
    QPolygonF poly;
    for (const auto& p : pts) poly << Map(p.x, p.y);
    painter_.setPen(MakePen());
    painter_.drawPolyline(poly);
}

void CPlotPainterCanvas::Polygon(const std::vector<CPoint>& pts) {
    if (pts.empty()) return;
    QPolygonF poly;
    for (const auto& p : pts) poly << Map(p.x, p.y);
    painter_.setPen(MakePen());
    painter_.setBrush(MakeBrush());
    painter_.drawPolygon(poly);
}

void CPlotPainterCanvas::Rectangle(const CRect& r) {
    painter_.setPen(MakePen());
    painter_.setBrush(MakeBrush());
    painter_.drawRect(Map(r));
}

void CPlotPainterCanvas::RoundRect(const CRect& r, int32_t ellipseW, int32_t ellipseH) {
    painter_.setPen(MakePen());
    painter_.setBrush(MakeBrush());
    // The ellipse sizes are full widths and heights while Qt takes radii, hence the halving.
    painter_.drawRoundedRect(Map(r), ellipseW * scaleX_ / 2.0, ellipseH * scaleY_ / 2.0);
}

void CPlotPainterCanvas::Ellipse(const CRect& r) {
    painter_.setPen(MakePen());
    painter_.setBrush(MakeBrush());
    painter_.drawEllipse(Map(r));
}

void CPlotPainterCanvas::FillRect(const CRect& r, ColorRef c) { painter_.fillRect(Map(r), Color(c)); }

void CPlotPainterCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
    const QString s = QString::fromStdString(text);
    const QFont f = MakeFont();
    const QFontMetricsF fm(f, painter_.device());
    const double w = fm.horizontalAdvance(s);
    // Offsets of the baseline start from the anchor, in the text's own direction.
    double dx = 0.0;
    // The low two bits hold the horizontal alignment.
    if ((align_ & 3) == kAlignCenter) dx = -w / 2.0;
    else if ((align_ & 3) == kAlignRight) dx = -w;
    double dy = fm.ascent();  // top
    if (align_ & kAlignBaseline) dy = 0.0;
    else if (align_ & kAlignBottom) dy = -fm.descent();

    painter_.save();
    painter_.translate(Map(x, y));
    // Escapement is in tenths of a degree counter-clockwise and Qt rotates clockwise: 900 becomes
    // -90, and the text reads upward.
    if (font_.escapement != 0) painter_.rotate(-font_.escapement / 10.0);
    if (opaque_) painter_.fillRect(QRectF(dx, dy - fm.ascent(), w, fm.height()), Color(background_));
    painter_.setFont(f);
    painter_.setPen(Color(textColor_));
    painter_.drawText(QPointF(dx, dy), s);
    painter_.restore();
}

// Measures with the font and device TextOut uses, then divides by the scales: 45 pixels at scaleX
// 1.5 are 30 units. Rotation is ignored.
CSize CPlotPainterCanvas::TextExtent(const std::string& text) {
    const QFontMetricsF fm(MakeFont(), painter_.device());
    return {static_cast<int32_t>(std::lround(fm.horizontalAdvance(QString::fromStdString(text)) / scaleX_)),
            static_cast<int32_t>(std::lround(fm.height() / scaleY_))};
}

}  // namespace sq::ui
