/*
 * Exercises the document class through its public calls: building traces, deriving the depth range
 * and page height, selecting and deleting, and moving traces between documents by clipboard. Most
 * tests add traces to a document, choose some through the header, run one operation and then read
 * back the trace list. Copy, cut and paste go through an in-memory clipboard, while messages and
 * yes/no questions land in a recording sink whose answers are queued before the paste that asks
 * for them. Observers registered on a document capture its update hints and view positions. Each
 * test builds its own documents, so no state passes from one test to another.
 */
#include <gtest/gtest.h>

#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/SonicTrace.h"
#include "document/SpectralTrace.h"
#include "document/StrataquillDoc.h"

using namespace sq;

namespace {

// Keeps every callback in arrival order, so a test can check both the hint values and how many
// notifications were sent.
struct Recorder : CDocObserver {
    std::vector<int> hints;
    std::vector<float> tops;
    void OnDocumentUpdate(int hint) override { hints.push_back(hint); }
    void OnPositionView(float top) override { tops.push_back(top); }
};

// Depths are given in the stored base unit, whatever unit is passed: metres for depth, minutes for
// time. The unit tells the document how to present them, so a kFeet trace still needs its feet
// multiplied by 0.3048 first. The two vectors may differ in length, which the payload size test
// relies on.
std::unique_ptr<CLineTrace> Line(const std::string& name, std::vector<float> depths, std::vector<float> values,
                                 int32_t unit = kMeters, const std::string& units = "") {
    auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, units);
    t->verticalUnit = unit;
    t->depths = std::move(depths);
    t->values = std::move(values);
    return t;
}

// Clears first, so the result doesn't depend on what was selected before. Positions are zero-based
// and must not be negative, because the cast to size_t would turn them into huge indexes.
void SelectOnly(CStrataquillDoc& doc, std::initializer_list<int> positions) {
    doc.header.ClearSelections();
    for (int p : positions) doc.header.Select(static_cast<size_t>(p));
}

}  // namespace

TEST(Document, NewDocumentDefaults) {
    CStrataquillDoc doc;
    EXPECT_EQ(doc.tracks[1].trackName, "Right Track");
    // Rectangles are left, top, right, bottom with y falling down the page, so a bottom of -1100
    // lines up with the page height of 1100.
    EXPECT_EQ(doc.tracks[3].trackRect, (CRect{550, -60, 800, -1100}));
    EXPECT_EQ(doc.tracks[2].visible, 0);
    EXPECT_EQ(doc.depthScale, 10.0f);
    EXPECT_EQ(doc.pageWidth, 850);
    EXPECT_EQ(doc.pageHeight, 1100);
    EXPECT_EQ(doc.VerticalUnit(), kMeters);
    // With no traces the range falls back to 0 to 100.
    EXPECT_EQ(doc.FirstDepthMin(), 0.0f);
    EXPECT_EQ(doc.LastDepthMax(), 100.0f);
}

TEST(Document, DepthRangeAndPageHeight) {
    CStrataquillDoc doc;
    // A deep well in feet: every trace starts below 9999.9 ft.
    doc.AddTrace(Line("GR", {3100.0f, 3200.0f}, {1, 2}, kFeet), kLineTraceKind, 0);
    // The minimum comes from this trace and not from the first one added, so the range has to be
    // taken over all traces.
    doc.AddTrace(Line("RES", {3050.0f, 3500.0f}, {1, 2}, kFeet), kLineTraceKind, 1);
    EXPECT_FLOAT_EQ(doc.FirstDepthMin(), 3050.0f * 3.28084f);
    EXPECT_FLOAT_EQ(doc.LastDepthMax(), 3500.0f * 3.28084f);
    // 10006.56 ft → 100065 → 100000; 11482.94 ft → 114829 → 114900.
    EXPECT_EQ(doc.ComputePageHeight(), 14900);
    // The same rounded-down top of 100000 is divided by the depth scale of 10, giving 10000 ft.
    EXPECT_FLOAT_EQ(doc.RoundedTopDepth(), 10000.0f);

    CStrataquillDoc small;
    small.AddTrace(Line("GR", {0.0f, 10.0f}, {1, 2}), kLineTraceKind, 0);
    // The range 0 to 10 m at scale 10 spans only 100 units, so the lower limit applies.
    EXPECT_EQ(small.ComputePageHeight(), 1200);  // at least 1200
}

