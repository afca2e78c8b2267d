#pragma once
// The type-curve tables of the flow plot, written by tools/type-curves.
namespace sq {

// alpha = 1e-5, 1e-4, 1e-3, 0.01, 0.1 (rows of both tables).
extern const double kTypeCurveAlphas[5];
// Slug test (Cooper, Bredehoeft and Papadopulos 1967): H/H0 = F(alpha, beta).
extern const double kSlugBetas[21];
extern const double kSlugF[5][21];
// Pump test (Papadopulos and Cooper 1967): W(u, alpha).
extern const double kPumpUs[29];
extern const double kPumpW[5][29];

}  // namespace sq
