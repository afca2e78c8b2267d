// strataquill-cli repo list/export/import, run as a real process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RepoTestUtil.h"
#include "base/Json.h"
#include "repository/Repository.h"

using namespace sq;
using sqtest::CTempDir;

namespace {

struct CRun {
    int status;
    std::string out, err;
};

CRun RunCli(const CTempDir& dir, const std::string& repo, const std::string& args) {
    std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
    std::string cmd = "STRATAQUILL_REPOSITORY='" + repo + "' '" SQ_CLI_PATH "' " + args + " >'" + out + "' 2>'" + err + "'";
    int rc = std::system(cmd.c_str());
    return {WEXITSTATUS(rc), sqtest::ReadFileText(out), sqtest::ReadFileText(err)};
}

}  // namespace

TEST(RepositoryJson, ReadsValuesEscapesAndRefusesFaults) {
    CJsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(R"( [ {"a": -12, "b": 1.5e2, "c": "x\"\\\/\n\u00e9\ud83d\ude00", "d": [true, false, null]} ] )", v, error))
        << error;
    ASSERT_EQ(v.items.size(), 1u);
    const CJsonValue& o = v.items[0];
    int64_t i = 0;
    EXPECT_TRUE(o.Find("a")->AsInteger(i));
    EXPECT_EQ(i, -12);
    EXPECT_TRUE(o.Find("b")->AsInteger(i));
    EXPECT_EQ(i, 150);
    EXPECT_EQ(o.Find("c")->text, "x\"\\/\n\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(o.Find("d")->items.size(), 3u);
    EXPECT_FALSE(o.Find("zz"));
    ASSERT_TRUE(ParseJson("0.5", v, error));
    EXPECT_FALSE(v.AsInteger(i));

    struct Bad {
        std::string text, error;
    };
    const std::vector<Bad> bad = {
        {"", "line 1, column 1: unexpected end of text"},
        {"[1,]", "line 1, column 4: unexpected character ']'"},
        {"{\"a\":1,\"a\":2}", "line 1, column 11: the key \"a\" appears twice"},
        {"[\"abc", "line 1, column 6: unterminated string"},
        {"[01]", "line 1, column 3: expected ',' or ']'"},
        {"[1] x", "line 1, column 5: unexpected text after the value"},
        {"\"\\ud800\"", "line 1, column 8: unpaired surrogate in \\u escape"},
        {"[1e999]", "line 1, column 7: number out of range"},
        {"\n  {\"k\" 1}", "line 2, column 8: expected ':'"},
        {std::string(300, '[') + std::string(300, ']'), "line 1, column 258: nesting too deep"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(ParseJson(b.text, v, error)) << b.text;
        EXPECT_EQ(error, b.error) << b.text;
    }
}

TEST(RepositoryCli, ExportAndImportRoundTripHostileTexts) {
    CTempDir dir;
    std::string repoA = dir.File("a.mdb"), repoB = dir.File("b.mdb");
    {
        CRecordingSink sink;
        auto repo = CRepository::Open(repoA, sink);
        CGraphicalModelsRepository set(*repo);
        ASSERT_TRUE(set.Open(sink));
        for (const std::string& n : {std::string("O'Neil \"quoted\"; DROP TABLE GraphicalModels; --"), std::string("100% \\ \t tab"),
                                     std::string("\xce\xa9 line\nbreak"), std::string(255, 'z')}) {
            CGraphicalModelsRecord r;
            r.name = n;
            r.description = n + n;
            r.constituentX[2] = 0.1f;
            r.constituentZ[3] = -3.4028235e38f;
            r.modelType = -32768;
            r.logNames[2] = "RHOB";
            set.Add(r);
        }
        set.Delete(4);
    }
    auto exported = RunCli(dir, repoA, "repo export GraphicalModels -o '" + dir.File("g.json") + "'");
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "3 records of GraphicalModels written to " + dir.File("g.json") + "\n");

    auto imported = RunCli(dir, repoB, "repo import GraphicalModels '" + dir.File("g.json") + "' --keep-ids");
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "1\n2\n3\n");
    auto listA = RunCli(dir, repoA, "repo list GraphicalModels --json");
    auto listB = RunCli(dir, repoB, "repo list GraphicalModels --json");
    EXPECT_EQ(listA.out, listB.out);
    EXPECT_EQ(sqtest::ReadFileText(dir.File("g.json")), listA.out);

    // Without --keep-ids the records get new IDs; the names are now taken, so a second
    // import is refused as a whole.
    auto again = RunCli(dir, repoB, "repo import GraphicalModels '" + dir.File("g.json") + "'");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("record 1: a record named \"O'Neil"), std::string::npos) << again.err;
    EXPECT_EQ(RunCli(dir, repoB, "repo list GraphicalModels --json").out, listA.out);

    // The text listing: one line per record, header of column names.
    auto text = RunCli(dir, repoA, "repo list GraphicalModels");
    ASSERT_EQ(text.status, 0);
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')),
              "ID\tName\tDescription\tConstituent1Name\tConstituent1X\tConstituent1Y\tConstituent1Z\t"
              "Constituent2Name\tConstituent2X\tConstituent2Y\tConstituent2Z\tConstituent3Name\tConstituent3X\t"
              "Constituent3Y\tConstituent3Z\tConstituent4Name\tConstituent4X\tConstituent4Y\tConstituent4Z\t"
              "ModelType\tLog1Name\tLog2Name\tLog3Name");
    EXPECT_NE(text.out.find("\n3\t\xce\xa9 line\\nbreak\t"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("100% \\\\ \\t tab"), std::string::npos);
}

