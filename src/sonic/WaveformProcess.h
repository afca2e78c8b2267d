#pragma once
// First arrivals in the waveform view (plot view mode 2): the waveforms of the
// document's sonic traces (the first five) at one depth, one band per receiver, each
// picked by a threshold and the steepest tangent; picks are saved in line traces
// "ArrivalTime" + receiver name.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "view/Process.h"
#include "document/MethodParams.h"

namespace sq {

class CSonicTrace;
class CMessageSink;

constexpr int kMaxWaveReceivers = 5;

// The threshold-and-tangent pick of one waveform: the arrival in samples from the
// first sample, or nothing when no crossing or no slope is found.
//   interval: sample interval a (µs); holdoff: b (µs) after the first sample where the
//   search starts; centre m and threshold θ (positive arrivals when m < θ, else the
//   same steps mirrored).
std::optional<double> ThresholdPick(std::span<const uint16_t> w, double interval, double holdoff, int centre,
                                    int threshold);

struct CWaveformReceiver {
    CSonicTrace* trace = nullptr;
    int centre = 2048;
    int threshold = 1900;
    int holdoff = 50;  // µs
    float lowPass = 0.0f, highPass = 0.0f;
    std::vector<uint16_t> waveform;  // filtered waveform shown
    std::optional<double> arrival;   // samples from the first sample
    float startTime = 0.0f;          // µs
    float interval = 0.0f;           // µs
};

namespace wave_keys {
std::string ThresholdKey(int k);
std::string HoldoffKey(int k);
std::string CentreKey(int k);
std::string HighPassKey(int k);
std::string LowPassKey(int k);
inline constexpr const char* kMaxPlotTime = "Max. Plot Time (us)";
inline constexpr const char* kMultiplier = "Vertical Multiplier (x times)";
inline constexpr const char* kMode = "Processing Mode";
inline constexpr const char* kNoAutoPicks = "No Auto Picks";
inline constexpr const char* kSave = "Save Results";
}  // namespace wave_keys

std::vector<CParamSpec> WaveformParamSpecs();

class CWaveformProcess : public CProcess {
public:
    explicit CWaveformProcess(CStrataquillDoc* doc);

    void SetValues(const CParamValues& values);
    int Process(bool fromMenu) override;
    void Draw(CCanvas& canvas) override;
    void OnRightButton() override;
    void FillAxes(CPlotAxes& axes) const override;
    std::string MethodName() const override;
    std::vector<std::string> ParameterTexts() const override;
    bool Click(int32_t x, int32_t y, const CRect& client) override;
    // The first receiver's trace.
    const CTrace* DepthTrace() const override;

    // Takes the values; false (message to the sink) without sonic traces.
    bool Accept(CMessageSink& sink);
    // Picks the current index, or every index in automatic mode.
    void Run();
    void ProcessIndex(int32_t index);

    std::vector<CWaveformReceiver> receivers;
    float verticalMultiplier = 1.0f;
    int maxPlotTime = 1074;
    float earliestStart = 0.0f, latestEnd = 0.0f;
    bool save = false, noAutoPicks = false, automatic = false;
    bool parametersValid = false;
    std::vector<std::string> addedNames, changedNames;

private:
    // Lets go of the receivers when the document no longer holds one of their traces;
    // the plot is then empty until the dialog is accepted again. True when it did.
    bool ReleaseLostTraces();

    CParamValues values_;
};

}  // namespace sq
