/*
 * Builds multichannel raw data files in memory and checks the line traces that the import makes of
 * them. Channel specs become header lines, CRawDataWriter adds records of a depth and a payload,
 * Import decodes the bytes, and Line fetches a trace by name. For each record a channel reads its
 * value at a byte offset or computes it from a formula; a value read is scaled by cala and shifted
 * by calb. Processor sections append results behind the payload, where channels read them by
 * offset like recorded data.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/LineTrace.h"
#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "testing/RawDataWriter.h"
#include "io/RawDataImport.h"
#include "io/RawDataMultichannel.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

// A missing name is recorded as a failure and trace 0 is returned in its place, so the test goes
// on and reports its other checks. This needs a document with at least one trace, and the trace
// found must be a line trace.
CLineTrace& Line(CStrataquillDoc& doc, const std::string& name) {
    int i = doc.FindTrace(name);
    EXPECT_GE(i, 0) << name;
    return *dynamic_cast<CLineTrace*>(doc.TraceAt(size_t(i < 0 ? 0 : i)));
}

// Nothing is read from disk: the name only accompanies the bytes.
bool Import(CStrataquillDoc& doc, const CRawDataWriter& w, CRecordingSink& sink) {
    return ImportRawDataBytes(doc, w.Bytes(), "test.rd", sink);
}

TEST(RawDataMultichannel, DecodesCalibratesAndPlacesEveryShownChannel) {
    // The payload is 15 bytes: a word at 0, a float at 2, a byte at 6 and a double at 7. Cal,
    // Hidden and Wide all read the byte at 6, so offsets may overlap; Hidden differs in not being
    // displayed and must get no trace.
    std::vector<CChannelSpec> ch = {
        {.name = "Gamma", .unit = "cps", .dataType = "WORD", .offset = 0, .cala = "0.5", .calb = "1", .low = "0",
         .high = "150", .left = "0", .right = "40", .penColor = "FF0000"},
        {.name = "Res", .unit = "Ohm-m", .dataType = "FLOAT", .offset = 2, .low = "1", .high = "1000", .left = "40",
         .right = "80", .penColor = "FF"},
        {.name = "Cal", .unit = "mm", .dataType = "BYTE", .offset = 6, .left = "50", .right = "90",
         .penColor = "00FF00"},
        {.name = "Temp", .unit = "degC", .dataType = "DOUBLE", .offset = 7, .left = "70", .right = "100"},
        {.name = "Hidden", .dataType = "BYTE", .offset = 6, .left = "70", .right = "120", .display = false},
        {.name = "Wide", .dataType = "BYTE", .offset = 6, .left = "75", .right = "120"},
    };
    auto header = MultichannelHeader(ch);
    header.push_back("[CH2]");  // a second title of a section: the first one counts
    header.push_back("NAME=Other");
    CRawDataWriter w;
    w.Header(header);
    for (int i = 0; i < 3; ++i)
        w.Data(10.0f + 0.5f * float(i), CPayload().U16(uint16_t(100 + i)).F32(20.0f + float(i)).U8(uint8_t(150 + i)).F64(12.5 + i));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_EQ(doc.TraceCount(), 5u);
    CLineTrace& g = Line(doc, "Gamma");
    EXPECT_EQ(g.units, "cps");
    // Left and right limits choose the track: 0 to 40 gives 0, 40 to 80 gives 2, 50 to 90 and 75
    // to 120 give 1, and 70 to 100 gives 3. Pen colours map to indices the same way: FF0000 gives
    // 3, FF gives 1 and 00FF00 gives 2.
    EXPECT_EQ(g.trackIndex, 0);
    EXPECT_EQ(g.colorIndex, 3);
    EXPECT_EQ(g.penWidth, 0);
    EXPECT_EQ(g.penStyle, 0);
    EXPECT_FLOAT_EQ(g.scaleMax, 150.0f);
    EXPECT_EQ(g.verticalUnit, kMeters);
    EXPECT_EQ(g.depths, (std::vector<float>{10.0f, 10.5f, 11.0f}));
    // The first record holds 100, so 100 x 0.5 + 1 = 51.
    EXPECT_EQ(g.values, (std::vector<float>{51.0f, 51.5f, 52.0f}));
    CLineTrace& r = Line(doc, "Res");
    EXPECT_EQ(r.trackIndex, 2);
    EXPECT_EQ(r.colorIndex, 1);
    EXPECT_EQ(r.values, (std::vector<float>{20.0f, 21.0f, 22.0f}));
    EXPECT_EQ(Line(doc, "Cal").trackIndex, 1);
    EXPECT_EQ(Line(doc, "Cal").colorIndex, 2);
    EXPECT_EQ(Line(doc, "Cal").values, (std::vector<float>{150.0f, 151.0f, 152.0f}));
    EXPECT_EQ(Line(doc, "Temp").trackIndex, 3);
    EXPECT_EQ(Line(doc, "Temp").values, (std::vector<float>{12.5f, 13.5f, 14.5f}));
    EXPECT_EQ(Line(doc, "Wide").trackIndex, 1);
    EXPECT_EQ(doc.FindTrace("Hidden"), -1);
}

TEST(RawDataMultichannel, UpwardLoggingGivesIncreasingDepthsAndRepeatedDepthsAreDropped) {
    CRawDataWriter w;
    w.Header(MultichannelHeader({{.name = "GR"}}));
    // The log goes up, turns, and passes 19 and 18 again. The first sample at a depth is the one
    // kept: values 3 and 5 are dropped, while 4 at the new depth 21 stays although it was recorded
    // after the turn. Depths must come out strictly increasing.
    const float depths[] = {20.0f, 19.0f, 18.0f, 19.0f, 21.0f, 18.0f};
    for (int i = 0; i < 6; ++i) w.Data(depths[i], CPayload().F32(float(i)));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    CLineTrace& t = Line(doc, "GR");
    EXPECT_EQ(t.depths, (std::vector<float>{18.0f, 19.0f, 20.0f, 21.0f}));
    EXPECT_EQ(t.values, (std::vector<float>{2.0f, 1.0f, 0.0f, 4.0f}));
}

TEST(RawDataMultichannel, ChannelShiftMovesTheSamplesUp) {
    CRawDataWriter w;
    w.Header(MultichannelHeader({{.name = "GR", .chShift = "1.25"}}));
    w.Data(10.0f, CPayload().F32(1.0f));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    // The shift is subtracted from the depth: 10 - 1.25 = 8.75.
    EXPECT_EQ(Line(doc, "GR").depths, std::vector<float>{8.75f});
}

TEST(RawDataMultichannel, OffsetBeyondTheRecordGivesZeroCalibrated) {
    CRawDataWriter w;
    // Calibration still applies to the 0 that stands in for data outside the record, so Far gives
    // 0 x 3 + 7 = 7. Its float would need payload bytes 2 to 5, and the records have only 4 and 5
    // bytes. Huge checks that an offset close to the 32-bit limit is handled the same way.
    w.Header(MultichannelHeader({{.name = "Far", .dataType = "FLOAT", .offset = 2, .cala = "3", .calb = "7"},
                                 {.name = "Huge", .dataType = "WORD", .offset = 2000000000, .calb = "-1"},
                                 {.name = "Head", .dataType = "BYTE", .offset = -4, .cala = "1", .calb = "2"},
                                 {.name = "Before", .dataType = "BYTE", .offset = -20, .calb = "2"}}));
    w.Data(1.0f, CPayload().F32(5.0f)).Data(2.0f, CPayload().U16(9).U16(9).U8(1));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    // 4 payload bytes cannot hold a float at offset 2; 5 bytes cannot either.
    EXPECT_EQ(Line(doc, "Far").values, (std::vector<float>{7.0f, 7.0f}));
    EXPECT_EQ(Line(doc, "Huge").values, (std::vector<float>{-1.0f, -1.0f}));
    // A negative offset reads the record's own head (byte 4: 0x80 of depth 1.0, 0 of 2.0) but
    // never before the record.
    EXPECT_EQ(Line(doc, "Head").values, (std::vector<float>{130.0f, 2.0f}));
    EXPECT_EQ(Line(doc, "Before").values, (std::vector<float>{2.0f, 2.0f}));
}

TEST(RawDataMultichannel, FormulasUseCurrentValuesAndLaterChannelsKeepThePreviousRecord) {
    // Channels are evaluated in header order and keep their values between records, starting from
    // 0, so moving a channel changes what formulas see. A reference beyond the last channel, such
    // as CH9 of five, gives the NULL value instead of a number.
    std::vector<CChannelSpec> ch = {
        {.name = "A", .dataType = "FLOAT", .offset = 0},
        {.name = "Sum", .formula = "{CH1}+{CH3}*2"},  // channel 3 still holds the previous record's value
        {.name = "B", .dataType = "FLOAT", .offset = 4, .cala = "1", .calb = "0"},
        {.name = "Outside", .cala = "1", .calb = "0", .formula = "{CH9}+1"},
        {.name = "Deg", .formula = "DEG({CH1})+FLOOR(2)"},
    };
    CRawDataWriter w;
    w.Header(MultichannelHeader(ch));
    w.Data(1.0f, CPayload().F32(1.0f).F32(10.0f)).Data(2.0f, CPayload().F32(2.0f).F32(20.0f));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    // The message comes once for the file, not once for each of the two records.
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: This formula not supported."});
    EXPECT_EQ(Line(doc, "Sum").values, (std::vector<float>{2.0f, 24.0f}));  // (1 + 0) * 2, (2 + 10) * 2 (no precedence)
    EXPECT_EQ(Line(doc, "Outside").values, (std::vector<float>{NullValue, NullValue}));
    EXPECT_EQ(Line(doc, "Deg").values, (std::vector<float>{1.0f, 1.0f}));
}

TEST(RawDataMultichannel, SpectralProcessorNamesGetNoTraceButFeedFormulas) {
    // The names are compared without regard to case, so k40 matches the processor's K40. A channel
    // without a trace is still decoded, and Kx2 can compute 3 x 2 = 6 from it.
    auto header = MultichannelHeader({{.name = "k40", .dataType = "FLOAT", .offset = 0},
                                      {.name = "TotalCPS", .dataType = "FLOAT", .offset = 4},
                                      {.name = "Kx2", .formula = "{CH1}*2"},
                                      {.name = "", .dataType = "FLOAT", .offset = 0}});
    header.insert(header.end(), {"[SPECPROC]", "NUMCHANNELS=2", "CH1NAME=Th", "CH2NAME=K40"});
    CRawDataWriter w;
    w.Header(header).Data(5.0f, CPayload().F32(3.0f).F32(9.0f));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    // Only Kx2: the unnamed channel matches the empty CH3NAME.
    ASSERT_EQ(doc.TraceCount(), 1u);
    EXPECT_EQ(doc.FindTrace("k40"), -1);
    EXPECT_EQ(doc.FindTrace("TotalCPS"), -1);
    EXPECT_EQ(Line(doc, "Kx2").values, std::vector<float>{6.0f});
}

TEST(RawDataMultichannel, WithoutSpectralProcessorAnUnnamedChannelGetsNoTrace) {
    CRawDataWriter w;
    // TOTALCPS is withheld only when a spectral processor section is present; here it is an
    // ordinary channel and gets its trace.
    w.Header(MultichannelHeader({{.name = ""}, {.name = "TOTALCPS"}})).Data(1.0f, CPayload().F32(1.0f));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    ASSERT_EQ(doc.TraceCount(), 1u);
    EXPECT_EQ(doc.TraceAt(0)->name, "TOTALCPS");
}

TEST(RawDataMultichannel, SpectralProcessorAppendsTheRatioOfTheTwoTextFloats) {
    // Record offsets 20 and 32 hold MGXII floats; the ratio lands after 24 + 12 x windows bytes.
    auto header = MultichannelHeader({{.name = "Ratio", .dataType = "FLOAT", .offset = 0}});
    header.insert(header.end(), {"[SPECPROC]", "NUMCHANNELS=1", "CH1NAME=K"});
    CPayload p;
    p.PutText(20, MgxiiText(6.0)).PutText(32, MgxiiText(1.5)).At(44);
    const int payload = int(p.bytes.size());
    // The offset to read depends on the payload length, so the header is set once the payload is
    // complete. With one window the ratio lies 24 + 12 bytes behind the payload, and 6.0 / 1.5 =
    // 4.
    header = MultichannelHeader({{.name = "Ratio", .dataType = "FLOAT", .offset = payload + 24 + 12}});
    header.insert(header.end(), {"[SPECPROC]", "NUMCHANNELS=1", "CH1NAME=K"});
    CRawDataWriter w;
    w.Header(header).Data(1.0f, p);
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    EXPECT_EQ(Line(doc, "Ratio").values, std::vector<float>{4.0f});
}

TEST(RawDataMultichannel, ProcessedChannelsAppendWordsThatChannelsRead) {
    auto header = MultichannelHeader({{.name = "Ratio", .dataType = "WORD", .offset = 4},
                                      {.name = "Copy", .dataType = "WORD", .offset = 6},
                                      {.name = "Outside", .dataType = "WORD", .offset = 8}});
    // The payload has 4 bytes, so the three results land as words at 4, 6 and 8, in the order of
    // the processed channels. COPY uses INDEX0 alone, so its INDEX1 far outside the record does no
    // harm, and without an OUTPUTOFFSET nothing is added. In the third, 0 x 0 leaves just the
    // offset 3.
    header.insert(header.end(),
                  {"[MSIPROCESSOR]", "NUMPROCESSEDCHANNELS=3", "[MSIPROCESSEDCH1]", "INPUTTYPE=WORD",
                   "DERIVEDTYPE=DIV", "INDEX0=0", "INDEX1=2", "LEFTINPUT=0", "RIGHTINPUT=10", "LEFTOUTPUT=0",
                   "RIGHTOUTPUT=100", "OUTPUTMULTIPLIER=2", "OUTPUTOFFSET=1", "[MSIPROCESSEDCH2]",
                   "INPUTTYPE=BYTE", "DERIVEDTYPE=COPY", "INDEX0=1", "INDEX1=999999", "LEFTINPUT=0",
                   "RIGHTINPUT=1", "LEFTOUTPUT=0", "RIGHTOUTPUT=1", "OUTPUTMULTIPLIER=1", "[MSIPROCESSEDCH3]",
                   "INPUTTYPE=BYTE", "DERIVEDTYPE=MULT", "INDEX0=-5", "INDEX1=70000", "LEFTINPUT=0",
                   "RIGHTINPUT=1", "LEFTOUTPUT=0", "RIGHTOUTPUT=1", "OUTPUTMULTIPLIER=1", "OUTPUTOFFSET=3"});
    CRawDataWriter w;
    w.Header(header).Data(1.0f, CPayload().U16(300).U16(100));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    // 300 / 100 = 3 -> slope 10 -> 30 -> x 2 + 1 = 61
    EXPECT_EQ(Line(doc, "Ratio").values, std::vector<float>{61.0f});
    EXPECT_EQ(Line(doc, "Copy").values, std::vector<float>{1.0f});  // high byte of 300
    EXPECT_EQ(Line(doc, "Outside").values, std::vector<float>{3.0f});  // inputs outside the record read 0
}

TEST(RawDataMultichannel, TimeValueDividesTheChannelValue) {
    CRawDataWriter w;
    // The time is the word at offset 2, right behind the channel's own. The second record ends
    // before it, and the division must then be left out instead of dividing by 0.
    w.Header(MultichannelHeader({{.name = "Rate", .dataType = "WORD", .offset = 0}},
                                {"TIMEAVAILABLE=Y", "TIMEMULTIPLIER=0.5", "TIMEOFFSET=2", "TIMEDATATYPE=WORD"}));
    w.Data(1.0f, CPayload().U16(300).U16(20)).Data(2.0f, CPayload().U16(300));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    // 300 / (20 x 0.5); a record without the time keeps its value
    EXPECT_EQ(Line(doc, "Rate").values, (std::vector<float>{30.0f, 300.0f}));
}

TEST(RawDataMultichannel, TimeDigitizedFileCountsRecordsInMinutesAndIgnoresShifts) {
    CRawDataWriter w;
    // Depths come from the record number, not from the recorded 100, 99 and 98: an interval of
    // 6000 makes 0.1 minute per record, starting at 0. A shift in depth has no meaning on a time
    // axis, so the 3 must not move the samples.
    w.Header(MultichannelHeader({{.name = "T", .chShift = "3"}})).TimeDigitizing(6000);
    for (int i = 0; i < 3; ++i) w.Data(100.0f - float(i), CPayload().F32(float(i)));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Note: Time digitizing detected."});
    CLineTrace& t = Line(doc, "T");
    EXPECT_EQ(t.verticalUnit, kMinutes);
    ASSERT_EQ(t.depths.size(), 3u);
    EXPECT_FLOAT_EQ(t.depths[0], 0.0f);
    EXPECT_FLOAT_EQ(t.depths[1], 0.1f);
    EXPECT_FLOAT_EQ(t.depths[2], 0.2f);
}

TEST(RawDataMultichannel, ChannelCountsBeyondTheLimitAreCut) {
    CRawDataWriter w;
    // Counts in a header cannot be relied on as sizes for memory or loops. Even with absurd values
    // the import has to finish and still find the one channel described, whose section stands
    // last, behind both processors. Its value is the payload's single byte, 4 x 1 = 4.
    w.Header({"DRIVERNAME=MULTICH", "[MULTICH]", "NBCH=2000000000", "[MSIPROCESSOR]",
              "NUMPROCESSEDCHANNELS=99999999", "[SPECPROC]", "NUMCHANNELS=77777777", "[CH1]", "NAME=X", "CALA=1"});
    w.Data(1.0f, CPayload().U8(4));
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(Import(doc, w, sink));
    EXPECT_GE(doc.FindTrace("X"), 0);
    EXPECT_EQ(Line(doc, "X").values, std::vector<float>{4.0f});
}

}  // namespace
