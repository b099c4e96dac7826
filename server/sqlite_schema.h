// The SQLite store's schema: its versioned migrations, and the ranking
// tables that keep every listing mode's pages cheap at any depth, with the
// two operations that maintain them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "server/sqlite_handle.h"

namespace brastel::server {

// Designs are counted per block of 1024 consecutive numbers within each
// listing mode's sort key (likes, downloads, or none for newest first), per
// super-block of 64 blocks, per sort key and per group of 64 sort keys. A
// page at any depth is found by summing these counts (key groups, at most 64
// keys, at most 16 super-blocks per million numbers, at most 64 blocks), then
// skipping fewer than 1024 index entries, instead of skipping every design
// before it.
inline constexpr int kRankBlockShift = 10; // the SQL writes "info_no >> 10"
inline constexpr int kRankSuperShift = 6;  // and "block >> 6"
// Sort keys (like and download counts) are summed per group of 64 as well,
// so that many distinct counts above a deep page are not walked one by one.
inline constexpr int kRankKeyGroupShift = 6; // "sort_key >> 6"
// Within a block, designs are counted per 32 numbers once more, so the last
// step of a walk reads fewer than 32 index entries past the page's start
// instead of skipping up to 1023 with OFFSET.
inline constexpr int kRankFineShift = 5; // "info_no >> 5"

inline constexpr int kModeNewest = 1;
inline constexpr int kModeLiked = 2;
inline constexpr int kModeDownloaded = 3;

inline int64_t blockOf(int64_t infoNo) { return infoNo >> kRankBlockShift; }

// Brings the database to the schema this build writes (or to `target`, for
// tests that build an older file). Refuses (false, with a message) a
// database from a newer server.
[[nodiscard]] bool migrateSchema(SqliteConnection& db, std::string* error, int target = -1);

// The five kinds of count rows, from the coarsest.
enum class RankLevel { KeyGroup, Key, Super, Block, Fine };

// Adds `delta` to one count row of `mode`: the group of sort keys `unit`
// (KeyGroup), the sort key `sortKey` (Key), or that key's super-block, block
// or 32-number run `unit`; drops the row when it reaches zero, so that the
// walk over them stays short, and keeps the newest order's counts of older
// designs per block ("below") right. Runs inside the caller's transaction; changes
// of a whole group of writes are summed first (sqlite_rank_batch.h).
[[nodiscard]] bool bumpRankRow(SqliteConnection& db, RankLevel level, int mode, int64_t sortKey, int64_t unit,
                               int64_t delta);

// Keeps each sort key's count of designs above it ("above") right after the
// keys' counts changed by `deltas` (net, per key) within one transaction:
// runs after those changes are written.
[[nodiscard]] bool shiftKeysAbove(SqliteConnection& db, int mode, const std::map<int64_t, int64_t>& deltas);

// Listed designs whose sort key in `mode` is above `sortKey`, as written so
// far (the pending changes of a RankBatch are not in it).
std::optional<int64_t> countAbove(SqliteConnection& db, int mode, int64_t sortKey);

// Recomputes every ranking table and the per-device counts from the designs
// themselves, inside the caller's transaction.
[[nodiscard]] bool rebuildRankingIn(SqliteConnection& db, std::string* error);

} // namespace brastel::server
