/*
 * Tests the store that saves a document's layout under a name and applies it to other documents. A
 * template is one record in Templates whose ID list points to one TraceTemplates record for each
 * trace. Typical tests save from one document with AddNew, apply the result with Apply, and
 * compare document fields, stored records and messages. The fixture shares one store and one
 * message sink within a test, while its helpers open their own connection to the same file to look
 * at, or prepare, the raw records. Two plain tests cover the ID list parser and the spacing rule
 * without a database.
 */
#include <gtest/gtest.h>

#include "RepoTestUtil.h"
#include "document/ImageTrace.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "repository/Templates.h"
#include "support/TestTraces.h"

using namespace sq;
using sqtest::CTempDir;

namespace {

// Expected once for each matched trace whose units belong to the other family, so a document with
// two such traces expects it twice.
const char* kUnitsWarning = "Warning: Template depth units are not the same as existing units in the current document.";

// The returned pointer refers to the trace inside the document, so tests set layout fields through
// it before saving and read them after applying.
CLineTrace* AddLine(CStrataquillDoc& doc, const std::string& name, int32_t unit = kMeters) {
    return test::AddLine(doc, test::MakeLine(name, "API", {{10.0f, 1.0f}, {20.0f, 2.0f}}, unit));
}

// Keeps the hints in the order they arrive, so a test can check both which hint was sent and how
// often.
class CHintCounter : public CDocObserver {
public:
    std::vector<int> hints;
    void OnDocumentUpdate(int hint) override { hints.push_back(hint); }
};

class TemplatesTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs with a store
    // that is not open.
    void SetUp() override { ASSERT_TRUE(store.Open(path, sink)); }
    int Count(const std::string& table) {
        CRecordingSink s;
        auto repo = CRepository::Open(path, s);
        // A table name cannot be bound as a statement parameter, so it is quoted and joined into
        // the text.
        auto st = repo->Database().Prepare("SELECT COUNT(*) FROM " + QuoteIdentifier(table));
        st.Step();
        return static_cast<int>(st.Int(0));
    }
    CTemplatesRecord Template(const std::string& name) {
        CRecordingSink s;
        auto repo = CRepository::Open(path, s);
        CTemplatesRepository set(*repo);
        set.Open(s);
        // value() throws when the name is not found, so a missing template fails the calling test
        // instead of handing back an empty record.
        return set.FindByName(name).value();
    }
    // The result stays optional because some tests need to see that a record is gone.
    std::optional<CTraceTemplatesRecord> TraceRecord(int64_t id) {
        CRecordingSink s;
        auto repo = CRepository::Open(path, s);
        CTraceTemplatesRepository set(*repo);
        set.Open(s);
        return set.FindById(id);
    }

    // The order of these members matters: path is built from dir, so dir must come first.
    // Destruction runs the other way, so the store goes before the directory that holds its file.
    CTempDir dir;
    std::string path = dir.File("SQRepository.mdb");
    CRecordingSink sink;
    CTemplateStore store;
};

}  // namespace

TEST(TemplatesList, ParsesTheIdListOfATemplate) {
    EXPECT_EQ(ParseTraceTemplateList("12,13,14,"), (std::vector<int64_t>{12, 13, 14}));
    EXPECT_EQ(ParseTraceTemplateList(""), (std::vector<int64_t>{}));
    EXPECT_EQ(ParseTraceTemplateList("7"), (std::vector<int64_t>{7}));
    // A bad entry is dropped whole and the rest is still read: the empty entry, "x", "4y" (not
    // taken as 4) and a number too large for 64 bits all vanish, which leaves 3 and 5.
    EXPECT_EQ(ParseTraceTemplateList("3,,x,4y,99999999999999999999,5,"), (std::vector<int64_t>{3, 5}));
}

TEST(TemplatesList, MajorSpacingFollowsTheScale) {
    // Only these exact scales give 100. Everything else gives 120, including values between them,
    // such as 3, and values outside them, such as 0.5 and 200.
    for (float s : {1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f, 100.0f}) EXPECT_EQ(MajorSpacingForScale(s), 100) << s;
    for (float s : {3.0f, 10.5f, 25.0f, 200.0f, 0.5f}) EXPECT_EQ(MajorSpacingForScale(s), 120) << s;
}

