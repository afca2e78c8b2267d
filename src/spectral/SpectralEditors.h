#pragma once
// The checks and texts of the spectral repository editors (windows, window models,
// basis-spectra models), kept apart from their dialogs so that they can be tested.
#include <string>
#include <vector>

namespace sq {

// "Save" of a window: the energies must be in order.
std::vector<std::string> CheckWindowSave(double lower, double upper);
// "New" of a window: a name, not yet used (exact comparison), energies in order.
std::vector<std::string> CheckWindowNew(const std::vector<std::string>& names, const std::string& name, double lower,
                                        double upper);
// "Add" of a window or basis model: a name, not yet used.
std::vector<std::string> CheckModelAdd(const std::vector<std::string>& names, const std::string& name);
// The count-rate text of a window model's standard: "12.50 cps (+/-2.00%)".
std::string RateText(float rate, float relativeError);

}  // namespace sq
