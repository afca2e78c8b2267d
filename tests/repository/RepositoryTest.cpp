/*
 * Tests the repository on real files in temporary folders: the tables of a new file, files that
 * are refused, older tables, the record sets and the choice of path. A test opens a CRepository,
 * builds a record set on it and calls the set's Open before using it. Messages go to a
 * CRecordingSink, so an empty sink means that nothing was reported. For the round trips, CFiller
 * gives the fields of a record distinct values, and Pack turns a record into a list that can be
 * compared whole.
 */
#include <gtest/gtest.h>

#include <map>

#include "RepoTestUtil.h"
#include "repository/Repository.h"

using namespace sq;
using sqtest::CTempDir;

namespace {

// Sets every field of a typed record to a value derived from its column number, so
// that a mix-up of columns shows in a round trip.
struct CFiller {
    // Raised before each use, so the first field visited gets 1. It runs on across all field
    // types, and a new record needs a new filler.
    int k = 0;
    // Tells records apart: the same column gets different values in records filled with salts 0, 7
    // and 9.
    int salt = 0;
    void Long(const std::string&, int32_t& v) { v = 1000 * salt + (++k); }
    // Negative, so that a lost sign shows: the second field with salt 7 becomes -9.
    void Short(const std::string&, int16_t& v) { v = static_cast<int16_t>(-(++k) - salt); }
    // Steps of a quarter are exact in a float, so values can be compared for equality: the second
    // field with salt 7 is 7.5.
    void Single(const std::string&, float& v) { v = 0.25f * static_cast<float>(++k) + static_cast<float>(salt); }
    // A third has no exact binary form, so a double that passed through a float on its way would
    // come back changed.
    void Double(const std::string&, double& v) { v = 1.0 / 3.0 + (++k) + salt; }
    // The apostrophe would break a statement that pasted the text in unescaped. The numbers are
    // added before they become text: a second field called Name with salt 7 gives Name'9.
    void Text(const std::string& n, std::string& v) { v = n + "'" + std::to_string(++k + salt); }
    void Memo(const std::string& n, std::string& v) { v = n + "%;" + std::to_string(++k + salt); }
};

template <class R>
R Filled(int salt) {
    R r;
    CFiller f;
    f.salt = salt;
    r.Exchange(f);
    // Drops whatever Exchange put in the key: the record isn't stored yet, and Add gives it its
    // ID.
    r.id = 0;
    return r;
}

template <class R>
std::vector<CFieldValue> Values(const R& r) {
    // The list includes the ID, so two records are equal here only if their keys agree too.
    return Pack(r).values;
}

int CountRows(CRepository& repo, const std::string& table) {
    // A table name can't be bound as a parameter and has to be quoted into the text.
    auto st = repo.Database().Prepare("SELECT COUNT(*) FROM " + QuoteIdentifier(table));
    // COUNT gives one row even for an empty table, so there is a row to read.
    st.Step();
    return static_cast<int>(st.Int(0));
}

}  // namespace

TEST(RepositorySchema, NewFileHasTheNineTablesAndMasterIndex) {
    CTempDir dir;
    std::string path = dir.File("SQRepository.mdb");
    CRecordingSink sink;
    auto repo = CRepository::Open(path, sink);
    ASSERT_TRUE(repo);
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_TRUE(std::filesystem::exists(path));

    const std::map<std::string, int> expected = {
        {"BSpectraModels", 78}, {"CBL", 6},       {"EquationModels", 9}, {"FormulaLogs", 5},   {"GraphicalModels", 23},
        {"SpectraWindows", 4},  {"Templates", 7}, {"TraceTemplates", 10}, {"WSpectraModels", 113}, {"MasterIndex", 2},
        {"CurveFamilies", 10},
    };
    for (const auto& [table, count] : expected) {
        auto st = repo->Database().Prepare("SELECT COUNT(*) FROM pragma_table_info(?1)");
        st.Bind(1, table);
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.Int(0), count) << table;
        EXPECT_EQ(repo->CheckTable(*FindTableDef(table)), "") << table;
    }
    auto names = repo->MasterIndexNames();
    // Eleven tables were checked above but ten are listed, because the index doesn't list itself.
    ASSERT_EQ(names.size(), 10u);  // the nine model and template tables and the curve families
    for (const auto& def : RepositoryTables()) EXPECT_NE(std::find(names.begin(), names.end(), def.name), names.end());

    // Column types as declared: Single, Double, Short, long text and the key.
    auto type = [&](const std::string& table, const std::string& column) {
        auto st = repo->Database().Prepare("SELECT type, pk FROM pragma_table_info(?1) WHERE name = ?2");
        st.Bind(1, table).Bind(2, column);
        EXPECT_TRUE(st.Step()) << table << "." << column;
        // pk is 0 for an ordinary column, so only a primary key gets the added word.
        return st.Text(0) + (st.Int(1) ? " key" : "");
    };
    EXPECT_EQ(type("Templates", "ID"), "INTEGER key");
    EXPECT_EQ(type("Templates", "DepthScale"), "FLOAT");
    EXPECT_EQ(type("CBL", "BondedAmplitude"), "DOUBLE");
    EXPECT_EQ(type("GraphicalModels", "ModelType"), "SMALLINT");
    EXPECT_EQ(type("BSpectraModels", "Spectrum5"), "TEXT");
    EXPECT_EQ(type("TraceTemplates", "TraceName"), "VARCHAR(255)");
    EXPECT_EQ(type("WSpectraModels", "Tst5CErr5"), "FLOAT");
    EXPECT_EQ(type("BSpectraModels", "Tst3Err3"), "FLOAT");
}