TEST(Document, RoundedTopOfTheExample) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", {1234.5f * 0.3048f}, {1}, kFeet), kLineTraceKind, 0);
    // 1234.5 ft times the scale of 10 is 12345, which rounds down to 12300 and reads back as 1230.
    EXPECT_NEAR(doc.RoundedTopDepth(), 1230.0f, 1e-3);
}

TEST(Document, RoundedTopForgivesTheFeetConversion) {
    // 1000 ft is stored as 304.8 m and reads back as 999.99998 ft: the view still
    // opens at 1000, and the page runs from 1000 to 1500 ft.
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", {1000.0f * 0.3048f, 1500.0f * 0.3048f}, {1, 2}, kFeet), kLineTraceKind, 0);
    EXPECT_FLOAT_EQ(doc.RoundedTopDepth(), 1000.0f);
    // 500 ft at 10 units per foot gives 5000. Without the tolerance the top would drop to 990 ft
    // and the page would grow by 100.
    EXPECT_EQ(doc.ComputePageHeight(), 5000);
}

TEST(Document, SelectionWalkAndDelete) {
    CStrataquillDoc doc;
    for (int i = 0; i < 5; ++i) doc.AddTrace(Line("T" + std::to_string(i), {0}, {0}), kLineTraceKind, 0);
    // Selected out of order on purpose: the positions must come back ascending.
    SelectOnly(doc, {3, 1});
    EXPECT_EQ(doc.header.SelectedPositions(), (std::vector<int>{1, 3}));
    Recorder r;
    doc.AddObserver(&r);
    // Adding the traces may have set the flag, so it is reset here to make the check at the end
    // depend on the delete alone.
    doc.modified = false;
    doc.DeleteSelected();
    ASSERT_EQ(doc.TraceCount(), 3u);
    EXPECT_EQ(doc.TraceAt(0)->name, "T0");
    EXPECT_EQ(doc.TraceAt(1)->name, "T2");
    EXPECT_EQ(doc.TraceAt(2)->name, "T4");
    EXPECT_EQ(doc.header.EntryCount(), 3u);
    EXPECT_EQ(doc.header.SelectedCount(), 0);
    // Two traces are deleted but observers hear of it once, with hint 0.
    EXPECT_EQ(r.hints, (std::vector<int>{0}));
    EXPECT_TRUE(doc.modified);
}

TEST(Document, HeaderClicksAndHitTest) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("A", {0}, {0}), kLineTraceKind, 0);
    doc.AddTrace(Line("B", {0}, {0}), kLineTraceKind, 1);
    // The two boxes leave a gap from x = 250 to x = 300, which the misses at x = 270 use.
    doc.TraceAt(0)->headerRect = {0, -30, 250, -60};
    doc.TraceAt(1)->headerRect = {300, -30, 800, -60};
    CHeader& h = doc.header;
    EXPECT_EQ(h.HitTest({10, -10}), -1);   // title area
    // Hits are reported one-based, since 0 means no box and -1 the title area. Selection positions
    // stay zero-based, so hit 1 is position 0.
    EXPECT_EQ(h.HitTest({250, -60}), 1);   // bounds inclusive
    EXPECT_EQ(h.HitTest({400, -40}), 2);
    EXPECT_EQ(h.HitTest({270, -40}), 0);
    h.ToggleSelectionAt({10, -40});
    h.ToggleSelectionAt({400, -40});  // without Ctrl: only B
    EXPECT_EQ(h.SelectedPositions(), (std::vector<int>{1}));
    // Stands in for the Ctrl key: while it is set, a click toggles one trace and leaves the others
    // selected.
    h.extendSelection = 1;
    h.ToggleSelectionAt({10, -40});
    EXPECT_EQ(h.SelectedPositions(), (std::vector<int>{0, 1}));
    h.ToggleSelectionAt({400, -40});  // Ctrl-click toggles off
    EXPECT_EQ(h.SelectedPositions(), (std::vector<int>{0}));
    h.extendSelection = 0;
    h.ToggleSelectionAt({270, -40});  // outside every box: nothing changes
    EXPECT_EQ(h.SelectedPositions(), (std::vector<int>{0}));
}

