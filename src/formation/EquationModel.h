#pragma once
// Equation models: a new log from one to three line traces by one of seventeen fixed
// petrophysical equations with up to four coefficients, which can be calibrated from
// ground truth (known results at one to four depths). Models live in the repository
// table EquationModels (coefficients and the equation's index).
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sq {

class CStrataquillDoc;
class CLineTrace;
class CMessageSink;

constexpr int kEquationCount = 17;

struct CEquationInfo {
    const char* listText;                 // the "Basic Equation" list entry
    std::array<const char*, 3> logLabels; // "N/A" where unused
    std::array<const char*, 4> coefLabels;
    const char* newLogName;
    const char* units;
    const char* quantity;                 // the ground-truth column's header
    int logs;                             // h
    int coefficients;                     // g
    bool iterative;                       // calibrated by Newton's method
};

// Equation 0..16; null outside.
const CEquationInfo* EquationInfo(int equation);
// "One log required" ... / "One coefficient must be defined" ...
std::string LogsRequiredText(int equation);
std::string CoefficientsRequiredText(int equation);

// The result of an equation for logs L (L[0] = first log) and coefficients c, single
// precision. Logs are taken as given (the caller handles missing values).
float EvaluateEquation(int equation, const std::array<float, 3>& L, const std::array<float, 4>& c);
// Porosity from compressional velocity by the Raymer-Hunt relation: the smaller root
// in [0, 1] of vp = (1 - phi)^2 vma + phi vf, 0 when there is none.
float RaymerHuntPorosity(float vp, float vf, float vma);

// What the dialog holds for one calculation.
struct CEquationModelInput {
    int equation = -1;                         // -1: none chosen
    std::array<std::string, 3> logNames;       // "" = not chosen
    std::array<float, 4> coef{};
    std::array<bool, 4> marked{};              // "Calculate from ground truth"
    std::array<std::optional<float>, 4> depth; // ground-truth depths (display units)
    std::array<std::optional<float>, 4> value; // known results
};

// Marks coefficient k (0-based) and every one after it, or unmarks it and every one
// before it, as the check boxes do.
void SetCalculateMark(std::array<bool, 4>& marked, int k, bool on);

// True when Save/New run the calibration: any of the equation's coefficients marked,
// or the third row marked.
bool CalibrationRequested(const CEquationModelInput& in);

// The ground-truth calibration. The coefficients found are written to in.coef
// (coefficients beyond the equation's count set to 0), also the last values tried of
// an iterative solve that failed. False on failure, the messages in the sink.
bool CalibrateEquation(const CStrataquillDoc& doc, CEquationModelInput& in, CMessageSink& sink);

// Done with "Generate new log from equation": the checks, the calibration of
// equations 0 and 3 to 6 when asked for, and the new log. False when the dialog stays
// open (messages in the sink, document unchanged).
bool GenerateEquationLog(CStrataquillDoc& doc, CEquationModelInput& in, CMessageSink& sink,
                         std::string* addedName = nullptr);

}  // namespace sq
