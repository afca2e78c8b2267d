/*
 * Imports pairs of files, a text table of depths and a binary file of waveforms, and checks the
 * sonic traces that result. CClpWriter builds each pair: AddWave returns the number to put in the
 * pointer column, and Save must run before the import. The path of the wave file is derived from
 * that of the text file. The import then fills a near and a far trace with matching depths, and a
 * recording sink shows which messages were given.
 */
#include <gtest/gtest.h>

#include "base/MessageSink.h"
#include "document/SonicTrace.h"
#include "document/StrataquillDoc.h"
#include "testing/RawDataWriter.h"
#include "io/ClpImport.h"

using namespace sq;
using namespace sq::fixtures;

namespace {

// Each start value gives a recognisable waveform. The codes wrap after 255: Codes(150) reaches 255
// at index 105 and goes on with 0.
std::vector<uint8_t> Codes(uint8_t start) {
    std::vector<uint8_t> c(256);
    for (size_t i = 0; i < 256; ++i) c[i] = uint8_t(start + i);
    return c;
}

// The expected samples come from ExpandClpCode itself, so tests using this check which waveform
// lands where, not the expansion formula.
std::vector<uint16_t> Expanded(const std::vector<uint8_t>& codes) {
    std::vector<uint16_t> v;
    for (uint8_t c : codes) v.push_back(ExpandClpCode(c));
    return v;
}

// Trace i must exist and be a CSonicTrace, since the result of the cast is dereferenced at once.
CSonicTrace& Sonic(CStrataquillDoc& doc, size_t i) { return *dynamic_cast<CSonicTrace*>(doc.TraceAt(i)); }

TEST(ClpImport, CodeExpansionIsSymmetricAroundZeroAmplitude) {
    // The worked values 255 -> 4094 and 0 -> 1 do not follow from the formula with
    // k = 0.06003249 (e^(127 k) = 2046.99); the formula is what is built.
    const std::pair<int, int> cases[] = {{128, 2048}, {127, 2047}, {129, 2048}, {126, 2047},
                                         {255, 4093}, {0, 2},      {200, 2047 + 75}};
    for (auto [code, sample] : cases) EXPECT_EQ(ExpandClpCode(uint8_t(code)), sample) << code;
    // Codes u and 255-u are mirror images, so 128 steps cover all 256 codes. For u = 0 the samples
    // are 2 and 4093, which add up to 4095.
    for (int u = 0; u < 128; ++u) EXPECT_EQ(ExpandClpCode(uint8_t(u)) + ExpandClpCode(uint8_t(255 - u)), 4095) << u;
}

TEST(ClpImport, WavePathReplacesTheSecondToLastCharacter) {
    EXPECT_EQ(ClpWavePath("/logs/RUN1.TXT"), "/logs/RUN1.TWT");
    // A path of one character has no second to last one, and the result is empty.
    EXPECT_EQ(ClpWavePath("a"), "");
}

TEST(ClpImport, ReadsWaveformsThroughThePointerColumn) {
    CClpWriter w;
    // The first argument is the far receiver's waveform and the second the near one's, as the
    // vector checks at the end of the test show.
    int p1 = w.AddWave(Codes(0), Codes(100));
    int p2 = w.AddWave(Codes(50), Codes(150));
    int p3 = w.AddWave(Codes(7), Codes(9));
    // Three lines leave a sample: 100.0 first, then 99.5 in front of it, then the last line at
    // depth 0 in front of both. A line whose pointer finds no waveform adds no depth either.
    w.lines = {"\"Mount Sopris CLP\"",
               "Depth, Temp, Pntr",
               "Feet, degC, none",
               "100.0, 12.5, " + std::to_string(p1),
               "\"99.0, 12.5, " + std::to_string(p3) + "\"",  // begins with a quote: ignored
               "99.5  12.5  " + std::to_string(p2),          // shallower: goes in front
               "99.75, 12.5, " + std::to_string(p3),         // inside the range: dropped for both
               "101.0, 12.5, 0",                             // before the wave file: no waveform
               "102.0, 12.5, 99",                            // past its end: no waveform
               "depth, 1, 1"};                               // not a title line: a data line at depth 0
    const std::string path = RawDataTempPath("RUN1.TXT");
    ASSERT_TRUE(w.Save(path));
    CStrataquillDoc doc;
    CRecordingSink sink;
    // The holdoff of 115 comes back as 11 among the words and as 110 in scaleMin, so what is left
    // over after dividing by ten is lost. scaleMax lies 1024 higher, which is 4 for each of the
    // 256 samples.
    CClpImportParams params{.holdoff = 115, .nearGain = 4, .farGain = 16, .depthOffset = 10.0};
    ASSERT_TRUE(ImportClp(doc, path, params, sink));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(doc.title, "RUN1");
    EXPECT_TRUE(doc.modified);
    ASSERT_EQ(doc.TraceCount(), 2u);
    CSonicTrace& nearRx = Sonic(doc, 0);
    CSonicTrace& farRx = Sonic(doc, 1);
    EXPECT_EQ(nearRx.name, "Near RX");
    EXPECT_EQ(farRx.name, "Far RX");
    EXPECT_EQ(nearRx.trackIndex, 2);
    EXPECT_EQ(farRx.trackIndex, 3);
    EXPECT_EQ(doc.KindAt(0), kSonicTraceKind);
    EXPECT_EQ(nearRx.toolType, "Mount Sopris CLP");
    EXPECT_EQ(nearRx.units, "us");
    EXPECT_EQ(nearRx.verticalUnit, kFeet);
    EXPECT_FLOAT_EQ(nearRx.scaleMin, 110.0f);
    EXPECT_FLOAT_EQ(nearRx.scaleMax, 1134.0f);
    int32_t words[12];
    nearRx.GetWords(words);
    EXPECT_EQ(std::vector<int32_t>(words, words + 12), (std::vector<int32_t>{24, 0, 1, 0, 0, 256, 0, 4, 4, 11, 4, 0}));
    EXPECT_EQ(farRx.rxGain, 16);
    // (depth + offset) x 0.3048, the last line at depth 0 first
    const std::vector<float> depths = {float(10.0 * 0.3048), float(109.5 * 0.3048), float(110.0 * 0.3048)};
    ASSERT_EQ(nearRx.depths.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(nearRx.depths[i], depths[i]);
        EXPECT_FLOAT_EQ(farRx.depths[i], depths[i]);
    }
    // Index 0 belongs to the line at depth 0, so index 1 is the 99.5 line, which points to the
    // second record.
    EXPECT_EQ(nearRx.vectors[1], Expanded(Codes(150)));
    EXPECT_EQ(farRx.vectors[1], Expanded(Codes(50)));
    EXPECT_EQ(nearRx.vectors[2], Expanded(Codes(100)));
    EXPECT_EQ(farRx.vectors[2], Expanded(Codes(0)));
}

TEST(ClpImport, MetresNeedNoConversionAndAFileWithoutPointerColumnGivesNoTraces) {
    CClpWriter w;
    int p = w.AddWave(Codes(1), Codes(2));
    w.lines = {"DEPTH Temp Pointer", "METERS C none", "12.5 1 " + std::to_string(p)};
    const std::string path = RawDataTempPath("m.dat");
    ASSERT_TRUE(w.Save(path));
    CStrataquillDoc doc;
    CRecordingSink sink;
    // In metres only the offset applies: 12.5 - 2.5 = 10. The table also has no tool line, uses
    // capitals and is separated by blanks.
    ASSERT_TRUE(ImportClp(doc, path, {.depthOffset = -2.5}, sink));
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(Sonic(doc, 0).verticalUnit, kMeters);
    EXPECT_EQ(Sonic(doc, 0).depths, std::vector<float>{10.0f});
    EXPECT_EQ(Sonic(doc, 0).rxHoldoff, 11);

    CClpWriter none;
    none.AddWave(Codes(1), Codes(2));
    none.lines = {"Depth Temp Index", "Meters C none", "12.5 1 1"};
    const std::string path2 = RawDataTempPath("n.dat");
    ASSERT_TRUE(none.Save(path2));
    CStrataquillDoc doc2;
    // "Index" is not taken for the pointer column. The import still succeeds, without traces or
    // messages.
    ASSERT_TRUE(ImportClp(doc2, path2, {}, sink));
    EXPECT_EQ(doc2.TraceCount(), 0u);
    EXPECT_TRUE(sink.entries.empty());
}

TEST(ClpImport, AWaveRecordCutShortGivesNoWaveform) {
    CClpWriter w;
    w.AddWave(Codes(1), Codes(2));
    w.lines = {"Depth Pntr", "Meters none", "1 1", "2 2"};
    const std::string path = RawDataTempPath("short.dat");
    ASSERT_TRUE(w.Save(path));
    // Append half a record to the wave file.
    {
        // This has to follow Save, which creates the wave file. A full record holds two runs of
        // 256 codes, so 300 more bytes cannot complete the second one that the line "2 2" points
        // to.
        std::FILE* f = std::fopen(ClpWavePath(path).c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> half(300, 200);
        std::fwrite(half.data(), 1, half.size(), f);
        std::fclose(f);
    }
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportClp(doc, path, {}, sink));
    EXPECT_EQ(Sonic(doc, 0).depths, std::vector<float>{1.0f});
}

TEST(ClpImport, MissingFilesAreReportedWithPlainMessages) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    EXPECT_FALSE(ImportClp(doc, RawDataTempPath("none.dat"), {}, sink));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, CRecordingSink::Kind::Notify);
    EXPECT_EQ(sink.entries[0].text, "Error: unable to open file.");

    const std::string path = RawDataTempPath("lonely.dat");
    CClpWriter w;
    w.lines = {"Depth Pntr"};
    ASSERT_TRUE(w.Save(path));
    // Save wrote both files; removing one leaves a readable table without its waveforms.
    std::remove(ClpWavePath(path).c_str());
    sink.Clear();
    EXPECT_FALSE(ImportClp(doc, path, {}, sink));
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: unable to open wave file."});
    EXPECT_EQ(doc.TraceCount(), 0u);
}

