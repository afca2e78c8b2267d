#pragma once
// The cross plot content of the plot view: the samples of one line trace against
// another around the current depth, as a plain X-Y plot, a Pickett plot with its fitted
// line and read-out of m and Rw, an X-Y-Z plot coloured by a third trace, or over the
// coloured map of a graphical model, from which it can also make fraction logs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formation/GraphicalModel.h"
#include "view/Process.h"
#include "document/MethodParams.h"

namespace sq {

class CLineTrace;
class CMessageSink;
class CRepository;

// The parameter keys (the dialog's labels, with the group's name where one label
// stands in two groups).
inline constexpr const char* kCrossHTraceKey = "Horizontal Trace";
inline constexpr const char* kCrossHMinKey = "Horizontal Plotting Scale Minimum";
inline constexpr const char* kCrossHMaxKey = "Horizontal Plotting Scale Maximum";
inline constexpr const char* kCrossHLogKey = "Horizontal Logarithmic";
inline constexpr const char* kCrossVTraceKey = "Vertical Trace";
inline constexpr const char* kCrossVMinKey = "Vertical Plotting Scale Minimum";
inline constexpr const char* kCrossVMaxKey = "Vertical Plotting Scale Maximum";
inline constexpr const char* kCrossVLogKey = "Vertical Logarithmic";
inline constexpr const char* kCrossIntervalKey = "Depth Interval";
inline constexpr const char* kCrossModeKey = "Plotting Mode";
inline constexpr const char* kCrossZTraceKey = "Select Z Trace";
inline constexpr const char* kCrossZMinKey = "Z Plotting Scale Minimum";
inline constexpr const char* kCrossZMaxKey = "Z Plotting Scale Maximum";
inline constexpr const char* kCrossModelKey = "Select Model";
inline constexpr const char* kCrossGenerateKey = "Generate Logs From Model";

// The plotting modes as the dialog names them.
const std::vector<std::string>& CrossPlotModeNames();

enum ECrossPlotMode : int32_t { kCrossPlotXY = 0, kCrossPlotPickett = 1, kCrossPlotXYZ = 2, kCrossPlotModel = 3 };

struct CCrossPlotSettings {
    int32_t mode = kCrossPlotXY;
    float hMin = 0.0f, hMax = 1000.0f;
    float vMin = 0.0f, vMax = 1000.0f;
    float zMin = 0.0f, zMax = 1000.0f;
    float depthInterval = 0.0f;
    bool hLog = false, vLog = false;
    std::string vName, hName, zName;
    std::string modelName;
    bool generateLogs = false;
    // The axes whose scale came from their curve (CrossPlotSettingsFromValues).
    bool hFromCurve = false, vFromCurve = false, zFromCurve = false;
};

// The dialog's OK checks, in order.
std::vector<std::string> ValidateCrossPlotSettings(const CCrossPlotSettings& s);
// What OK does to the scales: the Pickett plot turns both axes logarithmic, the model
// plot turns both linear, and a logarithmic axis is widened to whole decades.
void AdjustCrossPlotScales(CCrossPlotSettings& s);
// A logarithmic axis's decades: 200 and 0.2 give 1000 and 0.1.
void WidenToDecades(float& min, float& max);
// The plotting scale a curve brings: its own display scale (the lower value first,
// logarithmic when the curve is drawn so), else the range of its values; false when
// neither has a width.
bool CurvePlottingScale(const CLineTrace& t, float& min, float& max, bool& logarithmic);
// The same for the document's line trace of that name (the last of the name, as the
// plot links it); false when there is none or it brings no scale. What the dialog fills
// in when a curve is chosen, and what the command line and scripts get for an axis
// whose scale they do not give.
bool CrossPlotCurveScale(const CStrataquillDoc& doc, const std::string& name, float& min, float& max,
                         bool& logarithmic);

// The least-squares line log10(vertical) = a log10(horizontal) + b and what the
// Pickett plot reads from it: m = 1 / a, Rw = 10^(-b / a).
struct CPickettFit {
    int points = 0;
    double a = 0.0, b = 0.0;
    double m = 0.0, rw = 0.0;
    bool valid = false;  // m < 0 and Rw < 1000000
    std::string Text() const;  // "m: %f; Rw: %f" or "m: ???; Rw: ???"
};
CPickettFit FitPickett(const std::vector<float>& horizontal, const std::vector<float>& vertical);

// Plot coordinates of a value on an axis (logical units); nullopt when the value has
// no place on it (a logarithm of a value that is not positive, a scale without width).
std::optional<int32_t> CrossPlotX(float v, float min, float max, bool logarithmic);
std::optional<int32_t> CrossPlotY(float v, float min, float max, bool logarithmic);

// The sample window [first, last] of the vertical trace around index i.
void CrossPlotWindow(const CLineTrace& vertical, int32_t index, float depthInterval, size_t& first, size_t& last);

class CCrossPlotProcess : public CProcess {
public:
    explicit CCrossPlotProcess(CStrataquillDoc* doc);
    ~CCrossPlotProcess() override;

