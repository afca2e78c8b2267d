/*
 * Evaluates a fixed table of well-log equations along the document's line traces and adds the
 * result as a new trace, solving coefficients from known depth and value pairs where asked. The
 * equation number indexes the table and selects the cases in the evaluating and solving switches,
 * so their numbering must agree. GenerateEquationLog may first call CalibrateEquation, which reads
 * the logs at the known depths, hands them to a closed-form or a Newton solver and stores the
 * coefficients in the input structure. EvaluateEquation then turns each complete set of samples
 * into one value; the Newton solver also uses it to test its solutions.
 */
#include "formation/EquationModel.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <Eigen/LU>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "formation/FormationLogs.h"
#include "formation/NewtonLineSearch.h"
#include "io/TraceSampler.h"

namespace sq {

namespace {

constexpr const char* NA = "N/A";

// A row's position is its equation number, so reordering rows changes which formula runs. The two
// counts must equal the labels that are not N/A, because the loops over logs and coefficients rely
// on them. The last flag sends calibration to SolveIterative and needs a matching case in
// IterativeResidual; a row without it needs one in SolveDirect.
const CEquationInfo kEquations[kEquationCount] = {
    {"Derived log: From linear relationship", {"Source log", NA, NA}, {"m", "b", NA, NA}, "Derived Log", "",
     "Derived log", 1, 2, false},
    {"Shale Volume: From gamma log", {"Nat. Gamma", NA, NA}, {"GRsh", "GRss", NA, NA}, "Shale Volume", "",
     "Shale Volume", 1, 2, false},
    {"Shale Volume: From S.P. log", {"S.P.", NA, NA}, {"SPsh", "SPss", NA, NA}, "Shale Volume", "", "Shale Volume",
     1, 2, false},
    {"Porosity: Archie's law", {"R", "Rw", NA}, {"a", "m", NA, NA}, "Porosity", "P.U.", "Porosity", 2, 2, true},
    {"Porosity: Archie's law for resistive fluids", {"R", "Rw", NA}, {"a", "m", "Cs", NA}, "Porosity", "P.U.",
     "Porosity", 2, 3, true},
    {"Porosity: Archie's law with clay", {"R", "Rw", "Vsh"}, {"a", "m", "Rsh", NA}, "Porosity", "P.U.", "Porosity",
     3, 3, true},
    {"Porosity: Archie's Law with clay and resistive fluids", {"R", "Rw", "Vsh"}, {"a", "m", "Cs", "Rsh"}, "Porosity",
     "P.U.", "Porosity", 3, 4, true},
    {"Porosity: Wylie equation", {"DT", NA, NA}, {"Tf", "Tma", NA, NA}, "Porosity", "P.U.", "Porosity", 1, 2, false},
    {"Porosity: Wylie equation with compaction term", {"DT", NA, NA}, {"DTf", "DTma", "Cp", NA}, "Porosity", "P.U.",
     "Porosity", 1, 3, false},
    {"Porosity: Abreviated Raymer-Hunt equation", {"DT", NA, NA}, {"C", "DTma", NA, NA}, "Porosity", "P.U.",
     "Porosity", 1, 2, false},
    {"Porosity: Raymer-Hunt equation", {"Vp", NA, NA}, {"Vf", "Vma", NA, NA}, "Porosity", "P.U.", "Porosity", 1, 2,
     false},
    {"Porosity: From density log", {"RHOb", NA, NA}, {"RHOf", "RHOma", NA, NA}, "Porosity", "P.U.", "Porosity", 1, 2,
     false},
    {"Porosity: From density log with clay", {"RHOb", "Vsh", NA}, {"RHOf", "RHOma", "RHOsh", NA}, "Porosity", "P.U.",
     "Porosity", 2, 3, false},
    {"Porosity: From neutron porosity with clay", {"PHIn", "Vsh", NA}, {"PHIn,sh", NA, NA, NA}, "Porosity", "P.U.",
     "Porosity", 2, 1, false},
    {"Permeability: Jorgensen equation", {"PHI", NA, NA}, {"m", NA, NA, NA}, "Permeability", "mD", "Permeability", 1,
     1, true},
    {"M: For lithology cross plots", {"RHOb", "DT", NA}, {"RHOf", "DTf", NA, NA}, "M", "", "M", 2, 2, false},
    {"N: For lithology cross plots", {"RHOb", "PHIn", NA}, {"RHOf", "PHIn,f", NA, NA}, "N", "", "N", 2, 2, false},
};

// Indexed by a count less one, so the counts in the table must stay between 1 and 4.
const char* const kCountWords[] = {"One", "Two", "Three", "Four"};

const char* const kCouldNotFind = "Error: Could not find coefficients.  Try different ground truth values.";

// Index (0-based) of the first marked coefficient among the equation's; g when none.
int FirstMarked(const std::array<bool, 4>& marked, int g) {
    for (int k = 0; k < g; ++k)
        if (marked[static_cast<size_t>(k)]) return k;
    // Marks beyond the equation's own coefficients are ignored, so g means that there is nothing
    // to solve.
    return g;
}

}  // namespace

// Null for a number outside the table; callers use that as the test for no equation being
// selected.
const CEquationInfo* EquationInfo(int equation) {
    return equation >= 0 && equation < kEquationCount ? &kEquations[equation] : nullptr;
}

// Without an equation this text and the one from CoefficientsRequiredText read together as one
// sentence: "Generate a new model or" followed by "select an existing model".
std::string LogsRequiredText(int equation) {
    const CEquationInfo* e = EquationInfo(equation);
    if (!e) return "Generate a new model or";
    return std::string(kCountWords[e->logs - 1]) + (e->logs == 1 ? " log required" : " logs required");
}

std::string CoefficientsRequiredText(int equation) {
    const CEquationInfo* e = EquationInfo(equation);
    if (!e) return "select an existing model";
    return std::string(kCountWords[e->coefficients - 1]) +
           (e->coefficients == 1 ? " coefficient must be defined" : " coefficients must be defined");
}

// Solves vp = (1 - p)^2 vma + p vf for p, a quadratic with two roots, and keeps the one between 0
// and 1. With vf 1, vma 5 and vp 1.75, q is 4 and the roots are 0.5 and 1.3, so the result is 0.5.
// When both fit the smaller wins; when neither fits, or q is NaN from a negative radicand, the
// result is 0.
float RaymerHuntPorosity(float vp, float vf, float vma) {
    const float q = std::sqrt(vf * vf - 4.0f * vf * vma + 4.0f * vma * vp);
    const float r1 = (2.0f * vma - vf - q) / (2.0f * vma);
    const float r2 = (2.0f * vma - vf + q) / (2.0f * vma);
    const bool in1 = r1 >= 0.0f && r1 <= 1.0f;  // false for NaN
    const bool in2 = r2 >= 0.0f && r2 <= 1.0f;
    if (in1 && in2) return std::min(r1, r2);
    if (in1) return r1;
    if (in2) return r2;
    return 0.0f;
}

// The caller must have replaced missing logs beforehand, since nulls are not tested here. Unused
// entries of L and c are not read by the chosen case. Inputs outside a formula's domain give NaN
// or infinity, which Reproduces rejects during calibration.
float EvaluateEquation(int equation, const std::array<float, 3>& L, const std::array<float, 4>& c) {
    const float L1 = L[0], L2 = L[1], L3 = L[2];
    const float c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3];
    switch (equation) {
    case 0: return c1 * L1 + c2;
    case 1:
    case 2:
    // Linear position between two end values: with c1 120 and c2 20, a log value of 70 gives 50 /
    // 100 = 0.5. Equal end values divide by zero.
    case 7: return (L1 - c2) / (c1 - c2);
    // The exponent c2 is entered as a negative number: L1 25, L2 1, c1 1 and c2 -2 give 25^(-0.5)
    // = 0.2. StartValues follows the same sign.
    case 3: return std::pow(L1 / (c1 * L2), 1.0f / c2);
    case 4: return std::pow(-L1 / (c1 * c3 * L1 * std::pow(L2, 0.8f) - c1 * L2), 1.0f / c2);
    case 5: {
        // N factors into c1 L2 (1 - L3)(c3 - L1 L3). With L3 at 0 the quotient is c1 L2 / L1 and
        // the result equals that of case 3.
        const float N = c1 * L2 * (L1 * L3 * L3 - L1 * L3 - c3 * L3 + c3);
        const float D = L1 * c3;
        return std::pow(N / D, -1.0f / c2);
    }
    case 6: {
        // Case 5 with c4 in the place of its c3, less a term in c3 that vanishes when c3 is 0.
        const float N = c1 * L2 * (L1 * L3 * L3 - L1 * L3 - c4 * L3 + c4) - c1 * c3 * c4 * L1 * std::pow(L2, 0.8f);
        const float D = L1 * c4;
        return std::pow(N / D, -1.0f / c2);
    }
    case 8: return (L1 - c2) / (c1 - c2) / c3;
    case 9: return c1 * (L1 - c2) / L1;
    case 10: return RaymerHuntPorosity(L1, c1, c2);
    case 11: return (c2 - L1) / (c2 - c1);
    // The first term is case 11; the second takes off the share of L2. With c1 1, c2 2.6, c3 2.4,
    // L1 2.2 and L2 0.5 this is 0.25 - 0.0625 = 0.1875.
    case 12: return (c2 - L1) / (c2 - c1) - L2 * (c2 - c3) / (c2 - c1);
    case 13: return L1 - L2 * c1;
    case 14: return 182800.0f * std::pow(std::pow(L1, 2.0f - c1) / ((1.0f - L1) * (1.0f - L1)), 1.1f);
    case 15:
    case 16: return (c2 - L2) / (L1 - c1);
    default: return NullValue;
    }
}

