/*
 * Turns the dialog's values into the settings of a cross plot, collects sample pairs from two line
 * traces, and draws them with a grid, a Pickett fit, colouring by a third trace or the map of a
 * graphical model. Accept has to run before the plot is ready: it reads the values, adjusts the
 * scales and loads the model. Process then links the traces by name and makes the fraction logs if
 * they were asked for. Drawing, fitting and the command line all take their pairs from
 * WindowSamples and share the settings' scales. The trace links are plain pointers into the
 * document, so they are checked against it before use.
 */
#include "formation/CrossPlotProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "processing/ParamSummary.h"
#include "document/StrataquillDoc.h"
#include "formation/FormationLogs.h"
#include "io/TraceSampler.h"
#include "processing/Method.h"
#include "repository/Repository.h"
#include "repository/RepositoryRecords.h"

namespace sq {

namespace {

// Plot coordinates grow upwards and lie below zero: the frame runs from -475 at the bottom to -25
// at the top. The width and height must stay equal to the differences of the edges (800 - 25 and
// 475 - 25).
constexpr int32_t kLeft = 25, kRight = 800, kBottom = -475, kTop = -25;
constexpr int32_t kWidth = 775, kHeight = 450;

std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// A double into the range of plot coordinates (the platform's limit of 16-bit units).
std::optional<int32_t> Coordinate(double v) {
    // A logarithm of zero or of a negative ratio ends up here as an infinity or NaN, and the empty
    // result makes the callers skip that point. The clamp keeps the cast within range.
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<int32_t>(std::clamp(v, -30000.0, 30000.0));
}

// Runs from green at 0 to red at 255 with a constant blue. The legend bars and the plotted squares
// both use it, so their colours match.
ColorRef BarColor(int q) { return Rgb(q, 255 - q, 128); }

int ColorPart(float f) {
    // The negated comparison sends NaN to 0 together with the negative fractions. A fraction of
    // 0.5 gives 127.
    const float v = f * 255.0f;
    if (!(v > 0.0f)) return 0;
    return v > 255.0f ? 255 : static_cast<int>(v);
}

std::unique_ptr<CRepository> OpenProgramRepository(CMessageSink& sink) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The repository path is resolved from the running program's folder, or from the current
    // folder when the link cannot be read.
    const std::string dir = ec ? std::string(".") : exe.parent_path().string();
    return CRepository::Open(ResolveRepositoryPath(dir), sink, CRepository::OpenMode::CreateIfMissing);
}

}  // namespace

const std::vector<std::string>& CrossPlotModeNames() {
    // The position in this list is the mode number: the choice parameter shows these texts and
    // CrossPlotSettingsFromValues reads the chosen index back as the mode.
    static const std::vector<std::string> names = {
        "X-Y Crossplot", "Pickett Plot           (X Trace: resistivity;  Y Trace: porosity)", "X-Y-Z Plot",
        "Graphical Model"};
    return names;
}

// Collects the messages of all failed checks; an empty list means the settings are valid. The Z
// trace and its scale matter in X-Y-Z mode only.
std::vector<std::string> ValidateCrossPlotSettings(const CCrossPlotSettings& s) {
    std::vector<std::string> out;
    if (s.vName.empty() || s.hName.empty()) out.push_back("Error: you must select vertical and horizontal traces.");
    if (s.mode == kCrossPlotXYZ && s.zName.empty()) out.push_back("Error: you must select a Z trace.");
    if (s.hMin >= s.hMax || s.vMin >= s.vMax || (s.mode == kCrossPlotXYZ && s.zMin >= s.zMax))
        out.push_back("Error: maximum plotting scale must be greater than minimum plotting scale.");
    return out;
}

// Replaces both ends by powers of ten, for example 2 to 500 by 1 to 1000. A minimum of zero or
// less stops after five decades, so 0 to 1000 becomes 0.01 to 1000. The new minimum is therefore
// above zero, which the logarithms of the plot need.
void WidenToDecades(float& min, float& max) {
    int up = 0;
    for (double v = max; up < 5 && std::trunc(v) > 1.0; v /= 10.0) ++up;
    const double top = std::pow(10.0, up);
    // Decades compare as the decimal numbers they are (0.01 is not above 0.01f).
    int down = 0;
    for (double v = top; down < 5 && v > min * (1.0 + 1e-6); v /= 10.0) ++down;
    max = static_cast<float>(top);
    min = static_cast<float>(top * std::pow(10.0, -down));
}