    int Process(bool fromMenu) override;
    void Draw(CCanvas& canvas) override;
    void OnRightButton() override;
    void FillAxes(CPlotAxes& axes) const override;
    std::string MethodName() const override;
    std::vector<std::string> ParameterTexts() const override;
    bool Click(int32_t x, int32_t y, const CRect& client) override;
    // The vertical trace: the current index counts its samples.
    const CTrace* DepthTrace() const override;

    // Takes dialog values as OK does: settings copied and adjusted, parameters
    // accepted, and in the model mode the model read from the repository.
    void Accept(const CParamValues& values, CMessageSink& sink);
    // Links the traces by name (the last of each name; a name that matches nothing
    // keeps the previous link).
    void LinkTraces();
    // The plotted samples (window around the current index, or every sample).
    void WindowSamples(std::vector<float>& h, std::vector<float>& v, std::vector<float>* z = nullptr) const;
    CPickettFit Fit() const;

    CCrossPlotSettings settings;
    CParamValues values;                     // what the dialog shows next time
    bool accepted = false;                   // parameters accepted
    bool allDepths = false;                  // plot every sample, not a window
    float readX = NullValue, readY = NullValue;
    const CLineTrace* vertical = nullptr;
    const CLineTrace* horizontal = nullptr;
    const CLineTrace* zTrace = nullptr;
    CGraphicalModel model;
    std::vector<std::string> addedLogs;      // fraction logs of the last Process
    // Opens the repository for the model (default: the program's repository).
    std::function<CRepository*(CMessageSink&)> repository;
    // The right button: the program sends the menu command; without one the dialog
    // is asked for again here.
    std::function<void()> onRightButton;

private:
    void DrawModelMap(CCanvas& canvas);
    void DrawGrid(CCanvas& canvas);
    void DrawPoints(CCanvas& canvas);
    void DrawPickett(CCanvas& canvas);
    void DrawReadOut(CCanvas& canvas);
    std::unique_ptr<CRepository> ownRepository_;
};

// What the right button does in every cross plot without an action of its own (the
// program sends the menu command); returns the previous action.
std::function<void()> SetCrossPlotRightButtonAction(std::function<void()> action);

// The values of the cross plot's parameters into settings (trace choices by name). An
// axis given neither its minimum nor its maximum (their values empty, as the defaults
// are) takes its curve's scale (CrossPlotCurveScale) and, unless its logarithmic box is
// given, the curve's logarithmic drawing; without a curve, or one that brings no scale,
// 0 to 1000 and linear. An axis given one end keeps 0 or 1000 for the other.
CCrossPlotSettings CrossPlotSettingsFromValues(const CStrataquillDoc* doc, const CParamValues& values);

}  // namespace sq
