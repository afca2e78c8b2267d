#pragma once
// Frequency content of one waveform: power spectra of overlapping windows that slide
// along the waveform of the chosen sonic trace at the current depth, shown as a
// time-frequency image in the plot view (mode 0).
#include <cstdint>
#include <string>
#include <vector>

#include "view/Process.h"
#include "document/MethodParams.h"

namespace sq {

class CSonicTrace;

// The spectra of one waveform.
struct CFrequencyImage {
    int32_t window = 0;   // W samples (a power of two)
    int32_t rows = 0;     // W / 4 frequency rows per column
    int32_t columns = 0;  // the columns shown: (N - W) / 8
    // Every computed column (one more than `columns` when N - W is not a multiple of
    // 8), each of `rows` values 0..4090; row k is the frequency k / (W S).
    std::vector<std::vector<uint16_t>> image;
    float xStart = 0.0f;    // time of the first window centre, us
    float xEnd = 0.0f;      // time of the last window centre, us
    float yMaximum = 0.0f;  // highest frequency shown, Hz
};

// Computes the spectra of the waveform at `index`: band-passed first when either
// cut-off (kHz) is above 0; windows of W samples every 8 samples; the power of the
// unnormalised transform of (s - 2048) / 2048, limited to 0..4095, truncated, and the
// whole image then scaled so that its largest value is 4090. False (image empty) when
// the trace has no waveform there, no sample interval, or W is not a power of two of
// at least 4.
bool ComputeFrequencyImage(const CSonicTrace& trace, size_t index, int32_t window, float highPass, float lowPass,
                           CFrequencyImage& out);

// Draws the image and its grid into the plot view's frame (logical units).
void DrawFrequencyImage(CCanvas& canvas, const CFrequencyImage& image);

class CFrequencyProcess : public CProcess {
public:
    explicit CFrequencyProcess(CStrataquillDoc* doc) : CProcess(doc) {}

    // Takes the dialog's values (trace, window entry, cut-offs); the parameters are
    // valid when a trace and a window were chosen.
    void SetParams(const CParamValues& values);

    int Process(bool fromMenu) override;
    void Draw(CCanvas& canvas) override;
    void OnRightButton() override { Process(true); }
    void FillAxes(CPlotAxes& axes) const override;
    std::string MethodName() const override;
    std::vector<std::string> ParameterTexts() const override;
    // The sonic trace analysed.
    const CTrace* DepthTrace() const override;

    // Parameters.
    std::string traceName;
    int32_t window = 512;
    float highPass = 0.0f, lowPass = 0.0f;
    bool paramsValid = false;
    // Result for the current index.
    CFrequencyImage result;

private:
    CParamValues values_;  // as the dialog last gave them
};

// The keys of the method's dialog.
inline constexpr const char* kFrequencyTraceKey = "Trace to analyze:";
inline constexpr const char* kFrequencyWindowKey = "Window Length:";
inline constexpr const char* kFrequencyHighPassKey = "High Pass Filter Frequency (KHz)  (0 = none)";
inline constexpr const char* kFrequencyLowPassKey = "Low Pass Filter Frequency (KHz)  (0 = none)";

// The window of a "Window Length:" entry: 2^(entry + 1) samples, the length its label
// "%i us" names.
int32_t FrequencyWindowOfEntry(int entry);

}  // namespace sq
