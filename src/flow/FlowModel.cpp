/*
 * Computes how a well's flow or drawdown answers a driving history for a trial T and S. The
 * constructor turns the history into a piecewise linear transform and stores its values at ten
 * Laplace abscissae per measurement time. Values then multiplies these by Kernel, the only factor
 * that depends on T and S, and sums them back to time. Residuals and Rms build on Values, so each
 * call costs one evaluation, while ValuesAt inverts at arbitrary times straight from the
 * transform.
 */
#include "flow/FlowModel.h"

#include <algorithm>
#include <cmath>

namespace sq {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

}  // namespace

double InterpolateHistory(const std::vector<double>& times, const std::vector<double>& values, double t) {
    const size_t n = std::min(times.size(), values.size());
    if (n == 0) return 0.0;
    if (t <= times[0]) return values[0];
    if (t >= times[n - 1]) return values[n - 1];
    // The two early returns leave t strictly inside the samples, so upper_bound finds a later time
    // and hi is at least 1. With times {0, 10}, values {0, 5} and t = 4, hi is 1 and the result is
    // 2.
    const auto it = std::upper_bound(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(n), t);
    const size_t hi = static_cast<size_t>(it - times.begin());
    const size_t lo = hi - 1;
    const double span = times[hi] - times[lo];
    if (span <= 0.0) return values[hi];
    return values[lo] + (values[hi] - values[lo]) * (t - times[lo]) / span;
}

CSampledTransform::CSampledTransform(const std::vector<double>& times, const std::vector<double>& values) {
    const size_t n = std::min(times.size(), values.size());
    size_t a = 0;
    while (a < n && !(times[a] > 0.0)) ++a;
    if (a == n) return;  // no time after the start: the transform is 0
    const double ta = times[a], tb = times[n - 1];
    // The value at ta also stands for the time before it, so samples at time 0 or earlier do not
    // enter the transform.
    first_ = InterpolateHistory(times, values, ta);
    const double la = std::log10(ta);
    // A single positive time gives -1, which leaves no slopes and the transform of a constant,
    // first_ / p.
    const int64_t kmax = tb > ta ? static_cast<int64_t>(std::floor(250.0 * (std::log10(tb) - la))) : -1;
    if (kmax < 0) return;
    grid_.reserve(static_cast<size_t>(kmax + 2));
    // The step 0.004 is 1/250 of a decade. The extra point k = kmax + 1 reaches past the last
    // time, where the history is held, so no part of the record is cut off.
    for (int64_t k = 0; k <= kmax + 1; ++k) grid_.push_back(std::pow(10.0, la + 0.004 * static_cast<double>(k)));
    std::vector<double> f(grid_.size());
    for (size_t k = 0; k < grid_.size(); ++k) f[k] = InterpolateHistory(times, values, grid_[k]);
    slope_.resize(grid_.size() - 1);
    for (size_t k = 0; k + 1 < grid_.size(); ++k) slope_[k] = (f[k + 1] - f[k]) / (grid_[k + 1] - grid_[k]);
}

double CSampledTransform::operator()(double p) const {
    double sum = 0.0;
    for (size_t k = 0; k < slope_.size(); ++k) {
        const double a = p * grid_[k];
        if (a > 745.0) break;  // every later term underflows
        // exp(-p t_k) - exp(-p t_k+1), without the cancellation of the plain difference
        sum += slope_[k] * std::exp(-a) * -std::expm1(-p * (grid_[k + 1] - grid_[k]));
    }
    // A constant first_ transforms to first_ / p, and each linear piece adds its slope times the
    // difference of exponentials over p squared. p must be positive.
    return first_ / p + sum / (p * p);
}

CFlowForwardModel::CFlowForwardModel(const CFlowUnitSeries& unit, const std::vector<double>& wellTimes,
                                     const std::vector<double>& wellDrawdowns, EFlowModelType type)
    : type_(type), radius_(unit.radius), times_(unit.times) {
    measured_ = type == EFlowModelType::FitFlow ? unit.flows : unit.drawdowns;
    measured_.resize(times_.size(), 0.0);
    while (firstCounted_ < times_.size() && times_[firstCounted_] == 0.0) ++firstCounted_;
    history_ = type == EFlowModelType::FitFlow ? CSampledTransform(wellTimes, wellDrawdowns)
                                               : CSampledTransform(unit.times, unit.flows);
    // Leading times of 0 keep zeros here, because the abscissa ln2 / t does not exist for them.
    historyAtNodes_.resize(times_.size() * 10, 0.0);
    for (size_t j = firstCounted_; j < times_.size(); ++j)
        for (int i = 0; i < 10; ++i) historyAtNodes_[j * 10 + static_cast<size_t>(i)] = history_(kLn2 / times_[j] * (i + 1));
}

double CFlowForwardModel::Kernel(double p, double T, double S) const {
    const double x = radius_ * std::sqrt(S * p / T);
    const double well = 2.0 * kPi * T * x * BesselK1OverK0(x);  // flow per unit drawdown
    // Flow per unit drawdown turns a drawdown history into flow; its reciprocal turns a flow
    // history into drawdown.
    return type_ == EFlowModelType::FitFlow ? well : 1.0 / well;
}

std::vector<double> CFlowForwardModel::Values(double T, double S) const {
    ++evaluations;
    std::vector<double> out(times_.size(), 0.0);
    const auto& v = StehfestWeights();
    for (size_t j = firstCounted_; j < times_.size(); ++j) {
        const double a = kLn2 / times_[j];
        double sum = 0.0;
        for (int i = 0; i < 10; ++i)
            sum += v[static_cast<size_t>(i)] * Kernel(a * (i + 1), T, S) * historyAtNodes_[j * 10 + static_cast<size_t>(i)];
        out[j] = a * sum;
    }
    return out;
}

std::vector<double> CFlowForwardModel::ValuesAt(const std::vector<double>& times, double T, double S) const {
    std::vector<double> out(times.size(), 0.0);
    // Records of several stations share their times: each time is inverted once.
    double lastTime = 0.0, lastValue = 0.0;
    for (size_t j = 0; j < times.size(); ++j) {
        if (!(times[j] > 0.0)) continue;
        // Only positive times get this far, so the starting lastTime of 0 can never match one.
        if (times[j] != lastTime) {
            lastTime = times[j];
            lastValue = StehfestInvert([&](double p) { return Kernel(p, T, S) * history_(p); }, times[j]);
        }
        out[j] = lastValue;
    }
    return out;
}

std::vector<double> CFlowForwardModel::Residuals(double T, double S) const {
    const std::vector<double> model = Values(T, S);
    std::vector<double> r;
    r.reserve(CountedCount());
    for (size_t j = firstCounted_; j < times_.size(); ++j) r.push_back(model[j] - measured_[j]);
    return r;
}

double CFlowForwardModel::Rms(double T, double S) const {
    const std::vector<double> r = Residuals(T, S);
    if (r.empty()) return 0.0;
    double sum = 0.0;
    for (double e : r) sum += e * e;
    return std::sqrt(sum / static_cast<double>(r.size()));
}

double CFlowForwardModel::MeasuredMean() const {
    if (CountedCount() == 0) return 0.0;
    double sum = 0.0;
    for (size_t j = firstCounted_; j < measured_.size(); ++j) sum += measured_[j];
    return sum / static_cast<double>(CountedCount());
}

}  // namespace sq
