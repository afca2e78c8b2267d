/*
 * Picks first arrivals on the waveforms of up to five sonic traces and shows them at one depth.
 * Accept turns the parameter values into receivers, ProcessIndex loads, filters and picks one
 * depth, and Run applies it to the current depth or to all of them; Draw and Click then work on
 * what the receivers hold. Arrivals are held in samples from the first sample and saved in
 * microseconds, so each crossing between the two uses the receiver's startTime and interval. The
 * receivers point at traces owned elsewhere, so ReleaseLostTraces has to run before those pointers
 * are used again.
 */
#include "sonic/WaveformProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "sonic/BandPassFilter.h"
#include "sonic/PlotContentSink.h"
#include "processing/Method.h"
#include "processing/ParamSummary.h"
#include "sonic/VelocityOutputTraces.h"

namespace sq {

// ---- the pick ------------------------------------------------------------------------------

std::optional<double> ThresholdPick(std::span<const uint16_t> samples, double a, double b, int m, int theta) {
    // Finds the threshold crossing, takes the steepest slope of the rise around it and follows
    // that tangent back to the centre level. Example: a = 10, b = 50, m = 2048, theta = 1900, with
    // samples at 2048 up to index 7, then 1948, 1848, 1748, 1800. The crossing is at index 9 (f =
    // 90), the slope is 10 per µs, and the result is (90 - (200 / 10 + 0.5)) / 10 = 6.95 samples.
    const int N = int(samples.size());
    if (N < 2 || !(a > 0.0)) return std::nullopt;
    // Falling arrivals (m >= θ) are picked on the negated waveform.
    const int sign = m < theta ? 1 : -1;
    std::vector<int> w(static_cast<size_t>(N));
    for (int k = 0; k < N; ++k) w[size_t(k)] = sign * int(samples[size_t(k)]);
    // Centre and threshold are mirrored with the samples, so from here on an arrival is a rise:
    // 2048 and 1900 become -2048 and -1900, and a sample of 1848 counts as above the threshold.
    m *= sign;
    theta *= sign;
    const int ia = int(a);

    double f = 0.0;
    int d = 0, e = 0;
    // The holdoff lies past the end of the waveform. f stays 0, which the test further down turns
    // into no arrival.
    if (b >= a * N) {
        f = 0.0;
        d = ia;
        e = ia;
    } else {
        // The search starts one sample after the holdoff, so that k - 1 is valid: b = 50 and a =
        // 10 give s = 5 and a first candidate of 6.
        const int s = int(b / a);
        int level = theta;
        for (;;) {
            // The last sample is the fallback when no rising sample passes the level; it counts as
            // a crossing only if it reaches theta itself.
            e = N - 1;
            for (int k = s + 1; k <= N - 2; ++k)
                if (w[size_t(k - 1)] < w[size_t(k)] && w[size_t(k)] > level) {
                    e = k;
                    break;
                }
            if (w[size_t(e)] >= theta) {
                f = a * e;
                break;
            }
            // The first pass wants a sample above theta; one level lower, a sample equal to theta
            // qualifies too, the values being integers. Reaching the centre level ends the search
            // without a crossing.
            --level;
            if (level <= m) {
                f = 0.0;
                break;
            }
        }
        while (e < N && w[size_t(e - 1)] < w[size_t(e)]) ++e;
        // e now stands one past the end of the rise. d walks back from the crossing to the foot of
        // the rise, stopping where the samples no longer increase or drop below the centre.
        d = int(f / a);
        while (d > 0 && d < N && w[size_t(d - 1)] < w[size_t(d)] && w[size_t(d)] >= m) --d;
    }
    // Keeps p - 1 and p inside the waveform in the slope loop.
    if (d < 1) d = 1;
    if (e > N) e = N;
    double g = 0.0;
    for (int p = d; p < e; ++p) {
        const double slope = (w[size_t(p)] - w[size_t(p - 1)]) / a;
        // Strictly greater, so the first of several equally steep pieces is kept.
        if (std::fabs(slope) > std::fabs(g)) g = slope;
    }
    // No crossing, or no slope to extrapolate along: no arrival.
    if (f == 0.0 || g == 0.0) return std::nullopt;
    // Rounding in f / a could give an index just off the crossing; the clamp keeps it within the
    // samples.
    const int at = std::clamp(int(f / a), 0, N - 1);
    return (f - ((w[size_t(at)] - m) / g + 0.5)) / a;
}

// ---- parameters ----------------------------------------------------------------------------

namespace wave_keys {
// These texts are the lookup keys as well as the labels: WaveformParamSpecs defines the parameters
// under them and Accept reads the values back with the same functions. k counts from 0, the text
// from 1.
std::string ThresholdKey(int k) { return "Threshold (0-4095) " + std::to_string(k + 1); }
std::string HoldoffKey(int k) { return "Holdoff time (us) " + std::to_string(k + 1); }
std::string CentreKey(int k) { return "Center Value (0-4095) " + std::to_string(k + 1); }
std::string HighPassKey(int k) { return "High Pass Filter Frequency (KHz)  (0 = none) " + std::to_string(k + 1); }
std::string LowPassKey(int k) { return "Low Pass Filter Frequency (KHz)  (0 = none) " + std::to_string(k + 1); }
}  // namespace wave_keys

std::vector<CParamSpec> WaveformParamSpecs() {
    using namespace wave_keys;
    std::vector<CParamSpec> s;
    // One row per receiver; the rows' ids and labels end in the receiver's number.
    auto n = [](int k) { return std::to_string(k + 1); };
    // One loop per parameter puts the five thresholds together, then the five holdoffs and so on.
    // The default threshold of 1900 is below the default centre of 2048, so falling arrivals are
    // picked.
    for (int k = 0; k < kMaxWaveReceivers; ++k)
        s.push_back(CParamSpec::Integer("threshold_" + n(k), ThresholdKey(k), 1900, 0, 4095));
    for (int k = 0; k < kMaxWaveReceivers; ++k)
        s.push_back(CParamSpec::Integer("holdoff_" + n(k), HoldoffKey(k), 50, 0, 10000));
    for (int k = 0; k < kMaxWaveReceivers; ++k)
        s.push_back(CParamSpec::Integer("center_" + n(k), CentreKey(k), 2048, 0, 4095));
    for (int k = 0; k < kMaxWaveReceivers; ++k)
        s.push_back(CParamSpec::Number("high_pass_" + n(k), HighPassKey(k), 0, 0, 40, "kHz")
                        .Alias("High Pass Filter Frequncy (KHz)  (0 = none) " + n(k)));
    for (int k = 0; k < kMaxWaveReceivers; ++k)
        s.push_back(CParamSpec::Number("low_pass_" + n(k), LowPassKey(k), 0, 0, 40, "kHz")
                        .Alias("Low Pass Filter Frequncy (KHz)  (0 = none) " + n(k)));
    s.push_back(CParamSpec::Integer("max_plot_time", kMaxPlotTime, 1074, 0, 10000));
    s.push_back(CParamSpec::Number("vertical_multiplier", kMultiplier, 1, 0, 100));
    s.push_back(CParamSpec::Radio("mode", kMode, {"Interactive", "Automatic"}, 0));
    s.push_back(CParamSpec::Flag("no_auto_picks", kNoAutoPicks, false));
    s.push_back(CParamSpec::Flag("save_results", kSave, false));
    return s;
}

// ---- the process ---------------------------------------------------------------------------

CWaveformProcess::CWaveformProcess(CStrataquillDoc* doc) : CProcess(doc) {
    values_ = DefaultParamValues(WaveformParamSpecs(), doc);
}

void CWaveformProcess::SetValues(const CParamValues& values) {
    values_ = values;
    // Makes the next Process call go through Accept, which copies the new values into the
    // receivers.
    parametersValid = false;
}

// Rebuilds the receivers from scratch, which also drops their waveforms and picks. On failure the
// list is left empty.
bool CWaveformProcess::Accept(CMessageSink& out) {
    using namespace wave_keys;
    receivers.clear();
    if (!document) return false;
    for (size_t i = 0; i < document->TraceCount() && receivers.size() < size_t(kMaxWaveReceivers); ++i)
        if (document->KindAt(i) == kSonicTraceKind) {
            CWaveformReceiver r;
            r.trace = static_cast<CSonicTrace*>(document->TraceAt(i));
            receivers.push_back(r);
        }
    if (receivers.empty()) {
        out.Warn("Error: no sonic traces present.");
        return false;
    }
    // Start values beyond any real time, so that the first receiver replaces both.
    earliestStart = 1e30f;
    latestEnd = -1e30f;
    for (size_t k = 0; k < receivers.size(); ++k) {
        CWaveformReceiver& r = receivers[k];
        const int kk = int(k);
        r.threshold = int(values_.Integer(ThresholdKey(kk)));
        r.holdoff = int(values_.Integer(HoldoffKey(kk)));
        r.centre = int(values_.Integer(CentreKey(kk)));
        r.highPass = values_.Float(HighPassKey(kk));
        r.lowPass = values_.Float(LowPassKey(kk));
        // rxHoldoff counts in steps of 10 µs: a value of 20 starts the waveform at 200 µs.
        r.startTime = float(r.trace->rxHoldoff * 10);
        r.interval = float(r.trace->rxSampleRate1);
        earliestStart = std::min(earliestStart, float(r.trace->HoldoffTime()));
        latestEnd = std::max(latestEnd, float(r.trace->HoldoffTime() + r.trace->RecordLength()));
    }
    maxPlotTime = int(values_.Integer(kMaxPlotTime));
    verticalMultiplier = values_.Float(kMultiplier);
    save = values_.Flag(kSave);
    noAutoPicks = values_.Flag(kNoAutoPicks);
    // Automatic mode needs saving as well: the receivers hold one depth at a time, so without
    // output traces the picks of the other depths would be lost.
    automatic = values_.Index(kMode) == 1 && save;
    parametersValid = true;
    return true;
}

// Handles one depth for all receivers. The index refers to the first receiver's samples; the
// others are matched to it by depth.
void CWaveformProcess::ProcessIndex(int32_t index) {
    if (receivers.empty()) return;
    const CSonicTrace* first = receivers[0].trace;
    if (index < 0 || size_t(index) >= first->SampleCount()) return;
    const float metres = first->depths[size_t(index)];
    // A threshold equal to the centre on the first receiver turns picking off for all of them,
    // unless No Auto Picks is set.
    const bool noPicks = receivers[0].threshold == receivers[0].centre && !noAutoPicks;
    for (CWaveformReceiver& r : receivers) {
        const std::vector<uint16_t>* w = r.trace->NearestVector(ToDisplay(r.trace->verticalUnit, metres));
        // The waveform is copied, so the filter below changes what is shown and picked but not the
        // trace's own data.
        r.waveform = w ? *w : std::vector<uint16_t>{};
        if (!r.waveform.empty() && (r.lowPass > 0.0f || r.highPass > 0.0f))
            BandPassFilter(r.waveform, r.lowPass, r.highPass, r.trace->rxSampleRate1);
        const std::string name = "ArrivalTime" + r.trace->name;
        // Only arrival times of an earlier first-arrival run are read and written.
        CLineTrace* out = OwnOutputLineTrace(*document, name, kFirstArrivalProducer);
        r.arrival.reset();
        if (noPicks) {
            // no pick
        } else if (noAutoPicks) {
            // No Auto Picks shows the saved pick again, converted from µs to samples: 269.5 with
            // startTime 200 and interval 10 gives 6.95.
            if (out && r.interval > 0.0f && size_t(index) < out->values.size() && !IsNull(out->values[size_t(index)]))
                r.arrival = (out->values[size_t(index)] - r.startTime) / r.interval;
        } else {
            r.arrival = ThresholdPick(r.waveform, r.interval, r.holdoff, r.centre, r.threshold);
        }
        if (!save) continue;
        if (!out) {
            out = AddOutputLineTrace(*document, name, r.trace->scaleMin, r.trace->scaleMax, "us", r.trace,
                                     kFirstArrivalProducer, &(sink ? *sink : PlotContentSink()));
            // One null sample per depth, so that every depth has a place before any pick is
            // written.
            for (float d : r.trace->depths) out->AppendSample(d, NullValue);
            // The trace's actual name is recorded because it may differ from the requested one
            // when that was taken. A name goes into only one of the two lists, and only once.
            addedNames.push_back(out->name);
        } else if (std::find(changedNames.begin(), changedNames.end(), out->name) == changedNames.end() &&
                   std::find(addedNames.begin(), addedNames.end(), out->name) == addedNames.end()) {
            changedNames.push_back(out->name);
        }
        // The receiver's own sample at this depth (the traces share their depths).
        int lo = 0, hi = 0;
        size_t at = size_t(index);
        if (r.trace != first) {
            const int found = out->FindBracket(ToDisplay(out->verticalUnit, metres), lo, hi);
            // The pick still shows in the view, but there is no depth in the output to save it at.
            if (found == kBracketNotFound) continue;
            // Takes the exact depth if there is one, otherwise the nearer neighbour; at equal
            // distance the lo side wins, as the comparison is strict.
            at = size_t(found == kBracketExact ? lo
                                               : (std::fabs(out->depths[size_t(hi)] - metres) <
                                                          std::fabs(out->depths[size_t(lo)] - metres)
                                                      ? hi
                                                      : lo));
        }
        // The reverse of the conversion above: 6.95 * 10 + 200 = 269.5 µs. Without a pick the
        // value becomes null, replacing any earlier one at this depth.
        out->SetValue(at, r.arrival ? float(*r.arrival * r.interval + r.startTime) : NullValue);
        document->SetModified();
    }
}

void CWaveformProcess::Run() {
    if (!parametersValid || receivers.empty()) return;
    if (automatic) {
        const int32_t count = int32_t(receivers[0].trace->SampleCount());
        for (int32_t i = 0; i < count; ++i) ProcessIndex(i);
    }
    // Also needed after the automatic loop, which leaves the receivers at the last depth while the
    // view shows currentIndex.
    ProcessIndex(currentIndex);
    // Keeps the plotted span within the data and above zero: an end before earliestStart = 300
    // becomes 400. Draw divides by this span.
    if (maxPlotTime > latestEnd) maxPlotTime = int(latestEnd);
    if (maxPlotTime < earliestStart) maxPlotTime = int(earliestStart + 100.0f);
    if (automatic && document) {
        document->NotifySliderPosition(currentIndex);
        document->UpdateAllViews(kHintSliderOrMode);
    }
    ready = true;
}

bool CWaveformProcess::ReleaseLostTraces() {
    for (const CWaveformReceiver& r : receivers)
        if (!InDocument(r.trace)) {
            // Clearing the list inside the loop over it works only because the function returns
            // without touching the iterator again.
            receivers.clear();
            parametersValid = false;
            ready = false;
            return true;
        }
    return false;
}

const CTrace* CWaveformProcess::DepthTrace() const {
    // Being const, it cannot release lost traces, so it checks the trace itself and gives null if
    // the document no longer holds it.
    return receivers.empty() || !InDocument(receivers.front().trace) ? nullptr : receivers.front().trace;
}

// From the menu it asks for parameters, accepts them and runs; otherwise it reprocesses the
// current depth with the values already held. Returns 1 when there is something to show, 0 when
// not.
int CWaveformProcess::Process(bool fromMenu) {
    CMessageSink& out = sink ? *sink : PlotContentSink();
    if (fromMenu) {
        bool any = false;
        for (size_t i = 0; document && i < document->TraceCount(); ++i) any |= document->KindAt(i) == kSonicTraceKind;
        if (!any) {
            out.Warn("Error: no sonic traces present.");
            return parametersValid ? 1 : 0;
        }
        const CMethod* method = FindMethod("first-arrival");
        if (!method) return 0;
        // The dialog edits a copy, so cancelling leaves values_ as it was.
        CParamValues v = values_;
        const std::vector<CParamSpec> specs = method->Params(document);
        // Sets the mode back to its first choice, Interactive, each time the dialog opens, so a
        // run over all depths has to be chosen anew.
        if (const CParamSpec* spec = FindParam(specs, wave_keys::kMode); spec && !spec->choices.empty()) {
            CParamValue pv;
            std::string message;
            if (ReadParam(*spec, spec->choices[0], document, pv, message) == EParamRead::Ok) v.Set(spec->Key(), pv);
        }
        if (!AskMethodParams(*method, document, v)) return 0;
        values_ = v;
        if (!Accept(out)) return 0;
        Run();
        return 1;
    }
    if (parametersValid && ReleaseLostTraces()) return 0;
    if (!parametersValid && !Accept(out)) return 0;
    // values_ may still say Automatic; without this, a mere change of depth would process the
    // whole document again.
    automatic = false;
    Run();
    return 1;
}

void CWaveformProcess::OnRightButton() {
    if (document) Process(true);
}

// ---- drawing -------------------------------------------------------------------------------

namespace {
// The right end of the plot view's time axis: nothing of the waveforms goes past it.
constexpr int32_t kWaveAxisEnd = 790;
}  // namespace

std::string CWaveformProcess::MethodName() const { return "First Arrival (Wave View)"; }

std::vector<std::string> CWaveformProcess::ParameterTexts() const {
    // The texts are built from the registered method's parameters and this view's values; an
    // unregistered method gives an empty list.
    const CMethod* method = FindMethod("first-arrival");
    return method ? DescribeParamValues(*method, document, values_) : std::vector<std::string>{};
}

void CWaveformProcess::FillAxes(CPlotAxes& axes) const {
    if (receivers.empty()) return;
    axes.xMin = earliestStart;
    axes.xMax = float(maxPlotTime);
}

void CWaveformProcess::Draw(CCanvas& dc) {
    // Must come first, because the loop below reads each receiver's trace name.
    ReleaseLostTraces();
    const int n = int(receivers.size());
    if (n == 0) return;
    const double span = double(maxPlotTime) - earliestStart;
    if (!(span > 0.0)) return;
    CFont font;
    font.family = "Arial";
    font.height = -12;
    font.weight = 500;
    dc.SetFont(font);
    dc.SetTextColor(0);
    double previousT = 0.0;
    bool havePrevious = false;
    for (int i = 0; i < n; ++i) {
        const CWaveformReceiver& r = receivers[size_t(i)];
        // Splits the 450 units below -25 into n equal bands and takes the middle of each: with n =
        // 2 the centre lines are at -138 and -363.
        const int32_t yi = int32_t(std::lround(-450.0 * (2 * i + 1) / (2.0 * n) - 25.0));
        dc.SetPen(CPen{kPenDot, 0, Rgb(127, 127, 255)});
        dc.MoveTo(25, yi);
        dc.LineTo(kWaveAxisEnd, yi);
        dc.SetTextAlign(kAlignCenter | kAlignBottom);
        dc.TextOut(30, yi - 20, r.trace->name);
        dc.SetPen(CPen{});
        // Sized so that the largest clamped deflection stays in its band: for n = 2, 2047 * 475 /
        // 9011 is about 108, and half a band is 112.5.
        const double scale = 475.0 / double(int(2 * n * 2252.8));
        // Only the part of the waveform over the time axis: samples after the maximum
        // plot time would run past the axis's end and off the page; the last piece is
        // cut where it meets the end.
        std::vector<CPoint> pts;
        pts.reserve(r.waveform.size());
        double px = 0.0, py = 0.0;
        for (size_t k = 0; k < r.waveform.size(); ++k) {
            const double t = r.startTime + r.interval * double(k);
            const double hh = std::clamp((2048.0 - r.waveform[k]) * verticalMultiplier, -2047.0, 2047.0);
            // earliestStart falls at x = 25 and the span covers 775 units; Click reverses this
            // mapping.
            const double x = (t - earliestStart) * 775.0 / span + 25.0, y = yi - hh * scale;
            // Samples left of the axis are not drawn, only remembered as the previous point.
            if (x < 25.0) {
                px = x, py = y;
                continue;
            }
            if (x > kWaveAxisEnd) {
                if (k > 0 && px < kWaveAxisEnd && x > px)
                    pts.push_back({kWaveAxisEnd, int32_t(std::lround(py + (y - py) * (kWaveAxisEnd - px) / (x - px)))});
                break;
            }
            pts.push_back({int32_t(std::lround(x)), int32_t(std::lround(y))});
            px = x, py = y;
        }
        if (pts.size() > 1) dc.Polyline(pts);
        if (r.arrival) {
            const double T = r.startTime + *r.arrival * r.interval;
            const double at = (T - earliestStart) * 775.0 / span + 25.0;
            // A pick beyond the axis (a click past the plotted time) is not drawn.
            if (!(at >= 25.0 && at <= kWaveAxisEnd)) continue;
            const int32_t x = int32_t(std::lround(at));
            dc.MoveTo(x, yi - 25);
            dc.LineTo(x, yi + 25);
            char buf[96];
            // DT is measured from the last receiver whose pick was drawn, so receivers without a
            // visible pick are passed over. Picks at 269.5 and 330 give DT:60.50 on the second.
            if (!havePrevious) std::snprintf(buf, sizeof buf, "T:%3.2f us", T);
            else std::snprintf(buf, sizeof buf, "T:%3.2f us  DT:%3.2f us", T, T - previousT);
            dc.SetTextAlign(kAlignCenter | kAlignTop);
            dc.TextOut(x, yi - 25, buf);
            previousT = T;
            havePrevious = true;
        }
    }
}

// Sets a pick by hand: finds the band under the point, turns x into a time and stores it for that
// receiver. The bands are those of Draw, expressed as fractions of the page width.
bool CWaveformProcess::Click(int32_t x, int32_t y, const CRect& client) {
    ReleaseLostTraces();
    const int n = int(receivers.size());
    if (n == 0 || (x == 0 && y == 0)) return false;
    const double W = double(client.right - client.left);
    const double H = double(std::abs(client.bottom - client.top));
    if (W <= 0.0) return false;
    // W * f is the width of an 800 by 525 page fitted into the client area. For W = 1000 and H =
    // 525 the height is the limit: f is 0.8 and the page is 800 wide.
    const double f = H / W < 0.65625 ? 1.5238096 * H / W : 1.0;
    for (int k = 0; k < n; ++k) {
        // 0.03125 is 25 / 800 and 0.5625 is 450 / 800, the margin and total band height used in
        // Draw.
        const double left = W * 0.03125 * f, right = W * f;
        const double top = (W * 0.03125 + W * 0.5625 * k / n) * f;
        const double bottom = (W * 0.03125 + W * 0.5625 * (k + 1) / n) * f;
        // Edges belong to both neighbours, so a point exactly between two bands goes to the upper
        // one, which is tested first.
        if (x < left || x > right || y < top || y > bottom) continue;
        CWaveformReceiver& r = receivers[size_t(k)];
        const double time = (double(maxPlotTime) - earliestStart) * (x - left) / (right - left) + earliestStart;
        if (save && document) {
            // A manual pick is saved only if the output trace already exists; Click does not
            // create one.
            if (CLineTrace* out = OwnOutputLineTrace(*document, "ArrivalTime" + r.trace->name, kFirstArrivalProducer))
                out->SetValue(size_t(currentIndex), float(time));
        }
        // Draw expects samples, so the time is converted back; with a zero interval the old pick
        // stays.
        if (r.interval > 0.0f) r.arrival = (time - r.startTime) / r.interval;
        return true;
    }
    return false;
}

}  // namespace sq
