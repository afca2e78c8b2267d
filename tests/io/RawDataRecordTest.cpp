/*
 * Checks the steps beneath the probe readers: walking the records, parsing header lines, choosing
 * a reader, decoding channel values, detecting time mode and deriving the document title. Most
 * tests take their bytes from CRawDataWriter, and offsets count from the start of the record,
 * whose payload begins at 8. Damaged or short input must give zero, false or a message and must
 * not be read past its end.
 */
#include <gtest/gtest.h>

#include "base/MessageSink.h"
#include "document/StrataquillDoc.h"
#include "testing/RawDataWriter.h"
#include "io/RawDataImport.h"
#include "io/RawDataRecord.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

// Length includes the 8-byte head, so the data record with one 4-byte float is 12 long. At the
// false length Next fails and the stream reports damage.
TEST(RawDataRecord, StreamStopsAtARecordWhoseLengthRunsPastTheFile) {
    CRawDataWriter w;
    w.Header({"DRIVERNAME=MULTICH"}).Data(1.0f, CPayload().F32(5.0f));
    // A record that claims 200 bytes but holds 12.
    w.Raw({200, 0, 0, 0, 0x80, 0x3F, 1, 0, 1, 2, 3, 4});
    CRawRecordStream s(w.Bytes());
    CRawRecord r;
    ASSERT_TRUE(s.Next(r));
    EXPECT_EQ(r.Type(), kRawHeaderRecord);
    ASSERT_TRUE(s.Next(r));
    EXPECT_EQ(r.Type(), kRawDataRecord);
    EXPECT_FLOAT_EQ(r.Depth(), 1.0f);
    EXPECT_EQ(r.Length(), 12u);
    EXPECT_FALSE(s.Next(r));
    EXPECT_TRUE(s.Damaged());
}

TEST(RawDataRecord, StreamStopsAtARecordShorterThanItsHead) {
    // Length 0 would never advance, and 7 is less than the 8-byte head. The lone 9 joins the next
    // record's first byte, also 9, into the length 9 + 256 * 9 = 2313, past the end. The good
    // record behind the tail is not reached.
    for (std::vector<uint8_t> tail : {std::vector<uint8_t>{0, 0}, {7, 0, 1, 2, 3, 4, 5}, {9}}) {
        CRawDataWriter w;
        w.Data(1.0f, CPayload().U8(1)).Raw(tail).Data(2.0f, CPayload().U8(2));
        CRawRecordStream s(w.Bytes());
        CRawRecord r;
        EXPECT_TRUE(s.Next(r));
        EXPECT_FALSE(s.Next(r));
        EXPECT_TRUE(s.Damaged());
    }
}

// The record is 10 bytes long and a read must fit as a whole: U16(9) would need byte 10, so it
// gives 0 and not the one byte that exists.
TEST(RawDataRecord, ReadsOutsideTheRecordGiveZero) {
    CRawDataWriter w;
    w.Data(3.5f, CPayload().U16(0x1234));
    CRawRecord r(w.Bytes());
    EXPECT_EQ(r.U16(8), 0x1234);
    EXPECT_EQ(r.U16(9), 0);  // one byte short
    EXPECT_EQ(r.U8(10), 0);
    EXPECT_EQ(r.U32(-1), 0u);
    EXPECT_FALSE(r.Holds(9, 2));
    EXPECT_TRUE(r.Holds(8, 2));
}