TEST(RepositorySchema, ReopeningKeepsRecordsAndDoesNotRewriteTheIndex) {
    CTempDir dir;
    std::string path = dir.File("SQRepository.mdb");
    CRecordingSink sink;
    {
        auto repo = CRepository::Open(path, sink);
        ASSERT_TRUE(repo);
        CFormulaLogRepository set(*repo);
        ASSERT_TRUE(set.Open(sink));
        CFormulaLogRecord r;
        r.name = "Porosity";
        r.formula = "(A-B)/C";
        set.Add(r);
    }
    // Existing mode opens the file but never makes one, so the record found below must come from
    // the first opening.
    auto repo = CRepository::Open(path, sink, CRepository::OpenMode::Existing);
    ASSERT_TRUE(repo);
    // Ten rows, not twenty: the second opening must not enter the tables again.
    EXPECT_EQ(CountRows(*repo, "MasterIndex"), 10);
    CFormulaLogRepository set(*repo);
    ASSERT_TRUE(set.Open(sink));
    auto all = set.Walk();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].formula, "(A-B)/C");
    EXPECT_TRUE(sink.entries.empty());
}

TEST(RepositorySchema, FilesThatAreNotRepositoriesAreRefusedAndLeftAlone) {
    CTempDir dir;
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string reason;
    };
    // Returns a function that makes a database with the given statement. The inner lambda copies
    // sql because it runs after this call has ended. The database closes when that function
    // returns, so the file is complete before its bytes are read.
    auto sqliteWith = [](const std::string& sql) {
        return [sql](const std::string& path) {
            CSqliteDatabase db(path, CSqliteDatabase::OpenMode::Create);
            db.Execute(sql);
        };
    };
    std::vector<Case> cases = {
        {"text", [](const std::string& p) { sqtest::WriteFileText(p, "Name,Formula\nporosity,(A-B)/C\n" + std::string(600, 'x')); },
         "file is not a database."},
        {"foreign", sqliteWith("CREATE TABLE Customers (id INTEGER, name TEXT)"),
         "it is not a Strataquill repository (there is no table MasterIndex)."},
        {"index without column", sqliteWith("CREATE TABLE MasterIndex (ID INTEGER PRIMARY KEY, Title TEXT)"),
         "it is not a Strataquill repository (the table MasterIndex has no column TableName)."},
    };
    for (const auto& c : cases) {
        std::string path = dir.File(std::string(c.what) + ".mdb");
        c.make(path);
        // The bytes before and after are compared because the default mode may create and fill a
        // file; a refused one must not gain a single table.
        std::string before = sqtest::ReadFileText(path);
        CRecordingSink sink;
        EXPECT_FALSE(CRepository::Open(path, sink)) << c.what;
        ASSERT_EQ(sink.Texts().size(), 1u) << c.what;
        EXPECT_EQ(sink.Texts()[0], "Error: The repository \"" + path + "\" could not be opened: " + c.reason);
        EXPECT_EQ(sqtest::ReadFileText(path), before) << c.what;
    }

    CRecordingSink sink;
    std::string missing = dir.File("missing.mdb");
    EXPECT_FALSE(CRepository::Open(missing, sink, CRepository::OpenMode::Existing));
    // Asking for an existing repository must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(sink.Texts().at(0), "Error: The repository \"" + missing + "\" could not be opened: the file does not exist.");
}