void AdjustCrossPlotScales(CCrossPlotSettings& s) {
    // The mode decides the kind of axis before any widening: a Pickett plot needs both axes
    // logarithmic, and the model map is computed on linear ones.
    if (s.mode == kCrossPlotPickett) s.hLog = s.vLog = true;
    if (s.mode == kCrossPlotModel) s.hLog = s.vLog = false;
    if (s.hLog) WidenToDecades(s.hMin, s.hMax);
    if (s.vLog) WidenToDecades(s.vMin, s.vMax);
}

std::string CPickettFit::Text() const {
    if (!valid) return "m: ???; Rw: ???";
    char buf[128];
    std::snprintf(buf, sizeof buf, "m: %f; Rw: %f", m, rw);
    return buf;
}

// Least-squares line through the base-10 logarithms, Y = a X + b. The m is 1 / a with its sign
// kept, and Rw is the horizontal value where the line reaches a vertical value of 1. For
// horizontal 2 and 200 with vertical 1 and 0.1, the slope is -0.5, m is -2 and Rw is 2.
CPickettFit FitPickett(const std::vector<float>& horizontal, const std::vector<float>& vertical) {
    CPickettFit fit;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const size_t n = std::min(horizontal.size(), vertical.size());
    for (size_t k = 0; k < n; ++k) {
        if (IsNull(horizontal[k]) || IsNull(vertical[k])) continue;
        const double X = std::log10(static_cast<double>(horizontal[k]));
        const double Y = std::log10(static_cast<double>(vertical[k]));
        // Zero and negative samples have no finite logarithm; one of them would spoil all the
        // sums.
        if (!std::isfinite(X) || !std::isfinite(Y)) continue;
        sx += X;
        sy += Y;
        sxx += X * X;
        sxy += X * Y;
        ++fit.points;
    }
    const double N = fit.points;
    // Zero without points or with a single one at X = 0, for instance. The quotients are then not
    // finite and are set to 0 below, which makes m infinite and the fit invalid.
    const double den = N * sxx - sx * sx;
    fit.a = (N * sxy - sx * sy) / den;
    fit.b = (sxx * sy - sxy * sx) / den;
    if (!std::isfinite(fit.a)) fit.a = 0.0;
    if (!std::isfinite(fit.b)) fit.b = 0.0;
    fit.m = 1.0 / fit.a;
    fit.rw = std::pow(10.0, -fit.b / fit.a);
    // Only a falling line counts as a fit. Comparisons with NaN are false, so an undefined Rw is
    // rejected too.
    fit.valid = fit.m < 0.0 && fit.rw < 1000000.0;
    return fit;
}

std::optional<int32_t> CrossPlotX(float v, float min, float max, bool logarithmic) {
    if (logarithmic) {
        // The share of the axis's decades, so 10 on an axis from 1 to 1000 gives a third of 775,
        // cut to 258, and lands on 283.
        const double x = kWidth * std::log10(double(v) / min) / std::log10(double(max) / min);
        auto c = Coordinate(std::trunc(x));
        if (!c) return c;
        return Coordinate(double(kLeft) + *c);
    }
    // The 25.5 is the left edge plus a half, so that cutting the fraction rounds to the nearest
    // unit: 500 on an axis from 0 to 1000 gives 413.
    return Coordinate(std::trunc((double(v) - min) * kWidth / (double(max) - min) + 25.5));
}

std::optional<int32_t> CrossPlotY(float v, float min, float max, bool logarithmic) {
    if (logarithmic) {
        const double y = kHeight * std::log10(double(v) / min) / std::log10(double(max) / min);
        auto c = Coordinate(std::trunc(y));
        if (!c) return c;
        return Coordinate(double(*c) + kBottom);
    }
    // Cutting goes towards zero and these numbers are negative, so the minimum lands on -474. On a
    // logarithmic axis it lands on -475, which DrawPoints leaves out.
    return Coordinate(std::trunc((double(v) - min) * kHeight / (double(max) - min) - 474.5));
}

// Gives the inclusive range of samples around an index, assuming that depths grow with the index.
// Each side stops at the first sample at least half an interval away, and that sample is included:
// with samples 1 apart and an interval of 3, two are taken on either side. An empty trace gives 0
// and 0, so callers must check the count themselves.
void CrossPlotWindow(const CLineTrace& t, int32_t index, float interval, size_t& first, size_t& last) {
    const size_t count = t.SampleCount();
    first = last = 0;
    if (count == 0) return;
    // An index outside the trace is moved to its nearest end.
    const size_t i = static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(count) - 1));
    const float half = interval / 2.0f;
    const float di = t.DepthAt(i);
    size_t k = i;
    while (k > 0 && di - t.DepthAt(k) < half) --k;
    first = k;
    k = i;
    while (k + 1 < count && t.DepthAt(k) - di < half) ++k;
    last = k;
}

