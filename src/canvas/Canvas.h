#pragma once
// The drawing interface of all trace, log-view and plot drawing. Coordinates are the
// caller's logical units (page units: hundredths of an inch, y up); the view or the
// printer sets the mapping. Implementations: CRecordingCanvas (tests), the QPainter
// canvas of the user interface.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas/Rect.h"

namespace sq {

// A computed position as a coordinate: held to +-limit (the 16-bit range that drawing
// keeps to) and 0 for NaN, so that no value of a scale or a file converts out of range.
inline int32_t ToCoordinate(double v, double limit = 30000.0) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -limit, limit));
}

// A colour as the platform value 0x00BBGGRR.
using ColorRef = uint32_t;
constexpr ColorRef Rgb(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(ColorRef c) { return c & 0xFF; }
constexpr int GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }

enum PenStyle : int32_t { kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4, kPenNull = 5 };

struct CPen {
    int32_t style = kPenSolid;
    int32_t width = 0;  // logical units; 0 = one device pixel
    ColorRef color = 0;
    bool operator==(const CPen&) const = default;
};

struct CBrush {
    bool null = false;  // hollow
    ColorRef color = Rgb(255, 255, 255);
    bool operator==(const CBrush&) const = default;
};

struct CFont {
    std::string family = "Arial";
    int32_t height = 10;      // logical units
    int32_t weight = 400;     // 400 normal, 700 bold
    int32_t escapement = 0;   // tenths of a degree, counter-clockwise
    bool italic = false;
    bool operator==(const CFont&) const = default;
};

// Text alignment: one horizontal and one vertical flag.
enum TextAlign : int32_t {
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignRight = 2,
    kAlignTop = 0,        // the point is the top of the text (text hangs from it)
    kAlignBaseline = 4,
    kAlignBottom = 8,
};

struct CSize {
    int32_t cx = 0, cy = 0;
    bool operator==(const CSize&) const = default;
};

// Vertical measures of the current font, logical units.
struct CTextMetrics {
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;
    bool operator==(const CTextMetrics&) const = default;
};

// One cell of a row of coloured cells (see FillRow).
struct CRowCell {
    int32_t x = 0;
    int32_t width = 0;
    ColorRef color = 0;
    bool operator==(const CRowCell&) const = default;
};

// A line from a to b (both ends given; see Segments).
struct CSegment {
    CPoint a, b;
    bool operator==(const CSegment&) const = default;
};

class CCanvas {
public:
    virtual ~CCanvas() = default;

    virtual void SetPen(const CPen& pen) = 0;
    virtual void SetBrush(const CBrush& brush) = 0;
    virtual void SetFont(const CFont& font) = 0;
    virtual void SetTextColor(ColorRef c) = 0;
    // Opaque text background in this colour, or transparent.
    virtual void SetBackground(bool opaque, ColorRef c) = 0;
    virtual void SetTextAlign(int32_t align) = 0;

    virtual void MoveTo(int32_t x, int32_t y) = 0;
    // Line from the current position (excluding the end point, as the platform does).
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void Polyline(const std::vector<CPoint>& pts) = 0;
    virtual void Polygon(const std::vector<CPoint>& pts) = 0;
    // Outlined with the pen and filled with the brush.
    virtual void Rectangle(const CRect& r) = 0;
    virtual void RoundRect(const CRect& r, int32_t ellipseW, int32_t ellipseH) = 0;
    virtual void Ellipse(const CRect& r) = 0;
    // Filled with a colour, no outline.
    virtual void FillRect(const CRect& r, ColorRef c) = 0;
    virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;
    virtual CSize TextExtent(const std::string& text) = 0;

    // Font measures of the current font. The default derives them from its height.
    virtual CTextMetrics TextMetrics() {
        CFont f = Font();
        int32_t h = f.height < 0 ? -f.height : f.height;
        int32_t descent = (h * 21 + 50) / 100;  // about the proportions of Arial
        int32_t leading = (h * 10 + 50) / 100;
        return {h, h - descent, descent, leading};
    }
    // Many separate lines in the current pen: each as MoveTo(a) then LineTo(b).
    // Implementations may draw them in one call.
    virtual void Segments(const std::vector<CSegment>& segs) {
        for (const auto& s : segs) {
            MoveTo(s.a.x, s.a.y);
            LineTo(s.b.x, s.b.y);
        }
    }
    // A row of cells from y `bottom` up to `bottom + height`, each cell from x to
    // x + width, filled in order (later cells cover earlier ones): FillRect per cell.
    // Implementations may paint the row as one image.
    virtual void FillRow(int32_t bottom, int32_t height, const std::vector<CRowCell>& cells) {
        for (const auto& c : cells) FillRect(CRect{c.x, bottom + height, c.x + c.width, bottom}, c.color);
    }

    // Current state, for code that saves and restores it.
    virtual CPen Pen() const = 0;
    virtual CBrush Brush() const = 0;
    virtual CFont Font() const = 0;
    // True when drawing for a printer or a file rather than a window.
    virtual bool IsPrinting() const { return false; }
};

}  // namespace sq
