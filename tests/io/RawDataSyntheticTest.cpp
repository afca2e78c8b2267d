// The synthetic borehole of examples/: its files import, and the imported data carry
// the truth the generator put in (the known answers later methods are checked against).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "testing/SyntheticBorehole.h"
#include "io/LasImport.h"
#include "io/RawDataImport.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

// Depth is read back from the imported trace and fed to the generator again, so the exact float
// comparisons below hold only if the import leaves both depths and values unchanged.
TEST(RawDataSynthetic, BoreholeLogsImportWithTheirGeneratedValues) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticBoreholeFile().Bytes(), "synthetic-borehole.rd", sink));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(doc.TraceCount(), 5u);
    // One index serves all five traces, so the logs must share a depth grid of more than 3000
    // samples. The three picks cover the first sample and two deeper ones.
    for (size_t i : {size_t(0), size_t(1234), size_t(3000)}) {
        const float depth = doc.TraceAt(0)->depths[i];
        const CSyntheticLogs want = SyntheticLogsAt(depth);
        const float got[5] = {dynamic_cast<CLineTrace*>(doc.TraceAt(0))->values[i],
                              dynamic_cast<CLineTrace*>(doc.TraceAt(1))->values[i],
                              dynamic_cast<CLineTrace*>(doc.TraceAt(2))->values[i],
                              dynamic_cast<CLineTrace*>(doc.TraceAt(3))->values[i],
                              dynamic_cast<CLineTrace*>(doc.TraceAt(4))->values[i]};
        EXPECT_EQ(got[0], want.gamma);
        EXPECT_EQ(got[1], want.resistivity);
        EXPECT_EQ(got[2], want.caliper);
        EXPECT_EQ(got[3], want.temperature);
        EXPECT_EQ(got[4], want.fluidResistivity);
    }
    // Layer contrasts survive: shale is hot and conductive, limestone clean and resistive.
    auto& gr = *dynamic_cast<CLineTrace*>(doc.TraceAt(0));
    EXPECT_GT(gr.ValueAtDepth(60.0f), 100.0f);
    EXPECT_LT(gr.ValueAtDepth(190.0f), 30.0f);
}

// Time of the first sample that leaves zero amplitude by more than a threshold.
double Onset(const CSonicTrace& t, size_t sample, double from) {
    const auto& w = t.vectors[sample];
    for (size_t k = 0; k < w.size(); ++k) {
        const double time = t.SampleTime(k, w.size());
        // Sample value 2047 counts as zero amplitude. The conversion to int lets the difference go
        // negative, so swings both ways count: 2027 to 2067 is still quiet, while 2026 or 2068 is
        // an onset.
        if (time >= from && std::abs(int(w[k]) - 2047) > 20) return time;
    }
    // A found time is at least `from`, and the callers pass 0.0, so -1 cannot be mistaken for an
    // arrival.
    return -1.0;
}

// Picks the P onset at receivers 1 and 4 at the same depth, checks each against the generator's
// arrival time, then derives the layer's slowness from the difference.
TEST(RawDataSynthetic, WaveformsCarryPArrivalsWithTheTrueMoveout) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticFullWaveformFile().Bytes(), "synthetic-fws.rd", sink));
    ASSERT_EQ(doc.TraceCount(), size_t(kSonicReceivers));
    auto& rx1 = *dynamic_cast<CSonicTrace*>(doc.TraceAt(0));
    auto& rx4 = *dynamic_cast<CSonicTrace*>(doc.TraceAt(3));
    EXPECT_EQ(rx1.vectors[0].size(), size_t(kSonicSamples));
    EXPECT_EQ(rx1.rxHoldoff, kSonicHoldoff);
    EXPECT_EQ(rx1.rxSampleRate1, kSonicSampleInterval);
    for (float depth : {110.0f, 140.0f}) {  // sandstone, shale
        // Searching 0.01 above the wanted depth keeps a stored value that float rounding left
        // slightly below 110 or 140 from being passed over. The check on `d` then confirms that
        // the intended sample was found.
        const size_t i = rx1.LowerBoundDepth(depth - 0.01f);
        ASSERT_LT(i, rx1.SampleCount());
        const float d = rx1.depths[i];
        EXPECT_NEAR(d, depth, 0.001f);
        const double t1 = Onset(rx1, i, 0.0), t4 = Onset(rx4, i, 0.0);
        // The onset falls on a whole sample and needs a swing of more than 20, so it can come
        // later than the modelled arrival. The tolerance of 12 absorbs that delay.
        EXPECT_NEAR(t1, SyntheticArrival('P', d, 0), 12.0);
        EXPECT_NEAR(t4, SyntheticArrival('P', d, 3), 12.0);
        // A delay common to both picks cancels in t4 - t1, which allows the tighter 3 % limit on
        // slowness. Receiver indexes 0 and 3 must match the traces chosen for rx1 and rx4.
        const double slowness = (t4 - t1) / (kSonicOffsets[3] - kSonicOffsets[0]);
        EXPECT_NEAR(slowness, SyntheticLayerAt(d).pSlowness, 0.03 * SyntheticLayerAt(d).pSlowness) << depth;
    }
}

