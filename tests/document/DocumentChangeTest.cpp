/*
 * Checks that document edits can be taken back and done again: a recorder is made on a filled
 * document, something edits the document, and Finish turns the difference into a change whose
 * Revert and Apply move between the two states. The recorder has to exist before the edit, and
 * sample data that an edit overwrites has to be kept before it too, since afterwards the old
 * values are gone. Further tests cover refused changes, the outline that notices structural edits,
 * swapping the state of two traces, and the well header edit. Apart from the swap test, they start
 * from Fill and rely on its order, names and selection.
 */
#include <gtest/gtest.h>

#include "base/MessageSink.h"
#include "document/DocumentChange.h"
#include "document/ImageTrace.h"
#include "document/WellHeader.h"
#include "document/TraceProperties.h"
#include "processing/Method.h"
#include "processing/MethodInputs.h"
#include "support/TestTraces.h"

using namespace sq;
using namespace sq::test;

namespace {

// Collects messages instead of showing them and answers yes to questions, so an operation that
// asks for confirmation goes on without a user.
struct QuietSink : CMessageSink {
    std::vector<std::string> said;
    void Warn(const std::string& t) override { said.push_back(t); }
    void Notify(const std::string& t) override { said.push_back(t); }
    bool AskYesNo(const std::string& t) override {
        said.push_back(t);
        return true;
    }
};

// Three line traces with distinct values; the middle one selected.
void Fill(CStrataquillDoc& doc) {
    // Positions matter to the tests: GR is 0, RES is 1 and SP is 2. Depths start at 10 and step by
    // 0.5, and RES, with values 100 to 500, goes to track 1 so that a wrong track after an undo
    // shows up.
    AddLine(doc, MakeEvenLine("GR", "API", 5, 10.0f, 0.5f, [](size_t i) { return 20.0f + float(i); }));
    AddLine(doc, MakeEvenLine("RES", "ohm-m", 5, 10.0f, 0.5f, [](size_t i) { return 100.0f * float(i + 1); }), 1);
    AddLine(doc, MakeEvenLine("SP", "mV", 5, 10.0f, 0.5f, [](size_t i) { return -5.0f * float(i); }));
    // Clearing first makes RES the one selected trace, whatever the selection was after the traces
    // were added.
    doc.header.ClearSelections();
    doc.header.Select(1);
}

std::vector<std::string> Names(const CStrataquillDoc& doc) {
    std::vector<std::string> n;
    for (const auto& t : doc.traces) n.push_back(t->name);
    return n;
}

// Gives an empty vector both when no trace has the name and when the trace found is not a line
// trace, so comparing with expected samples fails in either case instead of crashing.
std::vector<float> Values(const CStrataquillDoc& doc, const std::string& name) {
    int i = doc.FindTrace(name);
    if (i < 0) return {};
    const auto* t = dynamic_cast<const CLineTrace*>(doc.TraceAt(size_t(i)));
    return t ? t->values : std::vector<float>{};
}

}  // namespace

TEST(DocumentChange, DeleteTakenBackAndDoneAgainKeepsTheTraceItself) {
    CStrataquillDoc doc;
    Fill(doc);
    // Kept only to compare addresses later. The pointer stays good after the delete because the
    // change holds on to the removed trace.
    const CTrace* res = doc.TraceAt(1);
    CChangeRecorder rec(doc);
    doc.DeleteSelected();
    bool complete = false;
    // Finish reports through its argument whether the whole edit can be taken back, and returns
    // null when there is nothing to take back.
    auto change = rec.Finish(complete);
    ASSERT_TRUE(change);
    EXPECT_TRUE(complete);
    EXPECT_EQ(change->RemovedCount(), 1u);
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"GR", "SP"}));

    ASSERT_TRUE(change->Revert(doc));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"GR", "RES", "SP"}));
    EXPECT_EQ(doc.TraceAt(1), res);  // the same trace, not a copy
    EXPECT_EQ(doc.KindAt(1), kLineTraceKind);
    // The header's entries run parallel to the traces, so an undo has to put the pointer back at
    // the same position, along with its selection and track.
    EXPECT_EQ(doc.header.entries[1], res);
    EXPECT_TRUE(doc.header.IsSelected(1));
    EXPECT_EQ(doc.TraceAt(1)->track, &doc.tracks[1]);
    EXPECT_EQ(Values(doc, "RES"), (std::vector<float>{100, 200, 300, 400, 500}));
    EXPECT_FALSE(change->Revert(doc));  // already taken back

    ASSERT_TRUE(change->Apply(doc));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"GR", "SP"}));
    // The removed trace has 5 samples, each with a depth and a value, so 5 * 2 * 4 = 40 bytes of
    // floats. The size has to be larger, which shows that the change counts the data it holds.
    EXPECT_GT(change->ByteSize(), 5 * 2 * sizeof(float));
}

