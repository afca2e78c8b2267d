/*
 * Checks how raw log files from sonic and spectral gamma probes turn into document traces. The
 * import tests build a file in memory with CRawDataWriter, whose header lines select the reader,
 * and pass its bytes to ImportRawDataBytes with a fresh document and a recording sink. The
 * expectations then cover the traces in document order and the messages in the sink. Some tests
 * cut a payload short or overwrite a count or length in it, to check that the import stays inside
 * the record. No state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "testing/RawDataWriter.h"
#include "io/ProbeSonic.h"
#include "io/ProbeSpectral.h"
#include "io/RawDataImport.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

// Values rise by 7 and wrap at 4096, so they fit in 12 bits and come back from the sonic import
// unchanged. Ramp(3, 100) gives 100, 107, 114.
std::vector<uint16_t> Ramp(size_t n, uint16_t start) {
    std::vector<uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint16_t((start + 7 * i) % 4096);
    return v;
}

// The cast result is dereferenced directly, so trace i must exist and be a sonic one.
CSonicTrace& Sonic(CStrataquillDoc& doc, size_t i) { return *dynamic_cast<CSonicTrace*>(doc.TraceAt(i)); }

CSpectralTrace& Spectral(CStrataquillDoc& doc, size_t i) { return *dynamic_cast<CSpectralTrace*>(doc.TraceAt(i)); }

// ---- full-waveform sonic --------------------------------------------------------------

TEST(RawDataFullWaveform, EachReceiverBecomesASonicTraceWithItsAcquisitionWords) {
    std::vector<CReceiverBlockSpec> blocks;
    for (uint8_t k = 0; k < 3; ++k) {
        CReceiverBlockSpec b;
        b.stacks = 4;
        b.receiver = uint8_t(k + 1);
        b.interval1 = 32;
        b.samples1 = Ramp(64, uint16_t(100 * k));
        b.samples2 = {};
        b.dipole = k == 2;
        b.gainExponent = 3;
        b.holdoff = 11;
        blocks.push_back(b);
    }
    CRawDataWriter w;
    w.Header({"TOOLNAME=2SAA-1000", "DRIVERNAME=2SAA1000"});
    w.Data(100.0f, FullWaveformPayload(15, 50, blocks));
    // Only receiver 1 changes between the records, so its second vector must not repeat the first.
    blocks[0].samples1 = Ramp(64, 9);
    w.Data(100.2f, FullWaveformPayload(15, 50, blocks));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "fws.rd", sink));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(doc.TraceCount(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        CSonicTrace& t = Sonic(doc, k);
        EXPECT_EQ(t.name, "RX " + std::to_string(k + 1));
        EXPECT_EQ(doc.KindAt(k), kSonicTraceKind);
        EXPECT_EQ(t.trackIndex, 3);
        EXPECT_EQ(t.units, "us");
        EXPECT_EQ(t.toolType, "2SAA-1000");
        int32_t words[12];
        t.GetWords(words);
        // Some words hold converted values: gain exponent 3 comes back as 8, which is 2 to the
        // power 3, and interval 32 as 4 us, since 8 raw units make 1 us.
        const int32_t expected[12] = {15, 0, 4, 50, k == 2 ? 1 : 0, 64, 0, 4, 4, 11, 8, 0};
        EXPECT_EQ(std::vector<int32_t>(words, words + 12), std::vector<int32_t>(expected, expected + 12));
        // The time axis starts at ten times the holdoff, 11 * 10 = 110, and spans 64 samples of 4
        // us, which is 256.
        EXPECT_FLOAT_EQ(t.scaleMin, 110.0f);
        EXPECT_FLOAT_EQ(t.scaleMax, 110.0f + 256.0f);
        ASSERT_EQ(t.depths.size(), 2u);
        // The three receivers share one depth offset: 100 - 0.578 = 99.422.
        EXPECT_FLOAT_EQ(t.depths[0], 100.0f - 0.578f);
        EXPECT_FLOAT_EQ(t.depths[1], 100.2f - 0.578f);
    }
    EXPECT_EQ(Sonic(doc, 1).vectors[0], Ramp(64, 100));
    EXPECT_EQ(Sonic(doc, 0).vectors[1], Ramp(64, 9));
}

// The import keeps the low 12 bits of a sample: 0xF123 & 0xFFF = 0x123 and 0x1800 & 0xFFF = 0x800.
TEST(RawDataFullWaveform, TwelveBitSamplesIgnoreTheHighNibble) {
    CReceiverBlockSpec b;
    b.samples1 = {0xF123, 0x0FFF, 0x1800};
    CRawDataWriter w;
    w.Header({"DRIVERNAME=2SAA1000"}).Data(5.0f, FullWaveformPayload(15, 50, {b}));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "fws.rd", sink));
    EXPECT_EQ(Sonic(doc, 0).vectors[0], (std::vector<uint16_t>{0x123, 0xFFF, 0x800}));
}

// Two routes lead to the CLP probe. Frequency 0 is replaced by 20, and the stack interval and
// holdoff become 0. A zero holdoff in a receiver block selects it too, but leaves the frequency at
// the 15 that was sent.
TEST(RawDataFullWaveform, OutOfRangeTransmitterOrHoldoffMeansTheClpProbe) {
    CReceiverBlockSpec good, zeroHoldoff;
    good.samples1 = Ramp(8, 0);
    zeroHoldoff.samples1 = Ramp(8, 0);
    zeroHoldoff.holdoff = 0;
    CRawDataWriter w;
    w.Header({"DRIVERNAME=FWS40"});
    w.Data(1.0f, FullWaveformPayload(0, 50, {good}));   // frequency 0
    CRawDataWriter w2;
    w2.Header({"DRIVERNAME=FWS40"});
    w2.Data(1.0f, FullWaveformPayload(15, 50, {zeroHoldoff, good}));
    CStrataquillDoc doc, doc2;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "a.rd", sink));
    ASSERT_TRUE(ImportRawDataBytes(doc2, w2.Bytes(), "b.rd", sink));
    CSonicTrace& t = Sonic(doc, 0);
    EXPECT_EQ(t.toolType, "Mount Sopris CLP w/ FWS upgrade");
    EXPECT_EQ(t.txFrequency, 20);
    EXPECT_EQ(t.txStackInterval, 0);
    EXPECT_EQ(t.rxHoldoff, 0);
    EXPECT_FLOAT_EQ(t.scaleMin, 0.0f);
    // A zero holdoff turns the tool into the CLP probe for this and the following receivers.
    EXPECT_EQ(Sonic(doc2, 0).toolType, "Mount Sopris CLP w/ FWS upgrade");
    EXPECT_EQ(Sonic(doc2, 1).toolType, "Mount Sopris CLP w/ FWS upgrade");
    EXPECT_EQ(Sonic(doc2, 1).rxHoldoff, 0);
    EXPECT_EQ(Sonic(doc2, 0).txFrequency, 15);
}

// Samples of the second rate follow those of the first and are brought to the first interval. Here
// 4 us / 1 us = 4, so 50 samples become 200 and the vector holds 100 + 200 = 300.
TEST(RawDataFullWaveform, SecondRateSamplesAreExpandedByLinearInterpolation) {
    CReceiverBlockSpec b;
    b.interval1 = 8;   // 1 us
    b.interval2 = 32;  // 4 us
    b.samples1 = std::vector<uint16_t>(100, 2000);
    b.samples2 = std::vector<uint16_t>(50, 2000);
    b.samples2[0] = 2010;
    b.samples2[1] = 1990;
    b.holdoff = 12;
    CRawDataWriter w;
    w.Header({"DRIVERNAME=2SAA1000"}).Data(5.0f, FullWaveformPayload(15, 50, {b}));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "fws.rd", sink));
    EXPECT_TRUE(sink.entries.empty());
    CSonicTrace& t = Sonic(doc, 0);
    ASSERT_EQ(t.vectors[0].size(), 300u);
    EXPECT_EQ(t.rxSampleCount2, 50);
    EXPECT_FLOAT_EQ(t.scaleMin, 120.0f);
    // The axis must count the 300 expanded samples of 1 us, not the 150 stored ones: 120 + 300 =
    // 420.
    EXPECT_FLOAT_EQ(t.scaleMax, 420.0f);
    // Each stored sample ends a run of four. From the last first-rate sample, 2000, to 2010 the
    // steps are 2002.5, 2005, 2007.5 and 2010, with fractions cut off. The next runs fall to 1990
    // and climb back to 2000 in the same way.
    const std::vector<uint16_t> expected = {2002, 2005, 2007, 2010, 2005, 2000, 1995, 1990, 1992, 1995, 1997, 2000};
    EXPECT_EQ(std::vector<uint16_t>(t.vectors[0].begin() + 100, t.vectors[0].begin() + 112), expected);
}

// 3 us is no whole multiple of 2 us, so only the first rate is kept. Two records of two receivers
// meet the condition four times, yet the sink must hold one message.
TEST(RawDataFullWaveform, SecondRateThatIsNoMultipleIsIgnoredWithOneWarning) {
    CReceiverBlockSpec b;
    b.interval1 = 16;  // 2 us
    b.interval2 = 24;  // 3 us
    b.samples1 = Ramp(40, 0);
    b.samples2 = Ramp(10, 0);
    CRawDataWriter w;
    w.Header({"DRIVERNAME=2SAA1000"});
    w.Data(5.0f, FullWaveformPayload(15, 50, {b, b})).Data(6.0f, FullWaveformPayload(15, 50, {b, b}));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "fws.rd", sink));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{
                                "Error: Waveform sample rate 2 must be an integer multiple if rate 1.  Samples at rate 2 ignored."});
    CSonicTrace& t = Sonic(doc, 0);
    EXPECT_EQ(t.vectors[0], Ramp(40, 0));
    EXPECT_EQ(t.rxSampleCount2, 0);
    EXPECT_FLOAT_EQ(t.scaleMax, 110.0f + 80.0f);
}

// The first record fixes the number of traces, and a block counts only if it lies wholly inside
// its record. Receiver 1 is whole in all four records; receiver 2 misses a depth where its block
// lies about its size or is cut short.
TEST(RawDataFullWaveform, BlocksThatRunPastTheRecordAreNotRead) {
    CReceiverBlockSpec b;
    b.samples1 = Ramp(16, 0);
    CReceiverBlockSpec liar = b;
    liar.n1Override = 5000;  // claims far more samples than the record holds
    CRawDataWriter w;
    w.Header({"DRIVERNAME=2SAA1000"});
    w.Data(1.0f, FullWaveformPayload(15, 50, {b, b}, 9));        // says 9 receivers, holds 2
    w.Data(2.0f, FullWaveformPayload(15, 50, {b, liar, b}));     // second block lies
    w.Data(3.0f, FullWaveformPayload(15, 50, {b, b, b, b}));     // more than the first record
    auto payload = FullWaveformPayload(15, 50, {b, b});
    payload.bytes.resize(payload.bytes.size() - 3);              // second block cut short
    w.Data(4.0f, payload);
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "fws.rd", sink));
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(Sonic(doc, 0).depths.size(), 4u);
    EXPECT_EQ(Sonic(doc, 1).depths.size(), 2u);  // records 1 and 3
}

// 30000 ms are half a minute per record. The recorded depths 50 and 49 play no part: positions are
// 0 * 0.5 and 1 * 0.5, without the 0.578 offset used in depth mode.
TEST(RawDataFullWaveform, TimeModePutsTheFirstRecordAtZeroMinutes) {
    CReceiverBlockSpec b;
    b.samples1 = Ramp(8, 0);
    CRawDataWriter w;
    w.Header({"DRIVERNAME=2SAA1000"}).TimeDigitizing(30000);
    w.Data(50.0f, FullWaveformPayload(15, 50, {b})).Data(49.0f, FullWaveformPayload(15, 50, {b}));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "fws.rd", sink));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Note: Time digitizing detected."});
    EXPECT_EQ(Sonic(doc, 0).verticalUnit, kMinutes);
    EXPECT_EQ(Sonic(doc, 0).depths, (std::vector<float>{0.0f, 0.5f}));
}

// ---- two-sided sonic ------------------------------------------------------------------

std::vector<CReceiverBlockSpec> Receivers(int count, uint16_t start) {
    // Samples and holdoff differ by position, so a trace can be matched to its block. Receivers(2,
    // 0) gives sample starts 0 and 10 with holdoffs 20 and 21.
    std::vector<CReceiverBlockSpec> v;
    for (int k = 0; k < count; ++k) {
        CReceiverBlockSpec b;
        b.receiver = uint8_t(k + 1);
        b.samples1 = Ramp(20, uint16_t(start + 10 * k));
        b.holdoff = uint16_t(20 + k);
        v.push_back(b);
    }
    return v;
}

// Traces come out as side A, side B, then line channels. Side A depths lose 0.578. Side B depths
// lose the tool length and, with a 74-byte DX section, gain 2.225: 10 - 3.5 + 2.225 = 8.725.
TEST(RawDataTwoSided, GroupsFillTheTracesOfTheirSideAndTheLongDxSectionAddsLineChannels) {
    std::vector<uint8_t> dx(74, 0);
    dx[0] = 42;  // a line channel read by the multichannel pass (payload offset 4)
    auto header = MultichannelHeader({{.name = "DX", .dataType = "BYTE", .offset = 4}}, {"TOOLLENGTH=3.5"});
    // The driver line selects the two-sided reader, while the rest of the header still describes
    // the channel for the multichannel pass.
    header[2] = "DRIVERNAME=2SAF1000";
    CSonicGroupSpec a{.frequency = 12, .stackInterval = 40, .side = 0, .blocks = Receivers(2, 0)};
    CSonicGroupSpec bside{.frequency = 13, .stackInterval = 41, .side = 1, .reverseDipole = true,
                          .blocks = Receivers(2, 500)};
    CRawDataWriter w;
    w.Header(header);
    w.Data(10.0f, TwoSidedPayload(dx, 0x80, {a, bside}));
    // The groups change places here, so a reader that went by position and not by side would fill
    // the wrong traces.
    w.Data(11.0f, TwoSidedPayload(dx, 0x89, {bside, a}));
    w.Data(12.0f, TwoSidedPayload(dx, 0x55, {a}));  // unknown tool code: skipped
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "saf.rd", sink));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(doc.TraceCount(), 5u);
    const char* names[] = {"RX 1A", "RX 2A", "RX 1B", "RX 2B", "DX"};
    const int tracks[] = {2, 2, 3, 3, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(doc.TraceAt(i)->name, names[i]);
        EXPECT_EQ(doc.TraceAt(i)->trackIndex, tracks[i]) << names[i];
    }
    CSonicTrace& a2 = Sonic(doc, 1);
    EXPECT_EQ(a2.toolType, "2SAA(F)-1000");  // the last record's code
    EXPECT_EQ(a2.txFrequency, 12);
    EXPECT_EQ(a2.txStackInterval, 40);
    EXPECT_EQ(a2.txMode, 0);
    EXPECT_EQ(a2.rxHoldoff, 21);
    EXPECT_EQ(a2.vectors[0], Ramp(20, 10));
    EXPECT_EQ(a2.depths, (std::vector<float>{10.0f - 0.578f, 11.0f - 0.578f}));
    CSonicTrace& b1 = Sonic(doc, 2);
    EXPECT_EQ(b1.txMode, 1);
    EXPECT_EQ(b1.txFrequency, 13);
    EXPECT_EQ(b1.vectors[1], Ramp(20, 500));
    EXPECT_EQ(b1.depths, (std::vector<float>{10.0f - 3.5f + 2.225f, 11.0f - 3.5f + 2.225f}));
    // There are three values against two sonic depths: the record with the unknown tool code gives
    // no waveform but is still read by the multichannel pass.
    EXPECT_EQ(dynamic_cast<CLineTrace*>(doc.TraceAt(4))->values, (std::vector<float>{42.0f, 42.0f, 42.0f}));
}

// With a DX section of 2 bytes the side B constant is 1.134 instead of 2.225, so the depth is 10 -
// 2 + 1.134 = 9.134. The DX channel named in the header gives no trace.
TEST(RawDataTwoSided, ShortDxSectionShiftsSideBAndSkipsTheLineChannels) {
    auto header = MultichannelHeader({{.name = "DX"}}, {"TOOLLENGTH=2"});
    header[2] = "DRIVERNAME=2SAF1000";
    CRawDataWriter w;
    w.Header(header);
    w.Data(10.0f, TwoSidedPayload({0, 0}, 0x80, {{.side = 1, .blocks = Receivers(1, 0)}}));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "saf.rd", sink));
    ASSERT_EQ(doc.TraceCount(), 1u);
    EXPECT_FLOAT_EQ(Sonic(doc, 0).depths[0], 10.0f - 2.0f + 1.134f);
}

// A DX length of 10 matches neither the 74-byte nor the 2-byte form and ends the import, so the
// valid third record is not read. The call still returns true and the depth from the first record
// stays.
TEST(RawDataTwoSided, AWrongDxLengthAbortsButKeepsTheTracesRead) {
    auto header = MultichannelHeader({{.name = "DX"}});
    header[2] = "DRIVERNAME=2SAF1000";
    CRawDataWriter w;
    w.Header(header);
    std::vector<uint8_t> dx(74, 0);
    w.Data(10.0f, TwoSidedPayload(dx, 0x80, {{.side = 0, .blocks = Receivers(1, 0)}}));
    w.Data(11.0f, TwoSidedPayload(std::vector<uint8_t>(10, 0), 0x80, {{.side = 0, .blocks = Receivers(1, 0)}}));
    w.Data(12.0f, TwoSidedPayload(dx, 0x80, {{.side = 0, .blocks = Receivers(1, 0)}}));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "saf.rd", sink));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: Wrong number of bytes in DX section, import aborted."});
    ASSERT_EQ(doc.TraceCount(), 1u);  // no line channels
    EXPECT_EQ(Sonic(doc, 0).depths.size(), 1u);
}

// Two whole receivers give two traces, although 15 are claimed. In the second record the only
// block lacks one byte and is dropped, so the first trace keeps a single depth.
TEST(RawDataTwoSided, GroupCountsThatRunPastTheRecordStopAtItsEnd) {
    auto header = MultichannelHeader({});
    header[2] = "DRIVERNAME=2SAF1000";
    auto p = TwoSidedPayload({0, 0}, 0x80, {{.side = 0, .blocks = Receivers(2, 0)}});
    p.PutU8(2 + 15, 0x0F);  // the group claims 15 receivers
    auto q = TwoSidedPayload({0, 0}, 0x80, {{.side = 0, .blocks = Receivers(1, 0)}});
    q.bytes.resize(q.bytes.size() - 1);
    CRawDataWriter w;
    w.Header(header).Data(1.0f, p).Data(2.0f, q);
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "saf.rd", sink));
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(Sonic(doc, 0).depths.size(), 1u);
}

// 74 is an accepted length, so no error is reported and the line channels are still read. Channel
// offset 70 lies past the 6 payload bytes and must give 0.
TEST(RawDataTwoSided, ADxLengthThatRunsPastTheRecordReadsNothingOutsideIt) {
    auto header = MultichannelHeader({{.name = "DX", .dataType = "BYTE", .offset = 70}});
    header[2] = "DRIVERNAME=2SAF1000";
    CRawDataWriter w;
    w.Header(header).Data(1.0f, CPayload().U8(0x20).U8(0).U16(74).U8(0x80).U8(9));  // says 74, holds 2
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "saf.rd", sink));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(doc.TraceCount(), 1u);  // no waveforms; the line channel reads 0 beyond the record
    EXPECT_EQ(dynamic_cast<CLineTrace*>(doc.TraceAt(0))->values, std::vector<float>{0.0f});
}

// ---- spectral gamma -------------------------------------------------------------------

std::vector<uint16_t> Spectrum(size_t n, uint16_t peak) {
    // The lower half holds small repeating counts and one peak at a quarter of the length; the
    // upper half is 0 but for a 17 near its end. With n = 256 these stand at 64 and 253, so a
    // reader that stops early loses the 17.
    std::vector<uint16_t> c(n, 0);
    for (size_t i = 0; i < n / 2; ++i) c[i] = uint16_t(i % 7);
    c[n / 4] = peak;
    c[n - 3] = 17;
    return c;
}

// The rate is the sum of the counts over the time, here 1000 / 1, and the divisor comes to about
// 0.95. So 950 becomes 1000, 19 becomes 20, and 31 / 0.95 = 32.6 is cut to 32. The counts are
// changed in place.
TEST(RawDataSpectral, DeadTimeCorrectionDividesByOneMinusRateTimesDeadTime) {
    std::vector<uint16_t> counts(256, 0);
    counts[0] = 950;
    counts[1] = 19;
    counts[2] = 31;  // sum 1000
    CorrectDeadTime(counts, 1.0f, kDeadTime2GSA);
    EXPECT_EQ(counts[0], 1000);
    EXPECT_EQ(counts[1], 20);
    EXPECT_EQ(counts[2], uint16_t(31 / (1.0 - 1000 * kDeadTime2GSA)));
    // At a rate of 65000 the product with the dead time exceeds 1. The counts must then become 0,
    // as a negative quotient has no meaning in uint16_t.
    std::vector<uint16_t> saturated = {60000, 5000};
    CorrectDeadTime(saturated, 1.0f, kDeadTime2GSA);  // divisor negative
    EXPECT_EQ(saturated, (std::vector<uint16_t>{0, 0}));
    std::vector<uint16_t> zeroTime = {0, 0};
    CorrectDeadTime(zeroTime, 0.0f, kDeadTime2GSA);
    EXPECT_EQ(zeroTime, (std::vector<uint16_t>{0, 0}));
}

// The second spectrum lies above the first and goes in front of it, so depths rise: 28.6, then
// 29.6 after the shift of 0.4. The record at 31 has no spectrum but still feeds the line channels.
TEST(RawDataSpectral, Gsa2SpectraBecomeOneSpectralTraceThenLineChannelsFollow) {
    auto header = MultichannelHeader({{.name = "TC", .dataType = "WORD", .offset = 6, .chShift = "0.4"},
                                      {.name = "HV", .dataType = "WORD", .offset = 6, .chShift = "9"}});
    header[1] = "TOOLNAME=2GSA-1000";
    CRawDataWriter w;
    w.Header(header);
    w.Data(30.0f, Gsa2Payload(Spectrum(256, 300), 1200, 25, 10));
    w.Data(29.0f, Gsa2Payload(Spectrum(256, 400), 1201, 26, 5));  // logging upwards
    w.Data(29.5f, Gsa2Payload(Spectrum(256, 500), 1202, 27, 7));  // inside the range: dropped
    w.Data(31.0f, CPayload().U8(0).U8(0x11));                   // no spectrum
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "gsa.rd", sink));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(doc.TraceCount(), 3u);
    CSpectralTrace& t = Spectral(doc, 0);
    EXPECT_EQ(doc.KindAt(0), kSpectralTraceKind);
    EXPECT_EQ(t.name, "Spectral Gamma");
    EXPECT_EQ(t.units, "KeV");
    EXPECT_EQ(t.trackIndex, 3);
    EXPECT_EQ(t.probeName, "2GSA-1000");
    EXPECT_EQ(t.channelCount, 256);
    EXPECT_FLOAT_EQ(t.scaleMax, 256.0f);
    // The shift in force is the last CHSHIFT before NAME=HV (the one after it is not read).
    EXPECT_EQ(t.depths, (std::vector<float>{29.0f - 0.4f, 30.0f - 0.4f}));
    EXPECT_EQ(t.acquisitionTimes, (std::vector<float>{5.0f, 10.0f}));
    // Times are summed in depth order, not in the order of logging: 5 at the top, then 5 + 10 =
    // 15.
    EXPECT_EQ(t.totalTimes, (std::vector<float>{5.0f, 15.0f}));
    EXPECT_EQ(t.temperatures, (std::vector<float>{26.0f, 25.0f}));
    EXPECT_EQ(t.highVoltages, (std::vector<float>{1201.0f, 1200.0f}));
    // Stored spectra are already corrected for dead time, so the expected counts get the same
    // correction, with this record's acquisition time of 10.
    std::vector<uint16_t> expected = Spectrum(256, 300);
    CorrectDeadTime(expected, 10.0f, kDeadTime2GSA);
    EXPECT_EQ(t.vectors[1], expected);
    EXPECT_EQ(t.vectors[1][253], expected[253]);
    CLineTrace& tc = *dynamic_cast<CLineTrace*>(doc.TraceAt(1));
    EXPECT_EQ(tc.name, "TC");
    EXPECT_EQ(tc.depths, (std::vector<float>{29.0f - 0.4f, 30.0f - 0.4f, 31.0f - 0.4f}));
}

TEST(RawDataSpectral, SpeedChannelMovesTheLayoutAnd512ChannelSpectraAreRead) {
    CRawDataWriter w;
    // The header setting and the last argument of Gsa2Payload must agree, because the speed
    // channel changes where the fields lie.
    w.Header({"TOOLNAME=2GSA-1000", "ENABLESPEEDCH=Y"});
    auto counts = Spectrum(512, 1000);
    w.Data(3.0f, Gsa2Payload(counts, 1300, 20, 2, true));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "gsa.rd", sink));
    ASSERT_EQ(doc.TraceCount(), 1u);
    CSpectralTrace& t = Spectral(doc, 0);
    EXPECT_EQ(t.channelCount, 512);
    // The raw counts went into the payload above; correcting them before that point would apply
    // the correction twice.
    CorrectDeadTime(counts, 2.0f, kDeadTime2GSA);
    EXPECT_EQ(t.vectors[0], counts);
    EXPECT_FLOAT_EQ(t.highVoltages[0], 1300.0f);
}

TEST(RawDataSpectral, Sna2SubBlocksAreSkippedUntilTheSpectrum) {
    auto header = MultichannelHeader({});
    header[4] = "NBCH=0";
    // The line goes to the end because SPECPROC selects the spectral reader only after the driver
    // line.
    header.insert(header.end(), {"PROCESS1=C:\\MSLOG\\PROCESS\\SPECPROC.EXE"});
    CRawDataWriter w;
    w.Header(header);
    auto counts = Spectrum(1024, 2000);
    w.Data(7.0f, Sna2Payload(counts, 16.0, 20.0, 704.0, false, {{7, 20}, {9, 6}}));
    w.Data(8.0f, Sna2Payload(Spectrum(512, 5), 8.0, 24.5, 700.0, false, {}));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "sna.rd", sink));
    ASSERT_EQ(doc.TraceCount(), 1u);
    CSpectralTrace& t = Spectral(doc, 0);
    EXPECT_EQ(t.probeName, "2SNA-1000-S");
    // The channel count comes from the first spectrum. The later one keeps its own 512 values, so
    // a vector can be shorter than channelCount.
    EXPECT_EQ(t.channelCount, 1024);
    ASSERT_EQ(t.depths.size(), 2u);
    EXPECT_FLOAT_EQ(t.acquisitionTimes[0], 16.0f);
    EXPECT_FLOAT_EQ(t.temperatures[0], 20.0f);
    EXPECT_FLOAT_EQ(t.highVoltages[0], 704.0f);
    CorrectDeadTime(counts, 16.0f, kDeadTime2SNA);
    EXPECT_EQ(t.vectors[0], counts);
    EXPECT_EQ(t.vectors[1].size(), 512u);
}

// None of the three records may yield a spectrum. With length 0, a search that advances by the
// length would stay on the same spot forever. The import still returns true, so success does not
// imply that traces exist.
TEST(RawDataSpectral, SubBlocksThatLieAboutTheirLengthEndTheSearch) {
    CRawDataWriter w;
    w.Header({"TOOLNAME=2GSA-1000"});
    CPayload zeroLength;
    zeroLength.PutU16(8, 5000).PutU8(11, 3).PutU16(12, 0);  // a sub-block of length 0
    CPayload pastEnd = Sna2Payload(Spectrum(256, 10), 1.0, 20.0, 600.0);
    pastEnd.bytes.resize(pastEnd.bytes.size() - 2);  // counts run past the record
    CPayload badLength = Sna2Payload(Spectrum(256, 10), 1.0, 20.0, 600.0);
    badLength.PutU16(12, 555);
    w.Data(1.0f, zeroLength).Data(2.0f, pastEnd).Data(3.0f, badLength);
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "sna.rd", sink));
    EXPECT_EQ(doc.TraceCount(), 0u);
}

// 60000 ms make one minute per spectrum. CHSHIFT=2 stands before NAME=HV and would count in depth
// mode, but time positions stay at 0 and 1.
TEST(RawDataSpectral, TimeModePutsTheFirstSpectrumAtZeroWithoutShift) {
    CRawDataWriter w;
    w.Header({"TOOLNAME=2GSA-1000", "[CH1]", "CHSHIFT=2", "NAME=HV"}).TimeDigitizing(60000);
    w.Data(40.0f, Gsa2Payload(Spectrum(256, 10), 1, 1, 1)).Data(41.0f, Gsa2Payload(Spectrum(256, 10), 1, 1, 1));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawDataBytes(doc, w.Bytes(), "gsa.rd", sink));
    // once by the spectral reader and once by the multichannel pass that follows it
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Note: Time digitizing detected.", "Note: Time digitizing detected."}));
    EXPECT_EQ(Spectral(doc, 0).depths, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(Spectral(doc, 0).verticalUnit, kMinutes);
}

}  // namespace
