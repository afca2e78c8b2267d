#pragma once
// A basis-spectra calibration model, loaded for one processing run: the spectrum of
// each tested standard (standard k holds isotopes 1..k) is stripped of the earlier
// isotopes' basis spectra, leaving the spectrum of a unit concentration of isotope k
// on the common 1024-channel axis. A measured spectrum is fitted by weighted linear
// least squares with these basis spectra; the coefficients are the concentrations.
#include <array>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "repository/RepositoryRecords.h"

namespace sq {

class CMessageSink;
class CRepository;

// Parses a stored spectrum: the values between commas ("%12.8f," each). Text that is
// not a number reads as 0; the text after the last comma is not a value.
std::vector<float> ParseStoredSpectrum(const std::string& text);
// The stored form of a spectrum: every channel as "%12.8f,".
std::string FormatStoredSpectrum(const std::vector<float>& spectrum);

class CBasisModel {
public:
    CBasisModel() = default;
    // Loads the first BSpectraModels record named `name` and prepares its basis spectra.
    CBasisModel(CRepository& repository, const std::string& name, float cutoff, CMessageSink& sink);
    CBasisModel(const CBSpectraModelsRecord& record, float cutoff, CMessageSink& sink);

    bool Found() const { return found_; }
    int IsotopeCount() const { return n_; }
    const std::string& IsotopeName(int i) const { return record_.testNames[static_cast<size_t>(i)]; }
    const std::vector<float>& Basis(int k) const { return basis_[static_cast<size_t>(k)]; }
    // "" when the model can be fitted; otherwise why not (a standard without a
    // spectrum or with a zero concentration of its own isotope, basis spectra that
    // depend on each other).
    const std::string& Problem() const { return problem_; }

    // Fits a spectrum in counts per second (256, 512 or 1024 channels) recorded from
    // `left` to `right` keV with live time t: concentrations and their errors, n each.
    // False (outputs zero) when the fit cannot be made; its message went to the sink.
    bool FitSpectrum(const std::vector<float>& spectrum, float liveTime, float left, float right,
                     std::vector<float>& concentrations, std::vector<float>& errors, CMessageSink& sink) const;

private:
    void Prepare(CMessageSink& sink);
    bool Solve(const Eigen::VectorXf& y, const Eigen::VectorXf& weights, Eigen::VectorXf& a,
               Eigen::MatrixXf* covariance, CMessageSink& sink) const;
    CBSpectraModelsRecord record_;
    float cutoff_ = 0.0f;
    bool found_ = false;
    int n_ = 0;
    std::array<std::vector<float>, 5> basis_;
    Eigen::MatrixXf design_;  // 1024 x n: the basis spectra as columns
    std::string problem_;
};

}  // namespace sq
