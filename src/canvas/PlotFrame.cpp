/*
 * Draws the fixed frame of a plot and works out the numbers and texts that stand on it.
 * DrawPlotFrame places the title, axis lines, names and end values at constant positions, then
 * calls DrawPlotAxisLabels for what lies between the ends. That function takes its values from
 * AxisLabelValues, maps them to positions and writes them with AxisLabelText. It can also be
 * called alone, so it saves and restores pen and font itself.
 */
#include "canvas/PlotFrame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "canvas/PlotAxisLabels.h"

namespace sq {

namespace {

// The buffer holds the widest result of these formats: the largest double has 309 digits before
// the point.
std::string Format(const char* format, double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

// Reads its own text back to decide whether it shows enough. For 0.004, "0.0" and "0.00" read as
// zero and "0.004" ends the loop. A value too small even for six decimals keeps the last format.
std::string FormatMinimumEndValue(double v) {
    static const char* const kFormats[] = {"%6.1f", "%6.2f", "%6.3f", "%6.4f", "%6.5f", "%6.6f"};
    std::string text = Format(kFormats[0], v);
    for (size_t i = 1; i < std::size(kFormats) && v != 0.0 && std::atof(text.c_str()) == 0.0; ++i)
        text = Format(kFormats[i], v);
    return text;
}

// The format depends on the value alone, without reading the text back: 0.05 gets two decimals.
// Zero fails every comparison and gets six.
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

std::vector<double> AxisLabelValues(double min, double max, bool logarithmic) {
    std::vector<double> out;
    // Written as !(max > min) so that equal and reversed ends both give no labels.
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) return out;
    if (logarithmic) {
        if (!(min > 0.0)) return out;
        // Rounds outward to whole decades; the loop then drops those not inside the range. For 5
        // to 2000 the candidates run from 1 to 10000, and 10, 100 and 1000 stay.
        const int lo = static_cast<int>(std::floor(std::log10(min))), hi = static_cast<int>(std::ceil(std::log10(max)));
        if (hi - lo > 60) return out;
        for (int p = lo; p <= hi; ++p) {
            const double v = std::pow(10.0, p);
            // The relative margin leaves out a decade equal to an end even when pow rounds
            // slightly.
            if (v > min * (1 + 1e-9) && v < max * (1 - 1e-9)) out.push_back(v);
        }
        return out;
    }
    const double span = max - min;
    // Starts at the power of ten at or below an eighth of the span, then takes the first multiple
    // that gives at most eight divisions. For 0 to 40000 this starts at 1000; factors 1 and 2 give
    // 40 and 20 divisions, 5 gives 8, so the step is 5000.
    double step = std::pow(10.0, std::floor(std::log10(span / 8.0)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (span / (m * step) <= 8.0) {
            step *= m;
            break;
        }
    }
    const double first = std::ceil(min / step);
    // Each value is a whole k times the step rather than a running sum, so rounding errors don't
    // add up.
    for (double k = first; k * step < max && out.size() < 10; k += 1.0) {
        const double v = k * step;
        // The snap to 0.0 also turns a negative zero into plain zero, which would otherwise print
        // as "-0". It arises when min is -0.4 and the step 1, as ceil then gives -0.
        if (v > min + step * 1e-6 && v < max - step * 1e-6) out.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return out;
}

std::string AxisLabelText(double v) {
    const double a = std::fabs(v);
    const double p = a > 0.0 ? std::round(std::log10(a)) : 0.0;
    // The tolerance accepts powers of ten that pow didn't hit exactly. Other large values go to
    // "%.6g", so 200000 stays "200000".
    if (a > 0.0 && (a >= 1e5 || a < 1e-3) && std::fabs(a - std::pow(10.0, p)) <= 1e-9 * a)
        return std::string(v < 0 ? "-" : "") + "1e" + std::to_string(static_cast<int>(p));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

CSize PlotWindowExtent(int32_t clientWidth, int32_t clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0) return {kPlotFrameWidth, kPlotFrameHeight};
    // The height that 800 units of width would need at the client's proportions. A 1000 x 500
    // client gives 400, less than 525, so the width grows to 800 * 525 / 400 = 1050 instead.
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
    // Must be set here, because DrawPlotAxisLabels returns before touching the alignment when both
    // label sets are off.
    canvas.SetTextAlign(kAlignLeft | kAlignTop);

    canvas.SetFont(PlotFrameFont());
    canvas.TextOut(200, -5, title);

    canvas.MoveTo(25, -475);
    canvas.LineTo(790, -475);
    canvas.TextOut(375, -480, axes.xName + " (" + axes.xUnit + ")");
    canvas.TextOut(20, -480, FormatMinimumEndValue(axes.xMin));
    canvas.TextOut(700, -480, FormatXMaximumEndValue(axes.xMax));

    // Every text from here on is rotated, so the title and the x-axis texts have to come first.
    canvas.SetFont(PlotFrameRotatedFont());
    canvas.MoveTo(25, -10);
    canvas.LineTo(25, -475);
    canvas.TextOut(3, -350, axes.yName + " (" + axes.yUnit + ")");
    if (drawYEndValues) {
        canvas.TextOut(3, -490, FormatMinimumEndValue(axes.yMin));
        canvas.TextOut(3, -80, FormatYMaximumEndValue(axes.yMax));
    }
    // Saves and restores the rotated font around its own, so the caller's font still has to be put
    // back below.
    DrawPlotAxisLabels(canvas, axes);


    canvas.SetFont(oldFont);
    canvas.SetPen(oldPen);
}

// When any labels are on, text colour is left black and the background transparent, since the
// canvas has no getters to restore them from. With both sets off the canvas is untouched.
void DrawPlotAxisLabels(CCanvas& canvas, const CPlotAxes& axes) {
    if (!axes.xLabels.on && !axes.yLabels.on) return;
    const CPen oldPen = canvas.Pen();
    const CFont oldFont = canvas.Font();
    canvas.SetPen(CPen{});
    canvas.SetTextColor(Rgb(0, 0, 0));
    // On a white ground, so that they read over the content.
    canvas.SetBackground(true, Rgb(255, 255, 255));
    // Labels between the ends, where the content says where its ends lie.
    CFont small = PlotFrameFont();
    small.height = 12;
    small.weight = 400;
    canvas.SetFont(small);
    // Interpolates between atMin and atMax, in log10 for a logarithmic axis. With ends at 25 and
    // 790, 20000 in 0 to 40000 gives 407.5, rounded to 408. The divisions and logarithms hold
    // because AxisLabelValues returns nothing for an empty range or a logarithmic minimum not
    // above zero.
    auto place = [](const CAxisLabels& l, double min, double max, double v) {
        const double f = l.logarithmic ? (std::log10(v) - std::log10(min)) / (std::log10(max) - std::log10(min))
                                       : (v - min) / (max - min);
        return static_cast<int32_t>(std::lround(l.atMin + f * (l.atMax - l.atMin)));
    };
    if (axes.xLabels.on) {
        canvas.SetTextAlign(kAlignCenter | kAlignBottom);
        for (double v : AxisLabelValues(axes.xMin, axes.xMax, axes.xLabels.logarithmic)) {
            const int32_t x = place(axes.xLabels, axes.xMin, axes.xMax, v);
            // The tick is drawn before the distance test, so a value whose text is left out still
            // has its tick.
            canvas.MoveTo(x, -475);
            canvas.LineTo(x, -469);
            // The end values sit below the axis at x 20 and 700.
            if (x < 70 || x > 760) continue;
            canvas.TextOut(x, -468, AxisLabelText(v));
        }
    }
    if (axes.yLabels.on) {
        canvas.SetTextAlign(kAlignLeft | kAlignBaseline);
        for (double v : AxisLabelValues(axes.yMin, axes.yMax, axes.yLabels.logarithmic)) {
            const int32_t y = place(axes.yLabels, axes.yMin, axes.yMax, v);
            canvas.MoveTo(25, y);
            canvas.LineTo(31, y);
            // The end values stand left of the axis; these go right of it.
            if (y < -465 || y > -15) continue;
            // The baseline goes 4 units below the tick, so that the 12-unit text stands roughly
            // level with it.
            canvas.TextOut(34, y - 4, AxisLabelText(v));
        }
    }
    canvas.SetTextAlign(kAlignLeft | kAlignTop);
    canvas.SetBackground(false, Rgb(255, 255, 255));
    canvas.SetFont(oldFont);
    canvas.SetPen(oldPen);
}

}  // namespace sq
