// The PostgreSQL store's schema: versioned migrations numbered as the SQLite
// store's are, applied under an advisory lock so that several servers
// starting at once migrate once.
#pragma once

#include <string>
#include <vector>

#include "server/pg_connection.h"

namespace brastel::server {

inline constexpr int kPgSchemaVersion = 5;
// Designs are counted per block of 1024 numbers within each sort key; a page
// is found by summing those counts, then skipping fewer than 1024 entries.
inline constexpr int kPgRankBlockShift = 10;

// One change of a design's place in a ranking: `delta` designs of sort key
// `sortKey` in the block of `infoNo`.
struct RankChange {
    int mode;
    int64_t sortKey;
    int64_t infoNo;
    int64_t delta;
};
// Writes the changes in one order in every transaction (keys before blocks,
// then by mode, key and block), so that two changes never wait on each
// other's rows crosswise.
[[nodiscard]] bool applyRankChanges(PgConnection& db, std::vector<RankChange> changes);

[[nodiscard]] bool migratePgSchema(PgConnection& db, std::string* error);

// Recomputes the ranking counts and the owners' listed counts from the
// designs, and moves the number sequences past the highest numbers stored
// (after a bulk copy that kept them).
[[nodiscard]] bool rebuildPgRanking(PgConnection& db, std::string* error);

} // namespace brastel::server
