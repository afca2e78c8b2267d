#include "spectral/BasisModel.h"

#include <cmath>
#include <cstdlib>

#include "base/MessageSink.h"
#include "numerics/WorkAreas.h"
#include "repository/Repository.h"
#include "spectral/SpectrumMath.h"

namespace sq {

std::vector<float> ParseStoredSpectrum(const std::string& text) {
    std::vector<float> out;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        const std::string item = text.substr(start, comma - start);
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        out.push_back(end == item.c_str() || !std::isfinite(v) ? 0.0f : static_cast<float>(v));
        start = comma + 1;
    }
    return out;
}

std::string FormatStoredSpectrum(const std::vector<float>& spectrum) {
    std::string out;
    out.reserve(spectrum.size() * 14);
    for (float v : spectrum) out += FormatText("%12.8f,", static_cast<double>(v));
    return out;
}

CBasisModel::CBasisModel(CRepository& repository, const std::string& name, float cutoff, CMessageSink& sink)
    : cutoff_(cutoff) {
    CBSpectraModelsRepository set(repository);
    if (set.Open(sink)) {
        if (auto r = set.FindByName(name)) {
            record_ = *r;
            found_ = true;
        }
    }
    if (found_) Prepare(sink);
}

CBasisModel::CBasisModel(const CBSpectraModelsRecord& record, float cutoff, CMessageSink& sink)
    : record_(record), cutoff_(cutoff), found_(true) {
    Prepare(sink);
}

void CBasisModel::Prepare(CMessageSink& sink) {
    n_ = 0;
    for (const auto& s : record_.testNames)
        if (!s.empty()) ++n_;
    const std::string& name = record_.name;
    std::array<std::vector<float>, 5> spectra;
    for (int k = 0; k < n_ && problem_.empty(); ++k) {
        const size_t ku = static_cast<size_t>(k);
        const std::vector<float> raw = ParseStoredSpectrum(record_.spectrum[ku]);
        if (raw.empty()) {
            problem_ = FormatText("Error: basis model \"%s\" has no spectrum for standard %d.", name.c_str(), k + 1);
            break;
        }
        std::vector<float> s = ExpandTo1024(raw);
        if (s.empty()) {
            problem_ = FormatText("Error: the spectrum of standard %d of basis model \"%s\" has %zu channels, not 256, "
                                  "512 or 1024.",
                                  k + 1, name.c_str(), raw.size());
            break;
        }
        // Every standard's spectrum goes onto the common axis.
        RebinToCommonAxis(s, record_.leftSpectrum[ku], record_.rightSpectrum[ku], cutoff_);
        spectra[ku] = std::move(s);
    }
    // Each standard's spectrum is the sum of the basis spectra weighted by the
    // standard's concentrations of every isotope it holds: S_k = sum_j C[k][j] b_j. The
    // basis spectra solve C B = S channel by channel. A standard that gives only the
    // isotopes up to its own (the lower triangle) makes this the stripping of one
    // standard after the other.
    if (problem_.empty() && n_ > 0) {
        Eigen::MatrixXd c(n_, n_);
        bool triangular = true;
        for (int k = 0; k < n_; ++k)
            for (int j = 0; j < n_; ++j) {
                c(k, j) = record_.iso[size_t(k)][size_t(j)];
                if (j > k && c(k, j) != 0.0) triangular = false;
            }
        for (int k = 0; k < n_ && triangular && problem_.empty(); ++k)
            if (c(k, k) == 0.0)
                problem_ = FormatText("Error: basis model \"%s\" gives standard %d no concentration of its isotope %d.",
                                      name.c_str(), k + 1, k + 1);
        Eigen::FullPivLU<Eigen::MatrixXd> lu(c);
        if (problem_.empty() && !lu.isInvertible())
            problem_ = FormatText("Error: the concentrations of the standards of basis model \"%s\" do not tell its "
                                  "isotopes apart.",
                                  name.c_str());
        if (problem_.empty()) {
            Eigen::MatrixXd spectraMatrix(n_, kCommonChannels);
            for (int k = 0; k < n_; ++k)
                for (int i = 0; i < kCommonChannels; ++i) spectraMatrix(k, i) = spectra[size_t(k)][size_t(i)];
            const Eigen::MatrixXd basis = lu.solve(spectraMatrix);
            for (int k = 0; k < n_; ++k) {
                basis_[size_t(k)].resize(kCommonChannels);
                for (int i = 0; i < kCommonChannels; ++i) basis_[size_t(k)][size_t(i)] = static_cast<float>(basis(k, i));
            }
        }
    }
    if (!problem_.empty()) {
        sink.Warn(problem_);
        return;
    }
    if (!WithWorkArea(EWorkArea::Matrix, sink, [&] { design_.resize(kCommonChannels, n_); })) {
        problem_ = AllocationFailureMessage(EWorkArea::Matrix);
        design_.resize(0, 0);
        return;
    }
    for (int k = 0; k < n_; ++k)
        for (int i = 0; i < kCommonChannels; ++i) design_(i, k) = basis_[size_t(k)][size_t(i)];
    if (n_ > 0) {
        Eigen::FullPivLU<Eigen::MatrixXf> lu(design_.transpose() * design_);
        if (!lu.isInvertible()) {
            problem_ = "gaussj: Singular Matrix-2";
            sink.Warn(problem_);
        }
    }
}

