#pragma once
// The model repository: one SQLite file holding the nine model and template tables
// and MasterIndex; the generic record set over one table; and one typed record-set
// class per table.
//
// Opening reports its failures through a message sink and returns nothing. Record
// operations on an open set throw CRepositoryError when the database engine fails
// (full disk, locked or damaged file); a command catches it at its edge, reports it
// and ends without changes (see ReportRepositoryError).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/MessageSink.h"
#include "repository/RepositoryRecords.h"
#include "repository/SqliteDatabase.h"

namespace sq {

// File name of the repository in the program folder.
inline constexpr const char* kRepositoryFileName = "SQRepository.mdb";
// The longest name of a record (the Name column of the model tables, TraceName of the
// trace templates); the program and the command line's import both refuse longer names.
// Other texts (descriptions, formulas, spectra) have no limit.
inline constexpr size_t kMaxNameBytes = 255;
inline bool IsRecordNameColumn(const std::string& column) { return column == "Name" || column == "TraceName"; }
// The environment variable that names another repository path.
inline constexpr const char* kRepositoryEnvVar = "STRATAQUILL_REPOSITORY";

// The repository path for a program in programDirectory: the environment variable
// when it is set and not empty, else programDirectory/SQRepository.mdb.
std::string ResolveRepositoryPath(const std::string& programDirectory);

class CRepository {
public:
    enum class OpenMode {
        CreateIfMissing,  // a missing file is created with the empty tables
        Existing,         // a missing file is an error
        ReadOnly,         // existing file, never written
    };
    // Opens the repository at path. A file that is not a repository (not an SQLite
    // database, or one without MasterIndex) is reported and left untouched.
    static std::unique_ptr<CRepository> Open(const std::string& path, CMessageSink& sink,
                                             OpenMode mode = OpenMode::CreateIfMissing);

    CSqliteDatabase& Database() { return *db_; }
    const std::string& Path() const { return db_->Path(); }

    // "" when SQLite's integrity check finds the file sound, else what it found.
    std::string CheckIntegrity();
    // Table names listed in MasterIndex, in ID order.
    std::vector<std::string> MasterIndexNames();
    // "" when the file holds the table with every column of def, else the reason.
    std::string CheckTable(const CTableDef& def);

    // Writes the tables and MasterIndex into an empty database, the curve families
    // seeded with the built-in ones.
    static void CreateSchema(CSqliteDatabase& db);
    // Writes one empty table (no MasterIndex entry).
    static void CreateTable(CSqliteDatabase& db, const CTableDef& def);

private:
    explicit CRepository(std::unique_ptr<CSqliteDatabase> db) : db_(std::move(db)) {}
    std::unique_ptr<CSqliteDatabase> db_;
};

// Reports a database fault as an error box text ("Error: " and the engine's text).
void ReportRepositoryError(CMessageSink& sink, const CRepositoryError& e);

// A record set over one table, with generic records. Walk order is ID order, in
// which new records come last.
class CTableSet {
public:
    CTableSet(CRepository& repository, const CTableDef& def) : repo_(repository), def_(def) {}
    // Checks that the table and its columns are there; reports and returns false
    // when not. Columns that a later version added (IsLaterColumn) are added to an
    // older table, or read as their defaults when the file is read-only.
    bool Open(CMessageSink& sink);
    bool IsOpen() const { return open_; }
    const CTableDef& Def() const { return def_; }

    std::vector<CRecord> Walk();
    // The first record (in walk order) whose Name equals name exactly.
    std::optional<CRecord> FindByName(const std::string& name);
    std::optional<CRecord> FindById(int64_t id);
    // True when a record's key column (by index) equals value (exact comparison).
    bool Contains(int column, const CFieldValue& value);
    // Adds a record and returns the ID the database gave it. With keepId the record's
    // own ID is written (the caller makes sure it is free).
    int64_t Add(const CRecord& record, bool keepId = false);
    // Rewrites the record with the record's ID; false when there is no such record.
    bool Change(const CRecord& record);
    // Deletes the record with this ID; false when there is none.
    bool Delete(int64_t id);

private:
    std::string SelectList() const;
    CRecord ReadRow(const CSqliteStatement& st) const;
    void BindValue(CSqliteStatement& st, int index, size_t column, const CFieldValue& v) const;
    void RequireOpen() const;
    CRepository& repo_;
    CTableDef def_;
    bool open_ = false;
    // Per column: missing from a read-only file (a column a later version added); it
    // reads as its default.
    std::vector<bool> absent_;
};

// A record set with typed records R (one of the records of RepositoryRecords.h).
template <class R>
class CRecordSet {
public:
    explicit CRecordSet(CRepository& repository) : set_(repository, TableDefOf<R>()) {}
    bool Open(CMessageSink& sink) { return set_.Open(sink); }
    bool IsOpen() const { return set_.IsOpen(); }

    std::vector<R> Walk() {
        std::vector<R> out;
        for (const auto& r : set_.Walk()) out.push_back(Unpack<R>(r));
        return out;
    }
    std::optional<R> FindByName(const std::string& name) { return Typed(set_.FindByName(name)); }
    std::optional<R> FindById(int64_t id) { return Typed(set_.FindById(id)); }
    // Adds the record, stores the new ID in it and returns it.
    int32_t Add(R& record) {
        record.id = static_cast<int32_t>(set_.Add(Pack(record)));
        return record.id;
    }
    bool Change(const R& record) { return set_.Change(Pack(record)); }
    bool Delete(int64_t id) { return set_.Delete(id); }
    CTableSet& Generic() { return set_; }

private:
    static std::optional<R> Typed(const std::optional<CRecord>& r) {
        if (!r) return std::nullopt;
        return Unpack<R>(*r);
    }
    CTableSet set_;
};

class CBSpectraModelsRepository : public CRecordSet<CBSpectraModelsRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CCBLModelsRepository : public CRecordSet<CCBLModelsRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CEquationModelsRepository : public CRecordSet<CEquationModelsRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CFormulaLogRepository : public CRecordSet<CFormulaLogRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CGraphicalModelsRepository : public CRecordSet<CGraphicalModelsRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CSpectraWindowsRepository : public CRecordSet<CSpectraWindowsRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CTemplatesRepository : public CRecordSet<CTemplatesRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CTraceTemplatesRepository : public CRecordSet<CTraceTemplatesRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CWSpectraModelsRepository : public CRecordSet<CWSpectraModelsRecord> {
public:
    using CRecordSet::CRecordSet;
};
class CCurveFamiliesRepository : public CRecordSet<CCurveFamiliesRecord> {
public:
    using CRecordSet::CRecordSet;
};

}  // namespace sq