// Keeps the marks a run that reaches the last slot, so the first marked index alone describes
// which coefficients are solved. From no marks, setting index 1 marks 1, 2 and 3; clearing index 2
// then leaves only 3. An index outside 0 to 3 changes nothing.
void SetCalculateMark(std::array<bool, 4>& marked, int k, bool on) {
    if (k < 0 || k > 3) return;
    if (on)
        for (int j = k; j < 4; ++j) marked[static_cast<size_t>(j)] = true;
    else
        for (int j = 0; j <= k; ++j) marked[static_cast<size_t>(j)] = false;
}

bool CalibrationRequested(const CEquationModelInput& in) {
    const CEquationInfo* e = EquationInfo(in.equation);
    if (!e) return false;
    if (in.marked[2]) return true;
    return FirstMarked(in.marked, e->coefficients) < e->coefficients;
}

namespace {

// Direct solution of the marked coefficients c[k0..g-1] from points G/L (n points).
bool SolveDirect(int eq, int k0, const std::vector<float>& G, const std::vector<std::array<float, 3>>& L,
                 std::array<float, 4>& c) {
    // The unknowns run from k0 to the end, so m1 means that both leading coefficients are wanted
    // and m2 that the second is. Where c[1] is computed from c[0], c[0] must be set first; if it
    // is not marked, the user's value is used.
    const bool m1 = k0 == 0, m2 = k0 <= 1;
    // These take the point number from 1, so that the formulas below read as points 1 and 2. Point
    // 2 exists only when at least two coefficients are solved.
    auto L1 = [&](int k) { return L[static_cast<size_t>(k - 1)][0]; };
    auto L2 = [&](int k) { return L[static_cast<size_t>(k - 1)][1]; };
    auto Gk = [&](int k) { return G[static_cast<size_t>(k - 1)]; };
    switch (eq) {
    case 0:
        // Slope and then intercept: points (10, 1) and (30, 5) give 4 / 20 = 0.2 and 1 - 0.2 x 10
        // = -1. Equal log values divide by zero, which the caller catches with its finite test.
        if (m1) c[0] = (Gk(2) - Gk(1)) / (L1(2) - L1(1));
        if (m2) c[1] = Gk(1) - c[0] * L1(1);
        return true;
    case 1:
    case 2:
    case 7:
    case 11:
        // The density form (c2 - L) / (c2 - c1) is (L - c2) / (c1 - c2) as well.
        if (m1) {
            // Writing L = c2 + G (c1 - c2) for both points and eliminating the difference leaves P
            // = c2 (G1 - G2). With G 0 at L 20 and G 1 at L 120, P is -20, c2 is 20 and c1 is 120.
            const float P = Gk(1) * L1(2) - Gk(2) * L1(1);
            c[1] = P / (Gk(1) - Gk(2));
            c[0] = (P + L1(1) - L1(2)) / (Gk(1) - Gk(2));
        } else if (m2) {
            c[1] = (L1(1) - Gk(1) * c[0]) / (1.0f - Gk(1));
        }
        return true;
    case 8:
        if (k0 == 2) {
            c[2] = (L1(1) - c[1]) / (Gk(1) * (c[0] - c[1]));
        } else if (k0 == 1) {
            // Comes from eliminating c2 between the two points, with c1 known. It has to precede
            // the next line, which uses the new c3.
            c[2] = (L1(2) - L1(1)) / (Gk(2) * c[0] - Gk(1) * c[0] + Gk(1) * L1(2) - Gk(2) * L1(1));
            c[1] = (L1(1) - c[0] * Gk(1) * c[2]) / (1.0f - Gk(1) * c[2]);
        } else {
            // The log depends on two combinations of the three coefficients only
            // (c2 and c3 x (c1 - c2)): three unknowns have no single solution.
            return false;
        }
        return true;
    case 9:
        if (m1) {
            // Multiplied by L, the equation becomes G L = c1 L - c1 c2, a straight line in L, so
            // c1 is its slope through the two points.
            c[0] = (L1(1) * Gk(1) - L1(2) * Gk(2)) / (L1(1) - L1(2));
            c[1] = L1(1) * L1(2) * (Gk(2) - Gk(1)) / (L1(2) * Gk(2) - L1(1) * Gk(1));
        } else if (m2) {
            c[1] = (c[0] - Gk(1)) * L1(1) / c[0];
        }
        return true;
    case 10:
        if (m1) {
            const float g1 = Gk(1), g2 = Gk(2);
            // Eliminates c2 from L = (1 - G)^2 c2 + G c1 taken at both points; the products of g1
            // and g2 cancel in the denominator. c2 then follows from point 1 alone.
            c[0] = (L1(2) * (1.0f + g1 * g1) + 2.0f * g2 * L1(1) - L1(1) * (1.0f + g2 * g2) - 2.0f * L1(2) * g1) /
                   (g2 * (1.0f + g1 * g1) - g1 - g1 * g2 * g2);
        }
        if (m2) c[1] = (L1(1) - c[0] * Gk(1)) / ((1.0f - Gk(1)) * (1.0f - Gk(1)));
        return true;
    case 12: {
        // Gk (c2 - c1) = c2 - L1 - L2 (c2 - c3), linear in the coefficients:
        // -Gk c1 + (Gk - 1 + L2) c2 - L2 c3 = -L1.
        const int n = 3 - k0;
        Eigen::MatrixXf A(n, n);
        Eigen::VectorXf b(n);
        for (int k = 1; k <= n; ++k) {
            const float row[3] = {-Gk(k), Gk(k) - 1.0f + L2(k), -L2(k)};
            float rhs = -L1(k);
            // Coefficients that are not marked are known, so their terms move to the right-hand
            // side and the matrix keeps only the unknown columns.
            for (int j = 0; j < k0; ++j) rhs -= row[j] * c[static_cast<size_t>(j)];
            for (int j = k0; j < 3; ++j) A(k - 1, j - k0) = row[j];
            b[k - 1] = rhs;
        }
        Eigen::FullPivLU<Eigen::MatrixXf> lu(A);
        // Points that do not give independent equations cannot fix the unknowns; the marked
        // coefficients are then set to zero and the solve fails.
        if (!lu.isInvertible()) {
            for (int j = k0; j < 3; ++j) c[static_cast<size_t>(j)] = 0.0f;
            return false;
        }
        const Eigen::VectorXf x = lu.solve(b);
        for (int j = k0; j < 3; ++j) c[static_cast<size_t>(j)] = x[j - k0];
        return true;
    }
    case 13:
        // With no second log value at the point the coefficient drops out of the equation, so any
        // value would fit and none can be found.
        if (L2(1) == 0.0f) {
            c[0] = 0.0f;
            return false;
        }
        c[0] = (L1(1) - Gk(1)) / L2(1);
        return true;
    case 15:
    case 16:
        // Both points must give the same c2 = G (L1 - c1) + L2; equating the two and solving for
        // c1 gives this line.
        if (m1) c[0] = (L2(2) + Gk(2) * L1(2) - L2(1) - Gk(1) * L1(1)) / (Gk(2) - Gk(1));
        if (m2) c[1] = Gk(1) * L1(1) - Gk(1) * c[0] + L2(1);
        return true;
    default: return false;
    }
}

// Residual of point k in conductivity form, coefficients c.
float IterativeResidual(int eq, float G, const std::array<float, 3>& L, const std::array<float, 4>& c) {
    // Each case is EvaluateEquation rearranged to be zero at the known result, without taking the
    // root 1 / c2. A formula changed in one place must be changed in the other, or Reproduces will
    // turn down the solutions.
    switch (eq) {
    case 3: return L[0] / (L[1] * c[0]) - std::pow(G, c[1]);
    case 4: return L[1] / L[0] - c[2] * std::pow(L[1], 0.8f) - 1.0f / (c[0] * std::pow(G, c[1]));
    case 5: return std::pow(G, -c[1]) / ((1.0f - L[2]) * L[1] * c[0]) + L[2] / c[2] - 1.0f / L[0];
    case 6:
        return (std::pow(G, -c[1]) / c[0] + c[2] * std::pow(L[1], 0.8f)) / ((1.0f - L[2]) * L[1]) + L[2] / c[3] -
               1.0f / L[0];
    case 14:
        return 182800.0f * std::pow(std::pow(L[0], 2.0f - c[0]) / ((1.0f - L[0]) * (1.0f - L[0])), 1.1f) - G;
    default: return 0.0f;
    }
}

// The starting values of coefficient j (0-based) of an iterative equation.
std::vector<float> StartValues(int eq, int j) {
    // The single coefficient of this equation is an exponent, so it starts from the negative
    // values that the others use for their second coefficient.
    if (eq == 14) return {-1.0f, -2.0f, -3.0f};
    switch (j) {
    case 0: return {0.5f, 1.0f, 1.5f};
    case 1: return {-1.0f, -2.0f, -3.0f};
    case 2: return eq == 5 ? std::vector<float>{2.0f, 4.0f, 6.0f} : std::vector<float>{0.1f, 0.2f, 0.3f};
    default: return {2.0f, 4.0f, 6.0f};
    }
}

// True when the coefficients give every known result back (single precision allows
// about a thousandth of the value).
bool Reproduces(int eq, const std::vector<float>& G, const std::vector<std::array<float, 3>>& L,
                const std::array<float, 4>& c) {
    for (size_t k = 0; k < G.size(); ++k) {
        const float r = EvaluateEquation(eq, L[k], c);
        // The tolerance is relative with a floor for results near zero: 0.25 may be off by
        // 0.00025, and 0 by 0.000001.
        if (!std::isfinite(r) || std::fabs(r - G[k]) > 1e-3f * std::max(std::fabs(G[k]), 1e-3f)) return false;
    }
    return true;
}

// Solves n unknowns from n points by trying Newton from each set of starting values until one
// passes Reproduces. Needs n of at least 1. On failure c holds the last attempt, not the values
// passed in.
bool SolveIterative(int eq, int k0, int g, const std::vector<float>& G, const std::vector<std::array<float, 3>>& L,
                    std::array<float, 4>& c, CMessageSink& sink) {
    const int n = g - k0;
    const std::array<float, 4> fixed = c;
    auto system = [&](const Eigen::VectorXf& x, Eigen::VectorXf& f) {
        std::array<float, 4> cc = fixed;
        for (int j = 0; j < n; ++j) cc[static_cast<size_t>(k0 + j)] = x[j];
        for (int k = 0; k < n; ++k) f[k] = IterativeResidual(eq, G[static_cast<size_t>(k)], L[static_cast<size_t>(k)], cc);
    };
    // Every combination of the starting values, the earliest coefficient outermost.
    std::vector<std::vector<float>> starts(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) starts[static_cast<size_t>(j)] = StartValues(eq, k0 + j);
    std::vector<size_t> at(static_cast<size_t>(n), 0);
    Eigen::VectorXf x(n);
    for (;;) {
        for (int j = 0; j < n; ++j) x[j] = starts[static_cast<size_t>(j)][at[static_cast<size_t>(j)]];
        const ENewtonResult r = SolveNewton(system, x, sink);
        for (int j = 0; j < n; ++j) c[static_cast<size_t>(k0 + j)] = x[j];
        // Single precision cannot bring residuals of a few hundred (resistivity ratios)
        // below the absolute tolerance: a solve that stops near float precision counts
        // when its coefficients give the ground truth back.
        if (r != ENewtonResult::NotANumber && x.allFinite() && Reproduces(eq, G, L, c)) return true;
        // Counts like an odometer, last coefficient fastest: for two unknowns of equation 3 the
        // starts are (0.5, -1), (0.5, -2), (0.5, -3), (1, -1) and so on. When the first one wraps
        // too, j falls below 0 and all have been tried; four unknowns make 81 starts at most.
        int j = n - 1;
        while (j >= 0 && ++at[static_cast<size_t>(j)] == starts[static_cast<size_t>(j)].size()) at[static_cast<size_t>(j--)] = 0;
        if (j < 0) return false;
    }
}

}  // namespace

