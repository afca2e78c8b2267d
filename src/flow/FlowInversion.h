#pragma once
// Inversion of one flow unit for transmissivity T and storage S: the damped,
// finite-difference search on the RMS misfit gives a first estimate; a bounded
// least-squares fit of log T (and log S when storage is free) then refines it.
#include <cstdint>
#include <functional>
#include <string>

#include "flow/FlowModel.h"

namespace sq {

// Bounds of the least-squares fit (m2/s and dimensionless).
constexpr double kFlowMinT = 1e-10, kFlowMaxT = 1.0;
constexpr double kFlowMinS = 1e-10, kFlowMaxS = 1.0;

struct CFlowSearchResult {
    double T = 0.0;
    double S = 0.0;
    double rms = 0.0;
    int iterations = 0;   // iterations run
    int resets = 0;       // counter resets of the bounds
};

// The damped search. storage < 0 holds S = |storage| fixed (at most 25 iterations);
// otherwise S starts there and is adjusted too (at most 60). status, when given, is
// called at the top of every iteration with the status window's text.
CFlowSearchResult DampedFlowSearch(const CFlowForwardModel& model, double storage,
                                   const std::function<void(const std::string&)>& status = {});

struct CFlowFitResult {
    double T = 0.0;
    double S = 0.0;
    double rms = 0.0;        // RMS misfit of the fitted model
    CFlowSearchResult search;  // the first estimate
    bool converged = false;  // the least-squares fit met its tolerance
    int64_t fitEvaluations = 0;  // model evaluations of the least-squares fit
};

// Search, then least squares from the search's result within the bounds above. With
// S fixed only log T is fitted. The fit stops after fitLimit residual evaluations
// (converged is then false).
constexpr int kFlowFitLimit = 100;
CFlowFitResult InvertFlowUnit(const CFlowForwardModel& model, double storage,
                              const std::function<void(const std::string&)>& status = {},
                              int fitLimit = kFlowFitLimit);

}  // namespace sq
