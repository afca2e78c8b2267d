/*
 * Opens, creates and checks the SQLite file of the repository and moves records in and out of its
 * tables. CRepository::Open yields a repository that has at least a MasterIndex; a CTableSet then
 * works on one table and must be opened before its other calls. The SQL is built from the column
 * definitions, and their order ties statements, results and record values together. Failures to
 * open are warned to the sink and returned as null or false, while later database errors reach the
 * caller as exceptions.
 */
#include "repository/Repository.h"

#include <algorithm>

#include "base/Text.h"

#include <limits>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "repository/ImportLayout.h"

namespace sq {

namespace fs = std::filesystem;

// An environment variable that is set but empty counts as not set. The path is not checked here;
// CRepository::Open does that.
std::string ResolveRepositoryPath(const std::string& programDirectory) {
    const char* env = std::getenv(kRepositoryEnvVar);
    if (env && *env) return env;
    return (fs::path(programDirectory) / kRepositoryFileName).string();
}

void ReportRepositoryError(CMessageSink& sink, const CRepositoryError& e) {
    sink.Warn(std::string("Error: ") + e.what());
}

// ---- repository ------------------------------------------------------------------

namespace {

// Besides ID, each column is NOT NULL with a default. CTableSet::Open needs this: SQLite adds a
// NOT NULL column to an existing table only with a default, which the old records then show.
std::string Declaration(const CColumnDef& c) {
    std::string s = QuoteIdentifier(c.name) + " ";
    // AUTOINCREMENT keeps SQLite from giving the ID of a deleted record to a new one.
    if (c.name == "ID") return s + "INTEGER PRIMARY KEY AUTOINCREMENT";
    switch (c.type) {
    case CColumnType::Long: return s + "INTEGER NOT NULL DEFAULT 0";
    case CColumnType::Short: return s + "SMALLINT NOT NULL DEFAULT 0";
    case CColumnType::Single: return s + "FLOAT NOT NULL DEFAULT 0";
    case CColumnType::Double: return s + "DOUBLE NOT NULL DEFAULT 0";
    // SQLite does not enforce the 255; the limit on record names is kept by BindValue.
    case CColumnType::Text: return s + "VARCHAR(255) NOT NULL DEFAULT ''";
    case CColumnType::Memo: return s + "TEXT NOT NULL DEFAULT ''";
    }
    return s;
}

std::string CreateStatement(const CTableDef& def) {
    std::string sql = "CREATE TABLE " + QuoteIdentifier(def.name) + " (";
    for (size_t i = 0; i < def.columns.size(); ++i) {
        if (i) sql += ", ";
        sql += Declaration(def.columns[i]);
    }
    return sql + ")";
}

// `why` must bring its own full stop, as nothing follows it in the message.
std::string CannotOpen(const std::string& path, const std::string& why) {
    return "Error: The repository \"" + ShownInMessage(path) + "\" could not be opened: " + why;
}

}  // namespace

void CRepository::CreateTable(CSqliteDatabase& db, const CTableDef& def) { db.Execute(CreateStatement(def)); }

void CRepository::CreateSchema(CSqliteDatabase& db) {
    // One transaction holds tables, built-in families and index, so a new file has the whole
    // schema or none of it.
    CSqliteTransaction t(db);
    for (const auto& def : RepositoryTables()) db.Execute(CreateStatement(def));
    // Must follow the loop above, which creates the table it fills.
    SeedCurveFamilies(db);
    db.Execute(CreateStatement(MasterIndexTable()));
    auto insert = db.Prepare("INSERT INTO \"MasterIndex\" (\"TableName\") VALUES (?1)");
    for (const auto& def : RepositoryTables()) {
        insert.Bind(1, def.name).Run();
        insert.Reset();
    }
    t.Commit();
}

std::unique_ptr<CRepository> CRepository::Open(const std::string& path, CMessageSink& sink, OpenMode mode) {
    std::error_code ec;
    // The error code form does not throw; a path whose status cannot be read counts as missing.
    auto status = fs::status(path, ec);
    bool exists = fs::exists(status);
    if (exists && fs::is_directory(status)) {
        sink.Warn(CannotOpen(path, "it is a folder."));
        return nullptr;
    }
    if (!exists && mode != OpenMode::CreateIfMissing) {
        sink.Warn(CannotOpen(path, "the file does not exist."));
        return nullptr;
    }
    try {
        if (!exists) {
            auto db = std::make_unique<CSqliteDatabase>(path, CSqliteDatabase::OpenMode::Create);
            try {
                CreateSchema(*db);
            } catch (const CRepositoryError&) {
                // The database must be closed before the file is removed, since Windows does not
                // delete an open file.
                db.reset();
                fs::remove(path, ec);  // the file this call made, never an existing one
                // Goes on to the outer handler, which warns and returns nullptr like the other
                // failures.
                throw;
            }
            return std::unique_ptr<CRepository>(new CRepository(std::move(db)));
        }
        // Existing and CreateIfMissing both open an existing file for writing; they differ only
        // when the file is missing.
        auto db = std::make_unique<CSqliteDatabase>(path, mode == OpenMode::ReadOnly
                                                              ? CSqliteDatabase::OpenMode::ReadOnly
                                                              : CSqliteDatabase::OpenMode::ReadWrite);
        std::unique_ptr<CRepository> repo(new CRepository(std::move(db)));
        // Tells a repository from some other SQLite file by its MasterIndex alone. The other
        // tables are checked when they are used, so one damaged table does not shut out the rest.
        std::string why = repo->CheckTable(MasterIndexTable());
        if (!why.empty()) {
            sink.Warn(CannotOpen(path, "it is not a Strataquill repository (" + why + ")."));
            return nullptr;
        }
        return repo;
    } catch (const CRepositoryError& e) {
        sink.Warn(CannotOpen(path, std::string(e.what()) + "."));
        return nullptr;
    }
}

// Returns an empty text when the table has the columns of the definition, otherwise the first
// fault. Extra columns and differing column types are not reported.
std::string CRepository::CheckTable(const CTableDef& def) {
    auto st = db_->Prepare("SELECT \"name\" FROM pragma_table_info(?1)");
    st.Bind(1, def.name);
    std::vector<std::string> present;
    while (st.Step()) present.push_back(st.Text(0));
    if (present.empty()) return "there is no table " + def.name;
    for (const auto& c : def.columns) {
        bool found = false;
        for (const auto& p : present) found |= (p == c.name);
        if (!found) return "the table " + def.name + " has no column " + c.name;
    }
    return {};
}

// Returns an empty text for a sound file, since SQLite then answers with the single row "ok";
// otherwise the faults joined by "; ".
std::string CRepository::CheckIntegrity() {
    auto st = db_->Prepare("PRAGMA integrity_check");
    std::string report;
    while (st.Step()) {
        std::string line = st.Text(0);
        if (line == "ok") continue;
        report += (report.empty() ? "" : "; ") + line;
        // Checked after a line is added, so the report may run somewhat past 300 bytes.
        if (report.size() > 300) break;
    }
    return report;
}

std::vector<std::string> CRepository::MasterIndexNames() {
    auto st = db_->Prepare("SELECT \"TableName\" FROM \"MasterIndex\" ORDER BY \"ID\"");
    std::vector<std::string> out;
    while (st.Step()) out.push_back(st.Text(0));
    return out;
}

// ---- table set -----------------------------------------------------------------------

bool CTableSet::Open(CMessageSink& sink) {
    try {
        // One flag per column of the definition, cleared here so that a second Open does not keep
        // the findings of the first.
        absent_.assign(def_.columns.size(), false);
        std::string why = repo_.CheckTable(def_);
        if (!why.empty()) {
            // Columns that a later version added: added to the table, or read as their
            // default where the file cannot be written.
            auto st = repo_.Database().Prepare("SELECT \"name\" FROM pragma_table_info(?1)");
            st.Bind(1, def_.name);
            std::vector<std::string> present;
            while (st.Step()) present.push_back(st.Text(0));
            // A table with no columns at all is missing, not merely old, and is not repaired here.
            bool onlyLater = !present.empty();
            for (const auto& c : def_.columns)
                if (std::find(present.begin(), present.end(), c.name) == present.end())
                    onlyLater = onlyLater && IsLaterColumn(def_.name, c.name);
            // Decided before the table is altered: a single missing column that is not a later one
            // refuses the table as it stands.
            if (!onlyLater) {
                sink.Warn(CannotOpen(repo_.Path(), why + "."));
                return false;
            }
            for (size_t i = 0; i < def_.columns.size(); ++i) {
                const CColumnDef& c = def_.columns[i];
                if (std::find(present.begin(), present.end(), c.name) != present.end()) continue;
                // Caught per column, so that one that cannot be added is marked absent and the set
                // still opens for reading.
                try {
                    repo_.Database().Execute("ALTER TABLE " + QuoteIdentifier(def_.name) + " ADD COLUMN " +
                                             Declaration(c));
                } catch (const CRepositoryError&) {
                    absent_[i] = true;  // a repository opened read-only
                }
            }
        }
    } catch (const CRepositoryError& e) {
        sink.Warn(CannotOpen(repo_.Path(), std::string(e.what()) + "."));
        return false;
    }
    open_ = true;
    return true;
}

// Use before Open is a mistake in the program and not a fault of the file, hence a logic_error.
void CTableSet::RequireOpen() const {
    if (!open_) throw std::logic_error("record set " + def_.name + " used before Open");
}

// Puts a constant in the place of an absent column instead of leaving it out, because ReadRow
// takes result column i for definition column i.
std::string CTableSet::SelectList() const {
    std::string s = "SELECT ";
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        if (i) s += ", ";
        if (i < absent_.size() && absent_[i])
            s += IsTextType(def_.columns[i].type) ? "''" : "0";
        else
            s += QuoteIdentifier(def_.columns[i].name);
    }
    return s + " FROM " + QuoteIdentifier(def_.name);
}

