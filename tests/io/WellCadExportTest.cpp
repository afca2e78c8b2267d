// The WellCAD export, against a recording automation client: the whole call sequence
// and every value passed, the status texts, and each way the export ends early.
#include <gtest/gtest.h>

#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"
#include "support/RunCli.h"
#include "support/TestTraces.h"
#include "testing/RecordingAutomation.h"
#include "io/IoTestUtil.h"
#include "io/WellCadExport.h"
#include "document/DocumentFile.h"

using namespace sq;
using sq::test::CRecordingAutomation;
using sq::test::DescribeAutoValue;

namespace {

// Expected floats go through the same formatter as the recorded ones, so the strings agree without
// hand-written digits; 3.0f becomes "r4 3".
std::string R4(float v) { return DescribeAutoValue(v); }

// A line trace with the settings the export sends, samples `step` apart from `first`
// (display units of `unit`).
std::unique_ptr<CLineTrace> Line(const std::string& name, const std::string& units, int32_t color, int32_t width,
                                 int32_t style, float smin, float smax, int32_t unit, float first, float step,
                                 std::vector<float> values) {
    std::vector<std::pair<float, float>> samples;
    // Each depth is computed from `first` rather than by adding up steps, so rounding does not
    // build up over long traces. Conversion to the stored unit comes last.
    for (size_t i = 0; i < values.size(); ++i) samples.emplace_back(ToCanonical(unit, first + step * float(i)), values[i]);
    auto t = test::MakeLine(name, units, samples, unit);
    t->colorIndex = color;
    t->penWidth = width;
    t->penStyle = style;
    t->scaleMin = smin;
    t->scaleMax = smax;
    return t;
}

// Gives a trace its unit and a single three-value vector at 100 display units. Taking the base
// pointer lets sonic and spectral traces pass through too; ownership comes in and goes back to the
// caller.
std::unique_ptr<CImageTrace> Waves(std::unique_ptr<CImageTrace> t, int32_t unit) {
    t->verticalUnit = unit;
    t->AppendVector(ToCanonical(unit, 100.0f), std::vector<uint16_t>{1, 2, 3});
    return t;
}

// Each value differs from its neighbours, so a skipped, repeated or swapped sample shows up in the
// call list. Ramp(250) runs from -5 to 57.25.
std::vector<float> Ramp(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(0.25f * float(i) - 5.0f);
    return v;
}

// Image first (in feet), then line, sonic, line, spectral and two more lines: every
// track, a colour outside the table, a dashed pen, a missing value, 250 samples.
void FillMixed(CStrataquillDoc& doc) {
    // The order matters to the tests: the line traces sit at indexes 1, 3, 5 and 6, and the
    // leading image trace sets the depth axis although it is not exported itself.
    doc.AddTrace(Waves(std::make_unique<CImageTrace>("Waves", 0.0f, 100.0f, ""), kFeet), kImageTraceKind, 1);
    doc.AddTrace(Line("GR", "API", 1, 2, 0, 0.0f, 150.0f, kFeet, 100.0f, 0.5f, {10.0f, NullValue, 30.0f}),
                 kLineTraceKind, 0);
    doc.AddTrace(Waves(std::make_unique<CSonicTrace>("RX1", 0.0f, 100.0f, "us"), kFeet), kSonicTraceKind, 1);
    doc.AddTrace(Line("RES", "ohm-m", 9, 1, 3, -5.0f, 5.0f, kFeet, 200.0f, 0.1f, Ramp(250)), kLineTraceKind, 2);
    doc.AddTrace(Waves(std::make_unique<CSpectralTrace>("Spectra", 0.0f, 100.0f, "cps"), kFeet), kSpectralTraceKind, 1);
    doc.AddTrace(Line("T", "degC", 6, 0, 2, 10.0f, 20.0f, kFeet, 50.0f, 1.0f, {12.5f}), kLineTraceKind, 3);
    doc.AddTrace(Line("SP", "mV", 0, 3, 0, -100.0f, 100.0f, kFeet, 10.0f, 2.0f, {1.0f, 2.0f}), kLineTraceKind, 1);
}

// What the export sends for one line trace.
void ExpectLog(std::vector<std::string>& e, int n, const CLineTrace& t, const std::string& title,
               const std::string& column, const std::string& color, int penWidth, int penStyle) {
    // `n` counts exported logs from 1, not positions in the document, so the trace at index 3
    // becomes log2.
    const std::string log = "log" + std::to_string(n);
    e.push_back("borehole call 13 (i2 1)");
    e.push_back(log + " put 1 = str \"" + title + "\"");
    e.push_back(log + " put 9 = " + R4(t.scaleMin));
    e.push_back(log + " put 10 = " + R4(t.scaleMax));
    // An empty `column` or `color` means that the call must be absent from the sequence, leaving
    // the client's own setting in place.
    if (!column.empty()) e.push_back(log + " call 35 (" + column + ")");
    if (!color.empty()) e.push_back(log + " put 12 = " + color);
    e.push_back(log + " put 13 = i2 " + std::to_string(penWidth));
    e.push_back(log + " put 11 = i2 " + std::to_string(penStyle));
    // Last depth and mean step are taken from the trace itself, so this helper shows that they are
    // passed on, not that they are right. The calling test checks their numbers separately.
    e.push_back(log + " put 6 = " + R4(t.LastDepth()));
    e.push_back(log + " put 27 = " + R4(t.MeanStep()));
    // Samples go out in trace order with a first argument of 0 each time. A missing value is sent
    // like any other, so the number of calls equals the sample count.
    for (size_t i = 0; i < t.SampleCount(); ++i) e.push_back(log + " call 48 (i4 0, " + R4(t.values[i]) + ")");
    e.push_back("release " + log);
}

// Casting to a reference throws std::bad_cast when the index holds another kind of trace, so a
// wrong index ends the test at once.
const CLineTrace& LineAt(const CStrataquillDoc& doc, size_t i) { return dynamic_cast<const CLineTrace&>(*doc.TraceAt(i)); }

}  // namespace