bool CurvePlottingScale(const CLineTrace& t, float& min, float& max, bool& logarithmic) {
    // A display scale may run from high to low; the plot's axes need the smaller end first.
    float lo = std::min(t.scaleMin, t.scaleMax), hi = std::max(t.scaleMin, t.scaleMax);
    bool log = t.DrawsLogarithmic();
    if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) {
        // No usable display scale: the values' own range.
        bool any = false;
        for (float v : t.values) {
            if (IsNull(v) || !std::isfinite(v)) continue;
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
        // Without two different finite values there is no range. The arguments are still untouched
        // here, so the caller keeps its own defaults.
        if (!any || !(hi > lo)) return false;
        // The logarithmic flag belongs to the display scale, which was not usable; the range of
        // the values may include zero or less.
        log = false;
    }
    min = lo;
    max = hi;
    logarithmic = log;
    return true;
}

bool CrossPlotCurveScale(const CStrataquillDoc& doc, const std::string& name, float& min, float& max,
                         bool& logarithmic) {
    const CLineTrace* t = name.empty() ? nullptr : FindLastLineTrace(doc, name);
    return t && CurvePlottingScale(*t, min, max, logarithmic);
}

CCrossPlotSettings CrossPlotSettingsFromValues(const CStrataquillDoc* doc, const CParamValues& v) {
    CCrossPlotSettings s;
    auto traceName = [&](const char* key) -> std::string {
        if (!v.Has(key)) return {};
        // A negative index means that no trace is chosen and gives an empty name. When the
        // document has no trace at the index, the stored text serves as the name.
        const int i = v.Index(key);
        if (doc && i >= 0 && doc->TraceAt(static_cast<size_t>(i))) return doc->TraceAt(static_cast<size_t>(i))->name;
        return i >= 0 ? v.Text(key) : std::string();
    };
    // A value is given when it was read from a text (the defaults of the scales are
    // empty).
    auto given = [&](const char* key) { return v.Has(key) && !v.Text(key).empty(); };
    auto axis = [&](const std::string& name, const char* minKey, const char* maxKey, const char* logKey, float& lo,
                    float& hi, bool* log, bool& fromCurve) {
        // The curve's scale is taken only when both ends are empty. With just a minimum of 10
        // given, the axis runs from 10 to 1000 and the curve is not asked.
        const bool minGiven = given(minKey), maxGiven = given(maxKey);
        lo = minGiven ? v.Float(minKey) : 0.0f;
        hi = maxGiven ? v.Float(maxKey) : 1000.0f;
        const bool logGiven = logKey && given(logKey);
        if (log) *log = logGiven && v.Flag(logKey);
        float a = 0.0f, b = 0.0f;
        bool curveLog = false;
        if (!minGiven && !maxGiven && doc && CrossPlotCurveScale(*doc, name, a, b, curveLog)) {
            lo = a;
            hi = b;
            fromCurve = true;
            // A flag given explicitly wins over the way the curve is drawn.
            if (log && !logGiven) *log = curveLog;
        }
    };
    s.hName = traceName(kCrossHTraceKey);
    s.vName = traceName(kCrossVTraceKey);
    s.zName = traceName(kCrossZTraceKey);
    axis(s.hName, kCrossHMinKey, kCrossHMaxKey, kCrossHLogKey, s.hMin, s.hMax, &s.hLog, s.hFromCurve);
    axis(s.vName, kCrossVMinKey, kCrossVMaxKey, kCrossVLogKey, s.vMin, s.vMax, &s.vLog, s.vFromCurve);
    // The Z scale has no logarithmic flag, because DrawPoints spreads the colours linearly between
    // its ends.
    axis(s.zName, kCrossZMinKey, kCrossZMaxKey, nullptr, s.zMin, s.zMax, nullptr, s.zFromCurve);
    s.depthInterval = v.Float(kCrossIntervalKey);
    s.mode = std::max(0, v.Index(kCrossModeKey));
    s.modelName = v.Text(kCrossModelKey);
    s.generateLogs = v.Flag(kCrossGenerateKey);
    return s;
}

// ---- the content ------------------------------------------------------------------------

CCrossPlotProcess::CCrossPlotProcess(CStrataquillDoc* doc) : CProcess(doc) {
    // Opened at the first request and then kept by this object. A caller may put its own function
    // here before Accept, and then this one is never opened.
    repository = [this](CMessageSink& s) -> CRepository* {
        if (!ownRepository_) ownRepository_ = OpenProgramRepository(s);
        return ownRepository_.get();
    };
    if (const CMethod* method = FindMethod("cross-plot")) values = DefaultParamValues(method->Params(doc), doc);
}

