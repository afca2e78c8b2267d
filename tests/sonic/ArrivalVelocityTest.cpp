// First-arrival picks, velocity from arrival times and fluid velocity against known
// onsets and hand-computed values.
#include <gtest/gtest.h>

#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "testing/SyntheticBorehole.h"
#include "io/RawDataImport.h"
#include "processing/Method.h"
#include "sonic/ArrivalVelocityMethod.h"
#include "sonic/VelocityOutputTraces.h"
#include "sonic/WaveformProcess.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

using KV = std::vector<std::pair<std::string, std::string>>;

CMethodRunOutcome RunNamed(const char* name, CStrataquillDoc& doc, const KV& kv, CRecordingSink& sink, int index = -1) {
    CMethodContext ctx{doc, sink};
    ctx.depthIndex = index;
    return RunMethodWithText(*FindMethod(name), ctx, kv);
}

// A waveform at rest (2048) with a ramp that starts at sample 100 and rises 40 per sample.
std::vector<uint16_t> Ramp(bool falling) {
    std::vector<uint16_t> w(300, 2048);
    for (int k = 100; k < 110; ++k) w[size_t(k)] = uint16_t(falling ? 2048 - 40 * (k - 100) : 2048 + 40 * (k - 100));
    for (int k = 110; k < 300; ++k) w[size_t(k)] = w[109];
    return w;
}

TEST(FirstArrival, TangentThroughTheCrossingMeetsTheCentreLineAtTheOnset) {
    // Rising: crossing of 2200 at sample 104 (2208); steepest slope 40 / 4 us; the
    // tangent meets 2048 at (416 - (160 / 10 + 0.5)) / 4 = 99.875 samples.
    auto up = ThresholdPick(Ramp(false), 4.0, 50.0, 2048, 2200);
    ASSERT_TRUE(up.has_value());
    EXPECT_NEAR(*up, 99.875, 1e-9);
    // Falling arrivals mirror it with a threshold below the centre.
    auto down = ThresholdPick(Ramp(true), 4.0, 50.0, 2048, 1900);
    ASSERT_TRUE(down.has_value());
    EXPECT_NEAR(*down, 99.875, 1e-9);
    // A flat waveform has no arrival.
    EXPECT_FALSE(ThresholdPick(std::vector<uint16_t>(300, 2048), 4.0, 50.0, 2048, 2200).has_value());
}

TEST(FirstArrival, SavedPicksFollowTheSyntheticMoveout) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    KV kv;
    for (int k = 1; k <= 4; ++k) kv.push_back({"Threshold (0-4095) " + std::to_string(k), "2100"});
    ASSERT_EQ(RunNamed("first-arrival", doc, kv, sink).status, CMethodRunOutcome::Status::Ok);
    const CLineTrace* t1 = FindLineTrace(doc, "ArrivalTimeRX 1");
    const CLineTrace* t4 = FindLineTrace(doc, "ArrivalTimeRX 4");
    ASSERT_TRUE(t1 && t4);
    EXPECT_EQ(t1->units, "us");
    ASSERT_EQ(t1->SampleCount(), size_t(251));
    for (size_t i : {size_t(50), size_t(200)}) {
        const float d = t1->depths[i];
        const double slowness = (t4->values[i] - t1->values[i]) / (kSonicOffsets[3] - kSonicOffsets[0]);
        EXPECT_NEAR(slowness, SyntheticLayerAt(d).pSlowness, 0.03 * SyntheticLayerAt(d).pSlowness) << d;
        // The tangent pick lies within a quarter period of the onset.
        EXPECT_NEAR(t1->values[i], SyntheticArrival('P', d, 0), 14.0) << d;
    }
}

TEST(FirstArrival, ADocumentWithoutSonicTracesIsRefused) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    EXPECT_EQ(RunNamed("first-arrival", doc, {}, sink).status, CMethodRunOutcome::Status::Failed);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: no sonic traces present."});
    CWaveformProcess p(&doc);
    EXPECT_EQ(p.Process(true), 0);
}

TEST(FirstArrival, EqualThresholdAndCentreOnTheFirstReceiverSwitchesPickingOff) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    KV kv = {{"Threshold (0-4095) 1", "2048"}, {"Save Results", "1"}};
    ASSERT_EQ(RunNamed("first-arrival", doc, kv, sink, 3).status, CMethodRunOutcome::Status::Ok);
    for (const char* n : {"ArrivalTimeRX 1", "ArrivalTimeRX 3"}) EXPECT_TRUE(IsNull(FindLineTrace(doc, n)->values[3]));
}

