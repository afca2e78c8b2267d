/*
 * Exercises the upgrade that merges an old repository file into a new one, and the file swap that
 * puts the result under the old name. The tests build both databases through the repository
 * classes, call Open, drive the copy with Step or RunToEnd, and then reopen the new file to see
 * what arrived. Between them they pin down how duplicates are settled, that the master index
 * decides which tables are copied, and that a fault or an abandoned run leaves the stored records
 * as they were.
 */
#include <gtest/gtest.h>

#include "RepoTestUtil.h"
#include "repository/ImportLayout.h"
#include "repository/RepositoryUpgrade.h"

using namespace sq;
using sqtest::CTempDir;

namespace {

// The default open mode creates the repository when the path does not exist yet, so the first call
// for a path also makes the file. Add does not look for an equal name: two calls with "Twin" store
// two records.
void AddFormula(const std::string& path, const std::string& name, const std::string& formula) {
    CRecordingSink sink;
    auto repo = CRepository::Open(path, sink);
    CFormulaLogRepository set(*repo);
    ASSERT_TRUE(set.Open(sink));
    CFormulaLogRecord r;
    r.name = name;
    r.formula = formula;
    set.Add(r);
}

// The pairs come back in Walk order, and callers compare whole vectors, so that order is part of
// what they check. EXPECT is used because the ASSERT macros need a function that returns void.
std::vector<std::pair<std::string, std::string>> Formulas(const std::string& path) {
    CRecordingSink sink;
    auto repo = CRepository::Open(path, sink, CRepository::OpenMode::Existing);
    CFormulaLogRepository set(*repo);
    EXPECT_TRUE(set.Open(sink));
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : set.Walk()) out.emplace_back(r.name, r.formula);
    return out;
}

}  // namespace

// The old file holds four formulas. "Dup" is already in the new file and is skipped, the second
// "Twin" loses to the first one just copied, and "dup" is copied because names are compared with
// case.
TEST(RepositoryUpgrade, CopiesNewRecordsAndKeepsTheNewVersionOfDuplicates) {
    CTempDir dir;
    std::string oldPath = dir.File("SQRepository.mdb"), newPath = dir.File("NewSQRepository.mdb");
    AddFormula(newPath, "Dup", "new");
    AddFormula(oldPath, "Dup", "old");
    AddFormula(oldPath, "Twin", "first");
    AddFormula(oldPath, "Twin", "second");
    AddFormula(oldPath, "dup", "case differs");
    {
        // The inner scope closes this connection before the upgrade opens the same file.
        CRecordingSink sink;
        auto repo = CRepository::Open(oldPath, sink);
        CSpectraWindowsRepository windows(*repo);
        windows.Open(sink);
        CSpectraWindowsRecord w;
        w.name = "K40";
        w.upperEnergy = 1.6;
        windows.Add(w);
        CTemplatesRepository templates(*repo);
        CTraceTemplatesRepository traces(*repo);
        templates.Open(sink);
        traces.Open(sink);
        CTraceTemplatesRecord t;
        t.traceName = "GR";
        for (int i = 0; i < 5; ++i) traces.Add(t);  // IDs 1..5
        // Deleting the two lowest IDs leaves 3, 4 and 5. A copy that numbered the records afresh
        // would give other IDs, and the list in the template below would no longer match them.
        traces.Delete(1);
        traces.Delete(2);
        CTemplatesRecord tpl;
        tpl.name = "Layout";
        tpl.traceTemplateList = "3,4,5,";
        templates.Add(tpl);
    }

    CRepositoryUpgrade up;
    CRecordingSink sink;
    ASSERT_TRUE(up.Open(oldPath, newPath, sink));
    EXPECT_EQ(up.StatusText(), "Updating...");
    std::vector<std::string> statuses;
    CRepositoryUpgrade::Result r;
    int steps = 0;
    while ((r = up.Step(sink)) == CRepositoryUpgrade::Result::More) {
        // The status is read after each step that returned More, and only a change is kept, so the
        // list shows the order of the texts and not how long each one stood. The trace records add
        // no text of their own.
        if (statuses.empty() || statuses.back() != up.StatusText()) statuses.push_back(up.StatusText());
        // The bound turns a copy that never finishes into a failed test instead of a hang.
        ASSERT_LT(++steps, 1000);
    }
    EXPECT_EQ(r, CRepositoryUpgrade::Result::Complete);
    EXPECT_EQ(up.StatusText(), "Repository update complete.");
    EXPECT_EQ(statuses, (std::vector<std::string>{"Updating...", "Updating Spectra Windows...", "Updating Formula Logs...",
                                                  "Updating Templates...", "Updating Curve Families..."}));
    // Ten tables done, one step per source record (1 window, 4 formulas, 1 template,
    // 3 trace records, the built-in curve families).
    EXPECT_EQ(steps, 10 + 1 + 4 + 1 + 3 + static_cast<int>(DefaultCurveFamilies().size()));
    EXPECT_TRUE(sink.entries.empty());
    // A finished upgrade may be called again and still answers Complete.
    EXPECT_EQ(up.RunToEnd(sink), CRepositoryUpgrade::Result::Complete);

    EXPECT_EQ(Formulas(newPath), (std::vector<std::pair<std::string, std::string>>{
                                     {"Dup", "new"}, {"Twin", "first"}, {"dup", "case differs"}}));
    CRecordingSink s;
    auto repo = CRepository::Open(newPath, s);
    CTraceTemplatesRepository traces(*repo);
    traces.Open(s);
    std::vector<int32_t> ids;
    for (const auto& t : traces.Walk()) ids.push_back(t.id);
    // The copied trace records keep their IDs, which is what keeps the template's list "3,4,5,"
    // valid in the new file.
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 4, 5}));
    CTemplatesRepository templates(*repo);
    templates.Open(s);
    EXPECT_EQ(templates.FindByName("Layout")->traceTemplateList, "3,4,5,");
    // A trace record added after the copy gets an ID above the copied ones.
    CTraceTemplatesRecord extra;
    EXPECT_EQ(traces.Add(extra), 6);
}

