/*
 * Picks the store for a database string: a PostgreSQL URI goes to PgStore, anything else to
 * SqliteStore unchanged. The masking that hides passwords in error texts is also the test for one:
 * a URI it would alter is refused before PgStore::open is called.
 */
#include "server/store_factory.h"

#include <regex>

#include "server/pg_store.h"
#include "server/sqlite_store.h"

namespace brastel::server {

namespace {

// user:password@ in a URI, and password=... in a key/value form.
const std::regex& uriPassword() {
    static const std::regex re(R"(^(postgres(?:ql)?://[^:/@?]*):([^@/?]*)@)", std::regex::icase);
    return re;
}
const std::regex& queryPassword() {
    static const std::regex re(R"(([?&]password=)[^&]*)", std::regex::icase);
    return re;
}

} // namespace

bool isPostgresUri(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::string maskedDb(const std::string& db) {
    if (!isPostgresUri(db)) return db;
    std::string masked = std::regex_replace(db, uriPassword(), "$1:***@");
    return std::regex_replace(masked, queryPassword(), "$1***");
}

std::unique_ptr<DesignStore> openStore(const std::string& db, const StoreLimits& limits, int poolSize,
                                       std::string* error, const PgTimeouts& timeouts) {
    if (!isPostgresUri(db)) return SqliteStore::open(db, limits, error);
    // Both failures from here on write through error, so it must not be null for a PostgreSQL URI.
    if (maskedDb(db) != db) {
        *error = "the database URI " + maskedDb(db) +
                 " holds a password; give it in PGPASSWORD or a PGPASSFILE instead";
        return nullptr;
    }
    std::string why;
    auto store = PgStore::open(db, limits, poolSize, &why, timeouts);
    if (!store) {
        *error = "cannot use the database " + maskedDb(db) + ": " + why;
        return nullptr;
    }
    return store;
}

} // namespace brastel::server