TEST(RepositorySchema, TableWithoutTheExpectedColumnsFailsToOpen) {
    CTempDir dir;
    std::string path = dir.File("old.mdb");
    {
        CSqliteDatabase db(path, CSqliteDatabase::OpenMode::Create);
        // An index with a TableName column is enough for the file to be taken as a repository.
        // Faults in the other tables show only when a record set on them is opened.
        db.Execute("CREATE TABLE MasterIndex (ID INTEGER PRIMARY KEY, TableName TEXT)");
        db.Execute("CREATE TABLE TraceTemplates (ID INTEGER PRIMARY KEY, TraceName TEXT, Track INTEGER)");
    }
    CRecordingSink sink;
    auto repo = CRepository::Open(path, sink);
    ASSERT_TRUE(repo);
    CTraceTemplatesRepository traces(*repo);
    EXPECT_FALSE(traces.Open(sink));
    CTemplatesRepository templates(*repo);
    EXPECT_FALSE(templates.Open(sink));
    // One message for each failed Open, in the order of the calls. The first missing column is
    // named, and neither it nor the missing table is added.
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{
                                "Error: The repository \"" + path +
                                    "\" could not be opened: the table TraceTemplates has no column LineType.",
                                "Error: The repository \"" + path + "\" could not be opened: there is no table Templates.",
                            }));
}

// ---- the nine record-set classes -------------------------------------------------------

template <class T>
class RepositoryRecordSet : public ::testing::Test {};
using RecordSetTypes =
    ::testing::Types<CBSpectraModelsRepository, CCBLModelsRepository, CEquationModelsRepository, CFormulaLogRepository,
                     CGraphicalModelsRepository, CSpectraWindowsRepository, CTemplatesRepository,
                     CTraceTemplatesRepository, CWSpectraModelsRepository>;
// Runs the test below once for each of the nine classes.
TYPED_TEST_SUITE(RepositoryRecordSet, RecordSetTypes);

// Takes the record type out of a CRecordSet<R>. The general form has no body, so a type that isn't
// a record set fails to compile.
template <class Set>
struct RecordOf;
template <class R>
struct RecordOf<CRecordSet<R>> {
    using type = R;
};

TYPED_TEST(RepositoryRecordSet, AddFindChangeDelete) {
    using Set = TypeParam;
    using R = typename RecordOf<typename Set::CRecordSet>::type;
    CTempDir dir;
    CRecordingSink sink;
    auto repo = CRepository::Open(dir.File("SQRepository.mdb"), sink);
    ASSERT_TRUE(repo);
    Set set(*repo);
    ASSERT_TRUE(set.Open(sink));

    R a = Filled<R>(0), b = Filled<R>(7), c = Filled<R>(9);
    // Add returns the new ID and also writes it into the record. The later comparisons count on
    // this, since Values includes the ID.
    int32_t idA = set.Add(a);
    int32_t idB = set.Add(b);
    int32_t idC = set.Add(c);
    EXPECT_GT(idA, 0);
    EXPECT_GT(idB, idA);
    EXPECT_GT(idC, idB);
    EXPECT_EQ(b.id, idB);

    // The ID returned by Add is the one of the last record of the walk.
    auto all = set.Walk();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back().id, idC);
    EXPECT_EQ(Values(all[1]), Values(b));

    auto found = set.FindById(idB);
    ASSERT_TRUE(found);
    EXPECT_EQ(Values(*found), Values(b));
    // Not every table has a name column; a negative index means none, and the search by name is
    // skipped.
    if (set.Generic().Def().NameColumn() >= 0) {
        auto byName = set.Generic().FindByName(std::get<std::string>(Pack(c).values[static_cast<size_t>(set.Generic().Def().NameColumn())]));
        ASSERT_TRUE(byName);
        EXPECT_EQ(byName->Int(static_cast<size_t>(set.Generic().Def().IdColumn())), idC);
    }

    R changed = Filled<R>(42);
    // Filled leaves the ID at 0, and Change finds the row to replace by the ID, so it must be set
    // first.
    changed.id = idB;
    EXPECT_TRUE(set.Change(changed));
    EXPECT_EQ(Values(*set.FindById(idB)), Values(changed));
    // The neighbouring record must be untouched, which a change without a condition on the ID
    // would not leave so.
    EXPECT_EQ(Values(*set.FindById(idA)), Values(a));

    EXPECT_TRUE(set.Delete(idB));
    // Deleting an ID that is gone isn't an error but returns false, and nothing reaches the sink.
    EXPECT_FALSE(set.Delete(idB));
    EXPECT_FALSE(set.FindById(idB));
    all = set.Walk();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, idA);
    EXPECT_EQ(all[1].id, idC);
    EXPECT_TRUE(sink.entries.empty());
}

