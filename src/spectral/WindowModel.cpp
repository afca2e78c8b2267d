#include "spectral/WindowModel.h"

#include <Eigen/Dense>
#include <cmath>

#include "base/MessageSink.h"
#include "numerics/WorkAreas.h"
#include "repository/Repository.h"

namespace sq {

CWindowModel::CWindowModel(CRepository& repository, const std::string& name, CMessageSink& sink) : name_(name) {
    CWSpectraModelsRepository set(repository);
    if (set.Open(sink)) {
        if (auto r = set.FindByName(name)) {
            record_ = *r;
            found_ = true;
        }
    }
    Solve(sink);
}

CWindowModel::CWindowModel(const CWSpectraModelsRecord& record, CMessageSink& sink)
    : name_(record.name), record_(record), found_(true) {
    Solve(sink);
}

void CWindowModel::Solve(CMessageSink& sink) {
    n_ = 0;
    for (const auto& s : record_.isoNames)
        if (!s.empty()) ++n_;
    solved_ = true;
    if (n_ == 0) return;
    const int n = n_;
    // Row k = standard k, column j = window j.
    Eigen::MatrixXf rates;
    if (!WithWorkArea(EWorkArea::Matrix, sink, [&] { rates.resize(n, n); })) {
        solved_ = false;
        return;
    }
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j) rates(k, j) = record_.cps[size_t(k)][size_t(j)];
    for (int k = 0; k < n; ++k)
        if (rates.row(k).cwiseAbs().maxCoeff() == 0.0f) {
            sink.Warn("Singular matrix in routine ludcmp");
            solved_ = false;
        }
    Eigen::PartialPivLU<Eigen::MatrixXf> lu;
    // The factorisation's row permutation is its index work area.
    if (solved_ && !WithWorkArea(EWorkArea::IntVector, sink, [&] { lu.compute(rates); })) solved_ = false;
    if (solved_) {
        const auto diag = lu.matrixLU().diagonal();
        for (int k = 0; k < n; ++k)
            if (diag(k) == 0.0f || !std::isfinite(diag(k))) solved_ = false;
        if (!solved_) sink.Warn("Singular matrix in routine ludcmp");
    }
    Eigen::VectorXf c, w;
    if (!WithWorkArea(EWorkArea::Vector, sink, [&] {
            c.resize(n);
            w.resize(n);
            for (auto& y : weights_) y.assign(size_t(n), 0.0f);
        })) {
        solved_ = false;
        return;
    }
    if (!solved_) return;
    for (int s = 0; s < n; ++s) {
        // The right-hand side of isotope s: its concentration in each standard k.
        for (int k = 0; k < n; ++k) c(k) = record_.iso[size_t(k)][size_t(s)];
        w.noalias() = lu.solve(c);
        for (int j = 0; j < n; ++j) weights_[size_t(s)][size_t(j)] = w(j);
    }
}

void CWindowModel::Concentrations(const std::vector<float>& rates, float liveTime, std::vector<float>& concentrations,
                                  std::vector<float>& errors) const {
    const size_t n = static_cast<size_t>(n_);
    concentrations.assign(n, 0.0f);
    errors.assign(n, 0.0f);
    if (rates.size() < n || !solved_) return;
    std::vector<float> sigma(n, 0.0f);
    for (size_t j = 0; j < n; ++j) sigma[j] = rates[j] != 0.0f ? std::sqrt(rates[j] / liveTime) : 0.0f;
    for (size_t s = 0; s < n; ++s) {
        float c = 0.0f, e = 0.0f;
        for (size_t j = 0; j < n; ++j) {
            c += rates[j] * weights_[s][j];
            e += sigma[j] * weights_[s][j];
        }
        concentrations[s] = c;
        errors[s] = std::fabs(e);
    }
}

}  // namespace sq
