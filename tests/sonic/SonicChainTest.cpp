// The sonic methods one after the other on the synthetic borehole, as a user runs
// them: mode velocity gives Vp, Vs and the Stoneley velocity; mechanical properties
// and the Stoneley inversions take them up.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// A log of a layer property at every 0.1 m over the sonic interval, at true depth.
template <class F>
CLineTrace* LayerLog(CStrataquillDoc& doc, const char* name, const char* units, F value) {
    CLineTrace* t = AddOutputLineTrace(doc, name, 0, 10000, units, doc.TraceAt(0));
    for (int i = 0; i <= int((kSonicBottom - kSonicTop + 10.0f) / 0.1f); ++i) {
        const float d = kSonicTop - 5.0f + 0.1f * float(i);
        t->AppendSample(d, value(SyntheticLayerAt(d)));
    }
    return t;
}

// Deviations (output / truth - 1) of one bed.
struct CBedDeviation {
    double top = 0.0;
    int count = 0;
    double sum = 0.0, worst = 0.0;
    void Add(double dev) {
        ++count;
        sum += dev;
        if (std::fabs(dev) > std::fabs(worst)) worst = dev;
    }
};

TEST(SonicChain, MechanicalPropertiesAndStoneleyInversionsOnTheModeVelocities) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink));
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    Constant(doc, "Fluid Velocity", "m/s", kFluidVelocity);
    Constant(doc, "Fluid Density", "g/cc", kFluidDensity);
    LayerLog(doc, "Density Log", "g/cc", [](const CSyntheticLayer& l) { return l.density; });
    LayerLog(doc, "Vs True", "m/s", [](const CSyntheticLayer& l) { return 1e6f / l.sSlowness; });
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

    // Mechanical properties against the layers' own ratios and moduli.
    KV mech = {{"Compressional Velocity Trace (Vp)", "Vp"}, {"Shear Velocity Trace (Vs)", "Vs mode"},
               {"Formation Density Trace", "Density Log"}};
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
        const double modulus = l->density * vs * vs * 1e-6;
        EXPECT_NEAR(ratio->values[i], r, 0.03 * r) << ratio->depths[i];
        EXPECT_NEAR(poisson->values[i], 0.5 * (r * r - 2.0) / (r * r - 1.0), 0.02) << ratio->depths[i];
        EXPECT_NEAR(mu->values[i], modulus, 0.05 * modulus) << ratio->depths[i];
    }
    EXPECT_GT(checked, 150);

    // The Stoneley inversions on the picked Stoneley velocity at the wavelet's 5 kHz:
    // the shear velocity given the density log, the density given the true shear
    // velocity.
    KV shear = {{"Compressional Velocity Trace", "Vp"},   {"Fluid Density Trace", "Fluid Density"},
                {"Formation Density Trace", "Density Log"}, {"Fluid Velocity Trace", "Fluid Velocity"},
                {"Stoneley Velocity Trace", "Vst"},       {"Borehole Diameter Trace", "Caliper"},
                {"TX Frequency (Hz)", "5000"}};
    ASSERT_EQ(RunNamed("shear-velocity", doc, shear, sink).status, CMethodRunOutcome::Status::Ok);
    KV density = {{"Compressional Velocity Trace", "Vp"},       {"Shear Velocity Trace", "Vs True"},
                  {"Fluid Density Trace", "Fluid Density"},     {"Fluid Velocity Trace", "Fluid Velocity"},
                  {"Stoneley Velocity Trace", "Vst"},           {"Borehole Diameter Trace", "Caliper"},
                  {"TX Frequency (KHz)", "5000"}};
    ASSERT_EQ(RunNamed("density", doc, density, sink).status, CMethodRunOutcome::Status::Ok);
    EXPECT_TRUE(sink.Texts().empty()) << sink.Texts()[0];
    const CLineTrace* vs = FindLineTrace(doc, "Vs");
    const CLineTrace* rho = FindLineTrace(doc, "Density");
    ASSERT_TRUE(vs && rho);
    ASSERT_EQ(vs->SampleCount(), rho->SampleCount());
    // Tolerances: against the generator's probe-in-hole truth at 5 kHz the inversions'
    // model (an open hole of radius R - 19.05 mm) is off by +2.2 % in Vs and +4.2 % in
    // density in the sandstone, -0.3 % and -1.1 % in the shale (measured by
    // SyntheticStoneley.InversionModelOnTheLayersOwnStoneleySlowness). Mode velocity picks
    // on a grid of 3.34 us/m; half a step (0.24 %) of Stoneley slowness moves the
    // sandstone's Vs by 2.4 % (ten times, in a formation this much faster than the
    // fluid) and its density by 4.8 %. Hence 5 % for Vs and 10 % for density.
    std::vector<CBedDeviation> vsDev, rhoDev;
    for (size_t i = 0; i < vs->SampleCount(); ++i) {
        const CSyntheticLayer* l = Interior(vs->depths[i]);
        if (!l) continue;
        if (vsDev.empty() || vsDev.back().top != l->top) {
            vsDev.push_back({l->top});
            rhoDev.push_back({l->top});
        }
        vsDev.back().Add(vs->values[i] * l->sSlowness * 1e-6 - 1.0);
        rhoDev.back().Add(rho->values[i] / l->density - 1.0);
    }
    ASSERT_EQ(vsDev.size(), 2u);  // the sandstone and the shale below it
    for (size_t b = 0; b < vsDev.size(); ++b) {
        EXPECT_GT(vsDev[b].count, 100) << vsDev[b].top;
        EXPECT_LE(std::fabs(vsDev[b].worst), 0.05) << "Vs in the bed at " << vsDev[b].top << " m: mean "
                                                   << vsDev[b].sum / vsDev[b].count << ", worst " << vsDev[b].worst;
        EXPECT_LE(std::fabs(rhoDev[b].worst), 0.10) << "density in the bed at " << rhoDev[b].top << " m: mean "
                                                     << rhoDev[b].sum / rhoDev[b].count << ", worst "
                                                     << rhoDev[b].worst;
    }
}

}  // namespace
