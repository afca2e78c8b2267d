#include "flow/FlowInversion.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unsupported/Eigen/LevenbergMarquardt>

namespace sq {

namespace {

// One step of the damped search on the parameter x (T or S): R is the misfit at the
// current point, Rd the misfit with x + d. R is halved until the step is at most the
// parameter itself, as the search has always done. No step is taken when the slope
// ratio cannot be formed (equal misfits, or a ratio of logarithms that is 0 or not
// finite), which would otherwise never leave the halving loop.
void SearchStep(double& x, double& R, double Rd, double d, int it, double mean) {
    const double diff = std::abs(R - Rd);
    double g = std::abs(std::log10(d) / std::log10(diff));
    if (!std::isfinite(g) || g == 0.0) return;
    while (std::abs(g) > 100.0) g /= 10.0;
    if (R < Rd) g = -g;
    g = g * (it / 5 + 1) * mean;
    if (!std::isfinite(g) || g == 0.0) return;
    while (std::abs(R / g) > 1.0) R /= 2.0;
    x = (R / g + 1.0) * x;
}

// The bounds of the search on x; true when the iteration counter was reset.
bool SearchBounds(double& x, double R, double Rd, double d, double mean, int& it, int& resets) {
    // A parameter of 0 gives no model at all, so it counts as outside as well.
    if ((x <= 0.0 || x > 1.0) && resets <= 4) {
        x = 0.001;
        it = 0;
        ++resets;
        return true;
    }
    if (d * 100.0 > std::abs(R - Rd) && std::abs(R / mean) > 1.0 && resets <= 4) {
        x = x <= 1.0 ? x * 10.0 : x * 0.1;
        it = 0;
        ++resets;
        return true;
    }
    return false;
}

std::string IterationText(int it, int limit) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Flow inversion: iteration %i of %i...please wait.", it, limit);
    return buf;
}

// log10 of a bounded parameter from an unbounded variable, and back.
double FromFree(double u, double lo, double hi) { return lo + (hi - lo) / (1.0 + std::exp(-u)); }
double ToFree(double l, double lo, double hi) {
    const double margin = 1e-6 * (hi - lo);
    l = std::clamp(l, lo + margin, hi - margin);
    return -std::log((hi - lo) / (l - lo) - 1.0);
}

struct CFitFunctor : Eigen::DenseFunctor<double> {
    CFitFunctor(const CFlowForwardModel& m, bool fitS, double fixedS)
        : DenseFunctor<double>(fitS ? 2 : 1, static_cast<int>(m.CountedCount())), model(m), freeS(fitS), s(fixedS) {}

    void Parameters(const InputType& u, double& T, double& S) const {
        T = std::pow(10.0, FromFree(u[0], std::log10(kFlowMinT), std::log10(kFlowMaxT)));
        S = freeS ? std::pow(10.0, FromFree(u[1], std::log10(kFlowMinS), std::log10(kFlowMaxS))) : s;
    }
    int operator()(const InputType& u, ValueType& f) const {
        double T = 0.0, S = 0.0;
        Parameters(u, T, S);
        const std::vector<double> r = model.Residuals(T, S);
        for (Eigen::Index j = 0; j < f.size(); ++j) f[j] = r[static_cast<size_t>(j)];
        return 0;
    }
    // Central differences in the free variables.
    int df(const InputType& u, JacobianType& jac) const {
        constexpr double h = 1e-6;
        ValueType fp(values()), fm(values());
        for (Eigen::Index k = 0; k < u.size(); ++k) {
            InputType up = u, um = u;
            up[k] += h;
            um[k] -= h;
            (*this)(up, fp);
            (*this)(um, fm);
            jac.col(k) = (fp - fm) / (2.0 * h);
        }
        return 0;
    }

    const CFlowForwardModel& model;
    bool freeS;
    double s;
};

}  // namespace

