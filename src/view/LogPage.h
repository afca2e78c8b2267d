#pragma once
// The page of the log view without any window: layout of the header band and the
// tracks, the drawing of a page for a top depth into a canvas, scrolling and its
// snapping to the major grid, the depth and value under a page point, the Shift-drag
// stroke edit of a line trace, and the page count of printing. The Qt log view owns
// one and forwards its events; tests and the command-line render use it directly.
//
// Coordinates are page units (hundredths of an inch, y up). The page is 800 units
// wide; y 0 is the top of the header band, the tracks start at its bottom.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canvas/Canvas.h"
#include "canvas/Rect.h"
#include "document/VerticalUnit.h"

namespace sq {

class CStrataquillDoc;
class CTrack;
class CTrace;
class CLineTrace;

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, ThumbPosition, Top, Bottom };

class CLogPage {
public:
    static constexpr int32_t kPageWidth = 800;
    static constexpr int32_t kDepthColumnLeft = 249;
    static constexpr int32_t kDepthColumnRight = 300;

    explicit CLogPage(CStrataquillDoc& doc) : doc_(doc) {}
    CStrataquillDoc& Doc() const { return doc_; }

    // ---- view state ----------------------------------------------------------------
    float topDepth = 0.0f;        // display-unit depth at the tracks' top edge
    int32_t windowHeight = 1100;  // height of the window (or printed page) in page units
    int32_t visibleHeight = 0;    // windowHeight plus the (negative) track top
    float cursorDepth = 0.0f;
    float cursorValue = NullValue;  // NullValue: no value under the pointer
    bool editMode = false;
    CPoint lastEditPoint{0, 0};   // (0, 0): none
    bool ctrlDown = false;
    int32_t scrollMax = 0;        // scroll range is 0..scrollMax, page units
    int32_t scrollPos = 0;
    // On screen the header band shows at most headerRowLimit rows of trace boxes (0:
    // every row), so that many curves leave room for the log; the other rows scroll
    // into the band (headerRowOffset: the first row shown, from the band's bottom row).
    // Printed pages show every row.
    int32_t headerRowLimit = 0;
    int32_t headerRowOffset = 0;
    // The row limit that keeps the band within a third of a window height.
    static int32_t HeaderRowLimitFor(int32_t windowHeight);
    // Rows of trace boxes in all (K) and rows shown after the last layout.
    int32_t HeaderRowCount() const { return headerRowsAll_; }
    int32_t HeaderRowsShown() const { return headerRowsShown_; }
    // Scrolls the band's rows by `rows` (positive: toward the later traces); true when
    // the rows shown changed.
    bool ScrollHeaderRows(int32_t rows);

    // ---- grid ----------------------------------------------------------------------
    // Major grid interval I in display units: depthScale x majorSpacing / 100.
    float MajorInterval() const;
    // The major grid spacing in page units: the document's majorSpacing, or the page
    // units of a metric interval (not a whole number: 10 m at 1:500 is 78.74).
    double GridSpacing() const;
    // trunc(d) x 100 div trunc(depthScale x majorSpacing), times I.
    float SnapToGrid(float d) const;
    // The scale as a reader names it: the ratio of a depth document ("1:200"), the time
    // per inch of a time document ("10 s/in").
    std::string ScaleText() const;
    // Scroll range ends: D0 = snapped FirstDepthMin, D1 = snapped LastDepthMax + I.
    float RangeTop() const;
    float RangeBottom() const;

    // ---- layout --------------------------------------------------------------------
    // Lays the header band out (rows, band bottom, every trace's header box and
    // inRLeft/inRRight) and moves the tracks' tops to the band's bottom.
    void LayoutHeader();
    // The depth column between the Left and the Right tracks (249 and 300 unless a
    // track border was moved).
    int32_t DepthColumnLeft() const;
    int32_t DepthColumnRight() const;
    // Track top after layout: the header band's bottom.
    int32_t TrackTop() const;
    // Sets the window height (page units, positive; the Qt view passes
    // 800 x client height / client width) and recomputes visibleHeight and the
    // scroll range.
    void SetWindowHeight(int32_t pageUnits);
    // Recomputes the page height and the scroll range (first step of drawing).
    void UpdateScrollRange();

    // ---- drawing -------------------------------------------------------------------
    struct CDrawOptions {
        bool printing = false;
        bool drawTracks = true;  // false: only the header band (selection changed)
    };
    // Draws the page at `topDepth` for `windowHeight`. Returns true when the
    // document's page height changed (the caller then sends hint 0).
    bool Draw(CCanvas& dc, const CDrawOptions& o);
    bool Draw(CCanvas& dc) { return Draw(dc, CDrawOptions{}); }
    void DrawHeaderBand(CCanvas& dc, bool printing);
    void DrawDepthColumn(CCanvas& dc);
    // The grid of a track; with `logTrace` its vertical lines follow that curve's
    // logarithmic scale (decades, and 2 to 9 times each).
    void DrawTrackGrid(CCanvas& dc, const CTrack& track, bool printing, const CLineTrace* logTrace = nullptr) const;
    // The values of the decade lines under the top of a logarithmic track (drawn over
    // the track's traces, so that an image never hides them).
    void DrawDecadeLabels(CCanvas& dc, const CTrack& track, const CLineTrace& logTrace) const;
    // The first visible line trace of a track drawn on a logarithmic scale; nullptr
    // when there is none (the track has the linear grid).
    const CLineTrace* LogTraceOfTrack(size_t trackIndex) const;

