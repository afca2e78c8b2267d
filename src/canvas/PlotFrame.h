#pragma once
// The frame of a plot view: title, the two axes, their names with units and the end
// values. Drawn in the plot view's logical units (800 wide, y = 0 at the top edge and
// negative downward); contents draw inside it, between x 25 and 790 and y -10 and -475.
#include <string>
#include <vector>

#include "canvas/Canvas.h"

namespace sq {

// Labels between the end values of an axis, for a content that says where the axis's
// minimum and maximum lie in logical units (x of the left and right ends, or y of the
// bottom and top) and how values map between them: one label per decade of a
// logarithmic axis, one per major division (1, 2 or 5 times a power of ten, at most
// eight) of a linear one.
struct CAxisLabels {
    bool on = false;
    bool logarithmic = false;
    int32_t atMin = 0;
    int32_t atMax = 0;
    bool operator==(const CAxisLabels&) const = default;
};

// The values an axis labels between min and max (exclusive), ascending.
std::vector<double> AxisLabelValues(double min, double max, bool logarithmic);
// The text of an axis label: its shortest form, powers of ten beyond 1e5 and below
// 1e-3 as "1e6" and "1e-4".
std::string AxisLabelText(double v);

// The axis fields of a plot view, with their values before any content sets them.
struct CPlotAxes {
    float xMin = 0.0f;
    float xMax = 40000.0f;
    float yMax = 1024.0f;
    float yMin = 0.0f;
    std::string xName = "Time Offset";
    std::string yName = "Frequency";
    std::string xUnit = "us";
    std::string yUnit = "Hz";
    CAxisLabels xLabels, yLabels;
    bool operator==(const CPlotAxes&) const = default;
};

// The logical size of the whole frame that must stay visible on screen.
constexpr int32_t kPlotFrameWidth = 800;
constexpr int32_t kPlotFrameHeight = 525;

// End value of x minimum and y minimum: "%6.1f", and, while the value is not zero but
// its text reads back as zero, one more decimal up to "%6.6f".
std::string FormatMinimumEndValue(double v);
// End value of y maximum: the decimals grow as the value falls below 0.1, 0.01, ...
// ("%6.1f" for >= 0.1 down to "%6.6f" below 0.00001).
std::string FormatYMaximumEndValue(double v);
// End value of x maximum: always "%6.1f".
std::string FormatXMaximumEndValue(double v);

// The logical window of a client area of the given pixel size: 800 wide and as high as
// the client's proportions ask when that is at least 525, otherwise 525 high and wider
// than 800, so that the whole 800 x 525 frame is always visible. The returned height
// is positive; the view maps it with y running downward from 0 at the top edge.
// A degenerate client (no width or height) gives 800 x 525.
CSize PlotWindowExtent(int32_t clientWidth, int32_t clientHeight);

// The plot fonts: "Arial", 17 units high, medium weight; the second rotated a quarter
// turn so that the y-axis texts read upward with their glyphs to the right of the
// anchor, between x = 3 and the axis at x = 25.
CFont PlotFrameFont();
CFont PlotFrameRotatedFont();

// Draws the frame: the title at (200, -5), the x axis with "name (unit)" and both end
// values, the y axis with its rotated "name (unit)" and, when drawYEndValues, its
// rotated end values; then the labels between the ends that the axes ask for (small
// ticks on the axis, the x labels just above it and the y labels right of it, inside
// the plot, leaving out any too near an end value). The canvas's pen and font are
// restored afterwards; the text alignment is left at left/top.
void DrawPlotFrame(CCanvas& canvas, const std::string& title, const CPlotAxes& axes, bool drawYEndValues);

}  // namespace sq
