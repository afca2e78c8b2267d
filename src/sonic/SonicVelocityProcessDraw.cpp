// Drawing of the mode velocity content: the semblance image over time and slowness,
// the grid, the ray-traced windows of receiver 1 and the picks; the pick by key.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "sonic/SonicVelocityProcess.h"
#include "sonic/VelocityOutputTraces.h"
#include "processing/Method.h"
#include "processing/ParamSummary.h"

namespace sq {

namespace {

// lround takes halves away from zero, so -0.5 becomes -1 and 0.5 becomes 1.
int32_t Round(double v) { return int32_t(std::lround(v)); }

// The smallest power of ten g with top / g <= 30.
double GridStep(double top) {
    // The search starts at 1e-6 and stops at the first step that fits: a top of 200 gives 10,
    // since 200 / 1 is over 30 and 200 / 10 is 20. A top of zero or less returns 1e-6 at once, and
    // the 1e12 limit ends the loop for an infinite top.
    double g = 1e-6;
    while (top / g > 30.0 && g < 1e12) g *= 10.0;
    return g;
}

// Red rises and green falls with the value while blue stays full until v / 16 reaches 200. So 0
// gives (0, 128, 255), 2048 gives (128, 0, 255) and 3200 gives (200, 0, 0). The clamps hold the
// channels in range for values below 0 or above 4080.
ColorRef CellColour(float value) {
    const int v = int(value);
    const int red = std::clamp(v / 16, 0, 255);
    const int green = std::clamp((2048 - v) / 16, 0, 255);
    const int blue = v / 16 < 200 ? 255 : 0;
    return Rgb(red, green, blue);
}

}  // namespace

std::string CSonicVelocityProcess::MethodName() const { return "Mode Velocity"; }

// Looks the method up by its registered id and describes the current values through its parameter
// list; an unregistered id gives an empty list.
std::vector<std::string> CSonicVelocityProcess::ParameterTexts() const {
    const CMethod* method = FindMethod("mode-velocity");
    return method ? DescribeParamValues(*method, document, values_) : std::vector<std::string>{};
}

void CSonicVelocityProcess::FillAxes(CPlotAxes& axes) const {
    // The slowness unit holds before the first depth is computed too.
    axes.yName = "Slowness";
    axes.yUnit = params.offsetUnits == 1 ? "us/m" : "us/ft";
    // Without a computed setup the ranges and labels stay as the caller passed them in.
    if (setup.ns <= 0) return;
    axes.xMin = float(setup.t0);
    axes.xMax = float(setup.t0 + setup.timeSpan);
    axes.yMin = 0.0f;
    axes.yMax = float(setup.maxSlownessDisplay);
    // Time runs over x 25 to 775, slowness up from -475 (0) to -25 (the maximum).
    axes.xLabels = CAxisLabels{true, false, 25, 775};
    axes.yLabels = CAxisLabels{true, false, -475, -25};
}

// Paints in layers, each over the one before: image, grid, windows, picks. The order matters
// because the image cells are opaque fills that would hide lines drawn earlier. The layers share
// the plot area that FillAxes describes.
void CSonicVelocityProcess::Draw(CCanvas& dc) {
    const CVelocityDepthSetup& s = setup;
    if (!s.ok || s.nt <= 0 || s.ns <= 0) return;
    const int nt = s.nt, ns = s.ns;

    // 1. The semblance image, one row of cells per slowness.
    if (semblance.matrix.size() >= size_t(nt) * size_t(ns)) {
        std::vector<int32_t> xs(size_t(nt) + 1);
        // Neighbouring cells share a rounded edge, so rounding leaves no gaps. With nt = 450 the
        // edges are 26, 28, 29, 31 and the widths 2, 1, 2.
        for (int i = 0; i <= nt; ++i) xs[size_t(i)] = Round(double(i) / nt * 750.0 + 26.0);
        std::vector<CRowCell> cells(static_cast<size_t>(nt));
        for (int j = 0; j < ns; ++j) {
            // Row 0 lies at the bottom and each row takes 450 / (ns + 1) units: with ns = 449, row
            // 0 runs from -475 to -474.
            const int32_t y0 = Round(-(double(ns - j + 1) / (ns + 1) * 450.0 + 25.0));
            const int32_t y1 = Round(-(double(ns - j) / (ns + 1) * 450.0 + 25.0));
            for (int i = 0; i < nt; ++i) {
                cells[size_t(i)].x = xs[size_t(i)];
                // With more than 750 time steps some edges coincide; a width of at least 1 keeps
                // those cells visible.
                cells[size_t(i)].width = std::max(1, xs[size_t(i) + 1] - xs[size_t(i)]);
                // The matrix holds all slownesses of the first time, then those of the next, so
                // the time index is multiplied by ns.
                cells[size_t(i)].color = CellColour(semblance.matrix[size_t(i) * size_t(ns) + size_t(j)]);
            }
            dc.FillRow(y0, std::max(1, y1 - y0), cells);
        }
    }

    // 2. Grid.
    dc.SetPen(CPen{});
    const double S = s.maxSlowness;
    if (S > 0.0) {
        const double g = GridStep(S);
        std::vector<CSegment> lines;
        // The small tolerance keeps the last line at S when repeated addition of g ends slightly
        // above it.
        for (double v = 0.0; v <= S + 1e-9; v += g) {
            const int32_t y = Round(-475.0 + 445.0 * v / S);
            lines.push_back({{25, y}, {775, y}});
        }
        const double span = s.timeSpan;
        if (span > 0.0) {
            const double g2 = GridStep(s.t0 + span);
            // Starts at the first multiple of g2 after t0, which leaves the left edge without a
            // line. With t0 = 550 and a span of 1450 the step is 100 and the lines run from 600 to
            // 2000.
            for (double v = std::floor(s.t0 / g2) * g2 + g2; v <= s.t0 + span + 1e-9; v += g2) {
                const int32_t x = Round((v - s.t0) * 750.0 / span + 25.0);
                lines.push_back({{x, -30}, {x, -475}});
            }
        }
        dc.Segments(lines);
    }

    // 3. The ray-traced windows of receiver 1.
    if (!params.noSemblanceOutside && s.timeSpan > 0.0) {
        const double P = 750.0 / s.timeSpan;
        auto xOf = [&](double tAfterFiring) { return (tAfterFiring - s.t0) * P + 25.0; };
        auto yOf = [&](double sigma) { return sigma * 450.0 / S - 475.0; };
        // A null first break becomes a far left limit, so the tests against xL let every point
        // through.
        const double xL = IsNull(float(s.firstBreak)) ? -1e9 : s.firstBreak * P + 25.0;
        // Refracted window.
        bool havePrev = false, startStarted = false, endStarted = false, joined = false;
        double pxT = 0, pxE = 0, py = 0, startY = 0, endY = 0;
        for (int j = 0; j < ns; ++j) {
            // S is in microseconds per length unit, so 1e-6 turns the slowness into seconds for
            // RefractedArrival.
            const double sl = double(j) * S / ns * 1e-6;
            double T = 0.0;
            // A slowness without an arrival is skipped but the previous point is kept, so the next
            // piece bridges the gap.
            if (!RefractedArrival(sl, s.vf, s.annulus, s.offset1, 0.0, T)) continue;
            const double xT = xOf(T), xE = xT + s.window * P, y = double(j) * 450.0 / ns - 475.0;
            if (!(xE > 25.0 && xT < 775.0)) continue;
            if (havePrev) {
                if (xT > xL) {
                    if (!startStarted) startY = py;
                    startStarted = true;
                    dc.MoveTo(Round(pxT), Round(py));
                    dc.LineTo(Round(xT), Round(y));
                }
                if (xE > xL) {
                    if (!endStarted) endY = py;
                    endStarted = true;
                    dc.MoveTo(Round(std::min(pxE, 775.0)), Round(py));
                    dc.LineTo(Round(std::min(xE, 775.0)), Round(y));
                }
                // Once both curves have begun, a single vertical line at the start curve's first
                // point closes the window along the first break.
                if (startStarted && endStarted && !joined) {
                    joined = true;
                    dc.MoveTo(Round(pxT), Round(startY));
                    dc.LineTo(Round(pxT), Round(endY));
                }
            }
            havePrev = true;
            pxT = xT;
            pxE = xE;
            py = y;
        }
        // Direct window.
        if (s.vf > 0.0) {
            // Slowness times offset is the direct travel time, which is linear in slowness, so
            // straight edges between four corners are enough. The lower corners a and c lie at the
            // fluid slowness.
            const double fluidSlowness = 1e6 / s.vf;
            const double x0 = xOf(s.offset1 * 1e6 / s.vf), y0 = yOf(fluidSlowness);
            // Steps down from S by 1, so the result is exact to one slowness unit, and it is 0
            // when nothing fits. The end edge passes the window width as extra and can therefore
            // stop at a lower slowness than the start edge.
            auto largest = [&](double extra) {  // the largest slowness whose x (+ extra) is at most 775
                for (double sg = S; sg >= 0.0; sg -= 1.0)
                    if (xOf(sg * s.offset1) + extra <= 775.0) return sg;
                return 0.0;
            };
            const double s1 = largest(0.0), s2 = largest(s.window * P);
            const CPoint a{Round(x0), Round(y0)}, b{Round(xOf(s1 * s.offset1)), Round(yOf(s1))};
            const CPoint c{Round(x0 + s.window * P), Round(y0)};
            const CPoint d{Round(xOf(s2 * s.offset1) + s.window * P), Round(yOf(s2))};
            dc.MoveTo(a.x, a.y);
            dc.LineTo(b.x, b.y);
            dc.MoveTo(a.x, a.y);
            dc.LineTo(c.x, c.y);
            dc.LineTo(d.x, d.y);
            dc.LineTo(b.x, b.y);
        }
    }

    // 4. The picks: a line of its own colour on a white band per wave, so that it shows
    // over any colour of the image, with its slowness and velocity written above its
    // right end.
    const bool metres = params.offsetUnits == 1;
    struct Wave {
        int pick;
        const char* name;
        ColorRef colour;
    };
    const Wave waves[] = {{picks.P, "P", Rgb(200, 0, 0)}, {picks.S, "S", Rgb(0, 0, 200)},
                          {picks.Stoneley, "Stoneley", Rgb(120, 0, 140)}};
    CFont font;
    font.height = 14;
    font.weight = 700;
    for (const Wave& w : waves) {
        // Index 0 stands for no pick; its slowness would be zero and have no velocity.
        if (w.pick <= 0) continue;
        const int32_t y = Round(double(w.pick) * 450.0 / ns - 475.0);
        // The wide white line must come first, as the coloured one is drawn on top of it.
        dc.SetPen(CPen{kPenSolid, 6, Rgb(255, 255, 255)});
        dc.MoveTo(50, y);
        dc.LineTo(750, y);
        dc.SetPen(CPen{kPenSolid, 2, w.colour});
        dc.MoveTo(50, y);
        dc.LineTo(750, y);
        // Turns the row index into the display unit: pick 50 of ns = 100 with a maximum of 200
        // us/ft is 100 us/ft, written with 10000 ft/s.
        const double slowness = double(w.pick) * s.maxSlownessDisplay / ns;
        if (!(slowness > 0.0) || !std::isfinite(slowness)) continue;
        char text[96];
        std::snprintf(text, sizeof text, "%s  %.1f %s  %.0f %s", w.name, slowness, metres ? "us/m" : "us/ft",
                      1.0e6 / slowness, metres ? "m/s" : "ft/s");
        dc.SetFont(font);
        dc.SetTextColor(w.colour);
        dc.SetBackground(true, Rgb(255, 255, 255));
        dc.SetTextAlign(kAlignRight | kAlignBottom);
        dc.TextOut(748, y + 4, text);
        dc.SetBackground(false, Rgb(255, 255, 255));
    }
    dc.SetPen(CPen{});
}

// Sets one pick (1 P, 2 S, 3 Stoneley) from a mouse position. It returns false and changes nothing
// when the wave has neither a velocity nor a slowness trace, or when the point is outside the
// plot. The velocity trace is preferred when both exist.
bool CSonicVelocityProcess::PickAtMouse(int which, int32_t x, int32_t y, const CRect& client) {
    if (!document || which < 1 || which > 3 || setup.ns <= 0) return false;
    static const char* const vNames[3] = {"Vp", "Vs", "Vst"};
    static const char* const sNames[3] = {"Sp", "Ss", "Sst"};
    CLineTrace* t = FindLineTrace(*document, vNames[which - 1]);
    bool velocity = true;
    if (!t) {
        t = FindLineTrace(*document, sNames[which - 1]);
        velocity = false;
    }
    if (!t) return false;
    const double W = double(client.right - client.left);
    const double H = double(std::abs(client.bottom - client.top));
    if (W <= 0.0) return false;
    // The plot limits scale with the client width: a client of 800 by 525 gives left 25, top 30,
    // bottom 475 and right 800. In a flatter client the height decides, so 1600 by 525 gives f =
    // 0.5 and the same limits.
    double left = W * 0.03125, top = W * 0.0375, bottom = W * 0.59375, right = W;
    if (H / W < 0.65625) {
        const double f = 1.5238096 * H / W;
        left *= f;
        top *= f;
        bottom *= f;
        right *= f;
    }
    // The last test also guards the division below, as a client of zero height makes top and
    // bottom equal.
    if (x < left || x > right || y < top || y > bottom || bottom <= top) return false;
    const double S = setup.maxSlownessDisplay;
    // Slowness falls from S at the top to 0 at the bottom. In the 800 by 525 client with S = 200,
    // y = 119 gives 160, which is index 80 for ns = 100 and a velocity of 6250.
    const double sl = S - S * (double(y) - top) / (bottom - top);
    const int idx = int(std::lround(double(setup.ns) * sl / S));
    (which == 1 ? picks.P : which == 2 ? picks.S : picks.Stoneley) = idx;
    // Zero slowness has no finite velocity, so a null is stored instead.
    const float value = sl == 0.0 ? NullValue : velocity ? float(1000000.0 / sl) : float(sl);
    // Without the save option the pick changes only in memory and the call still returns true. The
    // value is in the display unit, which is why the trace unit is set along with it.
    if (params.save) {
        const bool metres = params.offsetUnits == 1;
        t->units = velocity ? (metres ? "m/s" : "ft/s") : (metres ? "us/m" : "us/ft");
        SetValueAtMetres(*t, OutputDepth(setup), value);
        document->SetModified();
    }
    return true;
}

}  // namespace sq