    // ---- scrolling -----------------------------------------------------------------
    // Applies a scroll bar action (thumb: position in page units below D0). Returns
    // true when topDepth changed (the caller redraws). scrollPos is updated.
    // A thumb position that came from a top depth leads back to that depth.
    bool Scroll(ScrollCode code, int32_t thumb = 0);
    // Moves the top by `lines` grid intervals (positive: deeper), clamped as scrolling
    // is (the wheel: three lines a notch). Returns true when topDepth changed.
    bool ScrollLines(int lines);
    // What Page Down and Page Up move: the visible depth less one major interval,
    // rounded down to whole intervals (at least one).
    float PageStep() const;
    // Puts `d` at the top, snapped to the grid as scrolling does; the thumb follows.
    void ScrollTo(float d);
    // The new top for a wanted top: clamped to D0 and to the deepest top that still
    // fills the window (snapped one interval down).
    float ClampTop(float wanted) const;

    // ---- zoom ----------------------------------------------------------------------
    // The scales zoom steps through, fine to coarse: the true ratios of a metre
    // document, the scale list of any other.
    std::vector<float> ZoomScales() const;
    // Steps the document's scale `steps` entries finer (positive: zoom in) or coarser,
    // keeping the display depth `anchor` (the depth under the pointer; nothing: the
    // middle of the window) where it is in the window as far as the grid allows.
    // Returns true when the scale changed (the caller redraws every view).
    bool Zoom(int steps, std::optional<float> anchor = std::nullopt);
    // A scale at which the whole depth range fills the window's height, from its top,
    // with a round grid interval (1, 2 or 5 times a power of ten) whose lines lie far
    // enough apart for their depth labels.
    bool ZoomToFit();
    // The least distance of two depth labels after Zoom to Fit, in page units.
    static constexpr int32_t kFitLabelSpacing = 60;
    // Sets a scale (an entry of the document's list, else the spacing is kept) and
    // puts `top` at the top, snapped and clamped.
    void SetScale(float depthScale, float top);

    // ---- mouse ---------------------------------------------------------------------
    bool InHeaderBand(CPoint p) const;
    // The header hit test after layout: -1 title area, 1-based trace position, 0 none.
    int HitTestHeader(CPoint p);
    // A left click: selection toggled in the header with Ctrl extending it. Returns
    // true when a mark changed (the caller sends hint 3).
    bool Click(CPoint p);
    // Display depth at page y: topDepth - depthScale x (y - track top) x 0.01 below the
    // track top, else 0.
    float DepthAtY(int32_t y) const;
    // Value under a point for the single selected trace at cursorDepth; NullValue when
    // there is none (no single selection, outside the trace's data or its track, or a
    // missing sample).
    float ValueAtPoint(CPoint p) const;
    // Depth and value under a point without any edit (the pointer stood still while
    // the page scrolled under it).
    void UpdateCursor(CPoint p);
    // A mouse move: sets cursorDepth and cursorValue; in edit mode, while the left button
    // is held, applies the stroke from lastEditPoint (a move without the button changes
    // nothing and ends any stroke). Returns true when the document changed.
    bool MouseMove(CPoint p, bool leftButton = false);
    // The left button was released: the stroke ends.
    void EndStroke() { lastEditPoint = CPoint{0, 0}; }
    // Shift pressed: edit mode when exactly one trace is selected. Returns editMode.
    bool ShiftDown();
    // Shift released: edit mode off, lastEditPoint cleared (the caller sends hint 0).
    void ShiftUp();
    // The stroke edit of the single selected line trace from a to b. Returns true when
    // the trace changed (the document is then marked modified).
    bool StrokeEdit(CPoint a, CPoint b);

    // ---- printing ------------------------------------------------------------------
    // Every printed page repeats the header band (borehole, trace names and scales) at
    // its top, so each page covers the printable height less the band; each page
    // begins where the previous one ends, snapped to the grid.
    // Number of pages for a printable height in page units.
    int PageCount(int32_t printableHeight);
    // Top depth of page `page` (1-based).
    float PageTop(int page, int32_t printableHeight);
    // Sets topDepth to the page's top and draws it for the printer.
    void DrawPrintPage(CCanvas& dc, int page, int32_t printableHeight);
    // Back to the snapped FirstDepthMin with the scroll position 0.
    void EndPrinting();

private:
    CTrace* SingleSelectedTrace() const;
    void MoveTracksTo(int32_t top);
    void PlaceThumb();
    void DrawHeaderScrollMarks(CCanvas& dc) const;
    // True when the grid is snapped by division (metric ratios, and scales of no list
    // entry such as Zoom to Fit's); false for the list's whole-unit scales.
    bool DividedGrid() const;
    // The grid depth nearest d as an index, and the depth of an index (as snapping
    // gives it).
    int64_t GridIndex(float d) const;
    float GridDepth(int64_t n) const;
    CStrataquillDoc& doc_;
    int32_t trackTop_ = -61;
    bool printing_ = false;  // laying out or drawing printed pages: every header row
    int32_t headerRowsAll_ = 0;
    int32_t headerRowsShown_ = 0;
};

}  // namespace sq
