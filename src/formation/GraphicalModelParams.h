#pragma once
// The parameters of the graphical-model method, shared by its dialog.
#include <string>
#include <vector>

#include "formation/GraphicalModel.h"
#include "document/MethodParams.h"

namespace sq {

inline constexpr const char* kModelTypeKey = "Model Type";
inline constexpr const char* kModelSelectKey = "Name";
inline constexpr const char* kModelDescriptionKey = "Description";
inline constexpr const char* kModelNewNameKey = "Model Name";
inline constexpr const char* kModelNewDescriptionKey = "New Model Description";
inline constexpr const char* kModelButtonKey = "Button";

std::string ConstituentNameKey(int k);  // "Name of Constituent 1" .. 3
std::string ConstituentXKey(int k);     // "X Value 1" .. 3
std::string ConstituentYKey(int k);     // "Y Value 1" .. 3
std::string ModelLogNameKey(int k);     // "Log Names for X, Y, and Z Values 1" (X), 2 (Y)
const std::vector<std::string>& GraphicalModelTypeNames();
const std::vector<std::string>& GraphicalModelButtons();

// The model the values describe (type -1 when none is chosen).
CGraphicalModel GraphicalModelFromValues(const CParamValues& values);

}  // namespace sq