CCrossPlotProcess::~CCrossPlotProcess() = default;

void CCrossPlotProcess::Accept(const CParamValues& v, CMessageSink& messages) {
    // Stored first, because the adjusted scales are written back into this copy further down.
    values = v;
    settings = CrossPlotSettingsFromValues(document, v);
    AdjustCrossPlotScales(settings);
    // The dialog shows the adjusted scales next time.
    auto setNumber = [&](const char* key, float x) {
        CParamValue pv = values.Get(key);
        pv.number = x;
        // The text must be set along with the number, as an empty text means "not given". From now
        // on the scale counts as given, and the curve is not asked again until the texts are
        // emptied.
        pv.text = FormatParamNumber(x);
        values.Set(key, pv);
    };
    auto setFlag = [&](const char* key, bool on) {
        CParamValue pv = values.Get(key);
        pv.number = on ? 1.0 : 0.0;
        pv.text = on ? "1" : "0";
        values.Set(key, pv);
    };
    setNumber(kCrossHMinKey, settings.hMin);
    setNumber(kCrossHMaxKey, settings.hMax);
    setNumber(kCrossVMinKey, settings.vMin);
    setNumber(kCrossVMaxKey, settings.vMax);
    setFlag(kCrossHLogKey, settings.hLog);
    setFlag(kCrossVLogKey, settings.vLog);
    // Cleared only in the stored values: the settings keep the request for the next Process, while
    // the dialog opens with the box off.
    setFlag(kCrossGenerateKey, false);  // a one-shot request
    accepted = true;
    if (settings.mode == kCrossPlotModel && !settings.modelName.empty()) {
        try {
            if (CRepository* repo = repository ? repository(messages) : nullptr) {
                CGraphicalModelsRepository set(*repo);
                if (set.Open(messages))
                    if (auto r = set.FindByName(settings.modelName)) {
                        model = GraphicalModelFromRecord(*r);
                        // A unary model has one constituent point; its second point is put at the
                        // origin.
                        if (model.type == kModelUnary) model.x[1] = model.y[1] = 0.0f;
                    }
            }
        } catch (const CRepositoryError& e) {
            // A repository error is reported and not passed on. The values stay accepted, with the
            // model as it was before.
            ReportRepositoryError(messages, e);
        }
    }
}

// Looks the names up again, the last trace of a name winning. A link whose name is not found is
// kept, so Process must first drop links to removed traces.
void CCrossPlotProcess::LinkTraces() {
    if (!document) return;
    if (auto* t = FindLastLineTrace(*document, settings.vName)) vertical = t;
    if (auto* t = FindLastLineTrace(*document, settings.hName)) horizontal = t;
    if (auto* t = FindLastLineTrace(*document, settings.zName)) zTrace = t;
}

std::string CCrossPlotProcess::MethodName() const { return "Cross Plot"; }

std::vector<std::string> CCrossPlotProcess::ParameterTexts() const {
    const CMethod* method = FindMethod("cross-plot");
    return method ? DescribeParamValues(*method, document, values) : std::vector<std::string>{};
}

const CTrace* CCrossPlotProcess::DepthTrace() const { return InDocument(vertical) ? vertical : nullptr; }

int CCrossPlotProcess::Process(bool fromMenu) {
    // A menu command always asks again, even when earlier values were accepted.
    if (fromMenu) accepted = false;
    CNullSink quiet;
    CMessageSink& messages = sink ? *sink : quiet;
    if (!accepted) {
        const CMethod* method = FindMethod("cross-plot");
        // The dialog works on a copy, so cancelling leaves the stored values unchanged.
        CParamValues v = values;
        if (!method || !AskMethodParams(*method, document, v)) {
            ready = false;
            return 0;
        }
        Accept(v, messages);
    }
    // A trace removed from the document leaves no dangling link.
    auto stillThere = [&](const CLineTrace* t) {
        // Only compares addresses and never follows the pointer, since the trace may already have
        // been deleted.
        if (!t || !document) return false;
        for (size_t i = 0; i < document->TraceCount(); ++i)
            if (document->TraceAt(i) == t) return true;
        return false;
    };
    if (!stillThere(vertical)) vertical = nullptr;
    if (!stillThere(horizontal)) horizontal = nullptr;
    if (!stillThere(zTrace)) zTrace = nullptr;
    LinkTraces();
    // Holds the names of this call only; the command line reads it right afterwards to see whether
    // logs were made.
    addedLogs.clear();
    if (settings.mode == kCrossPlotModel && settings.generateLogs && vertical && horizontal && document)
        MakeFractionLogs(*document, model, *vertical, *horizontal, messages, &addedLogs);
    // Spends the request, so a later Process without a new Accept adds no second set of logs.
    settings.generateLogs = false;
    ready = accepted;
    return ready ? 1 : 0;
}

