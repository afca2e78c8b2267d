// The import layout: curve families by mnemonic and unit, the page they make of a
// triple-combo file, the families table in the repository (new, old and damaged files,
// the upgrade), and the same look from the command line.
#include <gtest/gtest.h>

#include <map>

#include "RepoTestUtil.h"
#include "base/Json.h"
#include "document/DocumentFile.h"
#include "document/LineTrace.h"
#include "document/StrataquillDoc.h"
#include "io/LasImport.h"
#include "io/RawDataImport.h"
#include "repository/ImportLayout.h"
#include "repository/Repository.h"
#include "repository/RepositoryUpgrade.h"
#include "support/RunCli.h"
#include "testing/TripleComboLas.h"

using namespace sq;

namespace {

// Finds a trace by name and returns a reference into doc, so doc must outlive it. EXPECT_GE only
// records a failure and goes on, so a missing name falls back to trace 0: the test then reports
// the name instead of indexing with -1. The document needs at least one trace for this. The
// reference cast throws std::bad_cast if the trace is of another kind.
const CLineTrace& Line(const CStrataquillDoc& doc, const std::string& name) {
    const int i = doc.FindTrace(name);
    EXPECT_GE(i, 0) << name;
    return dynamic_cast<const CLineTrace&>(*doc.TraceAt(static_cast<size_t>(i < 0 ? 0 : i)));
}

// The triple-combo file imported and laid out with the given families.
void ImportTripleCombo(CStrataquillDoc& doc, const std::string& dir,
                       const std::vector<CCurveFamiliesRecord>& families = DefaultCurveFamilies()) {
    const std::string path = dir + "/triple.las";
    sqtest::WriteFileText(path, fixtures::TripleComboLasText());
    CRecordingSink sink;
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
    // whatever doc holds.
    ASSERT_TRUE(ImportLas(doc, path, sink));
    // The 0 is the index of the first trace to lay out, so every imported trace is included; a
    // higher number leaves the earlier ones as they are.
    ApplyImportLayout(doc, 0, families);
}

}  // namespace

TEST(ImportLayout, FamiliesMatchByMnemonicAndUnit) {
    struct Case {
        const char* name;
        const char* unit;
        const char* family;  // "" for none
        // False with a family named means that the mnemonic matched but no unit did: the curve
        // gets the family's track and pen, not its scale. It is also false when no family matches.
        bool fits;
    };
    const Case cases[] = {
        {"GR", "GAPI", "Gamma ray", true},
        {"gr_edtc", "API", "Gamma ray", true},           // a prefix, any case
        {"GR", "CPS", "Gamma ray", false},               // its track and pen, its own scale
        {"ILD", "ohm.m", "Deep resistivity", true},
        {"AT90", "Ohm-m", "Deep resistivity", true},
        {"RXOZ", "OHMM", "Micro resistivity", true},
        {"Resistivity", "Ohm-m", "Resistivity", true},
        {"LLX", "OHM-M", "Other resistivity", true},  // any other name in ohm-m
        {"FLUID_RESISTIVITY", "OHM-M", "Fluid resistivity", true},
        {"Fluid Velocity", "m/s", "Fluid velocity", true},  // the fluid-velocity method's output
        {"TEMP", "DEGF", "Temperature", true},
        {"NPHI", "V/V", "Neutron porosity (v/v)", true},
        {"TNPH", "%", "Neutron porosity (%)", true},
        {"RHOB", "K/M3", "Bulk density (kg/m3)", true},
        {"DT", "\xC2\xB5s/ft", "Sonic (us/ft)", true},  // the micro sign
        {"DTCO", "US/M", "Sonic (us/m)", true},
        {"DTSM", "US/F", "Shear sonic (us/ft)", true},  // the whole name beats DT*
        {"CALI", "MM", "Caliper (mm)", true},
        {"PEF", "", "Photoelectric factor", true},
        {"TENS", "LBF", "", false},
        {"GRAVITY", "", "Gamma ray", false},  // GR* takes it, but no unit fits
    };
    for (const Case& c : cases) {
        // Starts as true so that each expected false, as for TENS, must be set by the call and
        // can't be left over from here or from the case before.
        bool fits = true;
        const CCurveFamiliesRecord* f = MatchCurveFamily(DefaultCurveFamilies(), c.name, c.unit, fits);
        // A null result, meaning no family, becomes an empty string and so equals the "" in the
        // table.
        EXPECT_EQ(f ? f->name : std::string(), c.family) << c.name << " " << c.unit;
        EXPECT_EQ(fits, c.fits) << c.name << " " << c.unit;
    }
}