TEST(RawDataHeader, LinesNeedTheirLineEndsAndKeysAndValuesAreParsed) {
    CRawDataHeader h(std::vector<uint8_t>{});
    // Six lines end in CR LF and count. Keys come back in upper case, and so do values unless the
    // last argument asks for the original case; trailing blanks are cut either way.
    std::string text = "[CH1]\r\nName=Gamma Ray  \r\nUNIT=cps\r\nno equals\r\n[Other]\r\nNAME=x\r\nLAST=no line end";
    CRawDataHeader header(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ASSERT_EQ(header.LineCount(), 6u);
    EXPECT_EQ(header.Key(1), "NAME");
    EXPECT_EQ(header.Value(1), "GAMMA RAY");
    EXPECT_EQ(header.Value(1, true), "Gamma Ray");
    EXPECT_EQ(header.Key(3), "NO EQUALS");
    EXPECT_EQ(header.Value(3), "");
    // NAME occurs in both sections, so the lookup must stay within the one asked for.
    EXPECT_EQ(header.SectionValue("[CH1]", "NAME", "", true), "Gamma Ray");
    EXPECT_EQ(header.SectionValue("[ch1]", "UNIT", "", true), "cps");
    EXPECT_EQ(header.SectionValue("[OTHER]", "NAME"), "X");
    EXPECT_EQ(header.SectionValue("[OTHER]", "LAST", "default"), "default");  // no CR LF: not a line
    EXPECT_EQ(header.SectionValue("[CH2]", "NAME", "none"), "none");
    EXPECT_FALSE(header.HasSectionKey("[CH1]", "OFFSET"));
}

struct CRecognitionCase {
    std::vector<std::string> lines;
    ERawDataReader reader;
};

// Order matters. SPECPROC turns MULTICH into spectral gamma only after the driver line, and an
// FWS4 tool name rules out the FWS40 driver only when it comes before it.
TEST(RawDataRecognition, PicksTheReaderFromToolDriverAndProcessLinesInOrder) {
    const CRecognitionCase cases[] = {
        {{"TOOLNAME=2GSA-1000", "DRIVERNAME=FWS40"}, ERawDataReader::SpectralGamma},
        {{"DRIVERNAME=FWS40", "TOOLNAME=FWS4-1000"}, ERawDataReader::FullWaveformSonic},
        {{"TOOLNAME=FWS4-1000", "DRIVERNAME=FWS40"}, ERawDataReader::None},
        {{"DRIVERNAME=2SAA1000"}, ERawDataReader::FullWaveformSonic},
        {{"DRIVERNAME=2SAF1000"}, ERawDataReader::TwoSidedSonic},
        {{"DRIVERNAME=MGXIISCRIPT"}, ERawDataReader::Multichannel},
        {{"drivername=multich"}, ERawDataReader::Multichannel},
        {{"DRIVERNAME=QL40"}, ERawDataReader::None},
        {{"DRIVERNAME=MULTICH", "PROCESS1=C:\\MSLOG\\BIN\\SPECPROC.EXE"}, ERawDataReader::SpectralGamma},
        {{"PROCESS1=C:\\MSLOG\\BIN\\SPECPROC.EXE", "DRIVERNAME=MULTICH"}, ERawDataReader::Multichannel},
        {{"DRIVERNAME=2SAA1000", "PROCESS1=SPECPROC.EXE"}, ERawDataReader::FullWaveformSonic},
        // scanning ends once both a driver and a process line were seen
        {{"DRIVERNAME=MULTICH", "PROCESS1=X.EXE", "DRIVERNAME=2SAA1000"}, ERawDataReader::Multichannel},
        {{"DRIVERNAME=MULTICH", "DRIVERNAME=2SAF1000"}, ERawDataReader::TwoSidedSonic},
        {{"TOOLNAME=2G"}, ERawDataReader::None},
    };
    for (const auto& c : cases) {
        CRawDataWriter w;
        // The data record comes first, so the header must be found even when it does not open the
        // file.
        w.Data(1.0f, CPayload().U8(0)).Header(c.lines);
        EXPECT_EQ(RecognizeRawDataFormat(w.Bytes()), c.reader) << c.lines.front();
    }
}

TEST(RawDataRecognition, AFileWithoutHeaderOrWithoutLineEndsIsNotRecognized) {
    CRawDataWriter noHeader;
    noHeader.Data(1.0f, CPayload().F32(1.0f));
    CRawDataWriter noLineEnds;
    noLineEnds.HeaderText("DRIVERNAME=MULTICH");
    for (const auto* w : {&noHeader, &noLineEnds}) {
        CStrataquillDoc doc;
        CRecordingSink sink;
        EXPECT_FALSE(ImportRawDataBytes(doc, w->Bytes(), "x.rd", sink));
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: Format not recognized."});
        EXPECT_EQ(doc.TraceCount(), 0u);
        EXPECT_FALSE(doc.modified);
    }
}

TEST(RawDataImport, AFileThatCannotBeOpenedIsReported) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    EXPECT_FALSE(ImportRawData(doc, RawDataTempPath("missing.rd"), sink));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: unable to open file."});
    sink.Clear();
    // An empty path fails without a message, unlike a missing file.
    EXPECT_FALSE(ImportRawData(doc, "", sink));
    EXPECT_TRUE(sink.entries.empty());
}

