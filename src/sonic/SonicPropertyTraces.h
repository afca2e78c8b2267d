#pragma once
// Pieces shared by the sonic property methods (Stoneley inversions, mechanical
// properties, acoustic amplitude, cement bond log): unit factors of velocity and
// length traces, and the output line traces they add.
#include <memory>
#include <optional>
#include <string>

namespace sq {

class CStrataquillDoc;
class CLineTrace;

// Factor to m/s of a velocity unit text (the metre-per-second spellings 1, the
// foot-per-second ones 0.3048); nothing for any other text.
std::optional<double> VelocityFactorToSI(const std::string& units);
// Factor to metres of a length unit text (ft 0.3048, in 0.0254, m 1, cm 0.01, mm 0.001).
std::optional<double> LengthFactorToSI(const std::string& units);

// A new output line trace: width 0, solid, colour index 0, the given scale and unit,
// with the vertical unit, time-axis flag and depth scale of the document's first trace
// (metres and 10 when the document is empty).
std::unique_ptr<CLineTrace> NewOutputLineTrace(const CStrataquillDoc& doc, const std::string& name,
                                               const std::string& units, float scaleMin, float scaleMax);

}  // namespace sq
