// Acoustic amplitude: a line trace of the peak-to-peak amplitude of each waveform in a
// window that starts at a fixed time or at the time a line trace gives.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "io/TraceSampler.h"
#include "processing/LengthDefaults.h"
#include "processing/Method.h"
#include "sonic/AcousticAmplitude.h"
#include "sonic/SonicPropertyTraces.h"

namespace sq {

double PeakToPeakPercent(const std::vector<uint16_t>& wave, int64_t first, int64_t last) {
    const int64_t lastSample = static_cast<int64_t>(wave.size()) - 1;
    first = std::min(first, lastSample);
    last = std::min(last, lastSample);
    if (!(first >= 0 && first < last)) return 0.0;
    const auto [lo, hi] = std::minmax_element(wave.begin() + first, wave.begin() + last);
    return double(*hi - *lo) * 0.024420025;
}

int64_t WindowIndex(double time, int32_t interval) {
    if (interval <= 0) return -1;
    if (!std::isfinite(time)) time = time < 0 ? -1e9 : 1e9;
    time = std::clamp(time, -1e9, 1e9);
    return static_cast<int64_t>(time) / interval;
}

namespace {

constexpr const char* kNameKey = "Name of New Amplitude Trace";
constexpr const char* kWaveKey = "Select Sonic Waveform Trace";
constexpr const char* kStartTraceKey = "Window Start Time Trace (us)";
constexpr const char* kStartOffsetKey = "Window Start Time Offset (us)";
constexpr const char* kLengthKey = "Window Length (us)";
constexpr const char* kOffsetKey = "TX-RX Offset";
constexpr const char* kUnitsKey = "Offset Units";

// The start-time list: "None", then the line traces in document order.
std::vector<size_t> LineTraceIndices(const CStrataquillDoc* doc) {
    std::vector<size_t> out;
    if (!doc) return out;
    for (size_t i = 0; i < doc->TraceCount(); ++i)
        if (doc->KindAt(i) == kLineTraceKind) out.push_back(i);
    return out;
}

class CAcousticAmplitudeMethod : public CMethod {
public:
    CMethodInfo Info() const override {
        CMethodInfo i;
        i.name = "amplitude";
        i.menuText = "Ampli&tude";
        i.commandId = 32839;
        i.menuPlace = "Sonic Logs";
        i.statusTip = "Peak-to-peak amplitude of the waveforms in a time window";
        i.summary = "Peak-to-peak waveform amplitude in a time window, in percent of full scale";
        i.dialogTitle = "Acoustic Amplitude";
        i.helpTopic = 131235;
        return i;
    }

    std::vector<CParamSpec> Params(const CStrataquillDoc* doc) const override {
        std::vector<std::string> starts{"None"};
        for (size_t i : LineTraceIndices(doc)) starts.push_back(doc->TraceAt(i)->name);
        CParamSpec start = CParamSpec::Choice("start_time_trace", kStartTraceKey, starts, 0);
        start.optional = true;  // an empty selection is the dialog's own check
        return WithLengthsInDocumentUnit(doc, {{kOffsetKey, kUnitsKey, 1}}, {
            CParamSpec::Text("name", kNameKey).Help("name of the new trace"),
            CParamSpec::Trace("waveform", kWaveKey, kSonicTraces, true),
            start.Help("\"None\" or a line trace of window start times (us)"),
            CParamSpec::Integer("start_offset", kStartOffsetKey, 0, 0, 10000),
            CParamSpec::Integer("window_length", kLengthKey, 0, 0, 10000),
            CParamSpec::Number("offset", kOffsetKey, -3.0, -50.0, 50.0)
                .Help("negative for the lower transmitter, positive for the upper"),
            CParamSpec::Radio("offset_units", kUnitsKey, {"Feet", "Meters"}, 0),
        });
    }

    std::vector<std::string> Validate(const CStrataquillDoc&, const CParamValues& v) const override {
        std::vector<std::string> out;
        if (v.Index(kWaveKey) < 0) out.push_back("Error: You must select a waveform trace.");
        if (v.Index(kStartTraceKey) < 0) out.push_back("Error: You must select a start window trace.");
        return out;
    }

    bool Run(CMethodContext& ctx, const CParamValues& v, CMethodResult& result) const override {
        if (!Validate(ctx.doc, v).empty()) return false;
        const auto* wave = dynamic_cast<const CSonicTrace*>(ctx.doc.TraceAt(static_cast<size_t>(v.Index(kWaveKey))));
        if (!wave) return false;
        const CLineTrace* startTrace = nullptr;
        if (const int entry = v.Index(kStartTraceKey); entry > 0) {
            const auto lines = LineTraceIndices(&ctx.doc);
            if (static_cast<size_t>(entry) <= lines.size())
                startTrace = dynamic_cast<const CLineTrace*>(ctx.doc.TraceAt(lines[static_cast<size_t>(entry) - 1]));
        }
        const double startOffset = static_cast<double>(v.Integer(kStartOffsetKey));
        const double length = static_cast<double>(v.Integer(kLengthKey));
        const double depthOffset = v.Number(kOffsetKey) / 2.0 * (v.Index(kUnitsKey) == 0 ? 0.3048 : 1.0);
        const double scaleMin = std::lround(std::clamp<double>(wave->scaleMin, -1e9, 1e9));
        const int32_t s = wave->rxSampleRate1;

        auto out = NewOutputLineTrace(ctx.doc, v.Text(kNameKey), "%F.S.", 0.0f, 100.0f);
        out->trackIndex = wave->trackIndex;
        std::unique_ptr<CTraceSampler> startAt;
        if (startTrace) startAt = std::make_unique<CTraceSampler>(*startTrace);
        for (size_t k = 0; k < wave->SampleCount(); ++k) {
            double start = 0.0;
            if (startAt) start = std::round(std::clamp<double>(startAt->ValueAtDepth(wave->DepthAt(k)), -1e9, 1e9));
            start = start + startOffset - scaleMin;
            const int64_t last = WindowIndex(length + start, s);
            const int64_t first = WindowIndex(start, s);
            const double amplitude = s > 0 ? PeakToPeakPercent(wave->VectorAt(k), first, last) : 0.0;
            out->AppendSample(static_cast<float>(wave->depths[k] + depthOffset), static_cast<float>(amplitude));
        }
        CTrace* added = ctx.doc.AddTrace(std::move(out), kLineTraceKind, wave->trackIndex);
        result.Added(*added);
        return true;
    }
};

CMethodRegistrar<CAcousticAmplitudeMethod> registrar;

}  // namespace
}  // namespace sq