bool CBasisModel::Solve(const Eigen::VectorXf& y, const Eigen::VectorXf& weights, Eigen::VectorXf& a,
                        Eigen::MatrixXf* covariance, CMessageSink& sink) const {
    Eigen::MatrixXf weighted, alpha;
    Eigen::VectorXf beta;
    if (!WithWorkArea(EWorkArea::Matrix, sink, [&] {
            weighted.noalias() = weights.asDiagonal() * design_;
            alpha.noalias() = design_.transpose() * weighted;
        }))
        return false;
    if (!WithWorkArea(EWorkArea::Vector, sink, [&] { beta.noalias() = weighted.transpose() * y; })) return false;
    Eigen::FullPivLU<Eigen::MatrixXf> lu;
    if (!WithWorkArea(EWorkArea::IntVector, sink, [&] { lu.compute(alpha); })) return false;
    if (!lu.isInvertible()) {
        sink.Warn("gaussj: Singular Matrix-2");
        return false;
    }
    return WithWorkArea(EWorkArea::Vector, sink, [&] { a = lu.solve(beta); }) &&
           (!covariance || WithWorkArea(EWorkArea::Matrix, sink, [&] { *covariance = lu.inverse(); }));
}

bool CBasisModel::FitSpectrum(const std::vector<float>& spectrum, float liveTime, float left, float right,
                              std::vector<float>& concentrations, std::vector<float>& errors,
                              CMessageSink& sink) const {
    const size_t n = static_cast<size_t>(n_);
    concentrations.assign(n, 0.0f);
    errors.assign(n, 0.0f);
    if (n_ == 0) {
        sink.Warn("lfit: no parameters to be fitted");
        return false;
    }
    if (!problem_.empty()) return false;
    std::vector<float> s;
    if (!WithWorkArea(EWorkArea::Vector, sink, [&] { s = ExpandTo1024(spectrum); })) return false;
    if (s.empty()) return false;
    RebinToCommonAxis(s, left, right, cutoff_);
    const Eigen::Map<const Eigen::VectorXf> y(s.data(), kCommonChannels);

    Eigen::VectorXf a;
    if (!Solve(y, Eigen::VectorXf::Ones(kCommonChannels), a, nullptr, sink)) return false;

    // Second pass: counting error of the measured channel plus the error of the last
    // isotope's basis spectrum as measured on its standard.
    const size_t last = n - 1;
    const float tn = record_.timeSpectrum[last];
    const float cnn = record_.iso[last][last];
    const float an = std::fabs(a(n_ - 1));
    const std::vector<float>& bn = basis_[last];
    Eigen::VectorXf weights(kCommonChannels);
    for (int j = 0; j < kCommonChannels; ++j) {
        const float yj = s[size_t(j)];
        const float m = yj > 0.0f && liveTime > 0.0f ? std::sqrt(liveTime * yj) / liveTime : 0.1f;
        const float bj = bn[size_t(j)];
        const float u = bj > 0.0f && tn > 0.0f ? std::sqrt(bj * tn * cnn) / tn * an : 1.0f;
        float sigma = u + m;
        if (sigma == 0.0f || !std::isfinite(sigma)) sigma = 1.0f;
        weights(j) = 1.0f / (sigma * sigma);
    }
    Eigen::MatrixXf covariance;
    if (!Solve(y, weights, a, &covariance, sink)) return false;
    for (size_t k = 0; k < n; ++k) {
        concentrations[k] = a(static_cast<int>(k));
        errors[k] = std::sqrt(std::fabs(covariance(static_cast<int>(k), static_cast<int>(k))));
    }
    return true;
}

}  // namespace sq