// Needs one known point for each marked coefficient, taken from the first n depth and value slots.
// The checks run before any coefficient is touched, so a failed check leaves in.coef as it was.
// With nothing marked the logs are still required, but nothing is solved.
bool CalibrateEquation(const CStrataquillDoc& doc, CEquationModelInput& in, CMessageSink& sink) {
    const CEquationInfo* e = EquationInfo(in.equation);
    if (!e) {
        sink.Warn("Error: No equation selected.");
        sink.Warn(kCouldNotFind);
        return false;
    }
    const int h = e->logs, g = e->coefficients;
    const int k0 = FirstMarked(in.marked, g);
    const int n = g - k0;
    auto fail = [&](const std::string& why) {
        sink.Warn(why);
        sink.Warn(kCouldNotFind);
        return false;
    };
    std::array<const CLineTrace*, 3> logs{};
    for (int j = 0; j < h; ++j) {
        if (in.logNames[static_cast<size_t>(j)].empty()) return fail("Error: Not enough logs selected.");
        logs[static_cast<size_t>(j)] = FindLastLineTrace(doc, in.logNames[static_cast<size_t>(j)]);
        if (!logs[static_cast<size_t>(j)]) return fail("Error: Not enough logs selected.");
    }
    for (int k = 0; k < n; ++k)
        if (!in.depth[static_cast<size_t>(k)] || !in.value[static_cast<size_t>(k)])
            return fail("Error: " + std::to_string(n) + " ground truth points (depth and value) are needed to calculate " +
                        std::to_string(n) + (n == 1 ? " coefficient." : " coefficients."));
    std::vector<float> G(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) G[static_cast<size_t>(k)] = *in.value[static_cast<size_t>(k)];
    // Several closed forms divide by the difference of two known results, so equal values are
    // refused before solving. The comparison is exact; nearly equal values pass.
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (G[static_cast<size_t>(a)] == G[static_cast<size_t>(b)])
                return fail(std::string("Error: ") + e->quantity + " values must be unique.");
    std::vector<std::array<float, 3>> L(static_cast<size_t>(n), {0.0f, 0.0f, 0.0f});
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < h; ++j) {
            const float v = logs[static_cast<size_t>(j)]->ValueAtDepth(*in.depth[static_cast<size_t>(k)]);
            if (IsNull(v)) return fail("Error: Log data not available at all specified depths.");
            L[static_cast<size_t>(k)][static_cast<size_t>(j)] = v;
        }
    bool ok = true;
    if (n > 0) {
        std::array<float, 4> c = in.coef;
        ok = e->iterative ? SolveIterative(in.equation, k0, g, G, L, c, sink) : SolveDirect(in.equation, k0, G, L, c);
        // The closed forms do not test their divisors, so a division by zero is recognised here by
        // its infinite or NaN result.
        for (int j = k0; j < g; ++j) ok = ok && std::isfinite(c[static_cast<size_t>(j)]);
        // Stored even when the solve failed, so after a false return the marked coefficients may
        // hold unusable values.
        in.coef = c;
    }
    for (int j = g; j < 4; ++j) in.coef[static_cast<size_t>(j)] = 0.0f;
    if (!ok) sink.Warn(kCouldNotFind);
    return ok;
}