namespace {
std::function<void()>& RightButtonAction() {
    // A local static exists from its first use, so code that runs during program start can set it
    // in any order.
    static std::function<void()> action;
    return action;
}
}  // namespace

// Hands back the previous action so that the caller can restore it.
std::function<void()> SetCrossPlotRightButtonAction(std::function<void()> action) {
    std::function<void()> old = std::move(RightButtonAction());
    RightButtonAction() = std::move(action);
    return old;
}

// The object's own handler comes first, then the program-wide action; without either, the
// parameters are asked for directly.
void CCrossPlotProcess::OnRightButton() {
    // The program routes this to the menu command, which reopens the dialog.
    if (onRightButton) onRightButton();
    else if (RightButtonAction()) RightButtonAction()();
    else Process(true);
}

void CCrossPlotProcess::FillAxes(CPlotAxes& axes) const {
    // Only traces the document still holds (one may have been deleted since).
    const CLineTrace* h = InDocument(horizontal) ? horizontal : nullptr;
    const CLineTrace* v = InDocument(vertical) ? vertical : nullptr;
    axes.xName = h ? h->name : std::string();
    axes.xUnit = h ? h->units : std::string();
    axes.yName = v ? v->name : std::string();
    axes.yUnit = v ? v->units : std::string();
    // The scales are filled in even when a trace is gone and its name is empty.
    axes.xMin = settings.hMin;
    axes.xMax = settings.hMax;
    axes.yMin = settings.vMin;
    axes.yMax = settings.vMax;
}

// The vertical trace sets the depths, and the horizontal trace is sampled at each of them, so the
// two may have different sampling. Nulls are passed on; the fit and the drawing deal with them.
void CCrossPlotProcess::WindowSamples(std::vector<float>& h, std::vector<float>& v, std::vector<float>* z) const {
    h.clear();
    v.clear();
    if (z) z->clear();
    const CLineTrace* vt = InDocument(vertical) ? vertical : nullptr;
    const CLineTrace* ht = InDocument(horizontal) ? horizontal : nullptr;
    const CLineTrace* zt = InDocument(zTrace) ? zTrace : nullptr;
    // The empty trace must be caught here, because the last index below would wrap around for a
    // count of zero.
    if (!vt || !ht || vt->SampleCount() == 0) return;
    size_t first = 0, last = vt->SampleCount() - 1;
    if (!allDepths) CrossPlotWindow(*vt, currentIndex, settings.depthInterval, first, last);
    CTraceSampler sampler(*ht);
    for (size_t k = first; k <= last; ++k) {
        v.push_back(vt->ValueAt(k));
        h.push_back(sampler.ValueAtDepth(vt->DepthAt(k)));
        // Without a Z trace a null is stored, which keeps the lists equally long.
        if (z) z->push_back(zt ? zt->ValueAt(k) : NullValue);
    }
}

CPickettFit CCrossPlotProcess::Fit() const {
    std::vector<float> h, v;
    WindowSamples(h, v);
    return FitPickett(h, v);
}

void CCrossPlotProcess::Draw(CCanvas& canvas) {
    // A trace deleted since the plot was made leaves no link to follow.
    if (!InDocument(vertical)) vertical = nullptr;
    if (!InDocument(horizontal)) horizontal = nullptr;
    if (!InDocument(zTrace)) zTrace = nullptr;
    // Only the font is put back to what it was; alignment, text colour and background are set to
    // fixed values at the end.
    const CFont oldFont = canvas.Font();
    CFont font;
    font.family = "Arial";
    font.height = 12;
    font.weight = 500;
    canvas.SetFont(font);
    canvas.SetTextAlign(kAlignCenter | kAlignBaseline);
    canvas.SetTextColor(Rgb(0, 0, 0));
    // The map fills the whole frame, so it has to come before the grid and the points, which would
    // otherwise be covered.
    if (settings.mode == kCrossPlotModel) DrawModelMap(canvas);
    DrawGrid(canvas);
    DrawPoints(canvas);
    if (settings.mode == kCrossPlotPickett) DrawPickett(canvas);
    DrawReadOut(canvas);
    canvas.SetFont(oldFont);
    canvas.SetTextAlign(kAlignLeft | kAlignTop);
    canvas.SetTextColor(Rgb(0, 0, 0));
    canvas.SetBackground(false, Rgb(255, 255, 255));
}

