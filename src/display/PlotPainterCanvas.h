#pragma once
// CCanvas on a QPainter for the plot view: logical units are mapped to device pixels by
// a scale per axis and an origin, with logical y growing upward. Text is drawn at the
// mapped anchor with an unflipped transform, so glyphs stay upright.
#include <QColor>
#include <QFont>
#include <QPainter>

#include "canvas/Canvas.h"

namespace sq::ui {

class CPlotPainterCanvas : public CCanvas {
public:
    // device x = originX + x * scaleX;  device y = originY - y * scaleY.
    CPlotPainterCanvas(QPainter& painter, double scaleX, double scaleY, double originX = 0.0, double originY = 0.0,
                       bool printing = false);

    void SetPen(const CPen& pen) override;
    void SetBrush(const CBrush& brush) override { brush_ = brush; }
    void SetFont(const CFont& font) override { font_ = font; }
    void SetTextColor(ColorRef c) override { textColor_ = c; }
    void SetBackground(bool opaque, ColorRef c) override {
        opaque_ = opaque;
        background_ = c;
    }
    void SetTextAlign(int32_t align) override { align_ = align; }

    void MoveTo(int32_t x, int32_t y) override { cur_ = {x, y}; }
    void LineTo(int32_t x, int32_t y) override;
    void Polyline(const std::vector<CPoint>& pts) override;
    void Polygon(const std::vector<CPoint>& pts) override;
    void Rectangle(const CRect& r) override;
    void RoundRect(const CRect& r, int32_t ellipseW, int32_t ellipseH) override;
    void Ellipse(const CRect& r) override;
    void FillRect(const CRect& r, ColorRef c) override;
    void TextOut(int32_t x, int32_t y, const std::string& text) override;
    CSize TextExtent(const std::string& text) override;

    CPen Pen() const override { return pen_; }
    CBrush Brush() const override { return brush_; }
    CFont Font() const override { return font_; }
    bool IsPrinting() const override { return printing_; }

    QPointF Map(int32_t x, int32_t y) const { return {originX_ + x * scaleX_, originY_ - y * scaleY_}; }
    QRectF Map(const CRect& r) const { return QRectF(Map(r.left, r.top), Map(r.right, r.bottom)).normalized(); }

private:
    QPen MakePen() const;
    QBrush MakeBrush() const;
    QFont MakeFont() const;
    static QColor Color(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

    QPainter& painter_;
    double scaleX_, scaleY_, originX_, originY_;
    bool printing_;
    CPen pen_;
    CBrush brush_;
    CFont font_;
    ColorRef textColor_ = 0;
    bool opaque_ = false;
    ColorRef background_ = Rgb(255, 255, 255);
    int32_t align_ = kAlignLeft | kAlignTop;
    CPoint cur_;
};

}  // namespace sq::ui