TEST(RepositoryRecords, NewRecordAfterDeletionGetsAFreshId) {
    CTempDir dir;
    CRecordingSink sink;
    auto repo = CRepository::Open(dir.File("r.mdb"), sink);
    CTraceTemplatesRepository set(*repo);
    ASSERT_TRUE(set.Open(sink));
    CTraceTemplatesRecord r;
    int32_t first = set.Add(r);
    // The record already carries the ID from the first Add; Add ignores it and gives a new one.
    int32_t second = set.Add(r);
    set.Delete(second);
    // A template's list must never come to name a record that replaced a deleted one.
    EXPECT_GT(set.Add(r), second);
    EXPECT_GT(second, first);
}

TEST(RepositoryRecords, HostileNamesRoundTripAndChangeNothingElse) {
    CTempDir dir;
    CRecordingSink sink;
    auto repo = CRepository::Open(dir.File("r.mdb"), sink);
    CFormulaLogRepository set(*repo);
    ASSERT_TRUE(set.Open(sink));
    // Each name tries one danger: quotes, statements inside a name, the wildcards % and _, blanks,
    // case, letters outside ASCII, full length and a zero byte. The last gives its length of 10,
    // because without it the string would end at the zero.
    const std::vector<std::string> names = {
        "O'Brien's log",
        "say \"hi\"",
        "x'; DROP TABLE FormulaLogs; --",
        "\"); DELETE FROM Templates; --",
        "100%",
        "%",
        "_",
        "a\\b",
        "  blanks  ",
        "Case",
        "case",
        "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1",
        std::string(254, 'L') + "'",  // the longest name a text column holds
        std::string("nul\0inside", 10),
    };
    for (const auto& n : names) {
        CFormulaLogRecord r;
        r.name = n;
        // Derived from the name, so the formula shows that the search found the right row and not
        // just a similar one.
        r.formula = n + ";";
        set.Add(r);
    }
    EXPECT_EQ(CountRows(*repo, "FormulaLogs"), static_cast<int>(names.size()));
    // No name was run as a statement, so no table has left the index.
    EXPECT_EQ(repo->MasterIndexNames().size(), RepositoryTables().size());
    for (const auto& n : names) {
        // The search must be exact. If names were patterns, "%" would match the first row,
        // O'Brien's log, instead of the row called "%".
        auto r = set.FindByName(n);
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(r->name, n);
        EXPECT_EQ(r->formula, n + ";");
    }
    // Stored blanks are part of the name and aren't trimmed for the search.
    EXPECT_FALSE(set.FindByName("blanks"));
    EXPECT_FALSE(set.FindByName("CASE"));
    // The stored name "100%" isn't a pattern either, or it would match this.
    EXPECT_FALSE(set.FindByName("1000"));
    EXPECT_EQ(set.FindByName("case")->formula, "case;");
}

TEST(RepositoryRecords, LongTextHoldsAWholeBasisSpectrum) {
    CTempDir dir;
    CRecordingSink sink;
    auto repo = CRepository::Open(dir.File("r.mdb"), sink);
    CBSpectraModelsRepository set(*repo);
    ASSERT_TRUE(set.Open(sink));
    CBSpectraModelsRecord r;
    r.name = "KUT";
    std::string spectrum;
    // Each entry takes 13 characters, 12 for the number and one comma, so 2048 entries make 26624,
    // far beyond the 255 of an ordinary text column.
    for (int i = 0; i < 2048; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%12.8f,", i * 0.001);
        spectrum += buf;
    }
    ASSERT_GT(spectrum.size(), 20000u);
    r.spectrum[4] = spectrum;
    set.Add(r);
    EXPECT_EQ(set.FindByName("KUT")->spectrum[4], spectrum);
}