CFlowSearchResult DampedFlowSearch(const CFlowForwardModel& model, double storage,
                                   const std::function<void(const std::string&)>& status) {
    const bool fixedS = storage < 0.0;
    double S = std::abs(storage);
    double T = 1e-6;
    const int limit = fixedS ? 25 : 60;
    const double n = static_cast<double>(model.Measured().size());
    const double tol = n * (model.Type() == EFlowModelType::FitFlow ? 1e-9 : 5e-5);
    const double mean = model.MeasuredMean();

    CFlowSearchResult out;
    int it = 0, resets = 0;
    bool phaseT = true;
    double R = 0.0, T0 = T, S0 = S;
    // Each reset starts the counter again, at most five times.
    const int hardCap = (limit + 2) * 6;
    for (int pass = 0; pass < hardCap; ++pass) {
        if (status) status(IterationText(it, limit));
        R = model.Rms(T, S);
        T0 = T;
        S0 = S;
        if (!std::isfinite(R)) break;
        const double d = std::min(0.0001 * std::abs(R), 0.001);
        bool tDoneNow = false, sDoneNow = false;
        if (phaseT) {
            const double R2 = model.Rms(T + d, S);
            if (std::abs(R) < tol || (25 < it && it < 45)) {
                phaseT = false;
                tDoneNow = true;
            } else {
                SearchStep(T, R, R2, d, it, mean);
            }
            SearchBounds(T, R, R2, d, mean, it, resets);
        }
        if (!phaseT && !fixedS) {
            const double R3 = model.Rms(T, S + d);
            if (std::abs(R / mean) < 0.05 || it > 45) {
                sDoneNow = true;
                if (!tDoneNow) phaseT = true;
            } else {
                SearchStep(S, R, R3, d, it, mean);
                SearchBounds(S, R, R3, d, mean, it, resets);
            }
        }
        ++it;
        out.iterations = pass + 1;
        if ((tDoneNow && sDoneNow) || it > limit || std::abs(R / mean) <= tol) break;
    }
    out.T = T0;
    out.S = S0;
    out.rms = R;
    out.resets = resets;
    return out;
}

CFlowFitResult InvertFlowUnit(const CFlowForwardModel& model, double storage,
                              const std::function<void(const std::string&)>& status, int fitLimit) {
    CFlowFitResult out;
    out.search = DampedFlowSearch(model, storage, status);
    const bool freeS = storage >= 0.0;
    const double fixedS = std::abs(storage);
    const size_t params = freeS ? 2 : 1;
    if (model.CountedCount() < params) {
        out.T = out.search.T;
        out.S = out.search.S;
        out.rms = out.search.rms;
        return out;
    }
    // The search may end anywhere (even outside the bounds); start inside them.
    const double startT = std::isfinite(out.search.T) && out.search.T > 0.0 ? out.search.T : 1e-6;
    const double startS = std::isfinite(out.search.S) && out.search.S > 0.0 ? out.search.S : 1e-3;

    CFitFunctor f(model, freeS, fixedS);
    Eigen::VectorXd u(static_cast<Eigen::Index>(params));
    u[0] = ToFree(std::log10(startT), std::log10(kFlowMinT), std::log10(kFlowMaxT));
    if (freeS) u[1] = ToFree(std::log10(startS), std::log10(kFlowMinS), std::log10(kFlowMaxS));

    const int64_t before = model.evaluations;
    Eigen::LevenbergMarquardt<CFitFunctor> lm(f);
    lm.setMaxfev(fitLimit);
    lm.setXtol(1e-10);
    lm.setFtol(1e-12);
    const auto info = lm.minimize(u);
    out.fitEvaluations = model.evaluations - before;
    out.converged = info == Eigen::LevenbergMarquardtSpace::RelativeReductionTooSmall ||
                    info == Eigen::LevenbergMarquardtSpace::RelativeErrorTooSmall ||
                    info == Eigen::LevenbergMarquardtSpace::RelativeErrorAndReductionTooSmall ||
                    info == Eigen::LevenbergMarquardtSpace::CosinusTooSmall ||
                    info == Eigen::LevenbergMarquardtSpace::FtolTooSmall ||
                    info == Eigen::LevenbergMarquardtSpace::XtolTooSmall ||
                    info == Eigen::LevenbergMarquardtSpace::GtolTooSmall;
    f.Parameters(u, out.T, out.S);
    out.rms = model.Rms(out.T, out.S);
    // Keep the search's estimate when the fit did not improve on it.
    if (!(out.rms <= out.search.rms) && std::isfinite(out.search.rms) && out.search.T > 0.0) {
        const double searchRms = model.Rms(out.search.T, freeS ? out.search.S : fixedS);
        if (searchRms < out.rms) {
            out.T = out.search.T;
            out.S = freeS ? out.search.S : fixedS;
            out.rms = searchRms;
        }
    }
    return out;
}

}  // namespace sq