void CCrossPlotProcess::DrawGrid(CCanvas& canvas) {
    std::vector<CSegment> lines;
    // One axis: offsets of its grid lines from the axis's start.
    auto offsets = [](float min, float max, bool logarithmic, int32_t length) {
        std::vector<int32_t> out;
        if (logarithmic) {
            int n = 0;
            // Counts the decade lines including both ends: 1 to 1000 gives four, at 0, 258, 516
            // and 775. The 1.01 absorbs float error, as 0.1f times ten thousand is slightly above
            // 1000.
            if (min > 0.0f && max >= min)
                for (double v = min; v <= 1.01 * max && n < 64; v *= 10.0) ++n;
            for (int k = 0; k < n; ++k) out.push_back(n > 1 ? static_cast<int32_t>(int64_t(k) * length / (n - 1)) : 0);
            return out;
        }
        if (!(max > min) || !std::isfinite(double(max) - double(min))) return out;
        // The whole numbers of the axis, reduced a decade at a time until at most 31 are
        // left. Values beyond the range of a 64-bit integer are reduced as doubles first
        // (a scale may be anything a float holds), so no conversion overflows and the
        // loop below draws at most 31 lines.
        constexpr double kExact = 0x1p61;
        double td = std::trunc(double(min)), ud = std::trunc(double(max)), s = 1.0;
        // Below this limit both numbers fit a 64-bit integer and so does their difference, which
        // the next loop takes.
        while (std::fabs(td) >= kExact || std::fabs(ud) >= kExact) {
            td = std::trunc(td / 10.0);
            ud = std::trunc(ud / 10.0);
            s *= 10.0;
        }
        int64_t t = static_cast<int64_t>(td), u = static_cast<int64_t>(ud);
        // For 0 to 1000 two steps leave 0 to 10 with s = 100, which draws a line at each hundred.
        while (u - t > 30) {
            t /= 10;
            u /= 10;
            s *= 10.0;
        }
        const double unit = double(length) / (double(max) - min);
        // The rounded position of the minimum, subtracted from each line so that offsets start at
        // the frame's edge.
        const double base = std::trunc(min * unit + 0.5);
        for (int64_t k = t; k <= u; ++k) {
            const double o = std::trunc(double(k) * s * unit + 0.5) - base;
            // Drops lines on or before the axis's start; the upper limit keeps the cast within
            // range.
            if (o > 0 && o <= 30000) out.push_back(static_cast<int32_t>(o));
        }
        return out;
    };
    for (int32_t o : offsets(settings.hMin, settings.hMax, settings.hLog, kWidth))
        lines.push_back({{kLeft + o, kTop}, {kLeft + o, kBottom}});
    for (int32_t o : offsets(settings.vMin, settings.vMax, settings.vLog, kHeight)) {
        // A logarithmic axis counts its decades down from the top.
        const int32_t y = settings.vLog ? kTop - o : kBottom + o;
        lines.push_back({{kLeft, y}, {kRight, y}});
    }
    canvas.SetPen(CPen{kPenSolid, 0, Rgb(0, 0, 0)});
    canvas.Segments(lines);
}

void CCrossPlotProcess::DrawPoints(CCanvas& canvas) {
    if (!vertical || !horizontal) return;
    std::vector<float> h, v, z;
    WindowSamples(h, v, &z);
    const CCrossPlotSettings& s = settings;
    if (s.mode == kCrossPlotXYZ) {
        const std::string name = zTrace ? zTrace->name : std::string();
        const std::string units = zTrace ? zTrace->units : std::string();
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s (%s)  %6.2f", name.c_str(), units.c_str(), double(s.zMin));
        canvas.SetTextAlign(kAlignLeft | kAlignBaseline);
        canvas.TextOut(100, -520, buf);
        // The bar starts after the measured width of the text, which begins at 100. Its 256 cells
        // are spread over 400 units and are 8 wide, so neighbours overlap without gaps.
        const int32_t tw = canvas.TextExtent(buf).cx;
        std::vector<CRowCell> bar;
        for (int q = 0; q < 256; ++q) bar.push_back({tw + 105 + q * 400 / 256, 8, BarColor(q)});
        canvas.FillRow(-520, 8, bar);
        canvas.TextOut(tw + 515, -520, Format("%6.2f", s.zMax));
        canvas.SetTextAlign(kAlignCenter | kAlignBaseline);
    }
    std::vector<CSegment> crosses;
    for (size_t k = 0; k < v.size(); ++k) {
        const auto y = CrossPlotY(v[k], s.vMin, s.vMax, s.vLog);
        const auto x = CrossPlotX(h[k], s.hMin, s.hMax, s.hLog);
        // Points left of or below the frame are dropped, while those beyond the maximum are still
        // passed to the canvas.
        if (!x || !y || !(*x > kLeft && *y >= -474)) continue;
        if (s.mode == kCrossPlotXYZ) {
            // The Z value's place on its scale as 0 to 255: 250 on a scale from 0 to 1000 gives
            // 63.75 and so colour 63.
            float q = (z[k] - s.zMin) / (s.zMax - s.zMin) * 255.0f;
            if (!(q > 0.0f)) q = 0.0f;  // NaN too
            if (q > 255.0f) q = 255.0f;
            canvas.FillRect(CRect{*x - 4, *y + 4, *x + 4, *y - 4}, BarColor(static_cast<int>(q)));
        } else {
            // Crosses are collected and drawn with one call after the loop, while the squares need
            // a colour each and are drawn at once.
            crosses.push_back({{*x - 4, *y}, {*x + 4, *y}});
            crosses.push_back({{*x, *y - 4}, {*x, *y + 4}});
        }
    }
    if (!crosses.empty()) {
        canvas.SetPen(CPen{kPenSolid, 0, Rgb(0, 0, 0)});
        canvas.Segments(crosses);
    }
}

