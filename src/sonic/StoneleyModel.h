#pragma once
// The borehole Stoneley-wave model: a fluid-filled borehole in an elastic formation.
// Its misfit |D| vanishes on the Stoneley-mode dispersion curve; the solvers find the
// formation shear velocity, the formation density, or both (from the Stoneley
// velocities at two frequencies) that make the model reproduce the measured Stoneley
// velocity. All values in SI units (velocities m/s, radius m, frequency Hz); densities
// in g/cc (only their ratio enters).
#include <cstdint>
#include <optional>

namespace sq {

class CMessageSink;

class CStoneleyModel {
public:
    double vp = 0.0;    // formation compressional velocity
    double vs = 0.0;    // formation shear velocity
    double rhoF = 1.0;  // fluid density
    double rho = 2.0;   // formation density
    double vst = 0.0;   // Stoneley velocity
    double r = 0.0;     // borehole radius less the probe's 0.01905 m
    double vf = 0.0;    // fluid velocity
    double f = 0.0;     // frequency
    // Two-frequency inversion: the high and low frequencies with their Stoneley
    // velocities.
    double fHi = 0.0, vstHi = 0.0, fLo = 0.0, vstLo = 0.0;

    // The dispersion function D at the model's state (complex; NaN parts when a
    // Bessel argument is neither real nor purely imaginary or lies outside its domain).
    struct CValue {
        double re = 0.0, im = 0.0;
    };
    CValue Dispersion() const;
    // The misfit m = |D| >= 0 (NaN when D is not a number).
    double Misfit() const;

    // Where a solver stopped.
    enum class EStatus {
        Solved,
        ScanUnbounded,  // the bracketing scan passed its upper end without finding a middle point
        NotANumber,     // the minimiser's result or its misfit is not a number
    };

    // Solves for vs (frequency f, Stoneley velocity vst): sets vs and returns it, or
    // nothing (vs unchanged) when the solution failed.
    std::optional<double> SolveShear(CMessageSink* sink, EStatus* status = nullptr);
    // Solves for rho: sets rho and returns it, or nothing (rho unchanged).
    std::optional<double> SolveDensity(CMessageSink* sink, EStatus* status = nullptr);
    // Solves for rho and vs from (fHi, vstHi) and (fLo, vstLo): rho minimises the
    // difference between the shear velocities that the two frequencies give. True when
    // both were found (rho and vs set; vs is the high-frequency solution of the last
    // trial density).
    bool SolveShearAndDensity(CMessageSink* sink, EStatus* status = nullptr);

    // Misfit evaluations made since construction (for benchmarks and tests).
    mutable int64_t evaluations = 0;

private:
    // The shear solution at the current f and vst; e1 is taken at vs = upper.
    std::optional<double> ShearAt(double upper, CMessageSink* sink, EStatus& status);
};

// The bracketing scan of the solvers: from `start`, x grows in steps of `step` while
// m(x) exceeds both e1 and e2 (the misfits at the two ends of the bracket). Returns the
// first grid point start + k * step (k >= 1) where the scan would stop, or nothing when
// none lies at or below `upper`. The grid is first walked in strides of many steps
// and the stopping point then found by bisection inside the first stride that ends in
// a stopping point, so a scan of 600000 steps costs a few hundred evaluations.
template <class F>
std::optional<double> ScanForBracketMiddle(F&& m, double start, double step, double upper, double e1, double e2);

}  // namespace sq

#include "sonic/StoneleyModelScan.inl"