// The index entry decides, not the table itself: a table that exists and holds records is passed
// over when the index does not list it.
TEST(RepositoryUpgrade, TablesMissingFromMasterIndexAreNotCopied) {
    CTempDir dir;
    std::string oldPath = dir.File("old.mdb"), newPath = dir.File("new.mdb");
    AddFormula(newPath, "keep", "1");
    AddFormula(oldPath, "copied", "2");
    {
        CRecordingSink sink;
        auto repo = CRepository::Open(oldPath, sink);
        CWSpectraModelsRepository w(*repo);
        w.Open(sink);
        CWSpectraModelsRecord m;
        m.name = "KUT";
        w.Add(m);
        // Only the index row goes; the table WSpectraModels and its record "KUT" stay in the old
        // file.
        auto st = repo->Database().Prepare("DELETE FROM MasterIndex WHERE TableName = ?1");
        st.Bind(1, std::string("WSpectraModels")).Run();
        // A name that differs by case names no table.
        auto st2 = repo->Database().Prepare("UPDATE MasterIndex SET TableName = ?1 WHERE TableName = ?2");
        st2.Bind(1, std::string("cbl")).Bind(2, std::string("CBL")).Run();
    }
    CRepositoryUpgrade up;
    CRecordingSink sink;
    ASSERT_TRUE(up.Open(oldPath, newPath, sink));
    // Of the ten tables, WSpectraModels has lost its entry and CBL is listed only as "cbl", which
    // leaves eight.
    EXPECT_EQ(up.PresentTables(), (std::vector<std::string>{"BSpectraModels", "SpectraWindows", "GraphicalModels",
                                                            "EquationModels", "FormulaLogs", "Templates", "TraceTemplates",
                                                            "CurveFamilies"}));
    EXPECT_EQ(up.RunToEnd(sink), CRepositoryUpgrade::Result::Complete);
    EXPECT_EQ(Formulas(newPath).size(), 2u);
    CRecordingSink s;
    auto repo = CRepository::Open(newPath, s);
    CWSpectraModelsRepository w(*repo);
    w.Open(s);
    EXPECT_TRUE(w.Walk().empty());
}

