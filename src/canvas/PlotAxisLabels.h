#pragma once
// The labels between the axis ends of a plot (CPlotAxes::xLabels, yLabels). The frame
// draws them with the axes; the plot view draws them once more over its content, whose
// images would otherwise cover them.
#include "canvas/PlotFrame.h"

namespace sq {

// Small ticks on each axis, the x labels just above it and the y labels right of it,
// inside the plot on a white ground, leaving out any too near an end value. Pen and
// font are restored; the text alignment is left at left/top.
void DrawPlotAxisLabels(CCanvas& canvas, const CPlotAxes& axes);

}  // namespace sq
