/*
 * Drives the residuals of a square system towards zero by repeated linearisation. SolveNewton
 * evaluates the residuals, builds a difference Jacobian, derives a direction from it and lets
 * LineSearch choose how far to go. The residual vector and its half sum of squares are handed from
 * one round to the next, so both must belong to the current x whenever LineSearch returns. The
 * caller's function is called once per unknown for each Jacobian and once per trial step, so its
 * cost dominates.
 */
#include "formation/NewtonLineSearch.h"

#include <algorithm>
#include <cmath>

#include <Eigen/LU>

#include "base/MessageSink.h"

namespace sq {

namespace {

// The factor 0.5 makes the gradient of this value exactly J^T F, which SolveNewton relies on.
// Residuals (3, 4) give 12.5.
float HalfSquares(const Eigen::VectorXf& f) { return 0.5f * f.squaredNorm(); }

// Infinite residuals pass this test; LineSearch deals with those by shortening the step.
bool AnyNaN(const Eigen::VectorXf& f) {
    for (Eigen::Index i = 0; i < f.size(); ++i)
        if (std::isnan(f[i])) return true;
    return false;
}

// Forward differences, one column per unknown.
void Jacobian(const NewtonSystem& system, const Eigen::VectorXf& x, const Eigen::VectorXf& f, float relStep,
              Eigen::MatrixXf& J) {
    const Eigen::Index n = x.size();
    J.resize(n, n);
    // xs differs from x in one entry at a time, and that entry is put back at the end of its
    // round, so each column measures one unknown alone.
    Eigen::VectorXf xs = x, fs(n);
    for (Eigen::Index j = 0; j < n; ++j) {
        float h = relStep * std::fabs(x[j]);
        // An unknown at exactly 0 has no relative step, so relStep itself is used. With relStep
        // 1e-4, x = 2 steps by 2e-4 and x = 0 by 1e-4; a zero h would divide by zero below.
        if (h == 0.0f) h = relStep;
        xs[j] = x[j] + h;
        h = xs[j] - x[j];  // the step the float really took
        system(xs, fs);
        J.col(j) = (fs - f) / h;
        xs[j] = x[j];
    }
}

enum class ESearch { Accepted, CannotMove };

// Backtracking along p from x (f0 = f at x, g = gradient of f): the first step length
// that lowers f by at least alpha x length x slope, found by halving at most and by
// quadratic, then cubic models of f along the line.
ESearch LineSearch(const NewtonSystem& system, const Eigen::VectorXf& x, float f0, const Eigen::VectorXf& g,
                   Eigen::VectorXf& p, float maxStep, const CNewtonSettings& s, Eigen::VectorXf& xNew,
                   Eigen::VectorXf& fvec, float& fNew, CMessageSink& sink) {
    const float norm = p.norm();
    // Too long a direction is shortened in the caller's vector, keeping its orientation; slope
    // must be taken afterwards because it scales with p.
    if (norm > maxStep) p *= maxStep / norm;
    const float slope = g.dot(p);
    // Without descent no step length can meet the decrease condition. fvec is left alone here and
    // still holds the residuals at x, which matches the values returned.
    if (slope >= 0.0f) {
        sink.Warn("Error: Roundoff problem in lnsrch.");
        xNew = x;
        fNew = f0;
        return ESearch::CannotMove;
    }
    float relLength = 0.0f;
    for (Eigen::Index i = 0; i < x.size(); ++i)
        relLength = std::max(relLength, std::fabs(p[i]) / std::max(std::fabs(x[i]), 1.0f));
    // Below this length the largest relative change of an unknown is under stepTolerance. If p
    // would change one by half its size, relLength is 0.5 and the limit is 2e-7 for a tolerance of
    // 1e-7.
    const float minLambda = relLength > 0.0f ? s.stepTolerance / relLength : 0.0f;
    float lambda = 1.0f, prevLambda = 0.0f, prevF = 0.0f;
    for (;;) {
        // The last trial left fvec at another point, so the residuals are evaluated again at x to
        // keep x, fvec and fNew consistent.
        if (lambda < minLambda) {
            xNew = x;
            system(xNew, fvec);
            fNew = HalfSquares(fvec);
            return ESearch::CannotMove;
        }
        xNew = x + lambda * p;
        system(xNew, fvec);
        fNew = HalfSquares(fvec);
        // slope is negative, so the bound lies slightly below f0. A NaN fails the comparison and
        // is handled as a point outside the domain.
        if (fNew <= f0 + s.sufficientDecrease * lambda * slope) return ESearch::Accepted;
        float next;
        if (!std::isfinite(fNew)) {
            next = 0.1f * lambda;  // outside the domain of the residuals: shrink hard
        } else if (prevLambda == 0.0f) {
            // Quadratic through f0, the slope and f(lambda = 1).
            next = -slope / (2.0f * (fNew - f0 - slope));
        } else {
            // Cubic through the last two trial values.
            const float r1 = fNew - f0 - lambda * slope;
            const float r2 = prevF - f0 - prevLambda * slope;
            const float a = (r1 / (lambda * lambda) - r2 / (prevLambda * prevLambda)) / (lambda - prevLambda);
            const float b =
                (-prevLambda * r1 / (lambda * lambda) + lambda * r2 / (prevLambda * prevLambda)) / (lambda - prevLambda);
            // Without a cubic term the model is a parabola again, with its minimum at -slope / 2b.
            if (a == 0.0f) {
                next = -slope / (2.0f * b);
            } else {
                // A negative discriminant means the cubic has no minimum, so the step is halved.
                // Otherwise the sign of b picks the form of the same root that adds terms of equal
                // sign and avoids cancellation.
                const float disc = b * b - 3.0f * a * slope;
                if (disc < 0.0f) next = 0.5f * lambda;
                else if (b <= 0.0f) next = (-b + std::sqrt(disc)) / (3.0f * a);
                else next = -slope / (b + std::sqrt(disc));
            }
            if (next > 0.5f * lambda) next = 0.5f * lambda;
        }
        prevLambda = lambda;
        prevF = fNew;
        // Together with the cap at half, each new length stays between 0.1 and 0.5 of the last
        // one: after 1, a proposal of 0.03 becomes 0.1. The cubic gives NaN after an infinite
        // trial, hence the negated comparison.
        if (!(next > 0.1f * lambda)) next = 0.1f * lambda;  // also catches NaN
        lambda = next;
    }
}

}  // namespace

ENewtonResult SolveNewton(const NewtonSystem& system, Eigen::VectorXf& x, CMessageSink& sink,
                          const CNewtonSettings& s, int* iterations) {
    const Eigen::Index n = x.size();
    if (iterations) *iterations = 0;
    Eigen::VectorXf fvec(n);
    system(x, fvec);
    if (AnyNaN(fvec)) {
        x.setZero();
        return ENewtonResult::NotANumber;
    }
    float f = HalfSquares(fvec);
    if (fvec.cwiseAbs().maxCoeff() < s.startTolerance) return ENewtonResult::Converged;
    // The limit is fixed from the start point and not updated later. For three unknowns and |x| =
    // 1 it is 0.5 x 3 = 1.5.
    const float maxStep = s.maxStepFactor * std::max(x.norm(), static_cast<float>(n));
    Eigen::MatrixXf J;
    Eigen::VectorXf p(n), g(n), xNew(n);
    for (int it = 1; it <= s.maxIterations; ++it) {
        if (iterations) *iterations = it;
        Jacobian(system, x, fvec, s.jacobianStep, J);
        // Gradient of the half sum of squares at x; it supplies the slope for the search and the
        // fallback direction.
        g = J.transpose() * fvec;
        bool zeroRow = false;
        // A row of zeros means a residual that reacts to no unknown, which would give a zero
        // pivot. Other singular matrices are noticed only by a solution that is not finite.
        for (Eigen::Index i = 0; i < n && !zeroRow; ++i) zeroRow = (J.row(i).array() == 0.0f).all();
        if (zeroRow) {
            sink.Warn("Error: Singular matrix in routine ludcmp");
            p = -g;  // no Newton direction: go down the gradient instead
        } else {
            p = J.partialPivLu().solve(-fvec);
            if (!p.allFinite()) p = -g;
        }
        const float fOld = f;
        const ESearch search = LineSearch(system, x, fOld, g, p, maxStep, s, xNew, fvec, f, sink);
        if (AnyNaN(fvec)) {
            x.setZero();
            return ENewtonResult::NotANumber;
        }
        // Measured before x is overwritten. Dividing by at least 1 makes the change absolute for
        // small unknowns and relative for large ones.
        float change = 0.0f;
        for (Eigen::Index i = 0; i < n; ++i)
            change = std::max(change, std::fabs(xNew[i] - x[i]) / std::max(std::fabs(xNew[i]), 1.0f));
        x = xNew;
        if (fvec.cwiseAbs().maxCoeff() < s.residualTolerance) return ENewtonResult::Converged;
        if (search == ESearch::CannotMove) {
            // Stopped: a root only if the gradient vanishes there (else a minimum of f).
            const float den = std::max(f, 0.5f * static_cast<float>(n));
            float test = 0.0f;
            for (Eigen::Index i = 0; i < n; ++i)
                test = std::max(test, std::fabs(g[i]) * std::max(std::fabs(x[i]), 1.0f) / den);
            return test < s.gradientTolerance ? ENewtonResult::Converged : ENewtonResult::Stalled;
        }
        if (change < s.minimumChange) return ENewtonResult::NoChange;
    }
    return ENewtonResult::TooManySteps;
}

}  // namespace sq
