// The PostgreSQL store's schema: versioned migrations numbered as the SQLite
// store's are, applied under an advisory lock so that several servers
// starting at once migrate once.
#pragma once

#include <string>
#include <vector>

#include "server/pg_connection.h"

namespace brastel::server {

inline constexpr int kPgSchemaVersion = 7;
// Designs are counted per sort key, per super-block of 64 blocks and per
// block of 1024 numbers within each sort key, with the count of designs
// before each (pg_schema.cpp): a page is found with one seek per level, then
// fewer than 1024 index entries skipped.
inline constexpr int kPgRankBlockShift = 10; // the SQL writes "info_no >> 10"
inline constexpr int kPgRankSuperShift = 6;  // and "block >> 6"

// One change of a design's place in a ranking: `delta` designs of sort key
// `sortKey` in the block of `infoNo`.
struct RankChange {
    int mode;
    int64_t sortKey;
    int64_t infoNo;
    int64_t delta;
};
// Writes the changes and keeps the counts of positions right, in one order
// in every transaction (by mode, key and design), so that two changes never
// wait on each other crosswise. Changes of one key's counts hold that key's
// lock shared, and those of one mode's keys the mode's lock shared; a change
// that brings a key, super-block or block its first row counts the designs
// before it holding the lock alone, so none of them moves meanwhile.
[[nodiscard]] bool applyRankChanges(PgConnection& db, std::vector<RankChange> changes);

// Brings the database to the schema this build writes (or to `target`, for
// tests that build an older one).
[[nodiscard]] bool migratePgSchema(PgConnection& db, std::string* error, int target = -1);

// Recomputes the ranking counts and the owners' listed counts from the
// designs, and moves the number sequences past the highest numbers stored
// (after a bulk copy that kept them).
[[nodiscard]] bool rebuildPgRanking(PgConnection& db, std::string* error);

} // namespace brastel::server
