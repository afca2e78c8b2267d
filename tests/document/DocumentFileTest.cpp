/*
 * Pins down the bytes of the document format and how good, damaged and extreme data is read and
 * written. Tests build traces with known contents, serialize them, often patch the bytes at
 * computed offsets, and read them back. The offsets rest on one layout: a 26-byte tag, 56 bytes of
 * settings and trace count, framed trace records, a header record, then optional tagged records
 * for display settings and long texts. A fault in the fixed part refuses the file and keeps the
 * target document, while one in the optional part still opens it. Saving to disk must keep the old
 * file when it fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <limits>

#include "document/DocumentFile.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"

using namespace sq;

namespace {

// Appends little-endian values to an expected byte string.
struct Bytes {
    std::vector<uint8_t> b;
    // Adds the characters alone, with no length and no terminator; callers write a length
    // themselves where the format has one.
    Bytes& raw(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    template <class T>
    Bytes& put(T v) {
        // The value's bytes are copied in the order of the machine, which gives little-endian on a
        // little-endian one.
        uint8_t tmp[sizeof(T)];
        std::memcpy(tmp, &v, sizeof(T));
        b.insert(b.end(), tmp, tmp + sizeof(T));
        return *this;
    }
    Bytes& i32(int32_t v) { return put(v); }
    Bytes& u16(uint16_t v) { return put(v); }
    Bytes& f32(float v) { return put(v); }
    Bytes& fixed(const std::string& s) {
        // A fixed text takes 25 bytes whatever its length: "GR" becomes 2 bytes and 23 zeros,
        // while a text of 25 or more fills the field and leaves no terminating zero.
        std::string t = s.substr(0, 25);
        raw(t);
        b.insert(b.end(), 25 - t.size(), 0);
        return *this;
    }
};

// Spells out the record of a one-sample trace made by Line and placed in track 1. The scale, flag
// word and pen below repeat what Line sets, so the two have to change together, as do the field
// offsets computed in the tests further down.
void ExpectLineRecord(Bytes& e, const std::string& name, float depth, float value) {
    e.fixed(name).fixed("API");
    e.i32(1).f32(0).f32(100).i32(1).i32(4);   // count, scale, track 1, pointData
    e.i32(0).i32(0).i32(0).i32(0);            // headerRect
    e.f32(0).f32(10).f32(0).i32(1);           // plotRatio, depthScale, topDepth, Meters
    e.f32(depth);
    e.i32(1).i32(3).i32(2).i32(1).i32(0x0000FF);  // m, width, style, colour index, colour
    e.f32(value);
}

// The constructor's 3, 2 and 1 are the pen width, style and colour index that ExpectLineRecord
// expects.
std::unique_ptr<CLineTrace> Line(const std::string& name, float depth, float value) {
    auto t = std::make_unique<CLineTrace>(name, 3, 2, 1, 0.0f, 100.0f, "API");
    t->pointData = true;
    t->AppendSample(depth, value);
    return t;
}

std::unique_ptr<CSonicTrace> Sonic() {
    // The name has 26 bytes, one more than the fixed field holds, so a document with this trace
    // also gets an optional SQWellHdr record. Tests that need only the fixed records have to cut
    // it off.
    auto s = std::make_unique<CSonicTrace>("Sonic RX1 with a long name", 110, 1134, "us");
    s->AppendVector(10.0f, std::vector<uint16_t>{2047, 4095, 0});
    // Shorter than the vector before it, so a reader that assumed one length for the whole trace
    // would fail.
    s->AppendVector(10.5f, std::vector<uint16_t>{1, 2});
    s->toolType = "2SAF-1000 full waveform probe";
    // The last two words, 532 and 77, come back as rxGain and reservedWord in the round trip,
    // which ties word order to fields.
    int32_t words[12] = {15, 1, 4, 20, 2, 256, 128, 4, 8, 11, 532, 77};
    s->SetWords(words);
    return s;
}

std::unique_ptr<CSpectralTrace> Spectral() {
    auto s = std::make_unique<CSpectralTrace>("Spectral Gamma", 0, 256, "Channel");
    s->probeName = "SPECTRAL-GAMMA-PROBE-WITH-A-LONG-NAME";
    // Matches the four counts given with each spectrum below.
    s->channelCount = 4;
    s->AddSpectrum(5.0f, 10.0f, 0, 25.5f, 900.0f, {1, 2, 3, 4});
    s->AddSpectrum(6.0f, 12.0f, 0, 26.0f, 901.0f, {5, 6, 7, 8});
    // Fills the running sum of the second argument's times: 10, then 10 + 12 = 22, the totals the
    // round trip expects.
    s->AccumulateTotalTimes();
    return s;
}

// Compares exactly, without a tolerance, because a round trip stores the same float bits. Texts
// and words that only sonic or spectral traces have are left to the caller.
void ExpectSameTrace(const CTrace& a, const CTrace& b) {
    EXPECT_EQ(a.Kind(), b.Kind());
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.units, b.units);
    EXPECT_EQ(a.depths, b.depths);
    EXPECT_EQ(a.scaleMin, b.scaleMin);
    EXPECT_EQ(a.scaleMax, b.scaleMax);
    EXPECT_EQ(a.trackIndex, b.trackIndex);
    EXPECT_EQ(a.GetFlagWord(), b.GetFlagWord());
    EXPECT_EQ(a.verticalUnit, b.verticalUnit);
    if (auto* la = dynamic_cast<const CLineTrace*>(&a)) {
        auto* lb = dynamic_cast<const CLineTrace*>(&b);
        EXPECT_EQ(la->values, lb->values);
        EXPECT_EQ(la->pen, lb->pen);
        EXPECT_EQ(la->colorIndex, lb->colorIndex);
    }
    if (auto* ia = dynamic_cast<const CImageTrace*>(&a))
        EXPECT_EQ(ia->vectors, dynamic_cast<const CImageTrace*>(&b)->vectors);
}

}  // namespace

TEST(DocumentFile, BytesOfASmallDocument) {
    CStrataquillDoc doc;
    doc.header.boreholeId = "BH-1";
    doc.AddTrace(Line("GR", 1.5f, 42.0f), kLineTraceKind, 1);
    doc.AddTrace(Line("RES", 2.5f, 7.0f), kLineTraceKind, 1);

    Bytes e;
    e.raw("Strataquill Document V.1.0");
    // Twelve integers and one float, 52 bytes; with the trace count that follows they make the 56
    // bytes that later offsets add to the 26-byte tag.
    e.i32(850).i32(1100).i32(0).i32(0).i32(1).i32(100).i32(-60).i32(0).i32(0).i32(0).i32(0).i32(0).f32(10.0f);
    e.i32(2);
    // The kind comes first, then 0xFFFF announces a class not seen before, followed by its schema,
    // the length of its name and the name.
    e.i32(0).u16(0xFFFF).u16(1).u16(10).raw("CLineTrace");
    ExpectLineRecord(e, "GR", 1.5f, 42.0f);
    // A class already written is referred to by its number with the high bit set, so neither
    // schema nor name is repeated.
    e.i32(0).u16(0x8001);  // class 1; the first object took counter value 2
    ExpectLineRecord(e, "RES", 2.5f, 7.0f);
    // The borehole text is stored twice: cut to the fixed field, then whole behind a length byte,
    // which lets a text longer than 25 bytes survive.
    e.fixed("BH-1");
    e.b.push_back(4);
    e.raw("BH-1");
    e.i32(0).i32(0).i32(800).i32(-61);
    e.put<int16_t>(0).put<int16_t>(-25);

    // The header record ends the file here, since both names fit their fields and no display
    // setting differs from its default.
    EXPECT_EQ(SerializeDocument(doc), e.b);
}

TEST(DocumentFile, EmptyDocumentLayout) {
    CStrataquillDoc doc;
    doc.header.boreholeId = "Empty well";
    std::vector<uint8_t> bytes = SerializeDocument(doc);
    // Tag, 56 bytes of settings and trace count, the header record.
    const size_t headerRecord = 25 + 1 + 10 + 16 + 4;
    // The header record takes 25 + 1 + 10 + 16 + 4 = 56 bytes, 10 of them for "Empty well", so the
    // file has 138.
    EXPECT_EQ(bytes.size(), 26u + 56u + headerRecord);
    CStrataquillDoc back;
    std::string error;
    ASSERT_TRUE(DeserializeDocument(bytes, back, error)) << error;
    EXPECT_EQ(back.TraceCount(), 0u);
    EXPECT_EQ(back.header.boreholeId, "Empty well");
    EXPECT_EQ(back.VerticalUnit(), kMeters);
}

TEST(DocumentFile, FramingOfASecondClassAndLongNames) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("A", 1, 1), kLineTraceKind, 0);
    doc.AddTrace(Sonic(), kSonicTraceKind, 2);
    doc.AddTrace(Line("B", 1, 1), kLineTraceKind, 0);
    doc.AddTrace(Sonic(), kSonicTraceKind, 3);
    std::vector<uint8_t> bytes = SerializeDocument(doc);
    // Class CLineTrace = 1, object 2, class CSonicTrace = 3, object 4, object 5 (line),
    // object 6 (sonic, reference 0x8003).
    auto find = [&](uint16_t tag) {
        // Looks for the two bytes, low byte first, at any position, since the records before a tag
        // vary in length.
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == (tag & 0xFF) && bytes[i + 1] == (tag >> 8)) return true;
        return false;
    };
    EXPECT_TRUE(find(0x8001));
    EXPECT_TRUE(find(0x8003));
    const std::string s(bytes.begin(), bytes.end());
    EXPECT_NE(s.find("\x0b\x00" "CSonicTrace", 0), std::string::npos);
    // A second occurrence would mean that the later sonic trace repeated the class name instead of
    // using the reference 0x8003.
    EXPECT_EQ(s.find("CSonicTrace", s.find("CSonicTrace") + 1), std::string::npos);
}

TEST(DocumentFile, RoundTripOfAllKinds) {
    CStrataquillDoc doc;
    doc.header.boreholeId = std::string(40, 'W');  // longer than the fixed text
    // Exactly 25 bytes, the longest name the fixed field holds; the 30-byte name added below is
    // cut there and needs the optional text record.
    auto line = Line(std::string(25, 'N'), 3.0f, 1.25f);
    line->AppendSample(4.0f, NullValue);
    line->SetFlagWord(7);
    doc.AddTrace(std::move(line), kLineTraceKind, 0);
    doc.AddTrace(Line(std::string(30, 'L'), 3.0f, 2.0f), kLineTraceKind, 1);
    auto image = std::make_unique<CImageTrace>("Image", 0, 4095, "counts");
    // An empty vector between others must keep its place, or the depths and vectors would no
    // longer line up.
    image->AppendVector(1.0f, std::vector<uint16_t>{});
    image->AppendVector(2.0f, std::vector<uint16_t>{65535, 0, 7});
    doc.AddTrace(std::move(image), kImageTraceKind, 2);
    doc.AddTrace(Sonic(), kSonicTraceKind, 3);
    doc.AddTrace(Spectral(), kSpectralTraceKind, 1);
    // A trace without any spectrum has to be written and read as well.
    auto emptySpectral = std::make_unique<CSpectralTrace>("Empty", 0, 1, "");
    doc.AddTrace(std::move(emptySpectral), kSpectralTraceKind, 0);
    doc.depthScale = 20.0f;
    doc.reserved = {1, 2, 3, 4, 5, 6};

    std::vector<uint8_t> bytes = SerializeDocument(doc);
    CStrataquillDoc back;
    std::string error;
    ASSERT_TRUE(DeserializeDocument(bytes, back, error)) << error;
    ASSERT_EQ(back.TraceCount(), doc.TraceCount());
    EXPECT_EQ(back.header.boreholeId, doc.header.boreholeId);
    EXPECT_EQ(back.depthScale, 20.0f);
    EXPECT_EQ(back.reserved, doc.reserved);
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.KindAt(i), doc.KindAt(i));
        ExpectSameTrace(*back.TraceAt(i), *doc.TraceAt(i));
        // Tracks are stored as an index, so the pointer must be set again and lead into the loaded
        // document's own tracks, not the source's.
        EXPECT_EQ(back.TraceAt(i)->track, &back.tracks[static_cast<size_t>(back.TraceAt(i)->trackIndex)]);
        EXPECT_EQ(back.header.entries[i], back.TraceAt(i));
    }
    EXPECT_EQ(back.TraceAt(1)->name, std::string(30, 'L'));  // whole, from the text record
    auto* s = dynamic_cast<CSonicTrace*>(back.TraceAt(3));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->toolType, "2SAF-1000 full waveform probe");  // the file keeps it whole
    EXPECT_EQ(s->rxGain, 532);
    EXPECT_EQ(s->reservedWord, 77);
    auto* sp = dynamic_cast<CSpectralTrace*>(back.TraceAt(4));
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->probeName, "SPECTRAL-GAMMA-PROBE-WITH-A-LONG-NAME");
    EXPECT_EQ(sp->totalTimes, (std::vector<float>{10.0f, 22.0f}));
    EXPECT_EQ(sp->highVoltages, (std::vector<float>{900.0f, 901.0f}));
    // Byte for byte the same when written again.
    EXPECT_EQ(SerializeDocument(back), bytes);
}

TEST(DocumentFile, RefusesBadFilesAndKeepsTheDocument) {
    CStrataquillDoc good;
    good.AddTrace(Line("GR", 1, 2), kLineTraceKind, 0);
    good.AddTrace(Sonic(), kSonicTraceKind, 1);
    // The fixed records; the sonic trace's long name follows them in an optional record.
    const std::vector<uint8_t> full = SerializeDocument(good);
    const size_t optional = std::string(full.begin(), full.end()).find("SQWellHdr");
    ASSERT_NE(optional, std::string::npos);
    // Keeps the tag, settings, traces and header. This part alone is a complete document, so the
    // truncations below really cut into required data.
    const std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(optional));

    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        auto b = bytes;
        // Overwrites in place without changing the length, so the offsets behind the patch still
        // hold.
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    auto withoutHeader = [](std::vector<uint8_t> b) {
        // Drops the header record, 46 bytes for an empty borehole name. With the count raised to
        // 0x7F000000, or 2130706432, the data then ends right after the second trace, and the
        // reader has to stop at trace 3 instead of taking header bytes for it.
        b.resize(b.size() - (25 + 1 + 16 + 4));
        return b;
    };
    // Follows the layout of the first record: the kind takes 4 bytes, then come 2 bytes each for
    // the new-class mark, the schema and the name length. The track index lies behind the class
    // name, two 25-byte texts, the sample count and the two scale values.
    const size_t firstTrace = 26 + 56;
    const size_t schemaAt = firstTrace + 4 + 2;
    const size_t classNameAt = firstTrace + 4 + 6;
    const size_t trackAt = classNameAt + 10 + 25 + 25 + 4 + 8;
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        // A part of the expected message, so each case has to fail for its own reason and not
        // merely fail.
        const char* needle;
    } cases[] = {
        {"tag", patched(0, {'X'}), "not a Strataquill document"},
        {"schema", patched(schemaAt, {2, 0}), "schema 2"},
        {"class", patched(classNameAt, {'X'}), "unknown class"},
        {"track", patched(trackAt, {7, 0, 0, 0}), "track index 7"},
        {"kind", patched(firstTrace, {9, 0, 0, 0}), "unknown kind 9"},
        {"null object", patched(firstTrace + 4, {0, 0}), "no object"},
        {"back reference", patched(firstTrace + 4, {5, 0}), "refers back"},
        {"huge count", withoutHeader(patched(26 + 52, {0, 0, 0, 0x7F})), "ends early: trace 3 of 2130706432"},
        {"empty", {}, "not a Strataquill document"},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        // A trace already in the document shows whether a failed read changed it: reading must
        // finish before anything is replaced.
        doc.AddTrace(Line("keep", 1, 1), kLineTraceKind, 0);
        std::string error;
        EXPECT_FALSE(DeserializeDocument(c.data, doc, error)) << c.what;
        EXPECT_NE(error.find(c.needle), std::string::npos) << c.what << ": " << error;
        ASSERT_EQ(doc.TraceCount(), 1u) << c.what;
        EXPECT_EQ(doc.TraceAt(0)->name, "keep");
    }
    // Every truncation fails cleanly.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // The lengths run from 0 to one byte short of the complete fixed part; the full length is
        // left out because it opens.
        CStrataquillDoc doc;
        std::string error;
        EXPECT_FALSE(DeserializeDocument(std::span<const uint8_t>(bytes.data(), n), doc, error)) << n;
        EXPECT_EQ(doc.TraceCount(), 0u);
    }
    // A truncation inside the optional record opens the document without it, and says so.
    for (size_t n = optional + 1; n < full.size(); ++n) {
        CStrataquillDoc doc;
        std::string error;
        std::vector<std::string> warnings;
        // Starts one byte into the optional record, since a cut exactly at its beginning leaves a
        // complete document with nothing to warn about. A single leftover byte is already enough
        // for the warning.
        EXPECT_TRUE(DeserializeDocument(std::span<const uint8_t>(full.data(), n), doc, error, &warnings)) << n;
        EXPECT_EQ(doc.TraceCount(), 2u);
        EXPECT_EQ(warnings.size(), 1u) << n;
    }
}

// A depth that is no finite number is refused (its trace is named, control characters
// escaped); layout fields far out of range are brought back into bounds.
TEST(DocumentFile, NonFiniteDepthsAndHostileLayout) {
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        CStrataquillDoc doc;
        auto t = Line("G\x1bR", 1, 2);
        t->AppendSample(2, 3);
        // Set after AppendSample so that the bad depth goes straight into the data.
        t->depths[1] = bad;
        doc.AddTrace(std::move(t), kLineTraceKind, 0);
        CStrataquillDoc back;
        std::string error;
        // SerializeDocument writes the bad depth as it is; the refusal is the reader's. The escape
        // byte in the name appears as the text \x1B, so a message cannot carry a raw control
        // character from a file.
        EXPECT_FALSE(DeserializeDocument(SerializeDocument(doc), back, error));
        EXPECT_EQ(error, "Unexpected file format: trace \"G\\x1BR\" has a depth that is not a finite number.");
    }
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", 1, 2), kLineTraceKind, 0);
    // Integers are moved to the nearest bound: the smallest int becomes 0, the largest 100000000,
    // and a spacing of 0 becomes 1. A scale that is not a number has no nearest bound and falls
    // back to the default of 10.
    doc.pageHeight = std::numeric_limits<int32_t>::min();
    doc.trackTop = std::numeric_limits<int32_t>::max();
    doc.majorSpacing = 0;
    doc.depthScale = std::numeric_limits<float>::quiet_NaN();
    CStrataquillDoc back;
    std::string error;
    ASSERT_TRUE(DeserializeDocument(SerializeDocument(doc), back, error)) << error;
    EXPECT_EQ(back.pageHeight, 0);
    EXPECT_EQ(back.trackTop, 100000000);
    EXPECT_EQ(back.majorSpacing, 1);
    EXPECT_EQ(back.depthScale, 10.0f);
}

TEST(DocumentFile, HugeCountsInsideRecordsDoNotAllocate) {
    CStrataquillDoc good;
    good.AddTrace(Sonic(), kSonicTraceKind, 0);
    std::vector<uint8_t> bytes = SerializeDocument(good);
    // Tag, settings, kind, class framing, the 11 bytes of "CSonicTrace" and two fixed texts come
    // before it, which puts the count at byte 153.
    const size_t countAt = 26 + 56 + 4 + 6 + 11 + 50;  // the sample count of the record
    // The largest positive count, one that is negative as a signed integer, and one whose size at
    // 4 bytes per sample is 2^32, which wraps to 0 in 32 bits. The reader has to compare with the
    // bytes left before it trusts any of them.
    for (uint32_t huge : {0x7FFFFFFFu, 0x80000000u, 0x40000000u}) {
        auto b = bytes;
        std::memcpy(&b[countAt], &huge, 4);
        CStrataquillDoc doc;
        std::string error;
        EXPECT_FALSE(DeserializeDocument(b, doc, error)) << huge;
        EXPECT_NE(error.find("ends early"), std::string::npos) << error;
    }
}

TEST(DocumentFile, SaveReplacesAtomicallyAndReportsFailure) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("sqdoc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "well.stv").string();
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", 1, 2), kLineTraceKind, 0);
    std::string error;
    ASSERT_TRUE(SaveDocument(doc, path, error)) << error;
    // A successful save also makes the path the document's own and clears its modified mark.
    EXPECT_EQ(doc.header.fileName, path);
    EXPECT_FALSE(doc.modified);
    auto before = fs::file_size(path);

    // A folder that does not exist: the save fails, nothing is left behind.
    EXPECT_FALSE(SaveDocument(doc, (dir / "missing" / "x.stv").string(), error));
    EXPECT_FALSE(error.empty());

    doc.AddTrace(Line("RES", 1, 2), kLineTraceKind, 0);
    ASSERT_TRUE(SaveDocument(doc, path, error));
    EXPECT_GT(fs::file_size(path), before);
    // A temporary file left by either the good or the failed save would make this two.
    size_t files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary file left

    CStrataquillDoc back;
    ASSERT_TRUE(LoadDocument(back, path, error)) << error;
    EXPECT_EQ(back.TraceCount(), 2u);
    EXPECT_EQ(back.header.fileName, path);
    EXPECT_FALSE(LoadDocument(back, (dir / "nope.stv").string(), error));
    // Loading a missing file leaves the document as the last good load made it.
    EXPECT_EQ(back.TraceCount(), 2u);
    fs::remove_all(dir);
}

TEST(DocumentFile, SavingRefusesWhatReadingRefuses) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("sqdoc-rules-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "well.stv").string();
    {
        // Puts a good file on disk first; the refused saves below aim at the same path and must
        // not touch it.
        CStrataquillDoc good;
        good.AddTrace(Line("GR", 1, 2), kLineTraceKind, 0);
        std::string error;
        ASSERT_TRUE(SaveDocument(good, path, error)) << error;
    }
    const auto before = fs::file_size(path);
    const struct {
        const char* what;
        // Plain function pointers suffice because the lambdas capture nothing. Each spoils one
        // field of a trace that has two samples, so depths[1] exists.
        void (*spoil)(CTrace&);
        const char* fault;
    } cases[] = {
        {"inf", [](CTrace& t) { t.depths[1] = std::numeric_limits<float>::infinity(); },
         "trace \"G\\x9BR\" has a depth that is not a finite number"},
        {"nan", [](CTrace& t) { t.depths[0] = std::numeric_limits<float>::quiet_NaN(); },
         "trace \"G\\x9BR\" has a depth that is not a finite number"},
        {"track 4", [](CTrace& t) { t.trackIndex = 4; }, "trace \"G\\x9BR\" has track index 4 (expected 0 to 3)"},
        {"track -1", [](CTrace& t) { t.trackIndex = -1; }, "trace \"G\\x9BR\" has track index -1 (expected 0 to 3)"},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        doc.AddTrace(Line("OK", 1, 2), kLineTraceKind, 0);
        auto t = Line("G\x9bR", 1, 2);
        t->AppendSample(2, 3);
        CTrace* spoilt = doc.AddTrace(std::move(t), kLineTraceKind, 0);
        // Spoils the trace after it was added, because AddTrace is given a track of its own.
        c.spoil(*spoilt);
        // Returns the bare reason, or an empty text when there is none. Reader and writer wrap the
        // same reason in their own sentences, so the two cannot disagree on what is valid.
        EXPECT_EQ(TraceFileFault(*spoilt), c.fault) << c.what;
        EXPECT_EQ(TraceFileFault(*doc.TraceAt(0)), "") << c.what;
        // The reader refuses it ...
        CStrataquillDoc back;
        std::string error;
        EXPECT_FALSE(DeserializeDocument(SerializeDocument(doc), back, error)) << c.what;
        EXPECT_EQ(error, std::string("Unexpected file format: ") + c.fault + ".");
        // ... so saving does not write it, and the document on disk stays as it was.
        EXPECT_FALSE(SaveDocument(doc, path, error)) << c.what;
        EXPECT_EQ(error, std::string("Error: the document was not saved: ") + c.fault + ".");
        // An equal size alone could hide a rewrite, so the file is also loaded and its first trace
        // checked.
        EXPECT_EQ(fs::file_size(path), before) << c.what;
        ASSERT_TRUE(LoadDocument(back, path, error)) << error;
        EXPECT_EQ(back.TraceAt(0)->name, "GR");
    }
    fs::remove_all(dir);
}

// ---- the display record ---------------------------------------------------------------------

namespace {
// A document whose curves use the display settings beyond the trace records.
void UseDisplaySettings(CStrataquillDoc& doc) {
    // Expects line traces at positions 0 and 1, the second called RES, because the fill of the
    // first names that curve.
    auto* res = static_cast<CLineTrace*>(doc.TraceAt(1));
    res->scaleType = kScaleLogarithmic;
    auto* gr = static_cast<CLineTrace*>(doc.TraceAt(0));
    gr->fill = CCurveFill{CCurveFill::Curve, 0.0f, "RES", 0x64E6FF, kNoFill};
    // Moves the right edge of track 0 from its default of 250 to 300; the left edges of tracks 1
    // and 2 follow to 350.
    MoveTrackBorder(doc, 0, 300);
}
}  // namespace

TEST(DocumentFile, DisplaySettingsFollowTheHeaderAndOlderReadersStopBeforeThem) {
    CStrataquillDoc plain;
    plain.header.boreholeId = "BH-1";
    plain.AddTrace(Line("GR", 1.5f, 42.0f), kLineTraceKind, 1);
    plain.AddTrace(Line("RES", 2.5f, 7.0f), kLineTraceKind, 1);
    // The bytes before any display setting is used serve as the reference for the rest of the
    // test.
    const std::vector<uint8_t> legacy = SerializeDocument(plain);

    CStrataquillDoc doc;
    std::string error;
    // Working on a document read from those bytes makes sure that later differences come from the
    // display settings alone.
    ASSERT_TRUE(DeserializeDocument(legacy, doc, error)) << error;
    UseDisplaySettings(doc);
    const std::vector<uint8_t> bytes = SerializeDocument(doc);
    // Everything a reader of the trace and header records reads is unchanged; the
    // settings follow as one record: tag, version 1, payload length, payload.
    ASSERT_GT(bytes.size(), legacy.size() + 15);
    // The settings may only be appended: changing an earlier byte would break readers that know
    // nothing of the record.
    EXPECT_TRUE(std::equal(legacy.begin(), legacy.end(), bytes.begin()));
    EXPECT_EQ(std::string(bytes.begin() + long(legacy.size()), bytes.begin() + long(legacy.size()) + 9), "SQDisplay");
    uint32_t length = 0;
    // The length follows 9 bytes of tag and 2 of version, at offset 11; the payload starts at 15
    // and here runs to the end of the file.
    std::memcpy(&length, bytes.data() + legacy.size() + 11, 4);
    EXPECT_EQ(legacy.size() + 15 + length, bytes.size());

    // This reader takes them back.
    CStrataquillDoc back;
    ASSERT_TRUE(DeserializeDocument(bytes, back, error)) << error;
    EXPECT_EQ(static_cast<CLineTrace*>(back.TraceAt(1))->scaleType, kScaleLogarithmic);
    EXPECT_EQ(static_cast<CLineTrace*>(back.TraceAt(0))->fill, static_cast<CLineTrace*>(doc.TraceAt(0))->fill);
    EXPECT_EQ(back.tracks[0].trackRect.right, 300);
    EXPECT_EQ(back.tracks[1].trackRect.left, 350);
    EXPECT_EQ(back.tracks[2].trackRect.left, 350);
    EXPECT_EQ(SerializeDocument(back), bytes);

    // A reader that stops after the header record sees the document without them, and
    // the bytes after the header never fail an open (whatever a writer appended).
    CStrataquillDoc older;
    ASSERT_TRUE(DeserializeDocument(std::span<const uint8_t>(bytes.data(), legacy.size()), older, error)) << error;
    EXPECT_EQ(SerializeDocument(older), legacy);
    std::vector<uint8_t> junk = legacy;
    // Begins like a record tag but is none, so the reader must not decide on the first letters.
    for (int b : std::initializer_list<int>{'S', 'Q', 'x', 0xFF, 0x00, 0x7F}) junk.push_back(uint8_t(b));
    ASSERT_TRUE(DeserializeDocument(junk, older, error)) << error;
    EXPECT_EQ(SerializeDocument(older), legacy);

    // Settings taken off again: the file is the one it was.
    static_cast<CLineTrace*>(back.TraceAt(1))->scaleType = kScaleLinear;
    static_cast<CLineTrace*>(back.TraceAt(0))->fill = CCurveFill{};
    MoveTrackBorder(back, 0, 250);
    EXPECT_EQ(SerializeDocument(back), legacy);
}

TEST(DocumentFile, DamagedDisplayRecordOpensTheDocumentWithoutIt) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", 1.5f, 42.0f), kLineTraceKind, 1);
    doc.AddTrace(Line("RES", 2.5f, 7.0f), kLineTraceKind, 1);
    const size_t legacySize = SerializeDocument(doc).size();
    UseDisplaySettings(doc);
    const std::vector<uint8_t> bytes = SerializeDocument(doc);
    // Skips the tag, version and length, 9 + 2 + 4 bytes.
    const size_t payload = legacySize + 15;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        // Tells whether the record stays readable as a whole. A length that does not fit loses all
        // its settings, while one bad entry or set of edges loses only itself.
        bool settingsKept;
    } cases[] = {
        {"cut short", [&](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, false},
        {"length beyond the file", [&](std::vector<uint8_t>& b) { b[legacySize + 14] = 0x7F; }, false},
        {"curve at a position the document does not have",
         [&](std::vector<uint8_t>& b) {
             // Replaces the position in the first curve entry. The entry no longer fits a trace,
             // but the one for RES behind it still has to be applied.
             const int32_t far = 1000;
             std::memcpy(b.data() + payload + 4, &far, 4);
         },
         true},
        {"track edges off the page",
         [&](std::vector<uint8_t>& b) {
             // The track edges end the payload, so the last 4 bytes of the file are the final
             // edge; the page ends at 800.
             const int32_t wide = 5000;
             std::memcpy(b.data() + b.size() - 4, &wide, 4);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = bytes;
        c.damage(b);
        CStrataquillDoc back;
        std::string error;
        ASSERT_TRUE(DeserializeDocument(b, back, error)) << error;
        ASSERT_EQ(back.TraceCount(), 2u);
        // Track edges that would not fit the page, or any from a record that cannot
        // be read, are the defaults.
        EXPECT_EQ(back.tracks[3].trackRect.right, 800);
        EXPECT_EQ(static_cast<CLineTrace*>(back.TraceAt(1))->scaleType,
                  c.settingsKept ? kScaleLogarithmic : kScaleLinear);
        // Track 0 was moved to 300, so 250 here shows that nothing from an unreadable record got
        // through.
        if (!c.settingsKept) {
            EXPECT_EQ(back.tracks[0].trackRect.right, 250);
        }
    }
}

TEST(DocumentFile, ExampleDocumentIsWrittenBackByteForByte) {
    std::vector<uint8_t> original;
    std::string error;
    ASSERT_TRUE(ReadWholeFile(std::string(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.stv", original, error)) << error;
    CStrataquillDoc doc;
    ASSERT_TRUE(DeserializeDocument(original, doc, error)) << error;
    // A stored file guards against a change made to reader and writer alike, which round trips of
    // fresh documents would not notice.
    EXPECT_EQ(SerializeDocument(doc), original);
}

namespace {
// A document with the texts the fixed fields cannot hold: two long names that share
// their first 25 bytes, one whose 25th byte falls inside a character, a long unit, a
// description, and a well header.
void UseLongTexts(CStrataquillDoc& doc) {
    // Both names are 28 bytes long and equal in the first 25, so the fixed fields alone cannot
    // tell these traces apart.
    doc.AddTrace(Line("Resistivity_deep_induction_1", 1.5f, 4.0f), kLineTraceKind, 0);
    doc.AddTrace(Line("Resistivity_deep_induction_2", 1.5f, 5.0f), kLineTraceKind, 1);
    // 24 bytes of "Temp\xC3\xA9rature_formations_", then a two-byte character.
    doc.AddTrace(Line("Temp\xC3\xA9rature_formations_\xC3\xA9t\xC3\xA9", 1.5f, 6.0f), kLineTraceKind, 0);
    doc.TraceAt(2)->units = "degrees Celsius at the bottom of the hole";
    // Descriptions have no place in the trace record, so this one alone would call for the
    // optional record.
    doc.TraceAt(0)->description = "Deep induction resistivity";
    doc.wellHeader.well = {{"COMP", "", "ANY OIL COMPANY", "COMPANY"}, {"WELL", "", "BH-7", "WELL"}};
    doc.wellHeader.parameters = {{"BHT", "DEGC", "35.5", "BOTTOM HOLE TEMPERATURE"}};
}
}  // namespace

TEST(DocumentFile, LongNamesAndTheWellHeaderFollowTheHeaderRecord) {
    CStrataquillDoc doc;
    UseLongTexts(doc);
    const std::vector<uint8_t> bytes = SerializeDocument(doc);
    CStrataquillDoc back;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(DeserializeDocument(bytes, back, error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.TraceAt(i)->name, doc.TraceAt(i)->name);
        EXPECT_EQ(back.TraceAt(i)->units, doc.TraceAt(i)->units);
        EXPECT_EQ(back.TraceAt(i)->description, doc.TraceAt(i)->description);
    }
    EXPECT_EQ(back.wellHeader, doc.wellHeader);
    EXPECT_EQ(SerializeDocument(back), bytes);

    // A reader that stops after the header record gets the fixed fields: cut at a
    // character boundary, so still UTF-8.
    const std::string text(bytes.begin(), bytes.end());
    const size_t record = text.find("SQWellHdr");
    ASSERT_NE(record, std::string::npos);
    CStrataquillDoc older;
    ASSERT_TRUE(DeserializeDocument(std::span<const uint8_t>(bytes.data(), record), older, error)) << error;
    EXPECT_EQ(older.TraceAt(0)->name, "Resistivity_deep_inductio");
    // Only 24 bytes: the two-byte character after them would not fit whole, and half of it would
    // not be valid UTF-8. The ASCII texts are cut at the full 25.
    EXPECT_EQ(older.TraceAt(2)->name, "Temp\xC3\xA9rature_formations_");
    EXPECT_EQ(older.TraceAt(2)->units, "degrees Celsius at the bo");
    EXPECT_TRUE(older.wellHeader.Empty());

    // Without any such text there is no record: the bytes are what they always were.
    CStrataquillDoc plain;
    plain.AddTrace(Line(std::string(25, 'N'), 1.5f, 4.0f), kLineTraceKind, 0);
    const std::vector<uint8_t> plainBytes = SerializeDocument(plain);
    // Neither optional tag may appear. Looking for "SQ" works because no text in this document
    // contains it.
    EXPECT_EQ(std::string(plainBytes.begin(), plainBytes.end()).find("SQ"), std::string::npos);
}

// A record after the header that cannot be read is ignored with a warning; the document
// opens with its traces.
TEST(DocumentFile, DamagedOptionalRecordsAreIgnoredWithAWarning) {
    CStrataquillDoc doc;
    UseLongTexts(doc);
    // Gives the file both optional records, so the cases can show that damage to one does or does
    // not cost the other.
    static_cast<CLineTrace*>(doc.TraceAt(1))->scaleType = kScaleLogarithmic;  // a display record too
    const std::vector<uint8_t> bytes = SerializeDocument(doc);
    const std::string text(bytes.begin(), bytes.end());
    const size_t display = text.find("SQDisplay"), record = text.find("SQWellHdr");
    // The order matters to the cases: when the first record claims more bytes than the file has,
    // the reader cannot find the next one. Both are then lost with a single warning, whereas
    // damage to the second leaves the display settings intact.
    ASSERT_LT(display, record);
    const std::string kDisplayLost =
        "Warning: the document's record of the display settings (scales, fills, track widths) cannot be read and was "
        "ignored.";
    const std::string kTextLost =
        "Warning: the document's record of the well header and long trace names cannot be read and was ignored.";
    // The offsets used with it count from a record's tag: 11 is the payload length and 15 the
    // first field of the payload, the item count of the first list in the text record.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<std::string> warnings;
        // Says whether trace 0 gets its whole name back and whether trace 1 stays logarithmic, one
        // flag for each record.
        bool longNames, logScale;
    } cases[] = {
        {"text record cut short", [&](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, {kTextLost}, false, true},
        {"text record longer than the file", [&](std::vector<uint8_t>& b) { put32(b, record + 11, 0x7FFFFFFF); },
         {kTextLost}, false, true},
        {"item count beyond the record", [&](std::vector<uint8_t>& b) { put32(b, record + 15, 0x10000000); },
         {kTextLost}, false, true},
        {"display record longer than the file", [&](std::vector<uint8_t>& b) { put32(b, display + 11, 0x7FFFFFFF); },
         {kDisplayLost}, false, false},
        {"bytes after the records that are no record",
         [&](std::vector<uint8_t>& b) { b.insert(b.end(), {'x', 'y', 'z'}); },
         {"Warning: the document's record of data after the document's header cannot be read and was ignored."}, true,
         true},
        {"an entry for a trace the document does not have",
         [&](std::vector<uint8_t>& b) {
             // The first entry's position: after the two item lists.
             const size_t entries = text.find("Resistivity_deep_induction_1", record) - 4 - 4;
             // The document has three traces, so position 77 matches none. The rest of the record
             // is still readable, which is why this case has its own warning.
             put32(b, entries, 77);
         },
         {"Warning: the document's record of long trace names names traces it does not have; those entries were "
          "ignored."},
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = bytes;
        c.damage(b);
        CStrataquillDoc back;
        std::string error;
        std::vector<std::string> warnings;
        ASSERT_TRUE(DeserializeDocument(b, back, error, &warnings)) << error;
        ASSERT_EQ(back.TraceCount(), 3u);
        // Compares the whole list, so an extra or repeated warning fails as well as a missing one.
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(back.TraceAt(0)->name, c.longNames ? "Resistivity_deep_induction_1" : "Resistivity_deep_inductio");
        EXPECT_EQ(static_cast<CLineTrace*>(back.TraceAt(1))->scaleType, c.logScale ? kScaleLogarithmic : kScaleLinear);
    }
}
