#pragma once
// The parameters of the equation-model method, shared by its dialog.
#include <optional>
#include <string>
#include <vector>

#include "formation/EquationModel.h"
#include "document/MethodParams.h"

namespace sq {

inline constexpr const char* kEquationKey = "Basic Equation";
inline constexpr const char* kEquationGenerateKey = "Generate new log from equation";
inline constexpr const char* kEquationModelKey = "Name";
inline constexpr const char* kEquationDescriptionKey = "Description";
inline constexpr const char* kEquationNewNameKey = "Model Name";
inline constexpr const char* kEquationNewDescriptionKey = "New Model Description";
inline constexpr const char* kEquationButtonKey = "Button";

std::string EquationLogKey(int k);    // "Logs 1" .. "Logs 3"
std::string EquationCoefKey(int k);   // "Coefficient Values 1" .. 4
std::string EquationMarkKey(int k);   // "Calculate from ground truth 1" .. 4
std::string EquationDepthKey(int k);  // "Depth 1" .. 4
std::string EquationValueKey(int k);  // "Ground Truth 1" .. 4
const std::vector<std::string>& EquationModelButtons();
std::vector<std::string> EquationListTexts();

// A number edit that may be left empty: true when empty (out reset) or a number.
bool ReadOptionalNumber(const std::string& text, std::optional<float>& out);
// The dialog's state from the values (trace choices by name, marks as the boxes set them).
CEquationModelInput EquationInputFromValues(const CStrataquillDoc& doc, const CParamValues& values);

}  // namespace sq