TEST(Document, ClipboardPayloadSizes) {
    CStrataquillDoc doc;
    // Three depths but two values, so a size computed by doubling either count would be wrong.
    doc.AddTrace(Line("L", {1, 2, 3}, {4, 5}), kLineTraceKind, 0);
    auto im = std::make_unique<CImageTrace>("I", 0, 1, "");
    im->AppendVector(1, std::vector<uint16_t>{1, 2, 3});
    // An empty vector still costs its depth entry and its four fixed bytes, hence the (4 + 0) term
    // below.
    im->AppendVector(2, std::vector<uint16_t>{});
    doc.AddTrace(std::move(im), kImageTraceKind, 0);
    auto so = std::make_unique<CSonicTrace>("S", 0, 1, "");
    so->AppendVector(1, std::vector<uint16_t>{7});
    doc.AddTrace(std::move(so), kSonicTraceKind, 0);
    auto sp = std::make_unique<CSpectralTrace>("P", 0, 1, "");
    sp->AddSpectrum(1, 1, 1, 1, 1, {1, 2});
    doc.AddTrace(std::move(sp), kSpectralTraceKind, 0);
    SelectOnly(doc, {0, 1, 2, 3});
    std::vector<uint8_t> c = doc.BuildClipboardContainer();
    CBinaryReader r(c);
    // The container starts with the trace count. Each trace then follows as its kind, its payload
    // size and the payload itself.
    EXPECT_EQ(r.I32(), 4);
    // Pairs of kind and payload size. The line trace comes to 114 + 4 * 5 = 134 bytes, and the
    // image to 98 + 8 + 10 + 4 = 120, with two bytes for each sample.
    const int32_t expected[4][2] = {
        {0, 114 + 4 * (2 + 3)},
        {1, 98 + 4 * 2 + (4 + 6) + (4 + 0)},
        {2, 98 + 4 * 1 + (4 + 2) + 73},
        {3, 98 + 4 * 1 + (4 + 4) + 16 + 4 * 4 + 29},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(r.I32(), e[0]);
        int32_t size = r.I32();
        EXPECT_EQ(size, e[1]) << "kind " << e[0];
        // Skipping by the stored size lands on the next kind only if that size is exact, so a
        // wrong one also upsets the entries after it and the end check.
        r.Skip(static_cast<size_t>(size));
    }
    EXPECT_TRUE(r.AtEnd());
}

TEST(Document, CopyPasteIntoAnEmptyDocument) {
    CStrataquillDoc src;
    src.AddTrace(Line("GR", {1234.5f * 0.3048f, 1300.0f * 0.3048f}, {1, 2}, kFeet), kLineTraceKind, 1);
    auto sonic = std::make_unique<CSonicTrace>("RX1", 110, 1134, "us");
    // Longer than the payload keeps: 30 characters go in and 25 come back after the paste.
    sonic->toolType = std::string(30, 'T');
    int32_t words[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    sonic->SetWords(words);
    sonic->verticalUnit = kFeet;
    sonic->AppendVector(1250.0f * 0.3048f, std::vector<uint16_t>{1, 2});
    src.AddTrace(std::move(sonic), kSonicTraceKind, 3);
    src.AddTrace(Line("RES", {1240.0f * 0.3048f}, {3}, kFeet), kLineTraceKind, 2);
    SelectOnly(src, {0, 1, 2});
    CMemoryClipboard clip;
    CRecordingSink sink;
    src.Copy(clip, sink);
    EXPECT_TRUE(sink.entries.empty());
    ASSERT_TRUE(clip.HasData());
    EXPECT_FALSE(clip.isOpen);

    CStrataquillDoc dst;
    Recorder r;
    dst.AddObserver(&r);
    dst.Paste(clip, sink);
    EXPECT_TRUE(sink.entries.empty());  // no questions for an empty document
    ASSERT_EQ(dst.TraceCount(), 3u);
    // The track is carried over from the source document, and the mixed kinds keep their order.
    EXPECT_EQ(dst.TraceAt(1)->trackIndex, 3);
    auto* s = dynamic_cast<CSonicTrace*>(dst.TraceAt(1));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->toolType, std::string(25, 'T'));
    int32_t back[12];
    s->GetWords(back);
    EXPECT_TRUE(std::equal(back, back + 12, words));
    ASSERT_EQ(r.tops.size(), 1u);
    // The view opens at the rounded top of the shallowest pasted trace, 1234.5 ft, which gives
    // 1230.
    EXPECT_NEAR(r.tops[0], 1230.0f, 1e-3);
    EXPECT_EQ(r.hints, (std::vector<int>{2}));
    EXPECT_TRUE(dst.modified);

    // Cut removes the selection after copying.
    src.Cut(clip, sink);
    EXPECT_EQ(src.TraceCount(), 0u);
}