void CCrossPlotProcess::DrawPickett(CCanvas& canvas) {
    if (!vertical || !horizontal) return;
    const CPickettFit fit = Fit();
    canvas.SetTextAlign(kAlignLeft | kAlignBaseline);
    canvas.TextOut(30, -50, fit.Text());
    canvas.SetTextAlign(kAlignCenter | kAlignBaseline);
    const CCrossPlotSettings& s = settings;
    // Both axes are taken as logarithms from here on, which needs minimums above zero.
    if (!(s.hMin > 0.0f) || !(s.vMin > 0.0f)) return;
    const double lhMin = std::log10(double(s.hMin)), lhMax = std::log10(double(s.hMax));
    const double lvMin = std::log10(double(s.vMin)), lvMax = std::log10(double(s.vMax));
    if (!(lhMax > lhMin) || !(lvMax > lvMin)) return;
    auto px = [&](double X) { return Coordinate(kLeft + kWidth * (X - lhMin) / (lhMax - lhMin)); };
    auto py = [&](double Y) { return Coordinate(kHeight * (Y - lvMin) / (lvMax - lvMin) + kBottom); };
    // The line starts at the right edge and ends where it reaches the top, or at the left edge if
    // that comes first. With slope -0.5, intercept 0 and axes 1 to 100 and 0.01 to 1, it runs from
    // (800, -250) to (25, -25).
    const double X1 = lhMax, Y1 = fit.a * X1 + fit.b;
    double X2 = fit.a != 0.0 ? (lvMax - fit.b) / fit.a : lhMin;
    // Written as a negation so that NaN also falls back to the left edge.
    if (!(X2 >= lhMin)) X2 = lhMin;
    const double Y2 = fit.a * X2 + fit.b;
    const auto x1 = px(X1), y1 = py(Y1), x2 = px(X2), y2 = py(Y2);
    if (!x1 || !y1 || !x2 || !y2) return;
    canvas.SetPen(CPen{kPenSolid, 0, Rgb(0, 0, 0)});
    canvas.MoveTo(*x1, *y1);
    canvas.LineTo(*x2, *y2);
}

void CCrossPlotProcess::DrawReadOut(CCanvas& canvas) {
    // Click leaves both values null until a point inside the frame is hit.
    if (IsNull(readX) || IsNull(readY)) return;
    const CCrossPlotSettings& s = settings;
    // The read-out is stored as values, so it is placed anew with the current scales at each
    // drawing.
    const auto x = CrossPlotX(readX, s.hMin, s.hMax, s.hLog);
    const auto y = CrossPlotY(readY, s.vMin, s.vMax, s.vLog);
    if (!x || !y) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "X: %6.2f; Y: %6.2f", double(readX), double(readY));
    // The text goes to the right of a point in the left part and to the left of it elsewhere, to
    // stay within the plot.
    if (*x < 388) {
        canvas.SetTextAlign(kAlignLeft | kAlignBaseline);
        canvas.TextOut(*x + 10, *y, buf);
    } else {
        canvas.SetTextAlign(kAlignRight | kAlignBaseline);
        canvas.TextOut(*x - 10, *y, buf);
    }
    canvas.SetTextAlign(kAlignCenter | kAlignBaseline);
}