TEST_F(TemplatesTest, AddNewWritesTheTemplateAndOneRecordPerTrace) {
    CStrataquillDoc doc;
    auto* gr = AddLine(doc, "GR", kFeet);
    gr->penWidth = 2;
    gr->penStyle = 3;
    gr->colorIndex = 4;
    gr->trackIndex = 1;
    gr->scaleMin = -5.0f;
    gr->scaleMax = 150.0f;
    gr->hidden = true;
    // A trace of another kind shows what is stored when there are no line settings to take.
    auto img = std::make_unique<CImageTrace>("WAVE", 0.0f, 500.0f, "mV");
    img->trackIndex = 2;
    doc.AddTrace(std::move(img), kImageTraceKind, 2);
    doc.depthScale = 20.0f;
    doc.textHorizontal = 0;

    ASSERT_TRUE(store.AddNew("Sonic layout", "for the sonic runs", doc, sink));
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(store.Names(sink), (std::vector<std::string>{"Sonic layout"}));
    EXPECT_EQ(store.Description("Sonic layout", sink), "for the sonic runs");

    CTemplatesRecord t = Template("Sonic layout");
    // Despite its name, the field holds a unit code and not a yes or no.
    EXPECT_EQ(t.depthMeters, kFeet);
    EXPECT_EQ(t.depthScale, 20.0f);
    // The document's textHorizontal value is stored in depthVertical as it is, without being
    // inverted.
    EXPECT_EQ(t.depthVertical, 0);
    auto ids = ParseTraceTemplateList(t.traceTemplateList);
    ASSERT_EQ(ids.size(), 2u);
    // Each ID is followed by a comma, the last one too.
    EXPECT_EQ(t.traceTemplateList, std::to_string(ids[0]) + "," + std::to_string(ids[1]) + ",");
    // The IDs stand in the order of the document's traces, so the first is GR and the second is
    // WAVE.
    auto r0 = TraceRecord(ids[0]).value();
    EXPECT_EQ(r0.traceName, "GR");
    EXPECT_EQ(r0.track, 1);
    // Width and style share one number, width + 256 * style: 2 + 768 = 770.
    EXPECT_EQ(r0.lineType, 2 + 256 * 3);
    EXPECT_EQ(r0.scaleMin, -5.0f);
    EXPECT_EQ(r0.scaleMax, 150.0f);
    EXPECT_EQ(r0.hide, 1);
    EXPECT_EQ(r0.color, 4);
    auto r1 = TraceRecord(ids[1]).value();
    EXPECT_EQ(r1.traceName, "WAVE");
    EXPECT_EQ(r1.track, 2);
    // The image trace gives 0 for line type and color, but its track and scale limits are stored
    // like those of a line.
    EXPECT_EQ(r1.lineType, 0);
    EXPECT_EQ(r1.color, 0);
    EXPECT_EQ(r1.scaleMax, 500.0f);
}

TEST_F(TemplatesTest, AddNewRefusesAnEmptyOrExistingNameAndWritesNothing) {
    CStrataquillDoc doc;
    AddLine(doc, "GR");
    AddLine(doc, "RES");
    ASSERT_TRUE(store.AddNew("Main", "", doc, sink));
    // Both tables are counted, because a refused AddNew must not leave trace records behind that
    // no template refers to.
    const int templates = Count("Templates"), traces = Count("TraceTemplates");

    EXPECT_FALSE(store.AddNew("Main", "other", doc, sink));
    EXPECT_FALSE(store.AddNew("", "other", doc, sink));
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: A template with this name already exists in the repository!",
                                                      "Error: No name specified."}));
    EXPECT_EQ(Count("Templates"), templates);
    EXPECT_EQ(Count("TraceTemplates"), traces);
    // Names differ by case and blanks: both are other names.
    sink.Clear();
    EXPECT_TRUE(store.AddNew("main", "", doc, sink));
    EXPECT_TRUE(store.AddNew("Main ", "", doc, sink));
    EXPECT_TRUE(sink.entries.empty());
}