// Compares the complete call list, so an extra, missing or reordered call fails as surely as a
// wrong value.
TEST(WellCadExport, SendsEveryLineTraceWithItsSettingsAndSamples) {
    CStrataquillDoc doc;
    FillMixed(doc);
    CRecordingAutomation client;
    CRecordingSink sink;
    std::vector<std::string> status;
    ASSERT_TRUE(ExportWellCad(doc, "/data/out.wcl", client, [&](const std::string& s) { status.push_back(s); }, sink));
    EXPECT_TRUE(sink.entries.empty());

    std::vector<std::string> e = {
        "create WellCAD.Borehole", "borehole get 8", "borehole get 9", "borehole get 10",
        // the first trace (an image trace in feet) sets the depth axis
        "borehole get 6", "axis put 5 = i2 1", "axis call 8 (" + R4(0.3f) + ", " + R4(0.4f) + ")",
    };
    // The title joins name and units. Track 0 takes the column from 0.0 to 0.3, left of the axis
    // at 0.3 to 0.4. Colour index 1 becomes 255, and the pen width is tripled, from 2 to 6.
    ExpectLog(e, 1, LineAt(doc, 1), "GR(API)", R4(0.0f) + ", " + R4(0.3f), "i4 255", 6, 0);
    // The dashed pen's style 3 is sent as 1, as is style 2 of the next trace, while style 0 stays
    // 0. Track 2 takes 0.4 to 0.7, track 3 the rest up to 1.0, and track 1 spans both.
    ExpectLog(e, 2, LineAt(doc, 3), "RES(ohm-m)", R4(0.4f) + ", " + R4(0.7f), "", 3, 1);
    ExpectLog(e, 3, LineAt(doc, 5), "T(degC)", R4(0.7f) + ", " + R4(1.0f), "i4 " + std::to_string(0x0000FFFF), 0, 1);
    ExpectLog(e, 4, LineAt(doc, 6), "SP(mV)", R4(0.4f) + ", " + R4(1.0f), "i4 0", 9, 0);
    // The save comes after the last log is released but before the axis and the borehole are,
    // since it is a call on the borehole.
    e.push_back("borehole call 15 (str \"/data/out.wcl\")");
    e.push_back("release axis");
    e.push_back("release borehole");
    EXPECT_EQ(client.Calls(), e);
    // No automation object may outlive the export: each one obtained must have been released.
    EXPECT_EQ(client.State().live, 0);

    // The values themselves, not only what the trace reports: feet, last depth and
    // the mean step over the samples.
    EXPECT_FLOAT_EQ(LineAt(doc, 1).LastDepth(), 101.0f);
    EXPECT_NEAR(LineAt(doc, 3).LastDepth(), 224.9f, 1e-3);
    // The mean step is the span divided by the number of samples: 24.9 / 250 = 0.0996, slightly
    // below the 0.1 between neighbours.
    EXPECT_NEAR(LineAt(doc, 3).MeanStep(), 24.9f / 250.0f, 1e-5);

    const std::string tail = " to WellCAD file...please wait.";
    std::vector<std::string> s = {
        "Initializing WellCAD Automation...please wait.",
        "WellCAD Automation: Writing trace 2 of 7; line 0 of 3" + tail,
        "WellCAD Automation: Writing trace 4 of 7; line 0 of 250" + tail,
        "WellCAD Automation: Writing trace 4 of 7; line 100 of 250" + tail,
        "WellCAD Automation: Writing trace 4 of 7; line 200 of 250" + tail,
        "WellCAD Automation: Writing trace 6 of 7; line 0 of 1" + tail,
        "WellCAD Automation: Writing trace 7 of 7; line 0 of 2" + tail,
    };
    EXPECT_EQ(status, s);
    EXPECT_EQ(doc.TraceCount(), 7u);
}