TEST(ClpImport, ValuesAreAskedOnlyOnceBothFilesAreOpen) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    int asked = 0;
    // Returning false stands for a user who cancels. The counter shows that the question comes
    // after both files were opened, and once only.
    auto cancel = [&](CClpImportParams&) {
        ++asked;
        return false;
    };
    EXPECT_FALSE(ImportClpAsking(doc, RawDataTempPath("none.dat"), cancel, sink));
    EXPECT_EQ(asked, 0);
    const std::string path = RawDataTempPath("asked.dat");
    CClpWriter w;
    w.lines = {"Depth Pntr"};
    ASSERT_TRUE(w.Save(path));
    sink.Clear();
    EXPECT_FALSE(ImportClpAsking(doc, path, cancel, sink));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: holdoff and gain must be specified at this time."});
    EXPECT_EQ(doc.TraceCount(), 0u);
}

TEST(ClpImport, ParameterRangesAreThoseOfTheDialog) {
    std::string why;
    // The defaults must pass first: each rejected case below changes a single field, so the
    // refusal is due to that field. The limits themselves are allowed, as 1000, 64, 1 and -50
    // show.
    EXPECT_TRUE(CClpImportParams{}.InRange(why));
    EXPECT_TRUE((CClpImportParams{.holdoff = 1000, .nearGain = 64, .farGain = 1, .depthOffset = -50}.InRange(why)));
    EXPECT_FALSE((CClpImportParams{.holdoff = 1001}.InRange(why)));
    EXPECT_FALSE((CClpImportParams{.nearGain = 0}.InRange(why)));
    EXPECT_FALSE((CClpImportParams{.farGain = 65}.InRange(why)));
    EXPECT_FALSE((CClpImportParams{.depthOffset = 50.5}.InRange(why)));
}

}  // namespace
