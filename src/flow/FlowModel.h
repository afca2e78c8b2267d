#pragma once
// The transient radial-flow model of a well of finite radius, solved in the Laplace
// domain and brought back to time by the Stehfest algorithm (N = 10). Everything here
// works in double precision: the Stehfest sum cancels large terms of both signs, and in
// single precision its rounding alone moves the fitted transmissivity by tens of
// percent.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "numerics/LaplaceInversion.h"

namespace sq {

// The Laplace transform of a sampled history f(t): times ascending, values linearly
// interpolated in time and held before the first and after the last sample, resampled
// on a logarithmic grid of 250 points per decade from the first non-zero time to the
// last time.
class CSampledTransform {
public:
    CSampledTransform() = default;
    CSampledTransform(const std::vector<double>& times, const std::vector<double>& values);
    double operator()(double p) const;
    size_t GridSize() const { return grid_.size(); }

private:
    double first_ = 0.0;            // f at the first non-zero time
    std::vector<double> grid_;      // t_k, k = 0 .. K + 1
    std::vector<double> slope_;     // slope on [t_k, t_k+1]
};

// Value of a sampled history at t: linear interpolation, held outside. Times ascending.
double InterpolateHistory(const std::vector<double>& times, const std::vector<double>& values, double t);

// Which quantity the model predicts.
enum class EFlowModelType : int32_t {
    EstimateWaterLevel = 0,  // drawdown from the unit's net flow history
    FitFlow = 1,             // net flow from the whole-well drawdown history
};

// The measured series of one flow unit in SI units, and the history that drives it.
struct CFlowUnitSeries {
    std::vector<double> times;      // elapsed seconds, ascending
    std::vector<double> flows;      // net flow, m3/s
    std::vector<double> drawdowns;  // m
    double radius = 0.0;            // borehole radius, m
};

// The forward model of one unit: the model values at the unit's measurement times for
// given T (m2/s) and S, and the RMS misfit against the measured series. The transforms
// of the driving history are taken once, at the Stehfest abscissae of every
// measurement time, so that an evaluation costs ten Bessel ratios per time.
class CFlowForwardModel {
public:
    CFlowForwardModel(const CFlowUnitSeries& unit, const std::vector<double>& wellTimes,
                      const std::vector<double>& wellDrawdowns, EFlowModelType type);

    // Model values at the unit's times (0 at the leading times equal to 0).
    std::vector<double> Values(double T, double S) const;
    // Model values at other times (the whole-well record for the plot).
    std::vector<double> ValuesAt(const std::vector<double>& times, double T, double S) const;
    // sqrt(sum (model - measured)^2 / m) over the counted times.
    double Rms(double T, double S) const;
    // model - measured at the counted times.
    std::vector<double> Residuals(double T, double S) const;

    const std::vector<double>& Measured() const { return measured_; }
    size_t FirstCounted() const { return firstCounted_; }
    size_t CountedCount() const { return measured_.size() - firstCounted_; }
    // Mean of the measured values over the counted times.
    double MeasuredMean() const;
    EFlowModelType Type() const { return type_; }
    // Forward-model evaluations so far (one per call of Values, Rms or Residuals).
    mutable int64_t evaluations = 0;

private:
    double Kernel(double p, double T, double S) const;
    EFlowModelType type_;
    double radius_;
    std::vector<double> times_;
    std::vector<double> measured_;
    size_t firstCounted_ = 0;
    CSampledTransform history_;
    std::vector<double> historyAtNodes_;  // 10 per time: the history transform at i ln2 / t
};

}  // namespace sq