CRecord CTableSet::ReadRow(const CSqliteStatement& st) const {
    CRecord r;
    r.values.reserve(def_.columns.size());
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        int c = static_cast<int>(i);
        CColumnType t = def_.columns[i].type;
        if (IsIntegerType(t))
            r.values.emplace_back(st.Int(c));
        else if (IsTextType(t))
            r.values.emplace_back(st.Text(c));
        else
            r.values.emplace_back(st.Real(c));
    }
    return r;
}

// A Single is rounded to float before it is stored or compared. 0.1 becomes about 0.1000000015 in
// both cases, so Contains finds a value that Add wrote; compared as a plain double it would not
// match.
void CTableSet::BindValue(CSqliteStatement& st, int index, size_t column, const CFieldValue& v) const {
    CColumnType t = def_.columns[column].type;
    if (IsIntegerType(t)) {
        st.Bind(index, FieldInt(v));
    } else if (IsTextType(t)) {
        const std::string text = FieldText(v);
        // The limit counts bytes, not characters, so a name with accents reaches it sooner.
        // Contains binds through here as well and throws for a name that is too long instead of
        // returning false.
        if (IsRecordNameColumn(def_.columns[column].name) && text.size() > kMaxNameBytes)
            throw CRepositoryError("the text of column " + def_.columns[column].name + " is longer than " +
                                   std::to_string(kMaxNameBytes) + " bytes");
        st.Bind(index, text);
    }
    else if (t == CColumnType::Single)
        st.Bind(index, static_cast<double>(static_cast<float>(FieldReal(v))));
    else
        st.Bind(index, FieldReal(v));
}

