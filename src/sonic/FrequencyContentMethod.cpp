// Frequency content as a method: the plot view's content (mode 0) and, on the command
// line, the spectra of one depth with their strongest cell.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "processing/ParamSummary.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "view/PlotViewModel.h"
#include "processing/Method.h"
#include "sonic/FrequencyProcess.h"

namespace sq {

namespace {

// Walks the document in trace order and stops at the first entry of the sonic kind. A null
// document, or one with no sonic trace, gives null, which the callers test before they read sample
// counts or intervals.
const CSonicTrace* FirstSonic(const CStrataquillDoc* doc) {
    if (!doc) return nullptr;
    for (size_t i = 0; i < doc->TraceCount(); ++i)
        if (doc->KindAt(i) == kSonicTraceKind) return dynamic_cast<const CSonicTrace*>(doc->TraceAt(i));
    return nullptr;
}

// The sonic trace of that name (the first in document order).
const CSonicTrace* SonicNamed(const CStrataquillDoc* doc, const std::string& name) {
    // The process keeps its trace by name and not by pointer, so this search is repeated on use
    // and gives null once the document holds no sonic trace of that name.
    if (!doc) return nullptr;
    for (size_t i = 0; i < doc->TraceCount(); ++i)
        if (doc->KindAt(i) == kSonicTraceKind && doc->TraceAt(i)->name == name)
            return dynamic_cast<const CSonicTrace*>(doc->TraceAt(i));
    return nullptr;
}

// The window entries: "%i us" for 2^k x S, k = 1, 2, ... while 2^k <= the first sonic
// trace's sample count.
std::vector<std::string> WindowEntries(const CStrataquillDoc* doc) {
    std::vector<std::string> out;
    const CSonicTrace* t = FirstSonic(doc);
    if (!t) return out;
    // The entry at position e belongs to k = e + 1, the mapping that FrequencyWindowOfEntry
    // applies in the other direction, so the two must change together. With 1000 samples the
    // entries run from 2 to 512 samples, nine in number; at a 4 us interval the last one reads
    // "2048 us".
    for (int k = 1; k < 30 && (int64_t{1} << k) <= t->rxSampleCount1; ++k) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%i us", static_cast<int>((int64_t{1} << k) * t->rxSampleRate1));
        out.push_back(buf);
    }
    return out;
}

// In samples, not in microseconds, so the label of the preselected entry changes with the sample
// interval.
constexpr int32_t kDefaultWindow = 512;

class CFrequencyContentMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "frequency-content";
        i.menuText = "Fre&quency Content";
        i.commandId = 32789;
        i.menuPlace = "Sonic Logs";
        i.statusTip = "Show the frequency content of a waveform against time";
        i.summary = "Power spectra of sliding windows of one waveform (plot view; run: the strongest cell of one depth)";
        i.dialogTitle = "Sonic Frequency Analysis";
        i.helpTopic = 131211;
        i.plotMode = 0;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        // The entry of the 512-sample window is preselected when the list holds it.
        int def = 0;
        while ((int32_t{1} << (def + 1)) < kDefaultWindow) ++def;
        // The loop leaves def at 8, because 2^(8 + 1) = 512 is the first power that is not below
        // the default window.
        return {
            CParamSpec::Trace("trace", kFrequencyTraceKey, kSonicTraces, true)
                .Alias("Trace to analize:")
                .Help("the sonic trace to analyse"),
            CParamSpec::Choice("window_length", kFrequencyWindowKey, WindowEntries(doc), def)
                .Help("window length; the entries follow the first sonic trace's sample interval and count"),
            CParamSpec::Number("high_pass", kFrequencyHighPassKey, 0.0, 0.0, 40.0)
                .Alias("High Pass Filter Frequncy (KHz)  (0 = none)"),
            CParamSpec::Number("low_pass", kFrequencyLowPassKey, 0.0, 0.0, 40.0)
                .Alias("Low Pass Filter Frequncy (KHz)  (0 = none)"),
        };
    }

    std::vector<std::string> Validate(const CStrataquillDoc& doc, const CParamValues& v) const override {
        // Returns this message alone: without a sonic trace the window list is empty too, so
        // asking for a selection would not help the user.
        if (!FirstSonic(&doc)) return {"Error: no sonic logs available."};
        std::vector<std::string> out;
        // A negative index means that nothing is chosen in the list.
        if (v.Index(kFrequencyTraceKey) < 0) out.push_back("Error: you must select a trace.");
        if (v.Index(kFrequencyWindowKey) < 0) out.push_back("Error: you must select a window.");
        return out;
    }

    // Drives the same process class as the plot view, but without a dialog: the parameters go in
    // first, then the depth, then Process(false) computes the image that the results are read
    // from.
    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        if (!Validate(ctx.doc, v).empty()) return false;
        CFrequencyProcess p(&ctx.doc);
        p.SetParams(v);
        // A negative depth index means that no depth was asked for; the first one is used then.
        p.SetCurrentIndex(ctx.depthIndex < 0 ? 0 : ctx.depthIndex);
        // Process also reports success when the image could not be computed, for example at an
        // index past the last waveform. The numbers below then come from an empty image and the
        // two peak results are left out.
        if (!p.Process(false) || !p.ready) return false;
        const CFrequencyImage& im = p.result;
        result.SetResult("index", static_cast<double>(p.currentIndex));
        result.SetResult("window", static_cast<double>(im.window));
        result.SetResult("columns", static_cast<double>(im.columns));
        result.SetResult("rows", static_cast<double>(im.rows));
        result.SetResult("x start", im.xStart);
        result.SetResult("x end", im.xEnd);
        result.SetResult("y maximum", im.yMaximum);
        // The strongest cell of the columns shown.
        int bestI = -1, bestJ = -1, best = -1;
        // The image can hold one column more than im.columns, and that extra column takes no part
        // in the search. The strict comparison keeps the earliest column, and in it the lowest
        // row, among equal cells. Since best starts at -1, an image of zeros still yields cell (0,
        // 0).
        for (int i = 0; i < im.columns && i < static_cast<int>(im.image.size()); ++i)
            for (int j = 0; j < im.rows; ++j)
                if (im.image[static_cast<size_t>(i)][static_cast<size_t>(j)] > best) {
                    best = im.image[static_cast<size_t>(i)][static_cast<size_t>(j)];
                    bestI = i;
                    bestJ = j;
                }
        // The index stays at -1 when there was no cell to look at, as with a waveform no longer
        // than the window.
        if (bestI >= 0) {
            const CSonicTrace* t = SonicNamed(&ctx.doc, p.traceName);
            const double s = t ? t->rxSampleRate1 : 1.0;
            // The interval is in microseconds, so the factor 1e6 turns row / (window x interval)
            // into Hz. Row 64 of a 512-sample window at 4 us is 64e6 / 2048 = 31250 Hz.
            result.SetResult("peak frequency", bestJ * 1e6 / (double(im.window) * s));
            // Neighbouring columns lie 8 samples apart, so at 4 us column 10 is 320 us after the
            // first window centre.
            result.SetResult("peak time", im.xStart + bestI * 8.0 * s);
        }
        return true;
    }

    // Hands over the parameters without computing anything; the spectra are made when Process is
    // called.
    std::unique_ptr<CProcess> MakePlotContent(CStrataquillDoc* doc, const CParamValues& values) const override {
        auto p = std::make_unique<CFrequencyProcess>(doc);
        p->SetParams(values);
        return p;
    }
};