TEST(DocumentChange, PasteTakenBack) {
    CStrataquillDoc doc;
    Fill(doc);
    std::vector<uint8_t> container = doc.BuildClipboardContainer();  // RES
    QuietSink sink;
    CChangeRecorder rec(doc);
    ASSERT_TRUE(doc.PasteContainer(container, sink));
    bool complete = false;
    auto change = rec.Finish(complete);
    ASSERT_TRUE(change && complete);
    EXPECT_EQ(change->AddedCount(), 1u);
    EXPECT_EQ(Names(doc).size(), 4u);
    ASSERT_TRUE(change->Revert(doc));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"GR", "RES", "SP"}));
    ASSERT_TRUE(change->Apply(doc));
    // The pasted trace goes to the end and keeps its name, so two traces are called RES. Redo
    // therefore cannot tell them apart by name and must restore position as well.
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"GR", "RES", "SP", "RES"}));
    EXPECT_EQ(doc.header.entries.size(), 4u);
}

// A method that changes a trace in place: the framework keeps the prior state of the
// traces its parameters name, and the undo entry comes only from what it reports.
TEST(DocumentChange, MethodChangingATraceInPlaceTakenBackAndDoneAgain) {
    // Runs the same method on a line trace and on an image trace. The image is the harder case: it
    // is no line trace, so its prior state is kept only because the method's parameters name it.
    CStrataquillDoc doc;
    Fill(doc);
    auto image = std::make_unique<CImageTrace>("IMG", 0.0f, 10.0f, "");
    for (int i = 0; i < 3; ++i) {
        image->depths.push_back(10.0f + float(i));
        image->vectors.push_back({uint16_t(i), uint16_t(i + 1)});
    }
    doc.AddTrace(std::move(image), kImageTraceKind, 1);
    const CMethod* shift = FindMethod("depth-shift");
    ASSERT_NE(shift, nullptr);
    for (const char* target : {"RES", "IMG"}) {
        SCOPED_TRACE(target);
        const std::vector<float> before = doc.TraceAt(size_t(doc.FindTrace(target)))->depths;
        QuietSink sink;
        CParamValues values;
        ASSERT_EQ(ReadMethodValues(*shift, &doc, {{"Select Trace", target}, {"Enter amount to depth shift trace", "2.5"}},
                                   values)
                      .status,
                  CMethodRunOutcome::Status::Ok);
        CChangeRecorder rec(doc);
        // Must come before Run, which overwrites the depths in place. Without this copy Finish
        // would learn that the trace changed but have no old depths to restore.
        rec.KeepLineTracesAnd(TracesOfParams(*shift, doc, values));
        CMethodContext ctx(doc, sink);
        CMethodResult result;
        ASSERT_TRUE(shift->Run(ctx, values, result));
        bool complete = false;
        // The names in result.changed decide which of the kept traces enter the change; the other
        // copies are dropped, hence the count of one below.
        auto change = rec.Finish(complete, result.changed);
        ASSERT_TRUE(change);
        EXPECT_TRUE(complete);
        EXPECT_EQ(change->ReplacedCount(), 1u);  // only what changed is kept
        CTrace* t = doc.TraceAt(size_t(doc.FindTrace(target)));
        const std::vector<float> after = t->depths;
        // Both targets start at depth 10, so the shift of 2.5 gives 12.5.
        EXPECT_FLOAT_EQ(after[0], before[0] + 2.5f);
        ASSERT_TRUE(change->Revert(doc));
        // Revert exchanges the contents of the existing object rather than replacing it, so
        // pointers to the trace held elsewhere stay valid.
        EXPECT_EQ(doc.TraceAt(size_t(doc.FindTrace(target))), t);  // same identity
        EXPECT_EQ(t->depths, before);
        ASSERT_TRUE(change->Apply(doc));
        EXPECT_EQ(t->depths, after);
    }
}

