#pragma once
// The QPainter implementation of the drawing interface. Page units (y up) are mapped
// to the device by a transform the caller gives (screen: 800 units across the
// window; printer and files: one hundredth of an inch per unit). Shapes are drawn
// through that transform; text is anchored at the mapped point and drawn with an
// unflipped transform, so glyphs stay upright although the page's y axis points up.
#include <QFont>
#include <QPainter>
#include <QTransform>

#include "canvas/Canvas.h"

namespace sq::ui {

class CQtCanvas : public CCanvas {
public:
    // The narrowest line on paper, in millimetres.
    static constexpr double kMinPrintedLineMm = 0.35;
    // The same in page units (hundredths of an inch).
    static constexpr double MinPrintedPenUnits() { return kMinPrintedLineMm / 0.254; }

    // `pageToDevice` maps page units to device pixels; `printing` answers IsPrinting.
    CQtCanvas(QPainter& painter, const QTransform& pageToDevice, bool printing = false);
    ~CQtCanvas() override;

    // Screen mapping: the page's 800 units fill `widthPx`, y up from the top edge.
    static QTransform ScreenTransform(int widthPx);
    // The log view's mapping: the 800 units fill `widthPx` across, and down the page a
    // unit is a hundredth of an inch at `dpiY` (the screen's logical resolution), so
    // that a depth scale holds on screen whatever the window's width.
    static QTransform ScreenTransform(int widthPx, double dpiY);
    // Paper mapping: one hundredth of an inch per unit at `dpi`, y up from the top edge.
    static QTransform PaperTransform(double dpi);

    void SetPen(const CPen& pen) override;
    void SetBrush(const CBrush& brush) override;
    void SetFont(const CFont& font) override;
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
    CTextMetrics TextMetrics() override;
    void Segments(const std::vector<CSegment>& segs) override;
    void FillRow(int32_t bottom, int32_t height, const std::vector<CRowCell>& cells) override;

    CPen Pen() const override { return pen_; }
    CBrush Brush() const override { return brush_; }
    CFont Font() const override { return font_; }
    bool IsPrinting() const override { return printing_; }

    static QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

private:
    // Device-pixel size of one page unit vertically (font sizes) and across (widths of
    // text).
    double UnitPixels() const;
    double UnitPixelsX() const;
    QRectF ToRectF(const CRect& r) const;

    QPainter& p_;
    QTransform xf_;
    bool printing_;
    CPen pen_;
    CBrush brush_;
    CFont font_;
    QFont qfont_;  // font_ at device size
    ColorRef textColor_ = 0;
    bool opaque_ = false;
    ColorRef background_ = Rgb(255, 255, 255);
    int32_t align_ = 0;
    CPoint cur_;
};

}  // namespace sq::ui
