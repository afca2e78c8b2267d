/*
 * Keeps the drawing state in members and copies it into an Item at each drawing call, so a test
 * can check what was drawn and in which state. Setters only change the state and add no item.
 * Segments and FillRow are not overridden: the base class breaks them into MoveTo, LineTo and
 * FillRect, which are recorded one by one.
 */
#pragma once
// A canvas that records every call, for tests and benchmarks.
#include "canvas/Canvas.h"

namespace sq {

class CRecordingCanvas : public CCanvas {
public:
    enum class Op { MoveTo, LineTo, Polyline, Polygon, Rectangle, RoundRect, Ellipse, FillRect, Text };
    // A snapshot by value, so later state changes don't alter it. Fields that don't apply to the
    // operation keep their defaults.
    struct Item {
        Op op;
        // A text item has its anchor as the one point.
        std::vector<CPoint> points;  // MoveTo/LineTo: 1 (LineTo: from, to = 2); shapes: corners
        CRect rect;
        std::string text;
        CPen pen;
        CBrush brush;
        CFont font;
        ColorRef color = 0;  // FillRect colour, or the text colour
        int32_t align = 0;
        bool opaque = false;
        ColorRef background = 0;
    };

    // Grows until the user clears it.
    std::vector<Item> items;
    // Width of a character for TextExtent: font height × this ÷ 2 per character.
    double charWidthFactor = 1.0;
    bool printing = false;
    bool recordItems = true;  // false: only count (benchmarks)
    // Rises with every drawing call, MoveTo included, whether or not an item is stored.
    size_t count = 0;

    void SetPen(const CPen& p) override { pen_ = p; }
    void SetBrush(const CBrush& b) override { brush_ = b; }
    void SetFont(const CFont& f) override { font_ = f; }
    void SetTextColor(ColorRef c) override { textColor_ = c; }
    void SetBackground(bool opaque, ColorRef c) override {
        opaque_ = opaque;
        background_ = c;
    }
    void SetTextAlign(int32_t a) override { align_ = a; }
    void MoveTo(int32_t x, int32_t y) override {
        cur_ = {x, y};
        Add(Op::MoveTo, {cur_});
    }
    void LineTo(int32_t x, int32_t y) override {
        // The old position has to be kept before cur_ is overwritten, as the item stores both
        // ends.
        CPoint from = cur_;
        cur_ = {x, y};
        Add(Op::LineTo, {from, cur_});
    }
    void Polyline(const std::vector<CPoint>& pts) override { Add(Op::Polyline, pts); }
    void Polygon(const std::vector<CPoint>& pts) override { Add(Op::Polygon, pts); }
    void Rectangle(const CRect& r) override { AddRect(Op::Rectangle, r); }
    // The corner ellipse sizes are not recorded.
    void RoundRect(const CRect& r, int32_t, int32_t) override { AddRect(Op::RoundRect, r); }
    void Ellipse(const CRect& r) override { AddRect(Op::Ellipse, r); }
    // Bypasses AddRect because it must also store the colour passed in; the brush in the item is
    // merely the current one.
    void FillRect(const CRect& r, ColorRef c) override {
        ++count;
        if (!recordItems) return;
        Item it = Make(Op::FillRect);
        it.rect = r;
        it.color = c;
        items.push_back(std::move(it));
    }
    void TextOut(int32_t x, int32_t y, const std::string& text) override {
        ++count;
        if (!recordItems) return;
        Item it = Make(Op::Text);
        it.points = {{x, y}};
        it.text = text;
        it.color = textColor_;
        items.push_back(std::move(it));
    }
    CSize TextExtent(const std::string& text) override {
        // Four bytes of text at height 10 and factor 1 measure 4 * 10 / 2 = 20 wide. A multi-byte
        // character counts once per byte.
        return {static_cast<int32_t>(text.size() * font_.height * charWidthFactor / 2), font_.height};
    }
    CPen Pen() const override { return pen_; }
    CBrush Brush() const override { return brush_; }
    CFont Font() const override { return font_; }
    bool IsPrinting() const override { return printing; }

    // Items of one kind, in order.
    std::vector<const Item*> Of(Op op) const {
        // The pointers lead into items and become invalid when it grows or is cleared.
        std::vector<const Item*> out;
        for (const auto& i : items)
            if (i.op == op) out.push_back(&i);
        return out;
    }
    // The text items' strings, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& i : items)
            if (i.op == Op::Text) out.push_back(i.text);
        return out;
    }

private:
    // Leaves out the text colour and the position, which callers add where they apply.
    Item Make(Op op) const {
        Item it;
        it.op = op;
        it.pen = pen_;
        it.brush = brush_;
        it.font = font_;
        it.align = align_;
        it.opaque = opaque_;
        it.background = background_;
        return it;
    }
    // Takes the points by value so that they can be moved into the item.
    void Add(Op op, std::vector<CPoint> pts) {
        ++count;
        if (!recordItems) return;
        Item it = Make(op);
        it.points = std::move(pts);
        items.push_back(std::move(it));
    }
    void AddRect(Op op, const CRect& r) {
        ++count;
        if (!recordItems) return;
        Item it = Make(op);
        it.rect = r;
        items.push_back(std::move(it));
    }
    CPen pen_;
    CBrush brush_;
    CFont font_;
    ColorRef textColor_ = 0;
    bool opaque_ = false;
    ColorRef background_ = Rgb(255, 255, 255);
    int32_t align_ = 0;
    // Moved by MoveTo and LineTo alone, and kept up even when items are not stored. A LineTo
    // before any MoveTo starts at (0, 0).
    CPoint cur_;
};

}  // namespace sq