// Metres give code 0 and each other unit tried gives 1, the time units included.
TEST(WellCadExport, DepthAxisCodeFollowsTheFirstTracesUnit) {
    struct Case {
        int32_t unit;
        int code;
    } cases[] = {{kMeters, 0}, {kFeet, 1}, {kSeconds, 1}, {kMinutes, 1}, {kDays, 1}};
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        doc.AddTrace(Line("A", "u", 0, 0, 0, 0.0f, 1.0f, c.unit, 1.0f, 1.0f, {1.0f}), kLineTraceKind, 0);
        CRecordingAutomation client;
        CRecordingSink sink;
        ASSERT_TRUE(ExportWellCad(doc, "x.wcl", client, nullptr, sink));
        // Guards the index below: entry 5 follows the creation, three property reads and the fetch
        // of the axis. A shorter list would be read past its end.
        ASSERT_GT(client.Calls().size(), 6u);
        EXPECT_EQ(client.Calls()[5], "axis put 5 = i2 " + std::to_string(c.code)) << "unit " << c.unit;
    }
}

TEST(WellCadExport, ATrackIndexOutsideTheFourTracksKeepsWellCadsColumn) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("A", "u", 2, 1, 0, 0.0f, 1.0f, kMeters, 1.0f, 1.0f, {1.0f}), kLineTraceKind, 0);
    // Set directly after AddTrace, so the trace carries an index for which the export has no
    // column.
    doc.TraceAt(0)->trackIndex = 7;
    CRecordingAutomation client;
    CRecordingSink sink;
    ASSERT_TRUE(ExportWellCad(doc, "x.wcl", client, nullptr, sink));
    for (const auto& c : client.Calls()) EXPECT_EQ(c.find(" call 35 "), std::string::npos) << c;
    // The other settings must still be sent. Colour index 2 arrives as 65280, which is 0xFF00.
    EXPECT_NE(std::find(client.Calls().begin(), client.Calls().end(), "log1 put 12 = i4 65280"), client.Calls().end());
}

