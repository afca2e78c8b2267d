#pragma once
// A small RAII wrapper of the SQLite C API: a connection, prepared statements with
// bound parameters, and a transaction guard. Faults of the engine are thrown as
// CRepositoryError carrying SQLite's own message; the callers at the edge of a
// command catch them and report them through a message sink.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sq {

class CRepositoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CSqliteStatement {
public:
    CSqliteStatement(sqlite3* db, std::string_view sql);
    ~CSqliteStatement();
    CSqliteStatement(CSqliteStatement&& o) noexcept;
    CSqliteStatement& operator=(CSqliteStatement&& o) noexcept;
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    // Parameters are numbered from 1, as in the SQL text ("?1" or the k-th "?").
    CSqliteStatement& Bind(int index, int64_t value);
    CSqliteStatement& Bind(int index, double value);
    CSqliteStatement& Bind(int index, std::string_view text);
    CSqliteStatement& BindNull(int index);

    // Advances to the next row: true when a row is ready, false when the statement
    // has finished.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    // Makes the statement ready to run again (bindings are cleared).
    void Reset();

    // Columns of the current row, numbered from 0. NULL reads as 0 or "".
    int ColumnCount() const;
    bool IsNull(int column) const;
    int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;

private:
    void Check(int rc) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class CSqliteDatabase {
public:
    enum class OpenMode { ReadOnly, ReadWrite, Create };
    CSqliteDatabase(const std::string& path, OpenMode mode);
    ~CSqliteDatabase();
    CSqliteDatabase(const CSqliteDatabase&) = delete;
    CSqliteDatabase& operator=(const CSqliteDatabase&) = delete;

    CSqliteStatement Prepare(std::string_view sql) { return CSqliteStatement(db_, sql); }
    // Runs SQL text without parameters (schema statements and transaction control
    // only; values always go through Prepare and Bind).
    void Execute(const std::string& sql);
    int64_t LastInsertId() const;
    int Changes() const;
    const std::string& Path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

// Begins an immediate transaction; rolls it back on destruction unless committed.
class CSqliteTransaction {
public:
    explicit CSqliteTransaction(CSqliteDatabase& db);
    ~CSqliteTransaction();
    CSqliteTransaction(const CSqliteTransaction&) = delete;
    CSqliteTransaction& operator=(const CSqliteTransaction&) = delete;
    void Commit();
    bool Active() const { return active_; }

private:
    CSqliteDatabase& db_;
    bool active_ = false;
};

// An SQL identifier in double quotes (for the fixed table and column names of the
// repository's own schema).
std::string QuoteIdentifier(std::string_view name);

}  // namespace sq