TEST(Document, PasteSameFamilyTakesDocumentUnitAndScale) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", {10}, {1}, kFeet), kLineTraceKind, 0);
    doc.depthScale = 20.0f;
    // Scale is held both by the document and by each trace, so the two are set to the same value
    // here.
    doc.TraceAt(0)->depthScale = 20.0f;
    CStrataquillDoc other;
    other.AddTrace(Line("RES", {10}, {1}, kMeters), kLineTraceKind, 0);
    other.header.Select(0);
    CMemoryClipboard clip;
    CRecordingSink sink;
    other.Copy(clip, sink);
    doc.Paste(clip, sink);
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(doc.TraceAt(1)->verticalUnit, kFeet);
    EXPECT_EQ(doc.TraceAt(1)->depthScale, 20.0f);
    // Metres and feet are one family and share the stored base unit, so only the unit label
    // changes and the depth of 10 is not converted.
    EXPECT_EQ(doc.TraceAt(1)->depths, (std::vector<float>{10}));
}

TEST(Document, PasteTimeTraceSynchronisesThroughTimeTrace) {
    // Depth document with a "Time" trace: depth 100..102 m recorded at 1..3 minutes.
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", {100, 101, 102}, {5, 6, 7}), kLineTraceKind, 0);
    // The lower-case name is deliberate: the lookup for "Time" has to match regardless of case.
    // The values of this trace are the times and its depths are the positions they map to.
    doc.AddTrace(Line("time", {100, 101, 102}, {1, 2, 3}, kMeters, "MIN"), kLineTraceKind, 0);
    // A marker value, checked on the pasted trace below to show that the flag word comes from the
    // reference trace.
    doc.TraceAt(1)->SetFlagWord(4);
    // Pasted trace in seconds: 60 s → 10, 120 s → 20, 180 s → 30.
    CStrataquillDoc timed;
    // The stored times are 1, 2 and 3 minutes, although the unit shown is seconds.
    timed.AddTrace(Line("Flow", {1, 2, 3}, {10, 20, 30}, kSeconds, "gpm"), kLineTraceKind, 1);
    timed.header.Select(0);
    CMemoryClipboard clip;
    CRecordingSink sink;
    timed.Copy(clip, sink);
    sink.answers = {true};
    doc.Paste(clip, sink);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, CRecordingSink::Kind::Ask);
    EXPECT_EQ(sink.entries[0].text,
              "Warning: Vertical axis units in existing document are not the same as trace on clipboard.  Would you "
              "like to synchronize data with the \"Time\" trace in current document?");
    ASSERT_EQ(doc.TraceCount(), 3u);
    auto* n = dynamic_cast<CLineTrace*>(doc.TraceAt(2));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->name, "Flow");
    EXPECT_EQ(n->units, "gpm");
    EXPECT_EQ(n->verticalUnit, kMeters);
    // The trace was copied from track 1 but ends up in the reference trace's track.
    EXPECT_EQ(n->trackIndex, 0);
    EXPECT_EQ(n->GetFlagWord(), 4);
    // Each time is looked up in the reference trace and replaced by its depth: 1 minute becomes
    // 100 m, 2 become 101 and 3 become 102. The values stay as they were.
    EXPECT_EQ(n->depths, (std::vector<float>{100, 101, 102}));
    EXPECT_EQ(n->values, (std::vector<float>{10, 20, 30}));
}