std::vector<CRecord> CTableSet::Walk() {
    RequireOpen();
    auto st = repo_.Database().Prepare(SelectList() + " ORDER BY \"ID\"");
    std::vector<CRecord> out;
    while (st.Step()) out.push_back(ReadRow(st));
    return out;
}

// Names need not be unique; of several records with the name, the one with the lowest ID is
// returned. The comparison is exact, including case.
std::optional<CRecord> CTableSet::FindByName(const std::string& name) {
    RequireOpen();
    if (def_.NameColumn() < 0) throw std::logic_error("table " + def_.name + " has no Name column");
    auto st = repo_.Database().Prepare(SelectList() + " WHERE \"Name\" = ?1 ORDER BY \"ID\" LIMIT 1");
    st.Bind(1, name);
    if (!st.Step()) return std::nullopt;
    return ReadRow(st);
}

std::optional<CRecord> CTableSet::FindById(int64_t id) {
    RequireOpen();
    auto st = repo_.Database().Prepare(SelectList() + " WHERE \"ID\" = ?1");
    st.Bind(1, id);
    if (!st.Step()) return std::nullopt;
    return ReadRow(st);
}

bool CTableSet::Contains(int column, const CFieldValue& value) {
    RequireOpen();
    // The index must be checked first because it selects the column name that goes into the SQL;
    // the value itself is bound.
    if (column < 0 || static_cast<size_t>(column) >= def_.columns.size())
        throw std::logic_error("column index outside table " + def_.name);
    auto st = repo_.Database().Prepare("SELECT 1 FROM " + QuoteIdentifier(def_.name) + " WHERE " +
                                       QuoteIdentifier(def_.columns[static_cast<size_t>(column)].name) +
                                       " = ?1 LIMIT 1");
    BindValue(st, 1, static_cast<size_t>(column), value);
    return st.Step();
}