TEST(DocumentChange, PropertySheetChangeTakenBack) {
    CStrataquillDoc doc;
    Fill(doc);
    CPropertySheetValues v = FillPropertySheet(doc);
    // A minimum above the maximum is a legal, reversed scale, and it has to survive the trip
    // through the sheet like any other.
    v.traces[0].scaleMin = 150.0f;
    v.traces[0].scaleMax = 0.0f;
    v.traces[0].colorIndex = 3;
    v.traces[2].name = "SPX";
    v.depth.boreholeId = "BH-7";
    v.depth.scaleEntry = 0;
    const float scaleBefore = doc.depthScale;
    CChangeRecorder rec(doc);
    ApplyPropertySheet(doc, v);
    bool complete = false;
    auto change = rec.Finish(complete);
    ASSERT_TRUE(change && complete);
    // No samples changed, so no trace is stored as replaced; names, scales and colours travel as
    // settings, which keeps the change small.
    EXPECT_EQ(change->ReplacedCount(), 0u);
    EXPECT_TRUE(change->ChangesSettings());
    ASSERT_TRUE(change->Revert(doc));
    const auto* gr = static_cast<const CLineTrace*>(doc.TraceAt(0));
    EXPECT_EQ(gr->scaleMin, 0.0f);
    EXPECT_EQ(gr->scaleMax, 100.0f);
    EXPECT_EQ(gr->colorIndex, 0);
    // The pen holds its own copy of the colour, so restoring only the index would leave the curve
    // drawn in the wrong one.
    EXPECT_EQ(gr->pen.color, ColorOfIndex(0));
    EXPECT_EQ(doc.TraceAt(2)->name, "SP");
    EXPECT_EQ(doc.header.boreholeId, "");
    EXPECT_EQ(doc.depthScale, scaleBefore);
    ASSERT_TRUE(change->Apply(doc));
    EXPECT_EQ(doc.TraceAt(2)->name, "SPX");
    EXPECT_EQ(static_cast<const CLineTrace*>(doc.TraceAt(0))->colorIndex, 3);
    EXPECT_EQ(doc.header.boreholeId, "BH-7");
}

// A change is only taken back from the state right after it: a document changed since
// (a trace added, one removed) is left alone instead of being corrupted.
TEST(DocumentChange, RefusedWhenTheDocumentChangedSince) {
    CStrataquillDoc doc;
    Fill(doc);
    CChangeRecorder rec(doc);
    doc.DeleteSelected();
    bool complete = false;
    auto change = rec.Finish(complete);
    ASSERT_TRUE(change);
    AddLine(doc, MakeLine("NEW"));
    EXPECT_FALSE(change->Revert(doc));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"GR", "SP", "NEW"}));
    // The document is back to two traces, the number it had right after the delete, but they are
    // SP and NEW instead of GR and SP. Comparing counts alone would let this Revert through.
    doc.RemoveTraceAt(0);
    EXPECT_FALSE(change->Revert(doc));
    EXPECT_EQ(Names(doc), (std::vector<std::string>{"SP", "NEW"}));
}

TEST(DocumentChange, ReportedChangeWithoutPriorStateIsIncomplete) {
    CStrataquillDoc doc;
    Fill(doc);
    CChangeRecorder rec(doc);  // nothing kept
    auto* sp = static_cast<CLineTrace*>(doc.TraceAt(2));
    sp->values[0] = 999.0f;
    // Starts as true so that the false below can only come from Finish.
    bool complete = true;
    // SP is reported as changed but no copy of it was kept, so the edit cannot be taken back and
    // Finish must say so rather than return a change that restores nothing.
    auto change = rec.Finish(complete, {"SP"});
    EXPECT_FALSE(complete);
    EXPECT_FALSE(change);  // nothing it could take back
}

TEST(DocumentChange, NothingChangedGivesNoChange) {
    CStrataquillDoc doc;
    Fill(doc);
    CChangeRecorder rec(doc);
    rec.KeepLineTracesAnd({});
    doc.TraceAt(0)->topDepth = 42.0f;  // a view scrolled: not a change of the document
    // Starts as false so that the true below comes from Finish: no change was found, and nothing
    // was missed either.
    bool complete = false;
    EXPECT_FALSE(rec.Finish(complete));
    EXPECT_TRUE(complete);
}

