#include "canvas/PlotFrame.h"

#include <cstdio>
#include <cstdlib>

namespace sq {

namespace {

std::string Format(const char* format, double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

std::string FormatMinimumEndValue(double v) {
    static const char* const kFormats[] = {"%6.1f", "%6.2f", "%6.3f", "%6.4f", "%6.5f", "%6.6f"};
    std::string text = Format(kFormats[0], v);
    for (size_t i = 1; i < std::size(kFormats) && v != 0.0 && std::atof(text.c_str()) == 0.0; ++i)
        text = Format(kFormats[i], v);
    return text;
}

std::string FormatYMaximumEndValue(double v) {
    const char* format = v >= 0.1      ? "%6.1f"
                         : v >= 0.01   ? "%6.2f"
                         : v >= 0.001  ? "%6.3f"
                         : v >= 0.0001 ? "%6.4f"
                         : v >= 0.00001 ? "%6.5f"
                                        : "%6.6f";
    return Format(format, v);
}

std::string FormatXMaximumEndValue(double v) { return Format("%6.1f", v); }

CSize PlotWindowExtent(int32_t clientWidth, int32_t clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0) return {kPlotFrameWidth, kPlotFrameHeight};
    const int64_t a = static_cast<int64_t>(static_cast<double>(clientHeight) / clientWidth * kPlotFrameWidth);
    if (a >= kPlotFrameHeight) return {kPlotFrameWidth, static_cast<int32_t>(a)};
    if (a <= 0) return {kPlotFrameWidth, kPlotFrameHeight};  // a sliver: avoid dividing by zero
    return {static_cast<int32_t>(int64_t{kPlotFrameWidth} * kPlotFrameHeight / a),
            static_cast<int32_t>(a * kPlotFrameHeight / a)};
}

CFont PlotFrameFont() {
    CFont f;
    f.family = "Arial";
    f.height = 17;
    f.weight = 500;
    return f;
}

CFont PlotFrameRotatedFont() {
    CFont f = PlotFrameFont();
    f.escapement = 900;  // counter-clockwise on the page: reads bottom to top
    return f;
}

void DrawPlotFrame(CCanvas& canvas, const std::string& title, const CPlotAxes& axes, bool drawYEndValues) {
    const CPen oldPen = canvas.Pen();
    const CFont oldFont = canvas.Font();
    canvas.SetPen(CPen{});
    canvas.SetTextAlign(kAlignLeft | kAlignTop);

    canvas.SetFont(PlotFrameFont());
    canvas.TextOut(200, -5, title);

    canvas.MoveTo(25, -475);
    canvas.LineTo(790, -475);
    canvas.TextOut(375, -480, axes.xName + " (" + axes.xUnit + ")");
    canvas.TextOut(20, -480, FormatMinimumEndValue(axes.xMin));
    canvas.TextOut(700, -480, FormatXMaximumEndValue(axes.xMax));

    canvas.SetFont(PlotFrameRotatedFont());
    canvas.MoveTo(25, -10);
    canvas.LineTo(25, -475);
    canvas.TextOut(3, -350, axes.yName + " (" + axes.yUnit + ")");
    if (drawYEndValues) {
        canvas.TextOut(3, -490, FormatMinimumEndValue(axes.yMin));
        canvas.TextOut(3, -80, FormatYMaximumEndValue(axes.yMax));
    }

    canvas.SetFont(oldFont);
    canvas.SetPen(oldPen);
}

}  // namespace sq