CMethodRegistrar<CFrequencyContentMethod> registrar;

// The plot view's content of mode 0.
CPlotContentRegistrar contentRegistrar{kPlotFrequency,
                                       [](CStrataquillDoc* doc) { return std::make_unique<CFrequencyProcess>(doc); }};

}  // namespace

void CFrequencyProcess::SetParams(const CParamValues& v) {
    values_ = v;
    const int trace = v.Has(kFrequencyTraceKey) ? v.Index(kFrequencyTraceKey) : -1;
    const int entry = v.Has(kFrequencyWindowKey) ? v.Index(kFrequencyWindowKey) : -1;
    // An index with no trace behind it gives an empty name instead of a null dereference.
    traceName = trace >= 0 && document && document->TraceAt(static_cast<size_t>(trace))
                    ? document->TraceAt(static_cast<size_t>(trace))->name
                    : std::string();
    // Without a chosen entry the former window stays, but paramsValid becomes false below, so
    // Process does not compute with it.
    if (entry >= 0) window = FrequencyWindowOfEntry(entry);
    highPass = v.Has(kFrequencyHighPassKey) ? v.Float(kFrequencyHighPassKey) : 0.0f;
    lowPass = v.Has(kFrequencyLowPassKey) ? v.Float(kFrequencyLowPassKey) : 0.0f;
    paramsValid = trace >= 0 && entry >= 0;
    // Marks the image as out of date, so that the next Process call computes it with the new
    // values.
    ready = false;
}

std::string CFrequencyProcess::MethodName() const { return "Frequency Content"; }

std::vector<std::string> CFrequencyProcess::ParameterTexts() const {
    // The texts are built from the registered method's parameter list and the values last set; if
    // the method is not found the list is empty.
    const CMethod* method = FindMethod("frequency-content");
    return method ? DescribeParamValues(*method, document, values_) : std::vector<std::string>{};
}

const CTrace* CFrequencyProcess::DepthTrace() const { return paramsValid ? SonicNamed(document, traceName) : nullptr; }

// Returns 1 when there are valid parameters and an image state to show, 0 when parameters are
// lacking or the dialog was not accepted.
int CFrequencyProcess::Process(bool fromMenu) {
    if (fromMenu) {
        // Cleared before the dialog opens, so after a cancelled dialog later calls of
        // Process(false) return 0 until new values are set.
        paramsValid = false;
        const CMethod* method = FindMethod("frequency-content");
        if (!method || !document) return 0;
        // The dialog opens with the values last set, or with the method's defaults when none were
        // set yet.
        CParamValues v = values_.All().empty() ? DefaultParamValues(method->Params(document), document) : values_;
        if (!AskMethodParams(*method, document, v)) return 0;
        SetParams(v);
    }
    // An image that is still current is not computed again.
    if (!paramsValid || ready) return paramsValid ? 1 : 0;
    const CSonicTrace* t = SonicNamed(document, traceName);
    // On failure the result is emptied, because a trace that is not found would otherwise leave
    // the previous image in place. The process is still marked ready, so the failed depth is not
    // tried again on every call.
    if (!t || !ComputeFrequencyImage(*t, static_cast<size_t>(currentIndex < 0 ? 0 : currentIndex), window, highPass,
                                     lowPass, result))
        result = CFrequencyImage{};
    ready = true;
    return 1;
}

}  // namespace sq