TEST(RepositoryCli, ImportFaultsWriteNothing) {
    CTempDir dir;
    std::string repo = dir.File("r.mdb");
    struct Case {
        std::string json, error;
    };
    const std::vector<Case> cases = {
        {R"([{"TraceName":"GR","Track":1},{"TraceName":"RES","Track":"2"}])",
         "record 2, column Track: expected a whole number, found a string"},
        {R"([{"TraceName":"GR","Colour":1}])", "record 1: the table TraceTemplates has no column \"Colour\""},
        {R"([{"TraceName":"GR","Hide":4294967296}])", "record 1, column Hide: 4294967296 is outside -2147483648..2147483647"},
        {R"([{"TraceName":"GR","ScaleMax":1e39}])", "record 1, column ScaleMax: 1e39 is outside the range of a single-precision number"},
        {R"({"TraceName":"GR"})", "expected an array of records"},
        {R"([["GR"]])", "record 1: expected an object, found an array"},
        {"[{\"TraceName\":\"" + std::string(256, 'n') + "\"}]",
         "record 1, column TraceName: the text is longer than 255 bytes"},
    };
    for (const auto& c : cases) {
        sqtest::WriteFileText(dir.File("in.json"), c.json);
        auto r = RunCli(dir, repo, "repo import TraceTemplates '" + dir.File("in.json") + "'");
        EXPECT_EQ(r.status, 1) << c.json;
        EXPECT_EQ(r.err, "strataquill-cli: " + dir.File("in.json") + ": " + c.error + "\n");
    }
    sqtest::WriteFileText(dir.File("in.json"), R"([{"TraceName":"GR","ID":5},{"TraceName":"RES","ID":5}])");
    auto r = RunCli(dir, repo, "repo import TraceTemplates '" + dir.File("in.json") + "' --keep-ids");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("record 2: the ID 5 is already in TraceTemplates"), std::string::npos) << r.err;
    // The largest 32-bit ID would leave no ID for the next record.
    sqtest::WriteFileText(dir.File("in.json"), R"([{"TraceName":"GR","ID":2147483647}])");
    r = RunCli(dir, repo, "repo import TraceTemplates '" + dir.File("in.json") + "' --keep-ids");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("column ID: 2147483647 is outside 1..2147483646"), std::string::npos) << r.err;
    EXPECT_EQ(RunCli(dir, repo, "repo list TraceTemplates --json").out, "[]\n");

    auto unknown = RunCli(dir, repo, "repo list Customers");
    EXPECT_EQ(unknown.status, 2);
    sqtest::WriteFileText(dir.File("text.mdb"), "not a database at all");
    auto notRepo = RunCli(dir, dir.File("text.mdb"), "repo list CBL");
    EXPECT_EQ(notRepo.status, 1);
    EXPECT_EQ(notRepo.err, "strataquill-cli: Error: The repository \"" + dir.File("text.mdb") +
                               "\" could not be opened: file is not a database.\n");
    EXPECT_EQ(sqtest::ReadFileText(dir.File("text.mdb")), "not a database at all");
}

// A repository file that SQLite finds damaged is not imported into; the file is left
// as it was.
TEST(RepositoryCli, DamagedRepositoryIsNotWritten) {
    CTempDir dir;
    const std::string repo = dir.File("r.mdb");
    ASSERT_EQ(RunCli(dir, repo, "repo list TraceTemplates").status, 0);
    std::string bytes = sqtest::ReadFileText(repo);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Garbage over the pages after the schema: tables of MasterIndex and the models.
    for (size_t i = 4096 + 200; i < bytes.size() - 16; i += 97) bytes[i] = static_cast<char>(0xA5);
    sqtest::WriteFileText(repo, bytes);
    sqtest::WriteFileText(dir.File("in.json"), R"([{"TraceName":"GR"}])");
    auto r = RunCli(dir, repo, "repo import TraceTemplates '" + dir.File("in.json") + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(sqtest::ReadFileText(repo), bytes);
}
