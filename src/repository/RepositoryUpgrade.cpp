/*
 * Copies the records of an old repository into a new one, then moves the new file over the old
 * one. Open reads the source tables into memory and begins a transaction on the new repository;
 * Step works through tables_ in order, one record at a time, and commits when nothing is left.
 * Step returns Failed while there is no tx_, so Open has to come first. PutRepositoryInPlace works
 * on file paths alone, and RunInstallHelper calls it once the copy has succeeded.
 */
#include "repository/RepositoryUpgrade.h"

#include <filesystem>

namespace sq {

namespace fs = std::filesystem;

const char* UpgradeLabel(const std::string& table) {
    static const std::pair<const char*, const char*> labels[] = {
        {"BSpectraModels", "Updating Basis Spectra Models..."},
        {"CBL", "Updating Cememnt Bond Log Models..."},
        {"SpectraWindows", "Updating Spectra Windows..."},
        {"WSpectraModels", "Updating Windowed Spectra Models..."},
        {"GraphicalModels", "Updating Graphical Models..."},
        {"EquationModels", "Updating Equation Models..."},
        {"FormulaLogs", "Updating Formula Logs..."},
        {"Templates", "Updating Templates..."},
        {"TraceTemplates", "Updating Templates..."},
        {"CurveFamilies", "Updating Curve Families..."},
    };
    for (const auto& [t, label] : labels)
        if (table == t) return label;
    return "Updating...";
}

struct CRepositoryUpgrade::CTable {
    const CTableDef* def = nullptr;
    int keyColumn = -1;
    bool keepId = false;  // trace records keep their IDs: templates name them by ID
    bool done = false;
    std::vector<CRecord> source;
    size_t next = 0;
    std::unique_ptr<CTableSet> destination;
};

CRepositoryUpgrade::CRepositoryUpgrade() = default;
// Members are destroyed in reverse order of declaration, so an uncommitted tx_ rolls back while
// new_ still holds its connection.
CRepositoryUpgrade::~CRepositoryUpgrade() = default;

bool CRepositoryUpgrade::Open(const std::string& oldPath, const std::string& newPath, CMessageSink& sink) {
    old_ = CRepository::Open(oldPath, sink, CRepository::OpenMode::ReadOnly);
    if (!old_) return false;
    new_ = CRepository::Open(newPath, sink, CRepository::OpenMode::Existing);
    if (!new_) return false;
    try {
        std::vector<std::string> listed = old_->MasterIndexNames();
        for (const auto& def : RepositoryTables()) {
            bool present = false;
            for (const auto& name : listed) present |= (name == def.name);
            if (!present) continue;
            auto t = std::make_unique<CTable>();
            t->def = &def;
            t->keepId = def.name == "TraceTemplates";
            // Trace records are matched by ID and all others by name. Step uses this column to
            // decide whether the new repository already has a record.
            t->keyColumn = t->keepId ? def.IdColumn() : def.NameColumn();
            CTableSet source(*old_, def);
            if (!source.Open(sink)) return false;
            t->source = source.Walk();
            t->destination = std::make_unique<CTableSet>(*new_, def);
            if (!t->destination->Open(sink)) return false;
            tables_.push_back(std::move(t));
        }
        // Begun once all the tables have opened, and before the DELETE below, so a later fault
        // also brings back the built-in curve families.
        tx_ = std::make_unique<CSqliteTransaction>(new_->Database());
        // The user's curve families (the built-in ones as the user left them, and the
        // user's own) take the place of the fresh file's built-in ones.
        for (const auto& t : tables_)
            if (t->def->name == TableDefOf<CCurveFamiliesRecord>().name)
                new_->Database().Execute("DELETE FROM " + QuoteIdentifier(t->def->name));
    } catch (const CRepositoryError& e) {
        ReportRepositoryError(sink, e);
        return false;
    }
    return true;
}

std::vector<std::string> CRepositoryUpgrade::PresentTables() const {
    std::vector<std::string> out;
    for (const auto& t : tables_) out.push_back(t->def->name);
    return out;
}

void CRepositoryUpgrade::Fail(CMessageSink& sink, const std::string& text) {
    // Dropping tx_ before the message releases the write lock before a sink such as CHelperSink
    // waits in a message box.
    tx_.reset();  // rolls the new repository back
    failed_ = true;
    sink.Warn(text);
}

CRepositoryUpgrade::Result CRepositoryUpgrade::Step(CMessageSink& sink) {
    // tx_ stays set after the commit, so a call made after the end passes this test and returns
    // Complete again.
    if (failed_ || !tx_) return Result::Failed;
    if (complete_) return Result::Complete;
    CTable* table = nullptr;
    for (auto& t : tables_)
        if (!t->done) {
            table = t.get();
            break;
        }
    try {
        if (!table) {
            tx_->Commit();
            complete_ = true;
            status_ = "Repository update complete.";
            return Result::Complete;
        }
        // The end of a table costs a step of its own: tables of 3 and 0 records take 4 steps and 1
        // step, and one more step commits, 6 in all.
        if (table->next >= table->source.size()) {
            table->done = true;
            return Result::More;
        }
        const CRecord& record = table->source[table->next];
        const size_t key = static_cast<size_t>(table->keyColumn);
        // A record already present under this key is kept and the old one is skipped; status_ then
        // keeps its former text.
        if (!table->destination->Contains(table->keyColumn, record.values.at(key))) {
            status_ = UpgradeLabel(table->def->name);
            table->destination->Add(record, table->keepId);
        }
        ++table->next;
        return Result::More;
    } catch (const CRepositoryError& e) {
        Fail(sink, std::string("Error: ") + e.what());
        return Result::Failed;
    }
}

CRepositoryUpgrade::Result CRepositoryUpgrade::RunToEnd(CMessageSink& sink) {
    Result r = Result::More;
    while (r == Result::More) r = Step(sink);
    return r;
}

bool PutRepositoryInPlace(const std::string& newPath, const std::string& oldPath, std::string& error) {
    std::error_code ec;
    // A rename replaces the old file in one step, so no moment passes without a
    // repository in place.
    fs::rename(newPath, oldPath, ec);
    if (ec == std::errc::cross_device_link) {
        // The repository lies on another file system: copy beside it, then rename.
        std::string temp = oldPath + ".new";
        ec.clear();
        // overwrite_existing lets the copy succeed when an earlier run has left its temporary file
        // behind.
        fs::copy_file(newPath, temp, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(temp, oldPath, ec);
        if (!ec) {
            fs::remove(newPath, ec);
            ec.clear();  // the repository is in place; a leftover copy harms nothing
        } else {
            // A second error code keeps the first fault in ec for the message below.
            std::error_code ignored;
            fs::remove(temp, ignored);
        }
    }
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

}  // namespace sq
