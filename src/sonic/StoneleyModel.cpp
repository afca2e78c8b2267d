/*
 * Finds the formation shear velocity, the density, or both, by minimising the magnitude of a
 * Stoneley dispersion function. Each solver writes trial values straight into the model's fields,
 * takes the misfit at both ends of a bracket, scans for a middle point and starts a Brent search
 * from it. The joint solver nests these searches: a trial density runs up to two shear solutions,
 * one per frequency. Because the fields double as working state, a solver must put its unknown
 * back when it fails.
 */
#include "sonic/StoneleyModel.h"

#include <cmath>
#include <limits>

#include "numerics/BrentMinimum.h"
#include "numerics/ModifiedBessel.h"

namespace sq {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPiSquared = 39.47841760435743;
// Lower end of the shear-velocity bracket, m/s.
constexpr double kShearFloor = 200.0;
constexpr double kShearStep = 0.005;
// The density bracket, g/cc.
constexpr double kDensityLow = 1.0;
constexpr double kDensityHigh = 4.0;
constexpr double kDensityStep = 0.001;
// Brent's tolerance: 2^-10, about 0.001 relative.
constexpr int kToleranceBits = 11;
constexpr int kMaxIterations = 100;

// The principal square root of a real number: a negative radicand gives a positive
// imaginary root.
Complex RealRoot(double x) { return x >= 0.0 ? Complex{std::sqrt(x), 0.0} : Complex{0.0, std::sqrt(-x)}; }

}  // namespace

CStoneleyModel::CValue CStoneleyModel::Dispersion() const {
    ++evaluations;
    const double w2 = f * f * kFourPiSquared;
    const double w = kTwoPi * f;
    const double k = w / vst;
    // a / w2 reduces to 2 * vs^2 / vst^2, whatever the frequency: vs = 2000 and vst = 1400 give
    // about 4.08.
    const double a = 2.0 * k * k * vs * vs;
    const double slowSt = 1.0 / (vst * vst);
    // Each of these three is real while vst is below the velocity concerned and purely imaginary
    // once vst exceeds it, so the Bessel arguments F, P and S lie on one of the two axes.
    const Complex kf = w * RealRoot(slowSt - 1.0 / (vf * vf));
    const Complex kp = w * RealRoot(slowSt - 1.0 / (vp * vp));
    const Complex ks = w * RealRoot(slowSt - 1.0 / (vs * vs));
    const Complex F = kf * r, P = kp * r, S = ks * r;
    const Complex k1p = BesselK1(P);
    const Complex fluid = rhoF * BesselI0(F) * (w2 / (a - w2)) * kp * k1p;
    const Complex solid = rho * kf * BesselI1(F) *
                          (((a - w2) / w2) * BesselK0(P) +
                           (2.0 * vs * vs / (w2 - a)) * kp * ks * k1p * ((a / w2) * BesselK0(S) / BesselK1(S) + 1.0 / S));
    const Complex d = fluid + solid;
    return {d.real(), d.imag()};
}

double CStoneleyModel::Misfit() const {
    const CValue d = Dispersion();
    // |D| as the larger part times sqrt(1 + (smaller/larger)^2), which std::hypot gives.
    return std::hypot(d.re, d.im);
}

// Leaves vs at whichever trial was evaluated last, not at the solution, so the caller has to set
// vs afterwards. upper limits only the scan; the minimiser may go on to vp.
std::optional<double> CStoneleyModel::ShearAt(double upper, CMessageSink* sink, EStatus& status) {
    auto misfitAt = [this](double x) {
        vs = x;
        return Misfit();
    };
    const double e1 = misfitAt(upper);
    const double e2 = misfitAt(kShearFloor);
    // With upper = 3200 the grid from 200 in steps of 0.005 has 600000 points, which is why the
    // scan strides instead of visiting each one.
    const std::optional<double> middle = ScanForBracketMiddle(misfitAt, kShearFloor, kShearStep, upper, e1, e2);
    if (!middle) {
        status = EStatus::ScanUnbounded;
        return std::nullopt;
    }
    // Below the middle point every scanned misfit exceeded both end values, so the
    // search runs from the middle point up to the bracket's upper end (vp).
    const CBrentResult b = BrentMinimumFrom([&](float x) { return static_cast<float>(misfitAt(x)); },
                                            static_cast<float>(*middle), static_cast<float>(vp), kToleranceBits,
                                            kMaxIterations, sink);
    if (std::isnan(b.x) || std::isnan(b.fx)) {
        status = EStatus::NotANumber;
        return std::nullopt;
    }
    status = EStatus::Solved;
    return static_cast<double>(b.x);
}