TEST(ArrivalVelocity, VelocityIsTheOffsetDifferenceOverTheTimeDifference) {
    EXPECT_FLOAT_EQ(ArrivalTimeVelocity(-3, -4, 500, 600), 10000.0f);  // 1 ft in 100 us
    EXPECT_TRUE(IsNull(ArrivalTimeVelocity(-3, -4, 500, 500)));
    EXPECT_TRUE(IsNull(ArrivalTimeVelocity(-3, -4, NullValue, 500)));
    CStrataquillDoc doc;
    CLineTrace* n = AddOutputLineTrace(doc, "near", 0, 1000, "us", nullptr);
    CLineTrace* f = AddOutputLineTrace(doc, "far", 0, 1000, "us", nullptr);
    for (int i = 0; i < 5; ++i) {
        n->AppendSample(100.0f + i, 400.0f);
        f->AppendSample(100.0f + i, 475.0f);
    }
    CRecordingSink sink;
    KV kv = {{"Name of New Velocity Trace", "Vel"}, {"Near Receiver", "near"}, {"Far Receiver", "far"},
             {"TX-RX Offset 1", "0.9"}, {"TX-RX Offset 2", "1.2"}, {"Units", "Meters"}};
    ASSERT_EQ(RunNamed("arrival-velocity", doc, kv, sink).status, CMethodRunOutcome::Status::Ok);
    const CLineTrace* v = FindLineTrace(doc, "Vel");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->units, "m/s");
    EXPECT_FLOAT_EQ(v->depths[0], 101.05f);  // depth + mean offset
    EXPECT_NEAR(v->values[2], 4000.0f, 0.05f);  // 0.3 m in 75 us
    // The checks.
    CRecordingSink refused;
    EXPECT_EQ(RunNamed("arrival-velocity", doc, {{"Near Receiver", "near"}}, refused).status,
              CMethodRunOutcome::Status::Refused);
    EXPECT_EQ(refused.Texts(), (std::vector<std::string>{"Error: you must select two sonic traces.",
                                                         "Error: you must name the output trace."}));
}

TEST(FluidVelocity, InvertsTheRefractedTravelTime) {
    // Formation 4000 m/s, fluid 1500 m/s, annulus 0.05 m, offsets 0.9 and 1.2 m:
    // t = z / V + 2a cos c / Vf with sin c = 0.375: 2a cos c / Vf = 61.8017 us.
    const double lead = 2 * 0.05 * std::sqrt(1 - 0.375 * 0.375) / 1500.0 * 1e6;
    const float t1 = float(0.9 / 4000.0 * 1e6 + lead), t2 = float(1.2 / 4000.0 * 1e6 + lead);
    EXPECT_NEAR(RefractedFluidVelocity(0.9f, 1.2f, t1, t2, 0.05f), 1500.0f, 0.5f);
    EXPECT_TRUE(IsNull(RefractedFluidVelocity(0.9f, 1.2f, t1, t1, 0.05f)));
    EXPECT_TRUE(IsNull(RefractedFluidVelocity(0.9f, 1.2f, t1, t2, -0.01f)));

    CStrataquillDoc doc;
    CLineTrace* a1 = AddOutputLineTrace(doc, "t1", 0, 1000, "us", nullptr);
    CLineTrace* a2 = AddOutputLineTrace(doc, "t2", 0, 1000, "us", nullptr);
    CLineTrace* cal = AddOutputLineTrace(doc, "cal", 0, 1, "m", nullptr);
    for (int i = 0; i < 4; ++i) {
        a1->AppendSample(50.0f + i, t1);
        a2->AppendSample(50.0f + i, i == 3 ? NullValue : t2);
        cal->AppendSample(50.0f + i, i == 2 ? 0.02f : 0.1381f);  // 0.0381 m probe: annulus 0.05 m
    }
    CRecordingSink sink;
    KV kv = {{"Arrival Time Traces 1", "t1"}, {"Arrival Time Traces 2", "t2"},
             {"TX-RX Offset 1", "0.9"},       {"TX-RX Offset 2", "1.2"},
             {"Caliper Trace", "cal"},        {"Units", "Meters"},
             {"Probe Diameter", "38.1"},      {"Probe Diameter Units", "Millimeters"}};
    ASSERT_EQ(RunNamed("fluid-velocity", doc, kv, sink).status, CMethodRunOutcome::Status::Ok);
    const CLineTrace* fv = FindLineTrace(doc, "Fluid Velocity");
    ASSERT_TRUE(fv);
    EXPECT_EQ(fv->units, "m/s");
    EXPECT_NEAR(fv->values[0], 1500.0f, 0.5f);
    EXPECT_TRUE(IsNull(fv->values[2]));  // caliper narrower than the probe
    EXPECT_TRUE(IsNull(fv->values[3]));  // a missing arrival time
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Warning: The caliper is smaller than the probe diameter at 1 "
                                                     "depths; the fluid velocity is missing there."});
    CRecordingSink refused;
    EXPECT_EQ(RunNamed("fluid-velocity", doc, {}, refused).status, CMethodRunOutcome::Status::Refused);
    EXPECT_EQ(refused.Texts(), (std::vector<std::string>{"Error: you must select an arrival trace.",
                                                         "Error: you must select a caliper trace."}));
}

