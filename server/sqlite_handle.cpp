#include "server/sqlite_handle.h"

#include "platform/log.h"
#include "server/sqlite_vfs.h"

namespace brastel::server {

// Resets instead of finalizing, since the compiled statement stays in the connection's cache. Two
// live objects from the same literal would share one sqlite3_stmt, so let the first go before
// preparing it again.
SqliteStatement::~SqliteStatement() {
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
    if (m_stmt) sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // An empty view may hold no pointer, which would bind NULL, not "".
    if (m_stmt) sqlite3_bind_text(m_stmt, index, text.data() ? text.data() : "", int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, std::span<const unsigned char> bytes) {
    if (!m_stmt) return *this;
    // A null pointer would bind NULL rather than an empty blob.
    if (bytes.empty()) sqlite3_bind_zeroblob(m_stmt, index, 0);
    else sqlite3_bind_blob(m_stmt, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

int SqliteStatement::step() {
    if (!m_stmt) return SQLITE_MISUSE;
    int rc = sqlite3_step(m_stmt);
    // A read that would have waited for the disk is not a fault: its caller
    // hands the request to a thread that may wait.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && !MemoryOnlyVfs::wouldWaitSeen()) {
        logWarning(std::string("database: ") + sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    }
    return rc;
}

std::span<const unsigned char> SqliteStatement::columnBlob(int index) const {
    // The span points into SQLite's own memory and dies with the next step() or this object. The
    // blob is fetched before its size, the order SQLite asks for, as fetching may convert the
    // value.
    auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(m_stmt, index));
    int size = sqlite3_column_bytes(m_stmt, index);
    if (!data || size <= 0) return {};
    return {data, size_t(size)};
}

SqliteConnection::~SqliteConnection() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
    if (m_db) sqlite3_close(m_db);
}

bool SqliteConnection::open(const std::string& path, int busyTimeoutMs, std::string* error, const char* vfs) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, vfs) != SQLITE_OK) {
        if (error) *error = "cannot open the database " + path + ": " + lastError();
        return false;
    }
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // WAL lets readers run beside the one writer; FULL makes every committed
    // upload, like and report survive a power cut, not only a crash. Reads
    // go mostly through the memory map, so each of the (one per worker)
    // connections keeps only a small page cache of its own.
    return exec("PRAGMA journal_mode = WAL", error) && exec("PRAGMA synchronous = FULL", error) &&
           exec("PRAGMA foreign_keys = ON", error) && exec("PRAGMA mmap_size = 1073741824", error) &&
           exec("PRAGMA cache_size = -4096", error);
}

SqliteStatement SqliteConnection::prepare(const char* sql) {
    auto it = m_cache.find(sql);
    if (it != m_cache.end()) return SqliteStatement(it->second);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        logWarning("database: cannot prepare a statement: " + lastError());
        return SqliteStatement(nullptr);
    }
    m_cache.emplace(sql, stmt);
    return SqliteStatement(stmt);
}

bool SqliteConnection::exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : lastError();
        sqlite3_free(message);
        if (error) *error = "database: " + text;
        else logWarning("database: " + text);
        return false;
    }
    return true;
}

SqliteTransaction::SqliteTransaction(SqliteConnection& db, Kind kind) : m_db(db) {
    SqliteStatement begin = db.prepare(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
    m_begun = begin.run();
}

SqliteTransaction::~SqliteTransaction() {
    if (m_begun && !m_done) {
        SqliteStatement rollback = m_db.prepare("ROLLBACK");
        // Some failures end the transaction themselves, and then there is
        // nothing left to roll back; one still open on this connection
        // would keep its locks and block the next writer.
        if (!rollback.run() && !sqlite3_get_autocommit(m_db.handle())) {
            logWarning("database: a transaction could not be rolled back: " + m_db.lastError());
        }
    }
}

bool SqliteTransaction::commit() {
    if (!m_begun || m_done) return false;
    SqliteStatement commit = m_db.prepare("COMMIT");
    m_done = commit.run();
    return m_done;
}

} // namespace brastel::server
