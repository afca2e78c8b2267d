#pragma once
// Globally convergent Newton's method for a small square system F(x) = 0 in single
// precision: Newton steps from a forward-difference Jacobian solved by LU
// decomposition, shortened by a backtracking line search on f = |F|^2 / 2 until f
// falls enough (quadratic, then cubic interpolation of the step length).
#include <functional>
#include <string>
#include <vector>

#include <Eigen/Core>

namespace sq {

class CMessageSink;

struct CNewtonSettings {
    int maxIterations = 2000;
    float residualTolerance = 1e-5f;      // converged: largest |F_i| below this
    float startTolerance = 1e-7f;         // converged at once when the start is this close
    float maxStepFactor = 0.5f;           // longest step: factor x max(|x|, n)
    float sufficientDecrease = 1e-4f;     // alpha of the decrease condition
    float stepTolerance = 1e-7f;          // smallest relative step of the line search
    float minimumChange = 1e-44f;         // below this largest relative change: stuck
    float gradientTolerance = 1e-2f;      // a stalled line search at a minimum of f
    float jacobianStep = 1e-4f;           // relative finite-difference step
};

enum class ENewtonResult {
    Converged,
    Stalled,         // the line search stopped away from a root (a local minimum of f)
    NoChange,        // no unknown changes any more
    TooManySteps,    // the iteration limit passed
    NotANumber,      // a residual became NaN; x was set to 0
};

// Residuals of the system at x (one per unknown).
using NewtonSystem = std::function<void(const Eigen::VectorXf& x, Eigen::VectorXf& f)>;

// Solves from x (the start, replaced by the last iterate). Messages of a singular
// Jacobian ("Error: Singular matrix in routine ludcmp") and of a direction that does
// not descend ("Error: Roundoff problem in lnsrch.") go to the sink and the solve goes
// on. iterations (optional) receives the number of Newton steps taken.
ENewtonResult SolveNewton(const NewtonSystem& system, Eigen::VectorXf& x, CMessageSink& sink,
                          const CNewtonSettings& settings = {}, int* iterations = nullptr);

}  // namespace sq