TEST(Document, PasteWithoutReferenceTraceDropsTheTrace) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", {100}, {5}), kLineTraceKind, 0);
    CStrataquillDoc timed;
    timed.AddTrace(Line("Flow", {1}, {10}, kHours), kLineTraceKind, 0);
    timed.header.Select(0);
    CMemoryClipboard clip;
    CRecordingSink sink;
    timed.Copy(clip, sink);
    sink.answers = {true};
    doc.Paste(clip, sink);
    EXPECT_EQ(doc.TraceCount(), 1u);
    // The question comes first and the error only after a yes, when the lookup finds nothing.
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[1].text, "Error: No trace named \"Time\" found for syncronization.");

    // Answering No keeps the pasted trace as it is.
    sink.Clear();
    sink.answers = {false};
    // Pastes from the same clipboard again, since the earlier paste did not consume its data.
    doc.Paste(clip, sink);
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(doc.TraceAt(1)->verticalUnit, kHours);
}

TEST(Document, PasteImageAcrossAxesWarns) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", {100}, {5}), kLineTraceKind, 0);
    CStrataquillDoc timed;
    auto sp = std::make_unique<CSpectralTrace>("Spectral Gamma", 0, 256, "Channel");
    sp->verticalUnit = kMinutes;
    sp->AddSpectrum(1, 1, 1, 1, 1, {1});
    timed.AddTrace(std::move(sp), kSpectralTraceKind, 0);
    timed.header.Select(0);
    CMemoryClipboard clip;
    CRecordingSink sink;
    timed.Copy(clip, sink);
    // No answer is queued because this kind of trace gets a plain warning and no offer to
    // synchronize. It is still added, with its own time unit.
    doc.Paste(clip, sink);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, CRecordingSink::Kind::Warn);
    EXPECT_EQ(sink.entries[0].text,
              "Warning: Depth units in existing document are not the same as trace on clipboard.");
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(doc.TraceAt(1)->verticalUnit, kMinutes);
}

TEST(Document, ClipboardFailuresAndBadData) {
    CStrataquillDoc doc;
    doc.AddTrace(Line("GR", {100}, {5}), kLineTraceKind, 0);
    doc.header.Select(0);
    CRecordingSink sink;
    CMemoryClipboard closed;
    closed.failOpen = true;
    doc.Copy(closed, sink);
    doc.Paste(closed, sink);
    CMemoryClipboard noEmpty;
    noEmpty.failEmpty = true;
    doc.Copy(noEmpty, sink);
    CMemoryClipboard noSet;
    noSet.failSet = true;
    doc.Copy(noSet, sink);
    // The sink is not cleared between the calls, so the texts also fix their order: copy and paste
    // on the closed clipboard, then the empty and set failures.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Cannot open the Clipboard", "Cannot open the Clipboard",
                                                      "Cannot empty the Clipboard", "Unable to set Clipboard data"}));
    // A block that claims more bytes than the container holds adds nothing.
    CMemoryClipboard bad;
    // Twelve bytes are just enough for the count, kind and size fields, so no payload follows
    // them.
    bad.data = std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    sink.Clear();
    doc.Paste(bad, sink);
    EXPECT_EQ(doc.TraceCount(), 1u);
    ASSERT_EQ(sink.entries.size(), 1u);
    // A pasted track index outside 0..3 lands in track 0.
    CStrataquillDoc other;
    other.AddTrace(Line("X", {100}, {5}), kLineTraceKind, 0);
    // Overwritten after AddTrace so that the out-of-range index is what gets copied.
    other.TraceAt(0)->trackIndex = 9;
    other.header.Select(0);
    CMemoryClipboard clip;
    other.Copy(clip, sink);
    doc.Paste(clip, sink);
    ASSERT_EQ(doc.TraceCount(), 2u);
    EXPECT_EQ(doc.TraceAt(1)->trackIndex, 0);
    // The index and the track pointer must be corrected together, or the trace would refer to two
    // different tracks.
    EXPECT_EQ(doc.TraceAt(1)->track, &doc.tracks[0]);
}