TEST(DocumentChange, OutlineNoticesTracesAddedRemovedOrResized) {
    CStrataquillDoc doc;
    Fill(doc);
    const CDocumentOutline o = CDocumentOutline::Of(doc);
    // The outline does not look at sample values, so an edit in place goes unnoticed; the append
    // below takes GR from 5 to 6 samples and is noticed.
    static_cast<CLineTrace*>(doc.TraceAt(0))->values[0] = 7.0f;  // same outline
    EXPECT_EQ(CDocumentOutline::Of(doc), o);
    static_cast<CLineTrace*>(doc.TraceAt(0))->AppendSample(20.0f, 1.0f);
    EXPECT_FALSE(CDocumentOutline::Of(doc) == o);
    CStrataquillDoc other;
    Fill(other);
    const CDocumentOutline o2 = CDocumentOutline::Of(other);
    other.RemoveTraceAt(2);
    EXPECT_FALSE(CDocumentOutline::Of(other) == o2);
}

// Traces of one class exchange everything; traces of two classes nothing.
TEST(DocumentChange, SwapTraceStateOnlyWithinOneClass) {
    auto a = MakeEvenLine("A", "", 3, 0.0f, 1.0f, [](size_t i) { return float(i); });
    auto b = MakeEvenLine("B", "", 2, 5.0f, 1.0f, [](size_t) { return 9.0f; });
    // The lengths differ on purpose, 3 samples against 2, so a swap that copied only up to the
    // shorter one would show.
    ASSERT_TRUE(SwapTraceState(*a, *b));
    EXPECT_EQ(a->name, "B");
    EXPECT_EQ(a->values, (std::vector<float>{9.0f, 9.0f}));
    EXPECT_EQ(b->SampleCount(), 3u);
    CImageTrace image("IMG", 0.0f, 1.0f, "");
    // A refused swap must leave both sides untouched, names included.
    EXPECT_FALSE(SwapTraceState(*a, image));
    EXPECT_EQ(a->name, "B");
    EXPECT_EQ(image.name, "IMG");
}

// The Well Header dialog's edit: blank items left out, an unchanged edit changes
// nothing, and the change is taken back and done again like any other.
TEST(DocumentChange, WellHeaderEditTakenBack) {
    CStrataquillDoc doc;
    Fill(doc);
    doc.wellHeader.well = {{"COMP", "", "A", "COMPANY"}};
    // Cleared so that the check after the unchanged edit tells whether that edit marked the
    // document.
    doc.modified = false;
    EXPECT_FALSE(ApplyWellHeaderEdit(doc, WellHeaderEditOf(doc)));
    EXPECT_FALSE(doc.modified);

    CWellHeaderEdit e = WellHeaderEditOf(doc);
    e.boreholeId = "BH-9";
    e.header.well.push_back({"FLD", "", "NORTH", "FIELD"});
    // An item with a blank first field is dropped even though it has a value: one existing item
    // and two pushed ones leave two, not three.
    e.header.well.push_back({" ", "", "lost", ""});
    e.header.parameters.push_back({"BHT", "DEGC", "35", "BOTTOM HOLE TEMPERATURE"});
    // Descriptions are indexed by trace position, so 1 is RES.
    e.descriptions[1] = "Deep resistivity";
    const CWellHeader before = doc.wellHeader;
    CChangeRecorder rec(doc);
    ASSERT_TRUE(ApplyWellHeaderEdit(doc, e));
    bool complete = false;
    auto change = rec.Finish(complete);
    ASSERT_TRUE(change && complete);
    EXPECT_TRUE(doc.modified);
    ASSERT_EQ(doc.wellHeader.well.size(), 2u);
    EXPECT_EQ(doc.wellHeader.well[1].value, "NORTH");
    EXPECT_EQ(doc.TraceAt(1)->description, "Deep resistivity");
    ASSERT_TRUE(change->Revert(doc));
    EXPECT_EQ(doc.wellHeader, before);
    EXPECT_EQ(doc.header.boreholeId, "");
    EXPECT_EQ(doc.TraceAt(1)->description, "");
    ASSERT_TRUE(change->Apply(doc));
    EXPECT_EQ(doc.wellHeader.parameters.size(), 1u);
    EXPECT_EQ(doc.TraceAt(1)->description, "Deep resistivity");
}
