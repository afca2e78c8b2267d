#pragma once
// The spectrum view's content and the spectrum job: the summed, energy-calibrated
// spectrum of the current depth sample drawn as count rate against energy with the
// energy windows shaded and labelled; and the automatic run over every spectrum of a
// trace that writes window count rates, or concentrations and their errors from a
// window model or a basis-spectra model, as line traces.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "view/Process.h"
#include "spectral/SpectrumMath.h"

namespace sq {

class CMessageSink;
class CRepository;
class CSpectralTrace;
class CStrataquillDoc;
class CParamValues;
class CMethod;
class CCanvas;
class CSpectrumJob;

// The settings of the "Process Gamma Spectrum" dialog (the stored defaults' names in
// comments where they differ).
struct CSpectrumSettings {
    bool logPlot = false;
    float plottingScale = 100.0f;
    int decades = 3;
    float depthSum = 0.0f, timeSum = 0.0f;
    bool sumByDepth = true;       // SumDepth
    bool calibrateByTime = true;  // TimeTempCal
    bool automatic = false;
    int firstBinOne = 0, firstBinTwo = 9999;
    float firstEnergyOne = 0.0f, firstEnergyTwo = 662.0f, firstTimeTemp = 10.0f;
    int secondBinOne = 0, secondBinTwo = 9999;
    float secondEnergyOne = 0.0f, secondEnergyTwo = 662.0f, secondTimeTemp = 25.0f;
    std::array<std::string, 5> winNames;
    int processingMode = 0;  // 0 windows only, 1 window model, 2 basis model
    std::string winModelName, basisModelName;
    float basisCutoff = 200.0f;
    std::string spectrumTraceName;
};

// A named energy window; lower = upper means no window.
struct CEnergyWindow {
    std::string name;
    float lower = 0.0f, upper = 0.0f;
    bool Defined() const { return lower != upper; }
};

// The second bin of a calibration point for a spectrum of n channels (56, 113 or 226
// for 256, 512 or 1024 channels; 226 x n / 1024 otherwise).
int DefaultCalibrationBin(int channelCount);

// The first spectral trace of the document with this name (exact comparison); null
// when none.
CSpectralTrace* FindSpectralTrace(const CStrataquillDoc& doc, const std::string& name);

class CSpectrumProcess : public CProcess {
public:
    explicit CSpectrumProcess(CStrataquillDoc* doc);
    ~CSpectrumProcess() override;

    // ---- settings and what OK derives from them ----------------------------------------
    CSpectrumSettings settings;
    bool parametersValid = false;
    CEnergyCalibration calibration;
    std::array<CEnergyWindow, 5> windows;       // displayed windows
    std::array<CEnergyWindow, 5> modelWindows;  // the window model's windows

    // What OK does with the dialog's settings: rounds the plot scale, computes the
    // calibration and looks the windows up in the repository (null: no windows).
    // Returns the messages of what cannot be used (a window or model missing, a
    // window whose upper energy is not above its lower one, an undefined
    // calibration); with messages nothing is applied.
    std::vector<std::string> Apply(const CSpectrumSettings& s, CRepository* repository, CMessageSink& sink);

    // ---- display state -------------------------------------------------------------
    size_t rawLength = 0;                // channel count of the current stored spectrum
    std::vector<float> displaySpectrum;  // summed, counts per second
    float summedLiveTime = 0.0f;
    float energyMin = 0.0f, energyMax = 3000.0f;
    float countTop = 100.0f, countBottom = 0.0f;
    float cursorEnergy = -1.0f;
    std::string titleLine;
    // Spectra summed into displaySpectrum (the current one included).
    int summedCount = 0;

    // The value of the summed spectrum at a channel (clamped to the spectrum).
    float DisplayValue(int channel) const;
    size_t DisplayLength() const { return displaySpectrum.size(); }
    float SummedLiveTime() const { return summedLiveTime; }
    float WindowRate(float lower, float upper, float* counts = nullptr) const;
    int HitTest(int32_t x, int32_t y, const CRect& client);

    // Prepares spectrum i of the trace (summing, counts per second, calibration).
    // False when the trace has no spectrum i or its summed live time is 0.
    bool PrepareIndex(const CSpectralTrace& trace, size_t i);
    // The title line of spectrum i.
    static std::string TitleLine(const CSpectralTrace& trace, size_t i);

    // ---- plot content --------------------------------------------------------------
    int Process(bool fromMenu) override;
    void Draw(CCanvas& canvas) override;
    void FillAxes(CPlotAxes& axes) const override;
    std::string MethodName() const override;
    std::vector<std::string> ParameterTexts() const override;
    bool Click(int32_t x, int32_t y, const CRect& client) override;
    void OnRightButton() override;
    // The spectral trace shown.
    const CTrace* DepthTrace() const override;

    // The dialog: shows the settings and on OK applies them (true). Without one the
    // settings stay as they are and count as accepted.
    std::function<bool(CSpectrumProcess&)> askParameters;
    // Opens the repository for the window and model look-ups (null result: none).
    std::function<CRepository*()> repository;
    // Asked on a right click: runs the method's menu command again.
    std::function<void()> onRightButton;

    // ---- automatic processing ----------------------------------------------------------
    // Checks what an automatic run over the chosen trace needs and, when nothing is
    // wrong, creates the output traces and processes every spectrum (as a background
    // job where the program has a job host, unless synchronous). The names of the new traces go to
    // `added`. False with the messages in the sink and the document unchanged.
    bool RunAutomatic(CMessageSink& sink, std::vector<std::string>* added = nullptr, bool synchronous = false);
    // The last automatic run's job, while it exists.
    CSpectrumJob* Job() const { return job_.get(); }

private:
    std::unique_ptr<CSpectrumJob> job_;
};

}  // namespace sq
