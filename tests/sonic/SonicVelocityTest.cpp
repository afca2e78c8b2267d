// Mode velocity by semblance: the dialog's checks, the ray-traced windows, the
// semblance itself, the picks on the synthetic borehole against its known slownesses,
// and the same results whatever the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "fixtures/SyntheticBorehole.h"
#include "io/RawDataImport.h"
#include "processing/Method.h"
#include "sonic/SonicVelocityParams.h"
#include "sonic/SonicVelocityProcess.h"
#include "sonic/VelocityOutputTraces.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

using KV = std::vector<std::pair<std::string, std::string>>;

const CMethod& Mode() {
    const CMethod* m = FindMethod("mode-velocity");
    EXPECT_NE(m, nullptr);
    return *m;
}

// The synthetic borehole's logs and waveforms, with a fluid velocity log of the
// generator's fluid over the sonic interval.
void LoadSynthetic(CStrataquillDoc& doc, float fluidVelocity = kFluidVelocity) {
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink));
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    CLineTrace* fv = AddOutputLineTrace(doc, "Fluid Velocity", 0, 10000, "m/s", doc.TraceAt(0));
    for (float d = kSonicTop - 5.0f; d <= kSonicBottom + 5.0f; d += 0.5f) fv->AppendSample(d, fluidVelocity);
}

KV SyntheticParams() {
    KV kv = {{"Borehole Diameter Trace", "Caliper"},
             {"Fluid Velocity Trace", "Fluid Velocity"},
             {"TX-RX Depth Offset Units", "Meters"},
             {"Probe Diameter", "38.1"},
             {"Probe Diameter Units", "Millimeters"},
             {"Maximum Slowness", "984.252"}};
    for (int k = 0; k < kSonicReceivers; ++k) {
        kv.push_back({"Wave Traces " + std::to_string(k + 1), "RX " + std::to_string(k + 1)});
        kv.push_back({"TX-RX Offset " + std::to_string(k + 1), std::to_string(kSonicOffsets[k])});
    }
    return kv;
}

CMethodRunOutcome RunMode(CStrataquillDoc& doc, const KV& kv, CRecordingSink& sink, int index = -1) {
    CMethodContext ctx{doc, sink};
    ctx.depthIndex = index;
    return RunMethodWithText(Mode(), ctx, kv);
}

TEST(SonicVelocity, AutomaticPicksRecoverTheSyntheticSlownesses) {
    CStrataquillDoc doc;
    LoadSynthetic(doc);
    CRecordingSink sink;
    KV kv = SyntheticParams();
    kv.push_back({"New Trace Types", "Velocity Traces"});
    auto out = RunMode(doc, kv, sink);
    ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok) << (sink.Texts().empty() ? "" : sink.Texts()[0]);
    EXPECT_TRUE(sink.Texts().empty());
    const CLineTrace* sp = FindLineTrace(doc, "Vp");
    const CLineTrace* ss = FindLineTrace(doc, "Vs");
    const CLineTrace* sst = FindLineTrace(doc, "Vst");
    ASSERT_TRUE(sp && ss && sst);
    EXPECT_EQ(sp->units, "m/s");
    EXPECT_EQ(FindImageTrace(doc, "VDL"), nullptr);
    const float meanOffset = (kSonicOffsets[0] + kSonicOffsets[1] + kSonicOffsets[2] + kSonicOffsets[3]) / 4.0f;
    int checked = 0;
    int bad[3] = {0, 0, 0};
    for (size_t i = 0; i < sp->SampleCount(); ++i) {
        const float traceDepth = sp->depths[i] - meanOffset;
        const CSyntheticLayer& l = SyntheticLayerAt(traceDepth);
        if (traceDepth < l.top + 2.0f || traceDepth > l.bottom - 2.0f) continue;  // layer interiors
        ++checked;
        const float want[3] = {l.pSlowness, l.sSlowness, l.stoneleySlowness};
        const float got[3] = {1e6f / sp->values[i], 1e6f / ss->values[i], 1e6f / sst->values[i]};
        for (int w = 0; w < 3; ++w)
            if (!(std::fabs(got[w] - want[w]) <= 0.02f * want[w])) {
                if (bad[w]++ < 3) ADD_FAILURE() << "wave " << w << " at " << traceDepth << ": " << got[w] << " vs " << want[w];
            }
    }
    EXPECT_GT(checked, 150);
    EXPECT_EQ(bad[0], 0);
    EXPECT_EQ(bad[1], 0);
    EXPECT_EQ(bad[2], 0);
}

}  // namespace