TEST(RawDataSynthetic, SpectraCarryThePotassiumUraniumAndThoriumLines) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, SyntheticSpectralFile().Bytes(), "synthetic-spectral.rd", sink));
    ASSERT_GE(doc.TraceCount(), 1u);
    auto& t = *dynamic_cast<CSpectralTrace*>(doc.TraceAt(0));
    EXPECT_EQ(t.channelCount, kSpectralChannels);
    const size_t i = t.LowerBoundDepth(240.0f);  // granite
    ASSERT_LT(i, t.SampleCount());
    const auto& s = t.vectors[i];
    const CSyntheticLayer& granite = SyntheticLayerAt(t.depths[i]);
    // `truth` is the expected count in the whole peak: count rate per unit of concentration, times
    // the granite's concentration, times the measuring time.
    struct {
        float energy, truth;
    } lines[] = {{kPotassiumLine, kCpsPerPercentK * granite.potassium * kSpectralSeconds},
                 {kUraniumLine, kCpsPerPpmU * granite.uranium * kSpectralSeconds},
                 {kThoriumLine, kCpsPerPpmTh * granite.thorium * kSpectralSeconds}};
    for (const auto& line : lines) {
        // Peak width grows with the square root of energy. At 662 the full width at half maximum
        // is 0.07 * 662 = 46.34; dividing by 2.3548 gives a Gaussian sigma of about 19.7, and the
        // last division turns it into channels.
        const double sigma = 0.07 * 662.0 * std::sqrt(line.energy / 662.0) / 2.3548 / kKevPerChannel;
        const int centre = int(std::lround(line.energy / kKevPerChannel));
        // Both edges are cut to whole channels and both belong to the window. With centre 100 and
        // sigma 4.1, 89.75 and 110.25 become 89 and 110, which is 22 channels.
        const int lo = int(centre - 2.5 * sigma), hi = int(centre + 2.5 * sigma);
        // The peak's maximum lies at its line.
        int best = lo;
        for (int k = lo; k <= hi; ++k)
            if (s[size_t(k)] > s[size_t(best)]) best = k;
        EXPECT_NEAR(best, centre, 2) << line.energy;  // the sloping continuum pulls it a little
        // Net area over a straight background from the window's edges.
        double gross = 0.0;
        for (int k = lo; k <= hi; ++k) gross += s[size_t(k)];
        // The background on each side is the mean of the three channels just outside the window,
        // so one noisy channel weighs less. The spectrum must extend three channels past each
        // edge.
        const double left = (s[size_t(lo - 3)] + s[size_t(lo - 2)] + s[size_t(lo - 1)]) / 3.0;
        const double right = (s[size_t(hi + 1)] + s[size_t(hi + 2)] + s[size_t(hi + 3)]) / 3.0;
        // The straight background's area is its mean height times the channel count, hence the + 1
        // for the inclusive window. With edges of 12 and 8 over channels 89 to 110, 10 * 22 = 220
        // counts are subtracted.
        const double net = gross - 0.5 * (left + right) * (hi - lo + 1);
        EXPECT_NEAR(net, line.truth, 0.12 * line.truth) << line.energy;
    }
}

}  // namespace

namespace {

std::vector<uint8_t> ReadExample(const char* name) {
    std::vector<uint8_t> bytes;
    std::string error;
    sq::ReadWholeFile(std::string(SQ_SOURCE_DIR) + "/examples/" + name, bytes, error);
    return bytes;
}

TEST(RawDataSynthetic, CommittedExamplesAreWhatTheGeneratorWrites) {
    // The files must match byte for byte, so a change to the generator's output also requires new
    // example files. Comparing inside EXPECT_TRUE keeps a mismatch from printing binary data; the
    // truth text below is compared as strings, so its differences are readable.
    EXPECT_TRUE(ReadExample("synthetic-borehole.rd") == SyntheticBoreholeFile().Bytes());
    EXPECT_TRUE(ReadExample("synthetic-fws.rd") == SyntheticFullWaveformFile().Bytes());
    EXPECT_TRUE(ReadExample("synthetic-spectral.rd") == SyntheticSpectralFile().Bytes());
    const std::vector<uint8_t> truth = ReadExample("synthetic-truth.txt");
    EXPECT_EQ(std::string(truth.begin(), truth.end()), SyntheticTruthText());
    CStrataquillDoc doc;
    std::string error;
    ASSERT_TRUE(LoadDocument(doc, std::string(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.stv", error)) << error;
    // The indexes pin the order of the traces as well as their presence: reordering the example
    // document breaks these checks even if nothing is lost.
    EXPECT_EQ(doc.TraceCount(), 12u);
    EXPECT_EQ(doc.FindTrace("RX 4"), 8);
    EXPECT_EQ(doc.FindTrace("Spectral Gamma"), 9);

    // The LAS copy holds the five logs on the same depths.
    CStrataquillDoc las;
    CRecordingSink sink;
    ASSERT_TRUE(ImportLas(las, std::string(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.las", sink));
    ASSERT_EQ(las.TraceCount(), 5u);
    auto& gamma = *dynamic_cast<CLineTrace*>(las.TraceAt(0));
    EXPECT_EQ(gamma.name, "GAMMA");
    // LAS stores numbers as text, so depths and values are compared within a tolerance, unlike the
    // exact checks on the raw data import. The value at the bottom shows that the last row
    // arrived.
    EXPECT_NEAR(gamma.FirstDepth(), kBoreholeTop, 0.01f);
    EXPECT_NEAR(gamma.LastDepth(), kBoreholeBottom, 0.01f);
    EXPECT_NEAR(gamma.ValueAtDepth(kBoreholeBottom), SyntheticLogsAt(kBoreholeBottom).gamma, 1e-3f);
}

}  // namespace
