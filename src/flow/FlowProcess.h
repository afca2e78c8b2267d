#pragma once
// The content of the plot view's flow mode: the settings of the flow modeling dialog,
// the flow units prepared from the document's traces, the inversion of the current
// unit (or of every unit, as a background job that writes the output traces), and the
// log-log plot of measured and modelled flow or drawdown with the type curves.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/FlowData.h"
#include "flow/FlowInversion.h"
#include "jobs/Job.h"
#include "view/Process.h"
#include "jobs/StatusReporter.h"
#include "document/MethodParams.h"

namespace sq {

// The producer (method name) recorded on the flow outputs.
inline constexpr const char* kFlowProducer = "flow";

class CMessageSink;
class CMethod;
class CLineTrace;

// Keys of the dialog's controls (their labels).
namespace flowkeys {
inline constexpr const char* kModelType = "Model Type";
inline constexpr const char* kFitFlow = "Fit flow from water level";
inline constexpr const char* kEstimateLevel = "Est. water level from flow";
inline constexpr const char* kTransmissivity = "Transmissivity";
inline constexpr const char* kStorageOut = "Storage (see Help)";
inline constexpr const char* kRmsOut = "RMS error of fit";
inline constexpr const char* kFlowTrace = "Select flow trace";
inline constexpr const char* kTimeTrace = "Select time trace";
inline constexpr const char* kLevelTrace = "Select water level trace";
inline constexpr const char* kDelimiterTrace = "Select flow units delimiter trace";
inline constexpr const char* kDiameterTrace = "Select borehole diameter trace";
inline constexpr const char* kBeginTime = "Time pumping began or slug introduced (h:m:s)";
inline constexpr const char* kStorage = "Storage coefficient";
inline constexpr const char* kYMax = "Y axis max. scale";
inline constexpr const char* kXMax = "X axis max. scale";
inline constexpr const char* kYDecades = "Y axis decades";
inline constexpr const char* kXDecades = "X axis decades";
inline constexpr const char* kSlugCurves =
    "Plot standard wellhead slug test curves (only applies to entire well or single flow unit)";
inline constexpr const char* kSlugSize = "Slug size (cubic meters)";
inline constexpr const char* kPumpCurves =
    "Plot standard wellhead pump test curves (only applies to entire well or single flow unit)";
inline constexpr const char* kPumpRate = "Pump rate (cubic meters/sec)";
inline constexpr const char* kMode = "Processing Mode";
inline constexpr const char* kViewOnly = "View only";
inline constexpr const char* kAutomatic = "Automatic (generate logs)";
}  // namespace flowkeys

struct CFlowSettings {
    EFlowModelType modelType = EFlowModelType::FitFlow;
    bool transmissivityOut = true;
    bool storageOut = false;
    bool rmsOut = false;
    double storage = 0.001;
    double beginTime = 0.0;  // s
    bool automatic = false;
    double xMax = 1000000.0;
    int xDecades = 6;
    double yMax = 10.0;
    int yDecades = 6;
    bool slugCurves = false;
    double slugSize = 0.1;      // m3
    bool pumpCurves = false;
    double pumpRate = 0.001;    // m3/s
    std::string flowTrace, timeTrace, levelTrace, delimiterTrace, diameterTrace;
    double flowFactor = 1.0, timeFactor = 1.0, levelFactor = 1.0, diameterFactor = 1.0;
    bool metric = true;
};

// The figures of one fitted unit.
struct CFlowUnitResult {
    int unit = 0;  // 0-based
    double T = 0.0, S = 0.0, rms = 0.0;
    bool converged = false;
    int searchIterations = 0;
    int64_t evaluations = 0;
};

// Reads the dialog's values into settings (the factors and metric flag are set by the
// data preparation). The trace names are those of the chosen traces.
CFlowSettings FlowSettingsFromValues(const CStrataquillDoc& doc, const CParamValues& values);
// The values a dialog opens with for these settings (always on "View only").
void FlowSettingsToValues(const CStrataquillDoc& doc, const CFlowSettings& s, CParamValues& values);
// The dialog's OK checks, in order.
std::vector<std::string> ValidateFlowValues(const CStrataquillDoc& doc, const CParamValues& values);

class CFlowProcess : public CProcess {
public:
    explicit CFlowProcess(CStrataquillDoc* doc);
    ~CFlowProcess() override;

    int Process(bool fromMenu) override;
    void Draw(CCanvas& canvas) override;
    void OnRightButton() override;
    // The flow data trace whose depths pick the flow unit shown.
    const CTrace* DepthTrace() const override;
    void FillAxes(CPlotAxes& axes) const override;
    std::string MethodName() const override;
    std::vector<std::string> ParameterTexts() const override;

    // Takes the accepted values of the dialog: the changes that need the current unit
    // processed again clear the ready flag; then the data is prepared. True when the
    // parameters are valid.
    bool Accept(const CParamValues& values, CMessageSink& sink);
    // Processes one unit: inversion, the plot's series and, in automatic mode, its
    // samples of the output traces. False (with a message) when it cannot be fitted.
    bool ProcessUnit(size_t unit, bool writeOutputs, CMessageSink& sink);
    // The unit shown for the current depth index (the nearest middle depth); -1 none.
    int UnitAtCurrentIndex() const;
    // Runs the automatic job over every unit: on the given host, or to its end at once
    // without one.
    void StartAutomatic(CJobHost* host, CMessageSink& sink);
    // Checks every unit before an automatic run writes anything.
    bool CheckAllUnits(CMessageSink& sink) const;

    CFlowSettings settings;
    CParamValues values;  // the dialog's values, as last accepted
    bool paramsValid = false;
    bool startAutomatic = false;  // automatic was chosen in the last dialog
    CFlowData data;
    std::vector<CFlowUnitResult> results;  // units fitted by the automatic job, in order

    // The current unit's figures and series (SI units).
    int currentUnit = -1;
    double T = 0.0, S = 0.0, rms = 0.0;
    std::vector<double> modelValues;  // at the unit's times
    std::vector<double> wellModel;    // fit flow: model flow at the whole-well times
    int64_t evaluations = 0;          // forward-model evaluations so far
    int fitLimit = kFlowFitLimit;     // residual evaluations of one unit's least-squares fit

    // The program's message boxes; none by default (messages are then dropped).
    static CMessageSink*& DefaultSink();
    // The status window of a view-only inversion (the program makes a window; none by
    // default).
    static std::function<std::unique_ptr<CStatusReporter>()>& StatusWindowFactory();

private:
    class CUnitJob;
    friend class CUnitJob;
    CLineTrace* OutputTrace(const char* name);
    void WriteOutputs(size_t unit, double value, CLineTrace* trace) const;
    size_t NearestFlowSample(float depth) const;
    bool statusOff_ = false;  // an automatic run has started: no status window any more
    std::unique_ptr<CUnitJob> job_;
    CMessageSink* jobSink_ = nullptr;
};

// Type curves of the plot: F(alpha, beta) of the slug test and W(u, alpha) of the pump
// test, looked up in the tables by bilinear interpolation in log alpha and log beta
// (or log u). NaN outside the tables.
double SlugTestF(double alpha, double beta);
double PumpTestW(double u, double alpha);

}  // namespace sq