TEST(ImportLayout, TripleComboReadsAtOnce) {
    sqtest::CTempDir dir;
    CStrataquillDoc doc;
    ImportTripleCombo(doc, dir.Path().string());
    // lo is the scale's first end, not always the smaller one: NPHI runs from 0.45 to -0.15 and DT
    // from 140 to 40. Such curves are reversed, so a check that lo is below hi would be wrong
    // here.
    struct Look {
        const char* name;
        int track;
        float lo, hi;
        int32_t scaleType;
        int color;
        int style;
    };
    const Look looks[] = {
        {"GR", 0, 0, 150, kScaleLinear, 2, 0},        {"SP", 0, -80, 20, kScaleLinear, 3, 0},
        {"CALI", 0, 6, 16, kScaleLinear, 0, 1},       {"BS", 0, 6, 16, kScaleLinear, 0, 2},
        {"ILD", 2, 0.2f, 2000, kScaleLogarithmic, 1, 0}, {"ILM", 2, 0.2f, 2000, kScaleLogarithmic, 3, 1},
        {"SFLU", 2, 0.2f, 2000, kScaleLogarithmic, 2, 3}, {"MSFL", 2, 0.2f, 2000, kScaleLogarithmic, 0, 2},
        {"NPHI", 3, 0.45f, -0.15f, kScaleLinear, 3, 1}, {"RHOB", 3, 1.95f, 2.95f, kScaleLinear, 1, 0},
        {"DRHO", 3, -0.25f, 0.25f, kScaleLinear, 0, 2}, {"PEF", 3, 0, 10, kScaleLinear, 4, 2},
        {"DT", 3, 140, 40, kScaleLinear, 5, 0},
    };
    for (const Look& l : looks) {
        const CLineTrace& t = Line(doc, l.name);
        EXPECT_EQ(t.trackIndex, l.track) << l.name;
        // A trace holds its track twice, as an index and as a pointer into doc.tracks. The layout
        // must move both together, or code using one would disagree with code using the other.
        EXPECT_EQ(t.track, &doc.tracks[static_cast<size_t>(l.track)]) << l.name;
        EXPECT_FLOAT_EQ(t.scaleMin, l.lo) << l.name;
        EXPECT_FLOAT_EQ(t.scaleMax, l.hi) << l.name;
        EXPECT_EQ(t.scaleType, l.scaleType) << l.name;
        EXPECT_EQ(t.colorIndex, l.color) << l.name;
        EXPECT_EQ(t.penStyle, l.style) << l.name;
        // The colour value is kept beside its index, so setting colorIndex alone would leave the
        // old colour on the page.
        EXPECT_EQ(t.color, ColorOfIndex(l.color)) << l.name;
        EXPECT_FALSE(t.hidden) << l.name;
    }
    // Unknown curves: rounded scales around their data, on the least filled tracks
    // (Left, then RLeft; RRight is full); beyond five a track the curves are hidden.
    const CLineTrace& tens = Line(doc, "TENS");  // 3500 .. 3600
    // The table above puts four curves on track 0, four on track 2 and five on track 3. TENS takes
    // the fifth place on track 0 and TEMP the fifth on track 2, so nothing is left for CS and
    // HTEN.
    EXPECT_EQ(tens.trackIndex, 0);
    EXPECT_FALSE(tens.hidden);
    EXPECT_FLOAT_EQ(tens.scaleMin, 3500);
    EXPECT_FLOAT_EQ(tens.scaleMax, 3600);
    // TENS and GR share track 0, so equal colours would make them hard to tell apart.
    EXPECT_NE(tens.colorIndex, Line(doc, "GR").colorIndex);
    const CLineTrace& temp = Line(doc, "TEMP");
    EXPECT_EQ(temp.trackIndex, 2);
    EXPECT_FALSE(temp.hidden);
    EXPECT_TRUE(Line(doc, "CS").hidden);
    EXPECT_TRUE(Line(doc, "HTEN").hidden);
    // The braces set the four counts to zero, which the increments below rely on.
    std::array<int, 4> shown{};
    for (const auto& t : doc.traces)
        if (!t->hidden) ++shown[static_cast<size_t>(t->trackIndex)];
    // Fifteen curves show, five on each track in use. Track 1 stays at 0 although it is the
    // emptiest, so the search for the least filled track must pass over it.
    EXPECT_EQ(shown, (std::array<int, 4>{5, 0, 5, 5}));
}