// Each case builds one kind of broken old file and runs against the same new file, so damage done
// by an earlier case would also show in the later ones.
TEST(RepositoryUpgrade, DatabaseFaultsLeaveBothFilesUnchanged) {
    CTempDir dir;
    std::string newPath = dir.File("new.mdb");
    AddFormula(newPath, "keep", "1");
    // Comparing raw bytes is stricter than comparing records: it also catches a write that leaves
    // the records the same.
    const std::string newBytes = sqtest::ReadFileText(newPath);

    // The name serves as file name and as failure label, make writes the broken file, and message
    // is the end of the expected error text.
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string message;
    };
    std::vector<Case> cases = {
        {"text.mdb", [](const std::string& p) { sqtest::WriteFileText(p, "just text"); }, "file is not a database."},
        {"nocolumn.mdb",
         [](const std::string& p) {
             // The database object is local to the lambda, so its connection is gone before the
             // test reads the file's bytes.
             CSqliteDatabase db(p, CSqliteDatabase::OpenMode::Create);
             db.Execute("CREATE TABLE MasterIndex (ID INTEGER PRIMARY KEY, TableName TEXT)");
             db.Execute("INSERT INTO MasterIndex (TableName) VALUES ('FormulaLogs')");
             db.Execute("CREATE TABLE FormulaLogs (ID INTEGER PRIMARY KEY, Name TEXT)");
         },
         "the table FormulaLogs has no column LogName."},
        {"listedmissing.mdb",
         [](const std::string& p) {
             CSqliteDatabase db(p, CSqliteDatabase::OpenMode::Create);
             db.Execute("CREATE TABLE MasterIndex (ID INTEGER PRIMARY KEY, TableName TEXT)");
             db.Execute("INSERT INTO MasterIndex (TableName) VALUES ('CBL')");
         },
         "there is no table CBL."},
    };
    for (const auto& c : cases) {
        std::string oldPath = dir.File(c.name);
        c.make(oldPath);
        const std::string oldBytes = sqtest::ReadFileText(oldPath);
        CRepositoryUpgrade up;
        CRecordingSink sink;
        EXPECT_FALSE(up.Open(oldPath, newPath, sink)) << c.name;
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Error: The repository \"" + oldPath + "\" could not be opened: " +
                                                          c.message}));
        // After a failed Open, Step may still be called and reports Failed.
        EXPECT_EQ(up.Step(sink), CRepositoryUpgrade::Result::Failed);
        EXPECT_EQ(sqtest::ReadFileText(oldPath), oldBytes) << c.name;
        EXPECT_EQ(sqtest::ReadFileText(newPath), newBytes) << c.name;
    }
}

TEST(RepositoryUpgrade, AnUnfinishedCopyIsRolledBack) {
    CTempDir dir;
    std::string oldPath = dir.File("old.mdb"), newPath = dir.File("new.mdb");
    AddFormula(newPath, "keep", "1");
    for (int i = 0; i < 5; ++i) AddFormula(oldPath, "m" + std::to_string(i), "f");
    {
        CRepositoryUpgrade up;
        CRecordingSink sink;
        ASSERT_TRUE(up.Open(oldPath, newPath, sink));
        // A full run needs at least 15 steps here, ten tables and five formulas, before any curve
        // family is counted. Twelve steps therefore stop it partway.
        for (int i = 0; i < 12; ++i) up.Step(sink);
    }
    // Leaving the scope destroyed the upgrade before it was complete, so only "keep" is left.
    EXPECT_EQ(Formulas(newPath).size(), 1u);
}

TEST(RepositoryUpgrade, PutInPlaceReplacesTheOldFile) {
    CTempDir dir;
    sqtest::WriteFileText(dir.File("new"), "fresh");
    sqtest::WriteFileText(dir.File("old"), "stale");
    std::string error;
    ASSERT_TRUE(PutRepositoryInPlace(dir.File("new"), dir.File("old"), error));
    EXPECT_EQ(sqtest::ReadFileText(dir.File("old")), "fresh");
    EXPECT_FALSE(std::filesystem::exists(dir.File("new")));
    // The first call moved the source away. With no source the call must fail, pass on the
    // system's error text and leave the target as it is.
    EXPECT_FALSE(PutRepositoryInPlace(dir.File("new"), dir.File("old"), error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(sqtest::ReadFileText(dir.File("old")), "fresh");
}