// The new log takes its depths from the first selected log; the others are sampled there.
// Calibration may change in.coef before the evaluation. On any failure the document gets no new
// trace.
bool GenerateEquationLog(CStrataquillDoc& doc, CEquationModelInput& in, CMessageSink& sink, std::string* addedName) {
    const CEquationInfo* e = EquationInfo(in.equation);
    if (!e) {
        sink.Warn("Error: No equation selected.");
        sink.Warn("Error: Not enough logs selected.");
        return false;
    }
    const int h = e->logs;
    std::array<const CLineTrace*, 3> logs{};
    for (int j = 0; j < h; ++j) {
        const std::string& name = in.logNames[static_cast<size_t>(j)];
        logs[static_cast<size_t>(j)] = name.empty() ? nullptr : FindLastLineTrace(doc, name);
        if (!logs[static_cast<size_t>(j)]) {
            sink.Warn("Error: Not enough logs selected.");
            return false;
        }
    }
    // Marks trigger a calibration here only for equation 0 and equations 3 to 6. The others are
    // evaluated with in.coef as it stands.
    const bool calibrates = in.equation == 0 || (in.equation >= 3 && in.equation <= 6);
    if (calibrates && CalibrationRequested(in) && !CalibrateEquation(doc, in, sink)) return false;

    const CLineTrace& first = *logs[0];
    const size_t count = first.SampleCount();
    std::vector<float> depths(count), results(count);
    std::array<std::optional<CTraceSampler>, 3> samplers;
    for (int j = 1; j < h; ++j) samplers[static_cast<size_t>(j)].emplace(*logs[static_cast<size_t>(j)]);
    size_t complete = 0;
    for (size_t i = 0; i < count; ++i) {
        const float d = first.DepthAt(i);
        std::array<float, 3> L{0.0f, 0.0f, 0.0f};
        bool missing = false;
        for (int j = 0; j < h; ++j) {
            // The first log at its own samples is its value there.
            const float v = j == 0 ? first.ValueAt(i) : samplers[static_cast<size_t>(j)]->ValueAtDepth(d);
            missing = missing || IsNull(v);
            L[static_cast<size_t>(j)] = v;
        }
        depths[i] = d;
        // One missing log is enough to make the output null at this depth, but the sample is kept
        // so that the new log has as many samples as the first.
        results[i] = missing ? NullValue : EvaluateEquation(in.equation, L, in.coef);
        if (!missing) ++complete;
    }
    // An output made only of nulls is not added to the document.
    if (complete == 0) {
        sink.Warn(h == 1 ? "Error: The selected log has no data."
                         : "Error: The selected logs have no samples in common.");
        return false;
    }
    auto t = MakeOutputLog(doc, e->newLogName, e->units);
    t->depths.reserve(count);
    t->values.reserve(count);
    for (size_t i = 0; i < count; ++i) t->AppendSample(ToCanonical(t->verticalUnit, depths[i]), results[i]);
    // Ownership of the new log passes to the document here, so t is empty afterwards and the name
    // is read through the returned pointer.
    CTrace* added = doc.AddTrace(std::move(t), kLineTraceKind, 0);
    if (addedName) *addedName = added->name;
    doc.SetModified();
    doc.UpdateAllViews(0);
    return true;
}

}  // namespace sq
