#pragma once
// A window calibration model, loaded and solved for one processing run: up to five
// isotopes, each measured through one energy window on up to five tested standards of
// known concentration. The rate matrix (standard x window) is decomposed once; each
// isotope's weights are solved against the concentrations of that isotope in the
// standards, so that at every depth the window rates give the concentrations by a dot
// product.
#include <array>
#include <string>
#include <vector>

#include "repository/RepositoryRecords.h"

namespace sq {

class CMessageSink;
class CRepository;

class CWindowModel {
public:
    CWindowModel() = default;
    // Loads the first WSpectraModels record named `name` (exact comparison) from the
    // repository and solves it. A model that is not there has no isotopes.
    CWindowModel(CRepository& repository, const std::string& name, CMessageSink& sink);
    // Solves a record (the repository form) at once.
    CWindowModel(const CWSpectraModelsRecord& record, CMessageSink& sink);

    const std::string& Name() const { return name_; }
    bool Found() const { return found_; }
    // Number of isotopes: the non-empty isotope names.
    int IsotopeCount() const { return n_; }
    const std::string& IsotopeName(int i) const { return record_.isoNames[static_cast<size_t>(i)]; }
    const std::string& WindowName(int j) const { return record_.windowNames[static_cast<size_t>(j)]; }
    // False when the rate matrix was singular (its message went to the sink); the
    // concentrations then mean nothing.
    bool Solved() const { return solved_; }
    const CWSpectraModelsRecord& Record() const { return record_; }

    // Concentrations and their errors from the rates r_1..r_n (counts per second) of
    // the model's windows and the live time t (seconds). With fewer than n rates both
    // stay zero.
    void Concentrations(const std::vector<float>& rates, float liveTime, std::vector<float>& concentrations,
                        std::vector<float>& errors) const;
    // The weights y_s of isotope s (0-based).
    const std::vector<float>& Weights(int s) const { return weights_[static_cast<size_t>(s)]; }

private:
    void Solve(CMessageSink& sink);
    std::string name_;
    CWSpectraModelsRecord record_;
    bool found_ = false;
    bool solved_ = false;
    int n_ = 0;
    std::array<std::vector<float>, 5> weights_;
};

}  // namespace sq