// A trace is matched by name. The document has GR but not RES, so Apply still succeeds, changes GR
// and adds a note.
TEST_F(TemplatesTest, ApplyingToADocumentWithoutSomeTracesShowsTheNote) {
    CStrataquillDoc source;
    auto* gr = AddLine(source, "GR");
    gr->penWidth = 3;
    gr->penStyle = 1;
    gr->colorIndex = 1;
    gr->trackIndex = 1;
    gr->scaleMin = 10.0f;
    gr->scaleMax = 90.0f;
    AddLine(source, "RES");
    // A scale outside the list that gives 100, so the spacing checks below expect 120.
    source.depthScale = 7.0f;
    ASSERT_TRUE(store.AddNew("GR+RES", "", source, sink));

    CStrataquillDoc doc;
    auto* target = AddLine(doc, "GR");
    CHintCounter hints;
    doc.AddObserver(&hints);
    ASSERT_TRUE(store.Apply("GR+RES", doc, sink));
    // The observer is declared after the document and so is destroyed first; it has to be taken
    // off the document before that.
    doc.RemoveObserver(&hints);

    // The note lists all traces of the template, GR included although it was found.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Note: not all template traces (GR, RES) were found in the document."}));
    EXPECT_EQ(target->penWidth, 3);
    EXPECT_EQ(target->penStyle, 1);
    EXPECT_EQ(target->colorIndex, 1);
    // The color and the pen are derived from the index, width and style, so Apply has to renew
    // them along with the plain fields.
    EXPECT_EQ(target->color, ColorOfIndex(1));
    EXPECT_EQ(target->pen, (CPenSpec{1, 3, ColorOfIndex(1)}));
    EXPECT_EQ(target->trackIndex, 1);
    // The index and the pointer name the same track and must change together.
    EXPECT_EQ(target->track, &doc.tracks[1]);
    EXPECT_EQ(target->scaleMin, 10.0f);
    EXPECT_EQ(target->scaleMax, 90.0f);
    EXPECT_EQ(doc.depthScale, 7.0f);
    // The depth scale is held by the document and by the trace, and both must follow the template.
    EXPECT_EQ(target->depthScale, 7.0f);
    EXPECT_EQ(doc.majorSpacing, 120);
    for (const auto& t : doc.tracks) EXPECT_EQ(t.majorSpacing, 120);
    EXPECT_TRUE(doc.modified);
    // However many fields change, observers hear of it once.
    EXPECT_EQ(hints.hints, (std::vector<int>{kHintRecomputePage}));
}

// Depth and time units cannot be turned into each other. Apply warns for each such trace, keeps
// its unit and still takes over the rest of the layout.
TEST_F(TemplatesTest, DepthTemplateOnATimeDocumentWarnsPerTraceAndKeepsTimeUnits) {
    CStrataquillDoc source;
    auto* a = AddLine(source, "Q", kMeters);
    a->trackIndex = 3;
    // 259 packs to width 259 % 256 = 3 and style 259 / 256 = 1, the values checked after Apply.
    a->penWidth = 259 % 256;
    a->penStyle = 259 / 256;
    a->scaleMax = 12.0f;
    auto* b = AddLine(source, "T", kMeters);
    b->hidden = true;
    source.depthScale = 50.0f;
    source.textHorizontal = 0;
    ASSERT_TRUE(store.AddNew("Depth layout", "", source, sink));

    CStrataquillDoc doc;
    auto* q = AddLine(doc, "Q", kHours);
    auto* t = AddLine(doc, "T", kHours);
    ASSERT_TRUE(store.Apply("Depth layout", doc, sink));
    // Both traces were found, so the warnings stand alone without the note about missing traces.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{kUnitsWarning, kUnitsWarning}));
    EXPECT_EQ(q->verticalUnit, kHours);
    EXPECT_EQ(t->verticalUnit, kHours);
    EXPECT_EQ(q->trackIndex, 3);
    EXPECT_EQ(q->scaleMax, 12.0f);
    EXPECT_EQ(q->penWidth, 3);
    EXPECT_EQ(q->penStyle, 1);
    EXPECT_TRUE(t->hidden);
    EXPECT_EQ(doc.depthScale, 50.0f);
    EXPECT_EQ(doc.majorSpacing, 100);
    EXPECT_EQ(doc.textHorizontal, 0);

    // Same family: the units follow the template without a warning.
    sink.Clear();
    CStrataquillDoc feet;
    auto* qf = AddLine(feet, "Q", kFeet);
    ASSERT_TRUE(store.Apply("Depth layout", feet, sink));
    // Feet and meters are both depth units, so the trace takes the template's meters. The one
    // message is about T, which this document lacks.
    EXPECT_EQ(qf->verticalUnit, kMeters);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Note: not all template traces (Q, T) were found in the document."}));
}