TEST(RawDataEncoding, DecodesEveryChannelEncodingAndRefusesBytesOutsideTheRecord) {
    CPayload p;
    // The fields lie at 8, 9, 11, 15 and 23. The Mgxii text takes 11 bytes and the x one, which
    // puts 12.50 at 35 and the end of the record at 40.
    p.U8(200).U16(60000).F32(2.5f).F64(-7.25).Text(MgxiiText(3.0)).Text("x").Text("12.50");
    CRawDataWriter w;
    w.Data(0.0f, p);
    auto bytes = w.Bytes();
    struct {
        const char* type;
        int64_t offset;
        float value;
    } cases[] = {{"BYTE", 8, 200},        {"WORD", 9, 60000},  {"FLOAT", 11, 2.5f},
                 {"DOUBLE", 15, -7.25f},  {"MGXIIFLOAT", 23, 3.0f}, {"ATOF(5)", 35, 12.5f},
                 {"SOMETHING", 8, 200}};
    for (const auto& c : cases) {
        float v = -1.0f;
        ASSERT_TRUE(DecodeRawValue(bytes, c.offset, ParseRawEncoding(c.type), v)) << c.type;
        EXPECT_FLOAT_EQ(v, c.value) << c.type;
    }
    float v = 0.0f;
    // 37 + 5 = 42 passes the end at 40. The offset 1 << 40 below would become 0, a valid position,
    // if it were cut to 32 bits.
    EXPECT_FALSE(DecodeRawValue(bytes, 37, ParseRawEncoding("ATOF(5)"), v));
    EXPECT_FALSE(DecodeRawValue(bytes, int64_t(bytes.size()) - 3, ParseRawEncoding("FLOAT"), v));
    EXPECT_FALSE(DecodeRawValue(bytes, -1, ParseRawEncoding("BYTE"), v));
    EXPECT_FALSE(DecodeRawValue(bytes, int64_t(1) << 40, ParseRawEncoding("BYTE"), v));
    bool known = true;
    // A text width of 0 falls back to a byte, as SOMETHING does above, and the flag tells the
    // caller that the type was not known.
    EXPECT_EQ(ParseRawEncoding("ATOF(0)", &known).kind, ERawEncoding::Byte);
    EXPECT_FALSE(known);
}

TEST(RawDataEncoding, MgxiiTextFloatIsMantissaTimesPowerOfTwo) {
    const std::string t = "0.7500 +002-.5000 -001";
    std::span<const uint8_t> b(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    // Each number takes 11 characters: 0.75 * 2^2 = 3 and -0.5 * 2^-1 = -0.25. Read from 12, it
    // would end at 23, one past the 22 available.
    EXPECT_FLOAT_EQ(MgxiiFloat(b, 0), 3.0f);
    EXPECT_FLOAT_EQ(MgxiiFloat(b, 11), -0.25f);
    EXPECT_FLOAT_EQ(MgxiiFloat(b, 12), 0.0f);  // runs past the end
}

TEST(RawDataTimeDigitizing, SettingsRecordGivesTheIntervalInMinutes) {
    CRawDataWriter w;
    w.TimeDigitizing(90000);
    CTimeDigitizing t;
    EXPECT_TRUE(t.Check(CRawRecord(w.Bytes())));
    // 90000 ms / 60000 = 1.5 minutes.
    EXPECT_FLOAT_EQ(t.interval, 1.5f);
    EXPECT_FALSE(t.Check(CRawRecord(w.Bytes())));  // only the first switches it on
    CRawDataWriter other;
    other.Record(8, 0.0f, {1, 0, 0, 0, 2, 0, 0, 0, 0x10, 0x27, 0, 0});
    // This needs a fresh object, because t is already switched on and would return false anyway.
    CTimeDigitizing t2;
    EXPECT_FALSE(t2.Check(CRawRecord(other.Bytes())));
}

TEST(RawDataImport, TitleOfANewDocumentIsTheFileNameCutAtItsFirstFullStop) {
    // Folders are removed for both kinds of separator before the name is cut, so BH-7.run2.rd
    // leaves BH-7.
    EXPECT_EQ(RawDataTitle("C:\\logs\\BH-7.run2.rd"), "BH-7");
    EXPECT_EQ(RawDataTitle("/data/well/BH7.RD"), "BH7");
    EXPECT_EQ(RawDataTitle("noext"), "noext");
    CRawDataWriter w;
    w.Header(MultichannelHeader({{.name = "GR"}})).Data(1.0f, CPayload().F32(1.0f));
    CStrataquillDoc fresh;
    CNullSink sink;
    ASSERT_TRUE(ImportRawDataBytes(fresh, w.Bytes(), "/x/BH-9.2024.rd", sink));
    EXPECT_EQ(fresh.title, "BH-9");
    EXPECT_TRUE(fresh.modified);
    CStrataquillDoc named;
    // A title that is already set must survive the import.
    named.title = "My log";
    ASSERT_TRUE(ImportRawDataBytes(named, w.Bytes(), "/x/BH-9.rd", sink));
    EXPECT_EQ(named.title, "My log");
}

}  // namespace