// The look survives the document file (the display record keeps the scale types).
TEST(ImportLayout, LookSurvivesSaveAndOpen) {
    sqtest::CTempDir dir;
    CStrataquillDoc doc;
    ImportTripleCombo(doc, dir.Path().string());
    const std::string file = dir.File("t.stv");
    std::string error;
    ASSERT_TRUE(SaveDocument(doc, file, error)) << error;
    CStrataquillDoc back;
    ASSERT_TRUE(LoadDocument(back, file, error)) << error;
    // Each name stands for one thing to keep: ILD a logarithmic scale, NPHI a reversed one, CS the
    // hidden flag and TENS a scale worked out from its data.
    for (const char* name : {"ILD", "NPHI", "CS", "TENS"}) {
        const CLineTrace& a = Line(doc, name);
        const CLineTrace& b = Line(back, name);
        EXPECT_EQ(a.scaleType, b.scaleType) << name;
        EXPECT_EQ(a.hidden, b.hidden) << name;
        EXPECT_EQ(a.trackIndex, b.trackIndex) << name;
        // Compared exactly, not within a tolerance: the stored float must come back with the same
        // value.
        EXPECT_EQ(a.scaleMin, b.scaleMin) << name;
    }
}

// Traces whose file gave their track and scale, traces that were there before and
// hidden traces keep their look.
TEST(ImportLayout, KeepsWhatTheFileOrTheUserChose) {
    CStrataquillDoc doc;
    // Adds a trace with a plain scale of 0 to 100 on the given track. The document takes
    // ownership, and the pointer returned is only for looking at the trace afterwards. The
    // downcast holds because the object was made as a CLineTrace two lines earlier.
    auto add = [&](const char* name, const char* unit, int track) {
        auto t = std::make_unique<CLineTrace>(name, 0, 0, 0, 0.0f, 100.0f, unit);
        t->AppendSample(1.0f, 10.0f);
        t->AppendSample(2.0f, 20.0f);
        return static_cast<CLineTrace*>(doc.AddTrace(std::move(t), kLineTraceKind, track));
    };
    CLineTrace* before = add("ILD", "OHMM", 1);
    CLineTrace* given = add("LLD", "OHMM", 1);
    CLineTrace* hidden = add("LLS", "OHMM", 1);
    // Set before the layout runs, since the layout must take an already hidden trace as a choice
    // to respect.
    hidden->hidden = 1;
    CLineTrace* laid = add("RT", "OHMM", 1);
    // Layout starts at trace 1, so ILD at index 0 counts as there before. The flags count from
    // that first new trace: the single true belongs to LLD. LLS and RT lie past the end of the
    // list and count as not given, so LLS is kept only because it is hidden, and RT alone is laid
    // out.
    ApplyImportLayout(doc, 1, DefaultCurveFamilies(), {true});
    for (const CLineTrace* t : {before, given, hidden}) {
        EXPECT_EQ(t->trackIndex, 1) << t->name;
        EXPECT_EQ(t->scaleType, kScaleLinear) << t->name;
        // 100 is the scale end that add gave; the resistivity family would have made it 2000.
        EXPECT_EQ(t->scaleMax, 100.0f) << t->name;
    }
    EXPECT_TRUE(hidden->hidden);
    // RT has the same unit and starting track as the three others, so its move shows that they
    // stayed for their own reasons and not because nothing matched.
    EXPECT_EQ(laid->trackIndex, 2);
    EXPECT_EQ(laid->scaleType, kScaleLogarithmic);
}

// The raw-data example's resistivity comes in on decades.
TEST(ImportLayout, RawDataResistivityIsLogarithmic) {
    CStrataquillDoc doc;
    CRecordingSink sink;
    ASSERT_TRUE(ImportRawData(doc, std::string(SQ_SOURCE_DIR) + "/examples/synthetic-borehole.rd", sink));
    ApplyImportLayout(doc, 0, DefaultCurveFamilies());
    const CLineTrace& res = Line(doc, "Resistivity");
    EXPECT_EQ(res.scaleType, kScaleLogarithmic);
    EXPECT_FLOAT_EQ(res.scaleMin, 0.2f);
    EXPECT_FLOAT_EQ(res.scaleMax, 2000.0f);
    EXPECT_EQ(Line(doc, "Gamma").trackIndex, 0);
    // Caliper has families for more than one unit. The end of 400 belongs to millimetres, against
    // 16 for CALI in the triple-combo file, so the unit picked the row.
    EXPECT_EQ(Line(doc, "Caliper").scaleMax, 400.0f);  // mm
}

