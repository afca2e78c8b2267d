#pragma once
// Borehole-size corrections of K, U and Th concentration logs from a window model: each
// element's piecewise-linear response curve against hole diameter scales the logs from
// the calibration hole's diameter to the measured one.
#include <string>

namespace sq {

enum class EElement { Potassium, Uranium, Thorium };

// The response factor of an element in a hole of d inches.
double BoreholeFactor(EElement element, double inches);

// The factor from a caliper's unit text to inches (upper-cased comparison); 0 when the
// text is not one of the caliper units.
double CaliperFactorToInches(const std::string& units);

}  // namespace sq
