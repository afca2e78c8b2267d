/*
 * Ties SQLite statements, connections and transactions to the lifetime of C++ objects and turns
 * error codes into CRepositoryError. A statement is prepared, bound, stepped until Step returns
 * false, with the columns read after each true, and Reset before another run. CSqliteTransaction
 * keeps a reference to its database, which must therefore outlive it.
 */
#include "repository/SqliteDatabase.h"

#include <sqlite3.h>

namespace sq {

namespace {
[[noreturn]] void Throw(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw CRepositoryError(msg ? msg : "unknown database error");
}
}  // namespace

// ---- statement -------------------------------------------------------------------

CSqliteStatement::CSqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // The length is passed, so the view need not end in a zero byte. The null tail pointer means
    // that only the first statement of the text is compiled.
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        Throw(db, rc);
    }
}

CSqliteStatement::~CSqliteStatement() { sqlite3_finalize(stmt_); }

CSqliteStatement::CSqliteStatement(CSqliteStatement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }

CSqliteStatement& CSqliteStatement::operator=(CSqliteStatement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        o.stmt_ = nullptr;
    }
    return *this;
}

void CSqliteStatement::Check(int rc) const {
    if (rc != SQLITE_OK) Throw(db_, rc);
}

CSqliteStatement& CSqliteStatement::Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}
CSqliteStatement& CSqliteStatement::Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}
CSqliteStatement& CSqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // away before Step.
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}
CSqliteStatement& CSqliteStatement::BindNull(int index) {
    Check(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool CSqliteStatement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Throw(db_, rc);
}

void CSqliteStatement::Run() {
    while (Step()) {
    }
}

void CSqliteStatement::Reset() {
    // The result repeats the fault of the last step, which Step has already thrown, so it is
    // ignored. A reset alone would keep the old bindings.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int CSqliteStatement::ColumnCount() const { return sqlite3_column_count(stmt_); }
// Ask this before Int, Real or Text on the same column: a conversion leaves the reported type
// undefined.
bool CSqliteStatement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
int64_t CSqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double CSqliteStatement::Real(int column) const { return sqlite3_column_double(stmt_, column); }
std::string CSqliteStatement::Text(int column) const {
    // The text is fetched before its length, because fetching may convert the value and so change
    // the byte count.
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// ---- database ----------------------------------------------------------------------

CSqliteDatabase::CSqliteDatabase(const std::string& path, OpenMode mode) : path_(path) {
    // A missing file is created in Create mode alone. SQLITE_OPEN_NOMUTEX leaves out SQLite's own
    // locking, so two threads must not use one connection at the same time.
    int flags = mode == OpenMode::ReadOnly    ? SQLITE_OPEN_READONLY
                : mode == OpenMode::ReadWrite ? SQLITE_OPEN_READWRITE
                                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // No URI interpretation: the path is a file name and nothing else.
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still hands back a handle. It is closed here, after its message is
        // copied, since no destructor runs when a constructor throws.
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw CRepositoryError(msg);
    }
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, 3000);
}

// With statements still alive, close_v2 puts off the real close until the last one is finalized.
CSqliteDatabase::~CSqliteDatabase() { sqlite3_close_v2(db_); }

void CSqliteDatabase::Execute(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw CRepositoryError(msg);
    }
}

int64_t CSqliteDatabase::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int CSqliteDatabase::Changes() const { return sqlite3_changes(db_); }

// ---- transaction ---------------------------------------------------------------------

CSqliteTransaction::CSqliteTransaction(CSqliteDatabase& db) : db_(db) {
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows here and not
    // halfway through the changes.
    db_.Execute("BEGIN IMMEDIATE");
    active_ = true;
}

CSqliteTransaction::~CSqliteTransaction() {
    if (!active_) return;
    try {
        db_.Execute("ROLLBACK");
    } catch (const CRepositoryError&) {
        // The engine has already rolled back (for example after a full disk).
    }
}

void CSqliteTransaction::Commit() {
    // If COMMIT throws, active_ is still true and the destructor rolls back.
    db_.Execute("COMMIT");
    active_ = false;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // An inner quote is doubled, so a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace sq