TEST(FluidVelocity, ChainFromTheSyntheticPicksIsLowByTheTangentPickDelayOnly) {
    // The synthetic's wavelets start gently (amplitude growing as the cube of the
    // time since onset), so the steepest tangent meets the centre line a few
    // microseconds after the onset on every receiver. The fluid velocity rests on the
    // absolute time of the near pick, so that common delay lowers it; removing the
    // measured delay gives back the generator's 1500 m/s.
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink));
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    ASSERT_EQ(FindLineTrace(doc, "Caliper")->units, "mm");
    KV picks;
    for (int k = 1; k <= 4; ++k) picks.push_back({"Threshold (0-4095) " + std::to_string(k), "2100"});
    ASSERT_EQ(RunNamed("first-arrival", doc, picks, sink).status, CMethodRunOutcome::Status::Ok);
    KV kv = {{"Arrival Time Traces 1", "ArrivalTimeRX 1"},
             {"Arrival Time Traces 2", "ArrivalTimeRX 4"},
             {"TX-RX Offset 1", "0.9"},
             {"TX-RX Offset 2", "1.8"},
             {"Caliper Trace", "Caliper"},
             {"Units", "Meters"},
             {"Probe Diameter", "1.5"},
             {"Probe Diameter Units", "Inches"}};
    ASSERT_EQ(RunNamed("fluid-velocity", doc, kv, sink).status, CMethodRunOutcome::Status::Ok);
    EXPECT_TRUE(sink.Texts().empty());
    const CLineTrace* t1 = FindLineTrace(doc, "ArrivalTimeRX 1");
    const CLineTrace* t4 = FindLineTrace(doc, "ArrivalTimeRX 4");
    const CLineTrace* fv = FindLineTrace(doc, "Fluid Velocity");
    ASSERT_TRUE(t1 && t4 && fv);
    ASSERT_EQ(fv->SampleCount(), t1->SampleCount());
    double delaySum = 0.0, rawSum = 0.0;
    int n = 0;
    for (size_t i = 0; i < t1->SampleCount(); ++i) {
        const float d = t1->depths[i];
        const double late1 = t1->values[i] - SyntheticArrival('P', d, 0);
        const double late4 = t4->values[i] - SyntheticArrival('P', d, 3);
        // Noise of +-8 on the gentle onset moves single picks by a sample or so.
        EXPECT_GT(late1, 1.0) << d;
        EXPECT_LT(late1, 8.0) << d;
        EXPECT_NEAR(late4, late1, 4.0) << d;
        // The method's annulus is the caliper in millimetres taken to metres.
        EXPECT_NEAR(fv->values[i], RefractedFluidVelocity(0.9f, 1.8f, t1->values[i], t4->values[i], SyntheticAnnulus(d)),
                    0.5f) << d;
        delaySum += 0.5 * (late1 + late4);
        rawSum += fv->values[i];
        ++n;
    }
    const double delay = delaySum / n, raw = rawSum / n;
    double corrected = 0.0;
    for (size_t i = 0; i < t1->SampleCount(); ++i)
        corrected += RefractedFluidVelocity(0.9f, 1.8f, float(t1->values[i] - delay), float(t4->values[i] - delay),
                                            SyntheticAnnulus(t1->depths[i]));
    corrected /= n;
    EXPECT_NEAR(corrected, kFluidVelocity, 0.01 * kFluidVelocity);
    // Measured: a delay of about 4.6 us, the chain about 4.8 % low.
    EXPECT_GT(delay, 3.5);
    EXPECT_LT(delay, 5.5);
    EXPECT_GT(raw, 0.93 * kFluidVelocity);
    EXPECT_LT(raw, 0.97 * kFluidVelocity);
}

}  // namespace