// A repository made before the basis models held every standard's concentrations of
// the later isotopes: opened for writing, the columns are added and a model keeps
// them; opened read-only, they read as 0.
TEST(RepositorySchema, BasisModelsOfAnOlderRepositoryGainTheLaterColumns) {
    CTempDir dir;
    const std::string path = dir.File("old.mdb");
    CRecordingSink sink;
    {
        auto repo = CRepository::Open(path, sink);
        ASSERT_TRUE(repo);
        // The table as the earlier layout had it: Tst{k}Iso{j} and Tst{k}Err{j} for j <= k only.
        CTableDef old = *FindTableDef("BSpectraModels");
        std::erase_if(old.columns, [](const CColumnDef& c) { return IsLaterColumn("BSpectraModels", c.name); });
        // Ten of the 25 pairs of k and j from 1 to 5 have j > k. Left out for both Iso and Err
        // that is 20 columns, and 78 - 20 = 58.
        ASSERT_EQ(old.columns.size(), 58u);
        repo->Database().Execute("DROP TABLE \"BSpectraModels\"");
        CRepository::CreateTable(repo->Database(), old);
        repo->Database().Execute("INSERT INTO \"BSpectraModels\" (\"Name\", \"Tst2Iso2\") VALUES ('old', 4)");
    }
    {
        // Read-only, the file can't gain the columns, so the set must open without them.
        auto repo = CRepository::Open(path, sink, CRepository::OpenMode::ReadOnly);
        ASSERT_TRUE(repo);
        CBSpectraModelsRepository set(*repo);
        ASSERT_TRUE(set.Open(sink));
        const auto r = set.FindByName("old");
        ASSERT_TRUE(r);
        // The arrays count from 0 and the columns from 1: iso[1][1] is Tst2Iso2, stored as 4
        // above, while iso[0][2] is Tst1Iso3, which the old table doesn't have.
        EXPECT_EQ(r->iso[1][1], 4.0f);
        EXPECT_EQ(r->iso[0][2], 0.0f);
    }
    {
        auto repo = CRepository::Open(path, sink);
        CBSpectraModelsRepository set(*repo);
        ASSERT_TRUE(set.Open(sink));
        // Opening the set for writing has brought the table up to the full definition.
        EXPECT_EQ(repo->CheckTable(*FindTableDef("BSpectraModels")), "");
        auto r = *set.FindByName("old");
        r.iso[0][2] = 25.0f;  // the first standard's thorium
        r.err[1][4] = 0.5f;
        ASSERT_TRUE(set.Change(r));
        EXPECT_EQ(set.FindByName("old")->iso[0][2], 25.0f);
        EXPECT_EQ(set.FindByName("old")->err[1][4], 0.5f);
    }
    // Checked before the next block, whose failed Open puts a message in the sink.
    EXPECT_TRUE(sink.entries.empty()) << ::testing::PrintToString(sink.Texts());
    // Any other missing column still makes the table unusable.
    {
        auto repo = CRepository::Open(path, sink);
        repo->Database().Execute("DROP TABLE \"CBL\"");
        CTableDef cbl = *FindTableDef("CBL");
        // The last column of CBL isn't one of the later ones, so it isn't added and Open fails.
        cbl.columns.pop_back();
        CRepository::CreateTable(repo->Database(), cbl);
        CCBLModelsRepository set(*repo);
        EXPECT_FALSE(set.Open(sink));
    }
}

TEST(RepositorySchema, PathFromTheEnvironmentOrBesideTheProgram) {
    const char* saved = std::getenv(kRepositoryEnvVar);
    // Copied at once, because the calls to setenv below may change or free the text that getenv
    // points to.
    std::string keep = saved ? saved : "";
    ::setenv(kRepositoryEnvVar, "/data/models/repo.mdb", 1);
    EXPECT_EQ(ResolveRepositoryPath("/opt/strataquill"), "/data/models/repo.mdb");
    ::setenv(kRepositoryEnvVar, "", 1);
    // A variable set to nothing counts as not set.
    EXPECT_EQ(ResolveRepositoryPath("/opt/strataquill"), "/opt/strataquill/SQRepository.mdb");
    ::unsetenv(kRepositoryEnvVar);
    // The folder's closing slash must not be doubled in the path.
    EXPECT_EQ(ResolveRepositoryPath("/opt/strataquill/"), "/opt/strataquill/SQRepository.mdb");
    // The environment belongs to the whole process, so later tests would see the change. If the
    // variable wasn't set at the start, the unsetenv above has already restored that.
    if (saved) ::setenv(kRepositoryEnvVar, keep.c_str(), 1);
}