TEST(ImportLayout, RepositoryTableIsSeededAndUsersExtendIt) {
    sqtest::CTempDir dir;
    const std::string path = dir.File("SQRepository.mdb");
    CRecordingSink sink;
    {
        // The inner block closes the repository before the import opens the same path again below.
        auto repo = CRepository::Open(path, sink);
        ASSERT_TRUE(repo);
        CCurveFamiliesRepository set(*repo);
        ASSERT_TRUE(set.Open(sink));
        const auto rows = set.Walk();
        // A new file holds just the built-in families, without a row missing or doubled.
        ASSERT_EQ(rows.size(), DefaultCurveFamilies().size());
        // Row 7 is compared by position, so the walk must give the rows in the order of the
        // built-in list.
        EXPECT_EQ(rows[7].name, DefaultCurveFamilies()[7].name);
        EXPECT_EQ(rows[7].mnemonics, DefaultCurveFamilies()[7].mnemonics);
        EXPECT_FLOAT_EQ(rows[7].scaleMin, 0.2f);
        // A user's own family: tension on the RRight track, 0 to 10000; and a user's
        // gamma ray scale of 0 to 200 in place of the built-in one.
        CCurveFamiliesRecord tension;
        tension.name = "Tension";
        tension.mnemonics = "TENS";
        tension.track = 3;
        tension.scaleMax = 10000;
        tension.color = 4;
        set.Add(tension);
        // A copy of the first built-in family, so it has the same mnemonics and units, and GR
        // matches both rows. The 200 expected below shows that the added row wins over the
        // built-in one stored before it.
        CCurveFamiliesRecord gamma = DefaultCurveFamilies()[0];
        gamma.name = "My gamma ray";
        gamma.scaleMax = 200;
        set.Add(gamma);
    }
    const auto families = CurveFamiliesForImport(path, sink);
    // Reading the table gives no message; a note would mean that the built-in families had been
    // used instead.
    EXPECT_TRUE(sink.entries.empty());
    CStrataquillDoc doc;
    ImportTripleCombo(doc, dir.Path().string(), families);
    EXPECT_EQ(Line(doc, "TENS").trackIndex, 3);
    EXPECT_EQ(Line(doc, "TENS").scaleMax, 10000.0f);
    EXPECT_TRUE(Line(doc, "TENS").hidden);  // RRight already shows five curves
    EXPECT_EQ(Line(doc, "GR").scaleMax, 200.0f);

    // The upgrade carries the user's families, not the fresh file's copies.
    const std::string fresh = dir.File("NewSQRepository.mdb");
    // The repository returned here is a temporary that goes away with the statement, so the new
    // file is made, filled with its families and let go before the upgrade opens it.
    ASSERT_TRUE(CRepository::Open(fresh, sink));
    CRepositoryUpgrade upgrade;
    ASSERT_TRUE(upgrade.Open(path, fresh, sink));
    ASSERT_EQ(upgrade.RunToEnd(sink), CRepositoryUpgrade::Result::Complete);
    auto repo = CRepository::Open(fresh, sink, CRepository::OpenMode::Existing);
    CCurveFamiliesRepository set(*repo);
    ASSERT_TRUE(set.Open(sink));
    // The new file already had its own built-in rows. With N built-in families the result must be
    // N + 2; adding the old rows to the fresh ones would give 2N + 2.
    EXPECT_EQ(set.Walk().size(), DefaultCurveFamilies().size() + 2);
    EXPECT_TRUE(set.FindByName("Tension"));
}