TEST_F(TemplatesTest, LineType259GivesWidth3AndDash) {
    // A record written by another program: only LineType matters here.
    CStrataquillDoc doc;
    auto* gr = AddLine(doc, "GR");
    ASSERT_TRUE(store.AddNew("one", "", doc, sink));
    {
        // The record is changed through a separate connection, which the scope closes before Apply
        // reads the record.
        CRecordingSink s;
        auto repo = CRepository::Open(path, s);
        CTraceTemplatesRepository set(*repo);
        set.Open(s);
        auto r = set.Walk().at(0);
        // 259 = 3 + 256 * 1, so unpacking must give width 3 and style 1.
        r.lineType = 259;
        r.color = 5;
        set.Change(r);
    }
    ASSERT_TRUE(store.Apply("one", doc, sink));
    EXPECT_EQ(gr->penWidth, 3);
    EXPECT_EQ(gr->penStyle, 1);
    EXPECT_EQ(gr->colorIndex, 5);
    EXPECT_TRUE(sink.entries.empty());
}

// Three templates with two traces each make six records. Saving the middle one can show that
// neither the records before its own nor those after them are touched.
TEST_F(TemplatesTest, SaveReplacesExactlyItsOwnTraceRecords) {
    CStrataquillDoc doc;
    AddLine(doc, "A");
    AddLine(doc, "B");
    ASSERT_TRUE(store.AddNew("first", "", doc, sink));
    ASSERT_TRUE(store.AddNew("second", "", doc, sink));
    ASSERT_TRUE(store.AddNew("third", "", doc, sink));
    auto firstIds = ParseTraceTemplateList(Template("first").traceTemplateList);
    auto secondIds = ParseTraceTemplateList(Template("second").traceTemplateList);
    auto thirdIds = ParseTraceTemplateList(Template("third").traceTemplateList);

    AddLine(doc, "C");
    doc.depthScale = 5.0f;
    ASSERT_TRUE(store.Save("second", "now three", doc, sink));
    EXPECT_TRUE(sink.entries.empty());

    // The old IDs must find nothing, so the new records may not take over the IDs of the ones they
    // replace.
    for (auto id : secondIds) EXPECT_FALSE(TraceRecord(id)) << id;
    for (auto id : firstIds) EXPECT_TRUE(TraceRecord(id)) << id;
    for (auto id : thirdIds) EXPECT_TRUE(TraceRecord(id)) << id;
    CTemplatesRecord second = Template("second");
    EXPECT_EQ(second.description, "now three");
    EXPECT_EQ(second.depthScale, 5.0f);
    auto newIds = ParseTraceTemplateList(second.traceTemplateList);
    ASSERT_EQ(newIds.size(), 3u);
    EXPECT_EQ(TraceRecord(newIds[2])->traceName, "C");
    // Six records less the two replaced, plus three new ones, make 7. Deleting the template below
    // takes its three away again and leaves 4.
    EXPECT_EQ(Count("TraceTemplates"), 7);

    ASSERT_TRUE(store.Delete("second", sink));
    EXPECT_EQ(Count("TraceTemplates"), 4);
    EXPECT_EQ(store.Names(sink), (std::vector<std::string>{"first", "third"}));
    for (auto id : firstIds) EXPECT_TRUE(TraceRecord(id));
}

