#pragma once
// The spectrum method's parameters, shared by its dialog, the calibration methods that
// measure the current spectrum, and the command line.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/MethodParams.h"
#include "spectral/SpectrumProcess.h"

namespace sq {

class CMessageSink;
class CRepository;

namespace spectrum_keys {
inline constexpr const char* kTrace = "Select Spectrum";
inline constexpr const char* kScale = "Scale";
inline constexpr const char* kLog = "Logarithmic";
inline constexpr const char* kDecades = "Decades";
inline constexpr const char* kSum = "Sum Spectrum";
inline constexpr const char* kDepthSum = "Depth";
inline constexpr const char* kTimeSum = "Time";
inline constexpr const char* kFirstTimeTemp = "First Time or Temperature";
inline constexpr const char* kFirstEnergyOne = "Energy First Point 1";
inline constexpr const char* kFirstEnergyTwo = "Energy Second Point 1";
inline constexpr const char* kFirstBinOne = "Bin First Point 1";
inline constexpr const char* kFirstBinTwo = "Bin Second Point 1";
inline constexpr const char* kSecondTimeTemp = "Second Time or Temperature";
inline constexpr const char* kSecondEnergyOne = "Energy First Point 2";
inline constexpr const char* kSecondEnergyTwo = "Energy Second Point 2";
inline constexpr const char* kSecondBinOne = "Bin First Point 2";
inline constexpr const char* kSecondBinTwo = "Bin Second Point 2";
inline constexpr const char* kCalibrateBy = "Spectral Calibration";
inline constexpr const char* kMode = "Processing Mode";
inline constexpr const char* kProcess = "Process for generating traces";
inline constexpr const char* kWindow[5] = {"Isotope 1", "Isotope 2", "Isotope 3", "Isotope 4", "Isotope 5"};
inline constexpr const char* kWindowModel = "Window Model Name";
inline constexpr const char* kBasisModel = "Basis Model Name";
inline constexpr const char* kCutoff = "Basis Spectra Lower Cutoff (KeV)";
}  // namespace spectrum_keys

// The parameters of the "Process Gamma Spectrum" dialog, in dialog order. With a
// document the spectrum list defaults to its first spectral trace and the unset
// second-point bins to the default of that trace's channel count.
std::vector<CParamSpec> SpectrumParamSpecs(const CStrataquillDoc* doc);
CSpectrumSettings SpectrumSettingsFromValues(const CParamValues& values, const CStrataquillDoc* doc);
// The values that show a job's settings.
CParamValues SpectrumValuesFromSettings(const CSpectrumSettings& settings, const CStrataquillDoc* doc);

// The checks of the dialog's OK (messages in order): a trace, the plot scale; then what
// the settings need from the repository.
std::vector<std::string> ValidateSpectrumValues(const CStrataquillDoc& doc, const CParamValues& values,
                                                CRepository* repository);

// Opens the repository beside the running program (or the one the environment names);
// null when it cannot be opened, the reason in the sink.
std::unique_ptr<CRepository> OpenProgramRepository(CMessageSink& sink);

// A spectrum job set up from the values (the repository looked up through `opener`):
// null with the messages in the sink when the values cannot be applied.
std::unique_ptr<CSpectrumProcess> MakeSpectrumProcess(CStrataquillDoc* doc, const CParamValues& values,
                                                      std::function<CRepository*()> opener, CMessageSink& sink);

// Where the spectrum views of the program send their messages (the program's message
// boxes; none: they are dropped), and what a right click in them does (the program
// runs the method's menu command again).
void SetSpectrumViewHooks(CMessageSink* sink, std::function<void()> rightButton);

}  // namespace sq
