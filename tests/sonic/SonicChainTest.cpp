// The sonic methods one after the other on the synthetic borehole, as a user runs
// them: mode velocity gives Vp, Vs and the Stoneley velocity; mechanical properties
// and the Stoneley inversions take them up.
#include <gtest/gtest.h>

#include <cmath>

#include "base/MessageSink.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/RawDataImport.h"
#include "processing/Method.h"
#include "sonic/VelocityOutputTraces.h"
#include "testing/SyntheticBorehole.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

using KV = std::vector<std::pair<std::string, std::string>>;

CMethodRunOutcome RunNamed(const char* name, CStrataquillDoc& doc, const KV& kv, CRecordingSink& sink) {
    CMethodContext ctx{doc, sink};
    return RunMethodWithText(*FindMethod(name), ctx, kv);
}

CLineTrace* Constant(CStrataquillDoc& doc, const char* name, const char* units, float value) {
    CLineTrace* t = AddOutputLineTrace(doc, name, 0, 10000, units, doc.TraceAt(0));
    for (float d = kSonicTop - 5.0f; d <= kSonicBottom + 5.0f; d += 0.5f) t->AppendSample(d, value);
    return t;
}

// The trace depth of an output sample (outputs lie at the mean offset below it) when
// it is at least 2 m inside its layer; null otherwise.
const CSyntheticLayer* Interior(float outputDepth) {
    const float meanOffset = (kSonicOffsets[0] + kSonicOffsets[1] + kSonicOffsets[2] + kSonicOffsets[3]) / 4.0f;
    const float d = outputDepth - meanOffset;
    const CSyntheticLayer& l = SyntheticLayerAt(d);
    return d >= l.top + 2.0f && d <= l.bottom - 2.0f ? &l : nullptr;
}

TEST(SonicChain, MechanicalPropertiesAndStoneleyInversionsOnTheModeVelocities) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink));
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    Constant(doc, "Fluid Velocity", "m/s", kFluidVelocity);
    Constant(doc, "Fluid Density", "g/cc", 1.0f);
    Constant(doc, "Density", "g/cc", 2.5f);
    KV mode = {{"Borehole Diameter Trace", "Caliper"}, {"Fluid Velocity Trace", "Fluid Velocity"},
               {"TX-RX Depth Offset Units", "Meters"},  {"Probe Diameter", "38.1"},
               {"Probe Diameter Units", "Millimeters"},  {"Maximum Slowness", "984.252"},
               {"New Trace Types", "Velocity Traces"}};
    for (int k = 0; k < kSonicReceivers; ++k) {
        mode.push_back({"Wave Traces " + std::to_string(k + 1), "RX " + std::to_string(k + 1)});
        mode.push_back({"TX-RX Offset " + std::to_string(k + 1), std::to_string(kSonicOffsets[k])});
    }
    ASSERT_EQ(RunNamed("mode-velocity", doc, mode, sink).status, CMethodRunOutcome::Status::Ok);
    FindLineTrace(doc, "Vs")->name = "Vs mode";  // the inversion adds its own "Vs"

    // Mechanical properties against the layers' own ratios.
    KV mech = {{"Compressional Velocity Trace (Vp)", "Vp"}, {"Shear Velocity Trace (Vs)", "Vs mode"},
               {"Formation Density Trace", "Density"}};
    ASSERT_EQ(RunNamed("mechanical-properties", doc, mech, sink).status, CMethodRunOutcome::Status::Ok);
    const CLineTrace* ratio = FindLineTrace(doc, "Vp/Vs");
    const CLineTrace* poisson = FindLineTrace(doc, "Poisson's Ratio");
    const CLineTrace* mu = FindLineTrace(doc, "Shear Modulus - Mu");
    ASSERT_TRUE(ratio && poisson && mu);
    int checked = 0;
    for (size_t i = 0; i < ratio->SampleCount(); ++i) {
        const CSyntheticLayer* l = Interior(ratio->depths[i]);
        if (!l) continue;
        ++checked;
        const double r = double(l->sSlowness) / l->pSlowness;  // Vp / Vs
        const double vs = 1e6 / l->sSlowness;
        EXPECT_NEAR(ratio->values[i], r, 0.03 * r) << ratio->depths[i];
        EXPECT_NEAR(poisson->values[i], 0.5 * (r * r - 2.0) / (r * r - 1.0), 0.02) << ratio->depths[i];
        EXPECT_NEAR(mu->values[i], 2.5 * vs * vs * 1e-6, 0.05 * 2.5 * vs * vs * 1e-6) << ratio->depths[i];
    }
    EXPECT_GT(checked, 150);

    // The Stoneley inversions: the density for which the model gives the picked
    // Stoneley velocity at the picked shear velocity, then the shear velocity for that
    // density, which must come back. (The generator sets the Stoneley slowness of each
    // layer on its own: the sandstone's needs 3.2 to 3.8 g/cc, the shale's more than the
    // solver's 4 g/cc, so the round trip is checked in the sandstone.)
    KV density = {{"Compressional Velocity Trace", "Vp"},       {"Shear Velocity Trace", "Vs mode"},
                  {"Fluid Density Trace", "Fluid Density"},     {"Fluid Velocity Trace", "Fluid Velocity"},
                  {"Stoneley Velocity Trace", "Vst"},           {"Borehole Diameter Trace", "Caliper"},
                  {"TX Frequency (KHz)", "5000"}};
    ASSERT_EQ(RunNamed("density", doc, density, sink).status, CMethodRunOutcome::Status::Ok);
    FindLineTrace(doc, "Density")->name = "Density given";
    KV shear = {{"Compressional Velocity Trace", "Vp"},   {"Fluid Density Trace", "Fluid Density"},
                {"Formation Density Trace", "Density"},   {"Fluid Velocity Trace", "Fluid Velocity"},
                {"Stoneley Velocity Trace", "Vst"},       {"Borehole Diameter Trace", "Caliper"},
                {"TX Frequency (Hz)", "5000"}};
    ASSERT_EQ(RunNamed("shear-velocity", doc, shear, sink).status, CMethodRunOutcome::Status::Ok);
    const CLineTrace* rho = FindLineTrace(doc, "Density");
    const CLineTrace* vs = FindLineTrace(doc, "Vs");
    ASSERT_TRUE(rho && vs);
    int sandstone = 0;
    for (size_t i = 0; i < vs->SampleCount(); ++i) {
        const CSyntheticLayer* l = Interior(vs->depths[i]);
        if (!l || std::string(l->lithology) != "sandstone") continue;
        ++sandstone;
        EXPECT_GT(rho->values[i], 2.8f) << vs->depths[i];
        EXPECT_LT(rho->values[i], 3.95f) << vs->depths[i];
        EXPECT_NEAR(vs->values[i], 1e6 / l->sSlowness, 0.03 * 1e6 / l->sSlowness) << vs->depths[i];
    }
    EXPECT_GT(sandstone, 80);
}

}  // namespace