// The check for line traces comes before the client is touched, so even the creation call is
// missing. The message is a notification here, while automation failures are warnings.
TEST(WellCadExport, NoLineTracesStopsBeforeAnyAutomation) {
    CStrataquillDoc doc;
    doc.AddTrace(Waves(std::make_unique<CSonicTrace>("RX1", 0.0f, 100.0f, "us"), kMeters), kSonicTraceKind, 1);
    CRecordingAutomation client;
    CRecordingSink sink;
    EXPECT_FALSE(ExportWellCad(doc, "x.wcl", client, nullptr, sink));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, CRecordingSink::Kind::Notify);
    EXPECT_EQ(sink.entries[0].text, "Error: No line traces present to export.");
    EXPECT_TRUE(client.Calls().empty());
}

TEST(WellCadExport, WithoutWellCadTheCreationFails) {
    CStrataquillDoc doc;
    FillMixed(doc);
    CRecordingSink sink;
    std::vector<std::string> status;
    // This platform's own client: no program registers the class.
    EXPECT_FALSE(ExportWellCad(doc, "x.wcl", PlatformAutomation(), [&](const std::string& s) { status.push_back(s); },
                               sink));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, CRecordingSink::Kind::Warn);
    EXPECT_EQ(sink.entries[0].text, "Error: WellCAD not installed or dongle not present.");
    // The status text goes out before the creation is tried, so it is reported even when that
    // fails.
    EXPECT_EQ(status, std::vector<std::string>{"Initializing WellCAD Automation...please wait."});

    // The same failure through the recorder shows the calls as well: after a refused creation
    // there is no object, so no release follows.
    CRecordingAutomation refusing;
    refusing.refuse = true;
    // Without this the message from the first export would still be in the list compared below.
    sink.Clear();
    EXPECT_FALSE(ExportWellCad(doc, "x.wcl", refusing, nullptr, sink));
    EXPECT_EQ(refusing.Calls(), std::vector<std::string>{"create WellCAD.Borehole"});
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: WellCAD not installed or dongle not present."});
}

TEST(WellCadExport, OldVersionsAreRefused) {
    // Version and build may arrive as 16-bit or 32-bit integers, so the table holds both types.
    // The negative entries check that the values are compared as signed numbers.
    struct Case {
        CAutoValue version, build;
        bool accepted;
    } cases[] = {
        {int16_t(2), int16_t(928), false}, {int16_t(3), int16_t(-1), false}, {int16_t(3), int16_t(0), true},
        {int32_t(4), int32_t(0), true},    {int16_t(-3), int16_t(5), false},
    };
    // A refusal comes after all three properties have been read, so the opening is the same for
    // each refused case.
    const std::vector<std::string> opening = {"create WellCAD.Borehole", "borehole get 8", "borehole get 9",
                                              "borehole get 10"};
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        doc.AddTrace(Line("A", "u", 0, 0, 0, 0.0f, 1.0f, kMeters, 1.0f, 1.0f, {1.0f}), kLineTraceKind, 0);
        CRecordingAutomation client;
        // Properties 8 and 9 of the borehole supply version and build. They must be set before the
        // export, which reads them right after the creation.
        client.State().properties["borehole"][8] = c.version;
        client.State().properties["borehole"][9] = c.build;
        CRecordingSink sink;
        EXPECT_EQ(ExportWellCad(doc, "x.wcl", client, nullptr, sink), c.accepted);
        // The borehole already exists when the version is judged, so it has to be released on
        // refusal as well as on success.
        EXPECT_EQ(client.State().live, 0);
        if (c.accepted) {
            EXPECT_TRUE(sink.entries.empty());
            continue;
        }
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Error: Requires WellCAD version 3.0 build 928 or greater."});
        std::vector<std::string> e = opening;
        e.push_back("release borehole");
        EXPECT_EQ(client.Calls(), e);
    }
}

