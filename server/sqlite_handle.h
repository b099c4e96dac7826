// A small RAII layer over the SQLite C API: a connection with a cache of
// prepared statements, statements that reset themselves, and a transaction
// guard that rolls back unless committed. Only prepared statements with bound
// parameters touch data; plain text execution is kept for the schema.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brastel::server {

class SqliteConnection;

// A cached prepared statement in use: bind, step, read columns. Resets and
// clears its bindings when it goes out of scope.
class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    bool ok() const { return m_stmt != nullptr; }
    SqliteStatement& bind(int index, int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindBlob(int index, std::span<const unsigned char> bytes);

    // SQLITE_ROW, SQLITE_DONE or an error code (the error is logged once).
    int step();
    // Runs a statement that returns no rows; true on SQLITE_DONE.
    [[nodiscard]] bool run() { return step() == SQLITE_DONE; }

    int columnCount() const { return sqlite3_column_count(m_stmt); }
    int64_t columnInt(int index) const { return sqlite3_column_int64(m_stmt, index); }
    bool columnIsNull(int index) const { return sqlite3_column_type(m_stmt, index) == SQLITE_NULL; }
    std::span<const unsigned char> columnBlob(int index) const;
    std::string columnText(int index) const {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return text ? std::string(text, size_t(sqlite3_column_bytes(m_stmt, index))) : std::string();
    }

private:
    sqlite3_stmt* m_stmt;
};

class SqliteConnection {
public:
    SqliteConnection() = default;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    // Opens (creating when missing) the database file and applies the
    // connection settings: WAL, a busy time-out, foreign keys. `vfs` names
    // the file layer (sqlite_vfs.h); null for the default.
    [[nodiscard]] bool open(const std::string& path, int busyTimeoutMs, std::string* error, const char* vfs = nullptr);

    sqlite3* handle() const { return m_db; }
    // `sql` must be a string literal of the program: it keys the cache.
    SqliteStatement prepare(const char* sql);
    // Schema and pragma text only, never request data.
    [[nodiscard]] bool exec(const char* sql, std::string* error = nullptr);
    int64_t lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
    int changes() const { return sqlite3_changes(m_db); }
    std::string lastError() const { return m_db ? sqlite3_errmsg(m_db) : "no database"; }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> m_cache;
};

// BEGIN (IMMEDIATE for writers, so the busy time-out applies at the start
// rather than as a failed upgrade mid-way); ROLLBACK unless commit() succeeded.
class SqliteTransaction {
public:
    enum class Kind { Read, Write };
    SqliteTransaction(SqliteConnection& db, Kind kind);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();

    bool begun() const { return m_begun; }
    [[nodiscard]] bool commit();

private:
    SqliteConnection& m_db;
    bool m_begun = false;
    bool m_done = false;
};

} // namespace brastel::server