std::optional<double> CStoneleyModel::SolveShear(CMessageSink* sink, EStatus* status) {
    EStatus st = EStatus::Solved;
    const double before = vs;
    std::optional<double> v = ShearAt(0.8 * vp, sink, st);
    // Needed on both paths, since the trials have overwritten vs: the solution goes in, or the
    // value from before the call comes back.
    vs = v ? *v : before;
    if (status) *status = st;
    return v;
}

std::optional<double> CStoneleyModel::SolveDensity(CMessageSink* sink, EStatus* status) {
    const double before = rho;
    auto misfitAt = [this](double x) {
        rho = x;
        return Misfit();
    };
    // The misfit at the upper end is e1 and at the lower end e2, as in ShearAt. The density grid
    // is far shorter: 3000 steps of 0.001 from 1 to 4.
    const double e1 = misfitAt(kDensityHigh);
    const double e2 = misfitAt(kDensityLow);
    EStatus st = EStatus::Solved;
    std::optional<double> result;
    const std::optional<double> middle =
        ScanForBracketMiddle(misfitAt, kDensityLow, kDensityStep, kDensityHigh, e1, e2);
    if (!middle) {
        st = EStatus::ScanUnbounded;
    } else {
        const CBrentResult b = BrentMinimumFrom([&](float x) { return static_cast<float>(misfitAt(x)); },
                                                static_cast<float>(*middle), static_cast<float>(kDensityHigh),
                                                kToleranceBits, kMaxIterations, sink);
        if (std::isnan(b.x) || std::isnan(b.fx)) st = EStatus::NotANumber;
        else result = static_cast<double>(b.x);
    }
    rho = result ? *result : before;
    if (status) *status = st;
    return result;
}

bool CStoneleyModel::SolveShearAndDensity(CMessageSink* sink, EStatus* status) {
    const double rhoBefore = rho, vsBefore = vs;
    auto fail = [&](EStatus st) {
        rho = rhoBefore;
        vs = vsBefore;
        if (status) *status = st;
        return false;
    };
    // The starting state; the density scan only gives the middle of the bracket.
    vs = 0.625 * vp;
    // A nominal velocity serves for this scan; the measured vstHi and vstLo first enter in the
    // trial densities below.
    vst = 0.85 * vf;
    f = fHi;
    auto misfitAt = [this](double x) {
        rho = x;
        return Misfit();
    };
    const double e1 = misfitAt(kDensityHigh);
    const double e2 = misfitAt(kDensityLow);
    const std::optional<double> middle =
        ScanForBracketMiddle(misfitAt, kDensityLow, kDensityStep, kDensityHigh, e1, e2);
    if (!middle) return fail(EStatus::ScanUnbounded);

    EStatus inner = EStatus::Solved;
    // One trial density: solves vs for the high pair, then for the low pair, and returns how far
    // apart they are. f and vst are working inputs here and, unlike rho and vs, are not put back
    // by fail.
    auto difference = [&](float trialRho) -> float {
        rho = trialRho;
        f = fHi;
        vst = vstHi;
        vs = vp;
        EStatus st = EStatus::Solved;
        const std::optional<double> hi = ShearAt(vp, sink, st);
        if (!hi) {
            // The minimiser sees a failure only as NaN, so the first cause is kept here for the
            // status.
            if (inner == EStatus::Solved) inner = st;
            return std::numeric_limits<float>::quiet_NaN();
        }
        f = fLo;
        vst = vstLo;
        vs = vp;
        const std::optional<double> lo = ShearAt(vp, sink, st);
        if (!lo) {
            if (inner == EStatus::Solved) inner = st;
            return std::numeric_limits<float>::quiet_NaN();
        }
        // The low-frequency search has overwritten vs; the high-frequency solution is what the
        // caller gets.
        vs = *hi;
        return static_cast<float>(std::fabs(*hi - *lo));
    };
    const CBrentResult b = BrentMinimumFrom(difference, static_cast<float>(*middle),
                                            static_cast<float>(kDensityHigh), kToleranceBits, kMaxIterations, sink);
    // Tested before the NaN check so that a failed inner solve reports its own status and not just
    // NotANumber.
    if (inner != EStatus::Solved) return fail(inner);
    if (std::isnan(b.x) || std::isnan(b.fx) || std::isnan(vs)) return fail(EStatus::NotANumber);
    rho = b.x;
    if (status) *status = EStatus::Solved;
    return true;
}

}  // namespace sq
