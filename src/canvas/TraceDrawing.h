#pragma once
// Helpers shared by the trace drawing code: dash patterns walked along a curve, the
// colour maps of image, sonic and spectral rows, and the number format of header
// scale values.
#include <cstdint>
#include <string>
#include <vector>

#include "canvas/Canvas.h"

namespace sq {

// The 32-bit pattern of a line style (0 Solid, 1 Dash, 2 Dot, 3 DashDot, 4 Dash2Dot);
// a style outside 0..4 draws solid.
uint32_t DashPattern(int32_t style);

// Walks segments in steps of one page unit, taking one pattern bit per step from bit
// 31 down to bit 0 and round again; a step is drawn when its bit is 1. The bit
// position and the pen-down state run on from one segment to the next, so the
// pattern continues along a whole curve. Runs of drawn steps are collected and
// handed to the canvas as whole lines (Flush, or automatically when many wait).
class CDashWalker {
public:
    explicit CDashWalker(uint32_t pattern = 0xFFFFFFFFu) : pattern_(pattern) {}
    void Reset(uint32_t pattern) {
        pattern_ = pattern;
        bit_ = 31;
        penDown_ = false;
        pending_.clear();
    }
    // Walks from a to b (the end point itself is not drawn, as LineTo does not).
    void Segment(CCanvas& dc, CPoint a, CPoint b);
    // Hands the collected lines to the canvas in its current pen.
    void Flush(CCanvas& dc);
    int Bit() const { return bit_; }
    bool PenDown() const { return penDown_; }

private:
    uint32_t pattern_;
    int bit_ = 31;
    bool penDown_ = false;
    std::vector<CSegment> pending_;
};

// Colour of an image-trace element t: red (t div 16), green ((4095 - t) div 16),
// blue 128, low eight bits of each.
ColorRef ImageCellColor(int32_t t);
// Colour of a sonic waveform sample under an intensity multiplier.
ColorRef SonicCellColor(int32_t sample, int32_t multiplier);
// Colour of a spectrum count against the running maximum m (m = 0: as count 0).
ColorRef SpectralCellColor(uint32_t count, uint32_t m);

// A number as headers and property sheets show it: the shortest decimal text that
// reads back as the same float ("92.6", not "92.5999985"; "0.0002", "-3", "0"), in
// plain decimals; scientific notation only where plain decimals would run past 14
// characters ("1.5e-09").
std::string ShortestFloatText(float v);
// A header scale value: ShortestFloatText.
inline std::string FormatScaleValue(float v) { return ShortestFloatText(v); }

}  // namespace sq
