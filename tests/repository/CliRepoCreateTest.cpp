// strataquill-cli repo create: a new, empty repository file, never over an existing one.
#include <gtest/gtest.h>

#include <filesystem>

#include "RepoTestUtil.h"
#include "support/RunCli.h"
#include "repository/ImportLayout.h"
#include "repository/Repository.h"

using namespace sq;

TEST(CliRepoCreate, MakesAnEmptyRepositoryAndNeverReplacesAFile) {
    sqtest::CTempDir dir;
    const std::string path = dir.File("New.mdb");
    test::CliResult r = test::RunCli("repo create '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");

    CRecordingSink sink;
    auto repo = CRepository::Open(path, sink, CRepository::OpenMode::Existing);
    ASSERT_TRUE(repo) << (sink.entries.empty() ? "" : sink.entries[0].text);
    std::vector<std::string> names;
    for (const auto& def : RepositoryTables()) {
        names.push_back(def.name);
        EXPECT_EQ(repo->CheckTable(def), "") << def.name;
        CTableSet set(*repo, def);
        ASSERT_TRUE(set.Open(sink));
        // The curve families of the import layout come with the built-in ones.
        const size_t rows = def.name == "CurveFamilies" ? DefaultCurveFamilies().size() : 0;
        EXPECT_EQ(set.Walk().size(), rows) << def.name;
    }
    EXPECT_EQ(repo->MasterIndexNames(), names);
    repo.reset();
    // Only the repository is left in the folder: no temporary file, no journal.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);

    // An existing file (a user's repository) is left as it is.
    sqtest::WriteFileText(dir.File("Old.mdb"), "keep me");
    r = test::RunCli("repo create '" + dir.File("Old.mdb") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("exists"), std::string::npos) << r.out;
    EXPECT_EQ(sqtest::ReadFileText(dir.File("Old.mdb")), "keep me");

    r = test::RunCli("repo create '" + dir.File("no/such/folder/x.mdb") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("no/such/folder/x.mdb")));
}