TEST(WellCadExport, AFailedCallEndsTheExportWithItsText) {
    // Indexes count from 0 over the calls for two traces of six and one samples. The opening and
    // axis take 0 to 6, and the first log's creation and settings 7 to 16. Its samples are 17 to
    // 22, so 19 is the third, with value 3. Its release is 23, the second log takes 24 to 35, and
    // the save is 36.
    struct Case {
        size_t failAt;  // index in the call list
        std::string call;  // the call that fails
        // The flag tells whether the server has gone away; when it is true the export still fails
        // but reports no text.
        CAutomationFault fault;
        std::vector<std::string> messages;
    } cases[] = {
        // the save itself
        {36, "borehole call 15", {"Disk full.", false}, {"Disk full."}},
        // a sample, with a long text: 50 characters, trailing blanks dropped
        {19, "log1 call 48 (i4 0, r4 3)", {"Unknown name." + std::string(40, ' ') + "and more", false}, {"Unknown name."}},
        {19, "log1 call 48 (i4 0, r4 3)", {std::string(60, 'x'), false}, {std::string(50, 'x')}},
        // the depth axis
        {5, "axis put 5", {"Member not found.\r\n", false}, {"Member not found."}},
        // the server went away: no message
        {12, "log1 put 12", {"The remote procedure call failed.", true}, {}},
    };
    for (const auto& c : cases) {
        CStrataquillDoc doc;
        doc.AddTrace(Line("A", "u", 0, 0, 0, 0.0f, 1.0f, kMeters, 1.0f, 1.0f, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}),
                     kLineTraceKind, 0);
        doc.AddTrace(Line("B", "u", 0, 0, 0, 0.0f, 1.0f, kMeters, 1.0f, 1.0f, {1.0f}), kLineTraceKind, 0);
        CRecordingAutomation client;
        client.State().failAt = c.failAt;
        client.State().fault = c.fault;
        CRecordingSink sink;
        EXPECT_FALSE(ExportWellCad(doc, "x.wcl", client, nullptr, sink));
        // The text is cut to 50 characters first and trimmed afterwards. "Unknown name." has 13
        // characters, so 37 of the 40 blanks survive the cut and are then dropped along with "and
        // more". A trailing line break is trimmed too.
        EXPECT_EQ(sink.Texts(), c.messages) << "failing call " << c.failAt;
        for (const auto& e : sink.entries) EXPECT_EQ(e.kind, CRecordingSink::Kind::Warn);
        // Nothing is called after the failed call but releases; every object goes.
        const auto& calls = client.Calls();
        ASSERT_GT(calls.size(), c.failAt);
        // rfind with position 0 matches at the start of the string alone, so this is a prefix
        // test, and the table can leave out arguments.
        EXPECT_EQ(calls[c.failAt].rfind(c.call, 0), 0u) << calls[c.failAt];
        for (size_t i = c.failAt + 1; i < calls.size(); ++i) EXPECT_EQ(calls[i].rfind("release ", 0), 0u) << calls[i];
        EXPECT_EQ(client.State().live, 0);
        // The borehole goes last, after any log and axis still held at the moment of failure.
        EXPECT_EQ(calls.back(), "release borehole");
    }
}

// Runs the tool on a saved document, so loading, export and message output are covered together.
// It relies on a platform client that cannot create WellCAD, as in the creation test above.
TEST(WellCadExport, CommandLineToolReportsTheMissingProgram) {
    test::CTempDir dir;
    CStrataquillDoc doc;
    FillMixed(doc);
    std::string error;
    ASSERT_TRUE(SaveDocument(doc, dir / "mixed.stv", error)) << error;
    test::CliResult r = test::RunCli("export wellcad '" + (dir / "mixed.stv") + "' -o '" + (dir / "out.wcl") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: WellCAD not installed or dongle not present.\n");
    // The failure comes before any save, so no output file may appear.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wcl"));

    // A document without line traces gets the other message even though WellCAD is missing as
    // well, because that check runs first.
    CStrataquillDoc images;
    images.AddTrace(Waves(std::make_unique<CImageTrace>("Waves", 0.0f, 100.0f, ""), kFeet), kImageTraceKind, 1);
    ASSERT_TRUE(SaveDocument(images, dir / "images.stv", error)) << error;
    r = test::RunCli("export wellcad '" + (dir / "images.stv") + "' -o '" + (dir / "out.wcl") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: No line traces present to export.\n");
}