// A repository made before the families table gets it; without any repository, and with
// a file that is no repository, the built-in families serve (the latter with a note).
TEST(ImportLayout, OldMissingAndDamagedRepositories) {
    sqtest::CTempDir dir;
    CRecordingSink sink;
    const std::string old = dir.File("old.mdb");
    {
        auto repo = CRepository::Open(old, sink);
        ASSERT_TRUE(repo);
        // Taking out both the table and its row in the index leaves the file as it was before
        // families were stored. Dropping only the table would leave an index that names a table
        // that isn't there.
        repo->Database().Execute("DROP TABLE \"CurveFamilies\"");
        repo->Database().Execute("DELETE FROM \"MasterIndex\" WHERE \"TableName\" = 'CurveFamilies'");
    }
    EXPECT_EQ(CurveFamiliesForImport(old, sink).size(), DefaultCurveFamilies().size());
    EXPECT_TRUE(sink.entries.empty());
    auto repo = CRepository::Open(old, sink, CRepository::OpenMode::Existing);
    // CheckTable returns an empty string when the table has what its definition asks for, and
    // otherwise the reason.
    EXPECT_EQ(repo->CheckTable(TableDefOf<CCurveFamiliesRecord>()), "");
    // The row deleted above is written anew, so the name now stands last in the index.
    EXPECT_EQ(repo->MasterIndexNames().back(), "CurveFamilies");
    repo.reset();

    // An empty path and a path without a file are ordinary cases: the built-in families serve and
    // the sink stays empty, unlike with the damaged file below.
    EXPECT_EQ(CurveFamiliesForImport("", sink).size(), DefaultCurveFamilies().size());
    EXPECT_EQ(CurveFamiliesForImport(dir.File("none.mdb"), sink).size(), DefaultCurveFamilies().size());
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.mdb")));  // an import makes no repository

    const std::string junk = dir.File("junk.mdb");
    sqtest::WriteFileText(junk, "not a database at all, just text of some length");
    EXPECT_EQ(CurveFamiliesForImport(junk, sink).size(), DefaultCurveFamilies().size());
    ASSERT_EQ(sink.entries.size(), 1u);
    // rfind with position 0 looks only at the start, so this tests for a prefix. The reason inside
    // the brackets comes from the failed opening and is left out of the comparison.
    EXPECT_EQ(sink.entries[0].text.rfind("Note: the curve families of the repository could not be read (", 0), 0u)
        << sink.entries[0].text;
    EXPECT_NE(sink.entries[0].text.find("the built-in curve families were used."), std::string::npos);
}

// The command line lays out its import as the program does, and info --json shows it.
TEST(ImportLayout, CommandLineImportShowsTheLookInInfo) {
    sqtest::CTempDir dir;
    const std::string las = dir.File("triple.las");
    sqtest::WriteFileText(las, fixtures::TripleComboLasText());
    const std::string out = dir.File("triple.stv");
    test::CliResult r = test::RunCli("import las '" + las + "' -o '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    r = test::RunCli("info '" + out + "' --json");
    ASSERT_EQ(r.status, 0) << r.out;
    CJsonValue j;
    std::string error;
    ASSERT_TRUE(ParseJson(r.out, j, error)) << error;
    CStrataquillDoc doc;
    // The same file is imported in this process as the model to compare with. The helper writes
    // triple.las again at the same path with the same text.
    ImportTripleCombo(doc, dir.Path().string());
    const CJsonValue* traces = j.Find("traces");
    ASSERT_TRUE(traces);
    // The loop indexes both lists by i, so their lengths must agree before it starts.
    ASSERT_EQ(traces->items.size(), doc.TraceCount());
    for (size_t i = 0; i < doc.TraceCount(); ++i) {
        const auto& t = dynamic_cast<const CLineTrace&>(*doc.TraceAt(i));
        const CJsonValue& item = traces->items[i];
        EXPECT_EQ(item.Find("name")->text, t.name);
        EXPECT_EQ(item.Find("track")->number, t.trackIndex) << t.name;
        EXPECT_EQ(item.Find("scale_type")->text, t.scaleType == kScaleLogarithmic ? "log" : "linear") << t.name;
        // Reversed isn't a stored flag but follows from the ends: NPHI has 0.45 > -0.15 and gives
        // true, GR has 0 > 150 and gives false.
        EXPECT_EQ(item.Find("reversed")->boolean, t.scaleMin > t.scaleMax) << t.name;
        EXPECT_EQ(item.Find("hidden")->boolean, t.hidden != 0) << t.name;
        EXPECT_EQ(item.Find("color_index")->number, t.colorIndex) << t.name;
        EXPECT_EQ(item.Find("fill")->Find("kind")->text, "none") << t.name;
    }
    // The loop compares two results of the same layout and would pass if both were wrong in the
    // same way. These fixed values, NPHI at index 8 and ILD at index 4, tie the output to known
    // answers.
    EXPECT_EQ(traces->items[8].Find("name")->text, "NPHI");
    EXPECT_TRUE(traces->items[8].Find("reversed")->boolean);
    EXPECT_EQ(traces->items[4].Find("name")->text, "ILD");
    EXPECT_EQ(traces->items[4].Find("scale_type")->text, "log");

    // --no-layout keeps the importer's plain look.
    r = test::RunCli("import las '" + las + "' -o '" + out + "' --no-layout");
    ASSERT_EQ(r.status, 0) << r.out;
    CStrataquillDoc plain;
    ASSERT_TRUE(LoadDocument(plain, out, error)) << error;
    EXPECT_EQ(Line(plain, "ILD").scaleType, kScaleLinear);
    // With the layout ILD would run on a logarithmic scale from 0.2 to 2000.
    EXPECT_EQ(Line(plain, "ILD").scaleMax, 100.0f);
}
