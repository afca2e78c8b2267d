/*
 * Each check stops at its first failure, so the list holds one message at most, and an empty list
 * means the input is accepted. CheckWindowNew tests the name before it hands the energies to
 * CheckWindowSave, so a bad name hides bad energies.
 */
#include "spectral/SpectralEditors.h"

#include <algorithm>

#include "spectral/SpectrumMath.h"

namespace sq {

namespace {
const char* kOrder = "Error: upper energy must be greater than lower energy.";
const char* kNoName = "Error: no name specified.";
const char* kTaken = "Error: a model with this name already exists in the repository!";
bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

std::vector<std::string> CheckWindowSave(double lower, double upper) {
    // Equal energies are refused as well: 600 and 600 gives the message, 600 and 601 passes.
    if (lower >= upper) return {kOrder};
    return {};
}

std::vector<std::string> CheckWindowNew(const std::vector<std::string>& names, const std::string& name, double lower,
                                        double upper) {
    if (name.empty()) return {kNoName};
    if (Has(names, name)) return {kTaken};
    return CheckWindowSave(lower, upper);
}

std::vector<std::string> CheckModelAdd(const std::vector<std::string>& names, const std::string& name) {
    if (name.empty()) return {kNoName};
    if (Has(names, name)) return {kTaken};
    return {};
}

std::string RateText(float rate, float relativeError) {
    // relativeError is a fraction, so 0.02 prints as 2.00%; the doubled percent signs print one
    // each.
    return FormatText("%3.2f cps (+/-%3.2f%%)", static_cast<double>(rate), 100.0 * relativeError);
}

}  // namespace sq
