#pragma once
// Elastic moduli and ratios of a formation from its compressional and shear velocities
// (m/s) and its density (g/cc).
namespace sq {

struct CMechanicalProperties {
    double bulkModulus = 0;   // GPa
    double lambda = 0;        // GPa
    double shearModulus = 0;  // GPa (mu)
    double muOverLambda = 0;
    double rhoOverLambda = 0;  // us^2/m^2
    double rhoOverMu = 0;      // us^2/m^2
    double poissonsRatio = 0;
    double vpOverVs = 0;
    double youngsModulus = 0;  // GPa
};

// Values that are not finite (equal velocities, Vp^2 = 2 Vs^2, a zero velocity) come
// out as infinity or NaN; the method stores them as missing values.
CMechanicalProperties ComputeMechanicalProperties(double vp, double vs, double rho);

// Whether velocities (m/s) and a density (g/cc) can belong to an elastic rock: both
// velocities above zero with Vp^2 > 4/3 Vs^2 (positive shear and bulk moduli), and a
// density above zero. Outside that the moduli come out negative or without meaning
// (Young's modulus of thousands of GPa below zero where Vp is close to Vs), and the
// method stores them as missing values.
enum class EElasticInputs { Physical, BadVelocities, BadDensity };
EElasticInputs CheckElasticInputs(double vp, double vs, double rho);

}  // namespace sq