void CCrossPlotProcess::DrawModelMap(CCanvas& canvas) {
    const CCrossPlotSettings& s = settings;
    const int n = model.Constituents();
    if (n == 0) return;
    // Cells of 5 by 5 units fill the frame exactly: 90 rows of 155. Each takes the colour of the
    // fractions at its lower left corner.
    for (int32_t j = 0; j <= 445; j += 5) {
        std::vector<CRowCell> row;
        row.reserve(155);
        const float vv = s.vMin + (s.vMax - s.vMin) * float(j) / 450.0f;
        for (int32_t i = 0; i <= 770; i += 5) {
            const float hv = s.hMin + (s.hMax - s.hMin) * float(i) / 775.0f;
            const auto f = ModelFractions(model, hv, vv);
            ColorRef c;
            if (model.type == kModelTernary) c = Rgb(ColorPart(f[0]), ColorPart(f[1]), ColorPart(f[2]));
            else if (model.type == kModelBinary) c = Rgb(ColorPart(f[1]), ColorPart(f[0]), 128);
            else c = Rgb(ColorPart(f[0]), ColorPart(f[1]), 128);
            row.push_back({kLeft + i, 5, c});
        }
        canvas.FillRow(kBottom + j, 5, row);
    }
    // Marks each constituent's own point with a small black square, on the linear axes that Accept
    // sets for this mode.
    for (int k = 0; k < n; ++k) {
        const auto x = CrossPlotX(model.x[static_cast<size_t>(k)], s.hMin, s.hMax, false);
        const auto y = CrossPlotY(model.y[static_cast<size_t>(k)], s.vMin, s.vMax, false);
        if (!x || !y) continue;
        canvas.FillRect(CRect{*x - 2, *y + 1, *x + 3, *y - 4}, Rgb(0, 0, 0));
    }
    canvas.SetBackground(true, Rgb(255, 255, 255));
    const auto& names = model.constituentNames;
    if (model.type == kModelTernary) {
        canvas.SetTextAlign(kAlignCenter | kAlignBaseline);
        canvas.TextOut(400, -520, "Red: " + names[0] + "; Green: " + names[1] + "; Blue: " + names[2]);
    } else {
        // The bar goes from green to red. For two constituents the left end is the first one
        // alone; for a unary model the ends are its fractions 0 and 1.
        const std::string left = model.type == kModelUnary ? names[0] + " 0" : names[0];
        canvas.SetTextAlign(kAlignLeft | kAlignBaseline);
        canvas.TextOut(100, -520, left);
        const int32_t tw = canvas.TextExtent(left).cx;
        std::vector<CRowCell> bar;
        for (int q = 0; q < 256; ++q) bar.push_back({tw + 105 + q * 400 / 256, 8, BarColor(q)});
        canvas.FillRow(-520, 8, bar);
        canvas.TextOut(tw + 515, -520, model.type == kModelUnary ? std::string("1") : names[1]);
    }
    canvas.SetBackground(false, Rgb(255, 255, 255));
    canvas.SetTextAlign(kAlignCenter | kAlignBaseline);
}

// Turns a click in window coordinates into plot values for the read-out. The factors are the
// frame's edges as shares of a page 800 wide and 525 high: 25 / 800 and 475 / 800.
bool CCrossPlotProcess::Click(int32_t x, int32_t y, const CRect& client) {
    const double W = client.right - client.left, H = client.bottom - client.top;
    // Cleared before any test, so a release or a click outside the frame removes the previous
    // read-out.
    readX = readY = NullValue;
    if (x == 0 && y == 0) return false;  // button released: the read-out goes
    if (!(W > 0.0) || !(H > 0.0)) return false;
    double left = std::trunc(W * 0.03125), top = left, right = W, bottom = std::trunc(W * 0.59375);
    // In a window flatter than the page, the height limits the scale. For 1600 by 525 the factor
    // is about 0.5, and the frame runs from 25 to 800 across and from 25 to 475 down.
    if (H / W < 0.65625) {
        const double f = (H / W) * 1.5238096;
        left *= f, top *= f, right *= f, bottom *= f;
    }
    if (x < left || x > right || y < top || y > bottom || !(right > left) || !(bottom > top)) return false;
    const CCrossPlotSettings& s = settings;
    // Window coordinates grow downwards, so the vertical share is measured from the bottom edge.
    const double fy = (bottom - y) / (bottom - top), fx = (x - left) / (right - left);
    auto interpolate = [](double min, double max, bool logarithmic, double f) {
        // Equal steps are equal ratios here: halfway between 1 and 1000 is about 31.6.
        if (logarithmic) return min * std::pow(10.0, std::log10(max / min) * f);
        return min + (max - min) * f;
    };
    readY = static_cast<float>(interpolate(s.vMin, s.vMax, s.vLog, fy));
    readX = static_cast<float>(interpolate(s.hMin, s.hMax, s.hLog, fx));
    return true;
}

}  // namespace sq
