// Opens the store `--db` names: a postgresql:// (or postgres://) URI opens
// the PostgreSQL store, anything else is an SQLite file.
#pragma once

#include <memory>
#include <string>

#include "server/design_store.h"
#include "server/pg_connection.h"

namespace brastel::server {

bool isPostgresUri(const std::string& db);

// `db` with any password in it replaced by "***", for log lines and errors.
std::string maskedDb(const std::string& db);

// Null with a message (never holding a password) on failure. A URI that
// carries a password is refused: it would show in process lists and
// settings files; PGPASSWORD or PGPASSFILE hold it instead.
[[nodiscard]] std::unique_ptr<DesignStore> openStore(const std::string& db, const StoreLimits& limits, int poolSize,
                                                     std::string* error, const PgTimeouts& timeouts = {});

} // namespace brastel::server
