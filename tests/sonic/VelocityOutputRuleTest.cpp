// Mode velocity writes into its own outputs only: a Vp made by another method stays as
// it was and the picks go to a Vp of their own, which a later run writes again.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(VelocityOutputRule, ModeVelocityKeepsAVpItDidNotMake) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink));
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    CLineTrace* vf = AddOutputLineTrace(doc, "Vf", 0, 10000, "m/s", doc.TraceAt(0));
    for (float d = kSonicTop - 5.0f; d <= kSonicBottom + 5.0f; d += 0.5f) vf->AppendSample(d, kFluidVelocity);
    // Velocity from arrival times made this one.
    CLineTrace* arrival = AddOutputLineTrace(doc, "Vp", 0, 10000, "m/s", doc.TraceAt(0), "arrival-velocity");
    for (float d = kSonicTop; d <= kSonicBottom; d += 0.2f) arrival->AppendSample(d, 4336.9f);
    const std::vector<float> depths = arrival->depths, values = arrival->values;

    std::vector<std::pair<std::string, std::string>> mode = {
        {"Borehole Diameter Trace", "Caliper"}, {"Fluid Velocity Trace", "Vf"}, {"TX-RX Depth Offset Units", "Meters"},
        {"Probe Diameter", "38.1"},  {"Probe Diameter Units", "Millimeters"}, {"Maximum Slowness", "1000"},
        {"New Trace Types", "Velocity Traces"}};
    for (int k = 0; k < kSonicReceivers; ++k) {
        mode.push_back({"Wave Traces " + std::to_string(k + 1), "RX " + std::to_string(k + 1)});
        mode.push_back({"TX-RX Offset " + std::to_string(k + 1), std::to_string(kSonicOffsets[k])});
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        sink.Clear();
        CMethodContext ctx{doc, sink};
        const CMethodRunOutcome out = RunMethodWithText(*FindMethod("mode-velocity"), ctx, mode);
        ASSERT_EQ(out.status, CMethodRunOutcome::Status::Ok);
        EXPECT_EQ(arrival->name, "Vp");
        EXPECT_EQ(arrival->depths, depths);
        EXPECT_EQ(arrival->values, values);
        const auto vp = std::count_if(doc.traces.begin(), doc.traces.end(), [](const auto& t) { return t->name == "Vp 2"; });
        ASSERT_EQ(vp, 1);
        CLineTrace* own = FindLineTrace(doc, "Vp 2");
        EXPECT_EQ(own->producer, "mode-velocity");
        EXPECT_GT(own->SampleCount(), 200u);
        const std::vector<std::string> texts = sink.Texts();
        const std::string note =
            "Note: the trace \"Vp\" was not made by this method and is kept; the results are in \"Vp 2\".";
        // The first run makes "Vp 2" and says so; the second writes into it again.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), note), run == 0 ? 1 : 0);
        const std::vector<std::string>& listed = run == 0 ? out.result.added : out.result.changed;
        EXPECT_NE(std::find(listed.begin(), listed.end(), "Vp 2"), listed.end());
    }
}