// Without `keepId` the record's own ID is ignored and SQLite assigns one; with it the given ID is
// written. Returns the ID of the new record.
int64_t CTableSet::Add(const CRecord& record, bool keepId) {
    RequireOpen();
    std::string names, params;
    std::vector<size_t> cols;
    int idCol = def_.IdColumn();
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        if (static_cast<int>(i) == idCol && !keepId) continue;
        if (!cols.empty()) {
            names += ", ";
            params += ", ";
        }
        // `cols` maps placeholders to columns: with ID as column 0 left out, ?1 belongs to column
        // 1.
        cols.push_back(i);
        names += QuoteIdentifier(def_.columns[i].name);
        params += "?" + std::to_string(cols.size());
    }
    auto st = repo_.Database().Prepare("INSERT INTO " + QuoteIdentifier(def_.name) + " (" + names + ") VALUES (" +
                                       params + ")");
    for (size_t k = 0; k < cols.size(); ++k) {
        size_t c = cols[k];
        // A record with fewer values than the table has columns is filled up with empty values.
        BindValue(st, static_cast<int>(k + 1), c, c < record.values.size() ? record.values[c] : CFieldValue{});
    }
    st.Run();
    const int64_t id = repo_.Database().LastInsertId();
    // IDs are 32-bit numbers wherever records are used; a table whose next ID would not
    // be one takes no more records (the caller's transaction undoes this one).
    if (id > std::numeric_limits<int32_t>::max())
        throw CRepositoryError("the table " + def_.name + " has no free record ID left");
    return id;
}

// Writes the whole record, not just what differs: a column for which the record holds no value is
// overwritten with an empty one.
bool CTableSet::Change(const CRecord& record) {
    RequireOpen();
    int idCol = def_.IdColumn();
    std::string sets;
    std::vector<size_t> cols;
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        if (static_cast<int>(i) == idCol) continue;
        if (!cols.empty()) sets += ", ";
        cols.push_back(i);
        sets += QuoteIdentifier(def_.columns[i].name) + " = ?" + std::to_string(cols.size());
    }
    auto st = repo_.Database().Prepare("UPDATE " + QuoteIdentifier(def_.name) + " SET " + sets + " WHERE \"ID\" = ?" +
                                       std::to_string(cols.size() + 1));
    for (size_t k = 0; k < cols.size(); ++k) {
        size_t c = cols[k];
        BindValue(st, static_cast<int>(k + 1), c, c < record.values.size() ? record.values[c] : CFieldValue{});
    }
    // The ID takes the placeholder after the last column: with nine columns set it is ?10.
    st.Bind(static_cast<int>(cols.size() + 1), record.Int(static_cast<size_t>(idCol)));
    st.Run();
    // SQLite counts the rows the UPDATE matched, even when the values were the same, so false
    // means that no record has this ID.
    return repo_.Database().Changes() > 0;
}

// An ID that is not in the table is no error; the result is false.
bool CTableSet::Delete(int64_t id) {
    RequireOpen();
    auto st = repo_.Database().Prepare("DELETE FROM " + QuoteIdentifier(def_.name) + " WHERE \"ID\" = ?1");
    st.Bind(1, id);
    st.Run();
    return repo_.Database().Changes() > 0;
}

}  // namespace sq
