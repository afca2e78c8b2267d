#pragma once
// The depth cursor of the log view: a line across every track at the pointer's depth,
// with a box beside the pointer that reads the depth and the value of every visible
// line trace there (no selection needed). Drawn on screen over the page; never printed.
#include <cstdint>
#include <string>
#include <vector>

#include "canvas/Canvas.h"
#include "canvas/Rect.h"

namespace sq {

class CLogPage;

struct CDepthCursorReading {
    bool valid = false;  // false over the header band or above the tracks
    float depth = 0.0f;  // display units
    int32_t y = 0;       // page y of the line
    // The box's lines: the depth first ("Depth  1234.5 m"), then one per visible line
    // trace in document order ("GR  92.6 API"; "--" where the trace has no value).
    struct CLine {
        std::string text;
        ColorRef color = 0;
    };
    std::vector<CLine> lines;
};

class CLineTrace;

// The decimals of a readout: as many as one page unit of the curve's track (at that
// value, on a logarithmic scale) or of the depth scale can tell apart.
int ReadoutDecimals(const CLineTrace& t, float value);
int DepthReadoutDecimals(float depthScale);

// What the cursor reads at a page point of the page as laid out and scrolled.
CDepthCursorReading ReadDepthCursor(const CLogPage& page, CPoint p);

// The box of a reading beside the pointer: to its right, or to its left where the page
// ends; below it, or above where the window ends (windowBottom: page y of the window's
// lower edge). Font height kDepthCursorFont.
inline constexpr int32_t kDepthCursorFont = 13;
CRect DepthCursorBox(CCanvas& dc, const CDepthCursorReading& r, CPoint pointer, int32_t windowBottom);

// Draws the line across the tracks (x 0 to 799) and the box with its lines.
void DrawDepthCursor(CCanvas& dc, const CDepthCursorReading& r, CPoint pointer, int32_t windowBottom);

}  // namespace sq