TEST_F(TemplatesTest, NothingSelected) {
    CStrataquillDoc doc;
    AddLine(doc, "GR");
    // Cleared first, so that a refused call which still touched the document would show in the
    // check below.
    doc.modified = false;
    EXPECT_FALSE(store.Save("", "", doc, sink));
    EXPECT_FALSE(store.Apply("", doc, sink));
    EXPECT_FALSE(store.Delete("", sink));
    // Three calls are refused but only two messages appear: one refusal is silent. The texts
    // differ in their capital letter, so they are compared exactly.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: No template selected.", "Error: no template selected."}));
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(Count("TraceTemplates"), 0);
}

// A value out of range is replaced or passed over one field at a time, and Apply as a whole still
// succeeds.
TEST_F(TemplatesTest, ImpossibleValuesInARecordAreNotApplied) {
    CStrataquillDoc doc;
    auto* gr = AddLine(doc, "GR", kFeet);
    ASSERT_TRUE(store.AddNew("bad", "", doc, sink));
    {
        CRecordingSink s;
        auto repo = CRepository::Open(path, s);
        CTemplatesRepository templates(*repo);
        CTraceTemplatesRepository traces(*repo);
        templates.Open(s);
        traces.Open(s);
        auto t = templates.FindByName("bad").value();
        t.depthScale = 0.0f;
        t.depthMeters = 17;
        t.depthVertical = 5;
        templates.Change(t);
        auto r = traces.Walk().at(0);
        r.track = 9;
        r.lineType = -4;
        traces.Change(r);
    }
    // Moves the trace off track 0, so the result shows that track 9 falls back to track 0 and does
    // not just leave the trace where it was.
    gr->trackIndex = 2;
    ASSERT_TRUE(store.Apply("bad", doc, sink));
    EXPECT_EQ(gr->trackIndex, 0);
    EXPECT_EQ(gr->track, &doc.tracks[0]);
    // 17 is no known unit, so the trace keeps its own.
    EXPECT_EQ(gr->verticalUnit, kFeet);
    // A negative line type is not split up; it gives width 0 and style 0.
    EXPECT_EQ(gr->penWidth, 0);
    EXPECT_EQ(gr->penStyle, 0);
    // The scale ends at 10 and the text setting at 1, not at the 0 and 5 in the record.
    EXPECT_EQ(doc.depthScale, 10.0f);
    EXPECT_EQ(doc.textHorizontal, 1);
}

TEST_F(TemplatesTest, ScaleTypeTravelsInAux1) {
    CStrataquillDoc doc;
    auto* res = AddLine(doc, "RES");
    auto* gr = AddLine(doc, "GR");
    res->scaleMin = 1;
    res->scaleMax = 1000;
    res->scaleType = kScaleLogarithmic;
    ASSERT_TRUE(store.AddNew("logs", "", doc, sink));
    const auto ids = ParseTraceTemplateList(Template("logs").traceTemplateList);
    ASSERT_EQ(ids.size(), 2u);
    // Aux1 holds 1 for a logarithmic scale and 0 for a linear one.
    EXPECT_EQ(TraceRecord(ids[0])->aux1, 1);
    EXPECT_EQ(TraceRecord(ids[1])->aux1, 0);
    // Applied to another document, RES becomes logarithmic, GR stays linear; a record
    // written by a program that puts 0 into Aux1 gives a linear scale.
    CStrataquillDoc other;
    auto* res2 = AddLine(other, "RES");
    auto* gr2 = AddLine(other, "GR");
    // Starts out logarithmic, so the check below proves that Apply sets a linear scale and does
    // not only switch the logarithmic one on.
    gr2->scaleType = kScaleLogarithmic;
    ASSERT_TRUE(store.Apply("logs", other, sink));
    EXPECT_EQ(res2->scaleType, kScaleLogarithmic);
    EXPECT_EQ(gr2->scaleType, kScaleLinear);
    EXPECT_FLOAT_EQ(res2->scaleMax, 1000.0f);
    (void)gr;
}
