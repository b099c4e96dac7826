#include "server/sqlite_schema.h"

#include <array>

#include "server/sqlite_store.h"

namespace brastel::server {

namespace {

// Each entry brings the schema from version i to i + 1. Never edit an entry
// once released: add a new one.
constexpr std::array<const char*, kSqliteSchemaVersion> kMigrations = {
    R"sql(
    CREATE TABLE device (
        account_id     INTEGER PRIMARY KEY,
        uuid           TEXT NOT NULL UNIQUE,
        os_info        TEXT NOT NULL,
        os             TEXT NOT NULL,
        created        INTEGER NOT NULL,
        last_upload    INTEGER,
        listed_uploads INTEGER NOT NULL DEFAULT 0
    );
    -- AUTOINCREMENT: a design number an app still holds never names another
    -- design later.
    CREATE TABLE design (
        info_no    INTEGER PRIMARY KEY AUTOINCREMENT,
        account_id INTEGER NOT NULL REFERENCES device(account_id),
        uploaded   INTEGER NOT NULL,
        good_cnt   INTEGER NOT NULL DEFAULT 0,
        dl_cnt     INTEGER NOT NULL DEFAULT 0,
        report_cnt INTEGER NOT NULL DEFAULT 0,
        hidden     INTEGER NOT NULL DEFAULT 0,
        jitem_cnt  INTEGER NOT NULL,
        fields     BLOB NOT NULL,
        jewels     BLOB NOT NULL
    );
    CREATE INDEX design_newest ON design(info_no) WHERE hidden = 0;
    CREATE INDEX design_liked ON design(good_cnt, info_no) WHERE hidden = 0;
    CREATE INDEX design_downloaded ON design(dl_cnt, info_no) WHERE hidden = 0;
    CREATE INDEX design_owner ON design(account_id, info_no) WHERE hidden = 0;
    CREATE TABLE design_like (
        info_no INTEGER NOT NULL, account_id INTEGER NOT NULL, created INTEGER NOT NULL,
        PRIMARY KEY (info_no, account_id)
    ) WITHOUT ROWID;
    CREATE TABLE design_download (
        info_no INTEGER NOT NULL, account_id INTEGER NOT NULL, created INTEGER NOT NULL,
        PRIMARY KEY (info_no, account_id)
    ) WITHOUT ROWID;
    CREATE TABLE design_report (
        info_no INTEGER NOT NULL, account_id INTEGER NOT NULL, created INTEGER NOT NULL,
        PRIMARY KEY (info_no, account_id)
    ) WITHOUT ROWID;
    CREATE TABLE rank_key (
        mode INTEGER NOT NULL, sort_key INTEGER NOT NULL, n INTEGER NOT NULL,
        PRIMARY KEY (mode, sort_key)
    ) WITHOUT ROWID;
    CREATE TABLE rank_block (
        mode INTEGER NOT NULL, sort_key INTEGER NOT NULL, block INTEGER NOT NULL, n INTEGER NOT NULL,
        PRIMARY KEY (mode, sort_key, block)
    ) WITHOUT ROWID;
    )sql",
    // A device's likes, read whole when its listing pages come from memory.
    R"sql(
    CREATE INDEX design_like_by_device ON design_like(account_id, info_no);
    )sql",
    R"sql(
    CREATE TABLE rank_super (
        mode INTEGER NOT NULL, sort_key INTEGER NOT NULL, super INTEGER NOT NULL, n INTEGER NOT NULL,
        PRIMARY KEY (mode, sort_key, super)
    ) WITHOUT ROWID;
    INSERT INTO rank_super (mode, sort_key, super, n)
        SELECT mode, sort_key, block >> 6, sum(n) FROM rank_block GROUP BY mode, sort_key, block >> 6;
    )sql",
    R"sql(
    CREATE TABLE rank_key_group (
        mode INTEGER NOT NULL, key_group INTEGER NOT NULL, n INTEGER NOT NULL,
        PRIMARY KEY (mode, key_group)
    ) WITHOUT ROWID;
    INSERT INTO rank_key_group (mode, key_group, n)
        SELECT mode, sort_key >> 6, sum(n) FROM rank_key GROUP BY mode, sort_key >> 6;
    )sql",
    // Counts per 32 design numbers, so that a page inside a block is reached
    // by summing at most 32 counts and reading fewer than 32 entries past it.
    // Where each device registered from (NULL for devices older than this),
    // and the moderation state of designs: 1 hidden by reports and waiting
    // for an operator, 2 restored by one (reports no longer hide it).
    // address_use counts requests per client address and time period.
    R"sql(
    CREATE TABLE rank_fine (
        mode INTEGER NOT NULL, sort_key INTEGER NOT NULL, fine INTEGER NOT NULL, n INTEGER NOT NULL,
        PRIMARY KEY (mode, sort_key, fine)
    ) WITHOUT ROWID;
    INSERT INTO rank_fine (mode, sort_key, fine, n)
        SELECT 1, 0, info_no >> 5, count(*) FROM design WHERE hidden = 0 GROUP BY info_no >> 5;
    INSERT INTO rank_fine (mode, sort_key, fine, n)
        SELECT 2, good_cnt, info_no >> 5, count(*) FROM design WHERE hidden = 0 GROUP BY good_cnt, info_no >> 5;
    INSERT INTO rank_fine (mode, sort_key, fine, n)
        SELECT 3, dl_cnt, info_no >> 5, count(*) FROM design WHERE hidden = 0 GROUP BY dl_cnt, info_no >> 5;
    ALTER TABLE device ADD COLUMN reg_address TEXT;
    ALTER TABLE design ADD COLUMN moderation INTEGER NOT NULL DEFAULT 0;
    UPDATE design SET moderation = 1 WHERE hidden = 1;
    CREATE INDEX design_moderation ON design(moderation, info_no) WHERE moderation = 1;
    CREATE TABLE address_use (
        address TEXT NOT NULL, action INTEGER NOT NULL, period INTEGER NOT NULL, n INTEGER NOT NULL,
        PRIMARY KEY (address, action, period)
    ) WITHOUT ROWID;
    )sql",
    // Newest first, each block's count of listed designs older than it, so
    // that a page is found with one seek instead of a walk down the super
    // blocks and blocks. Only the newest order: an upload adds to its top
    // block, above which nothing lies, while a like or download moves a
    // design between sort keys of the other two and would shift the counts
    // of every block after it.
    R"sql(
    ALTER TABLE rank_block ADD COLUMN below INTEGER NOT NULL DEFAULT 0;
    UPDATE rank_block SET below = older.below FROM (
        SELECT block, coalesce(sum(n) OVER (ORDER BY block ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0)
            AS below FROM rank_block WHERE mode = 1 AND sort_key = 0
    ) AS older WHERE rank_block.mode = 1 AND rank_block.sort_key = 0 AND rank_block.block = older.block;
    CREATE INDEX rank_block_below ON rank_block(mode, sort_key, below) WHERE mode = 1;
    )sql",
    // Most liked and most downloaded found with one seek per level as well:
    // each sort key counts the listed designs above it ("above"), each
    // super-block those of its key in older super-blocks, and each block
    // those of its key and super-block in older blocks ("below"; newest
    // first keeps its count over all older blocks). A like moves a design
    // from its key to the next one up, which changes only the lower key's
    // count above; a design entering or leaving a block shifts at most the
    // other 15 super-blocks of a million numbers and 63 blocks of its own
    // super-block, where counts over the whole key would shift every block
    // of it.
    R"sql(
    ALTER TABLE rank_key ADD COLUMN above INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE rank_super ADD COLUMN below INTEGER NOT NULL DEFAULT 0;
    CREATE INDEX rank_key_above ON rank_key(mode, above);
    CREATE INDEX rank_super_below ON rank_super(mode, sort_key, below);
    CREATE INDEX rank_block_in_super ON rank_block(mode, sort_key, block >> 6, below);
    )sql",
};

constexpr int64_t kRankPositionsSchema = 7;

// The counts of designs above each key, in older super-blocks of the key and
// in older blocks of the super-block, from the `n` of every row (the newest
// order's count over all older blocks is set by its own statement).
constexpr const char* kRankPositions = R"sql(
    UPDATE rank_key SET above = higher.above FROM (
        SELECT mode, sort_key, coalesce(sum(n) OVER (PARTITION BY mode ORDER BY sort_key
            ROWS BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING), 0) AS above FROM rank_key
    ) AS higher WHERE rank_key.mode = higher.mode AND rank_key.sort_key = higher.sort_key;
    UPDATE rank_super SET below = older.below FROM (
        SELECT mode, sort_key, super, coalesce(sum(n) OVER (PARTITION BY mode, sort_key ORDER BY super
            ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS below FROM rank_super WHERE mode > 1
    ) AS older WHERE rank_super.mode = older.mode AND rank_super.sort_key = older.sort_key
        AND rank_super.super = older.super;
    UPDATE rank_block SET below = older.below FROM (
        SELECT mode, sort_key, block, coalesce(sum(n) OVER (PARTITION BY mode, sort_key, block >> 6 ORDER BY block
            ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS below FROM rank_block WHERE mode > 1
    ) AS older WHERE rank_block.mode = older.mode AND rank_block.sort_key = older.sort_key
        AND rank_block.block = older.block;
)sql";

} // namespace

bool bumpRankRow(SqliteConnection& db, RankLevel level, int mode, int64_t sortKey, int64_t unit, int64_t delta) {
    struct Statements {
        const char* add;
        const char* drop;
    };
    // ?1 mode, ?2 sort key, ?3 unit, ?4 delta; the key group's row has no
    // sort key of its own, the sort key's no unit.
    static constexpr Statements kByLevel[] = {
        {"INSERT INTO rank_key_group (mode, key_group, n) VALUES (?1, ?3, ?4) "
         "ON CONFLICT (mode, key_group) DO UPDATE SET n = n + excluded.n",
         "DELETE FROM rank_key_group WHERE mode = ?1 AND key_group = ?3 AND n <= 0"},
        {"INSERT INTO rank_key (mode, sort_key, n) VALUES (?1, ?2, ?4) "
         "ON CONFLICT (mode, sort_key) DO UPDATE SET n = n + excluded.n",
         "DELETE FROM rank_key WHERE mode = ?1 AND sort_key = ?2 AND n <= 0"},
        {"INSERT INTO rank_super (mode, sort_key, super, n) VALUES (?1, ?2, ?3, ?4) "
         "ON CONFLICT (mode, sort_key, super) DO UPDATE SET n = n + excluded.n",
         "DELETE FROM rank_super WHERE mode = ?1 AND sort_key = ?2 AND super = ?3 AND n <= 0"},
        {nullptr, nullptr}, // blocks: per mode, below
        {"INSERT INTO rank_fine (mode, sort_key, fine, n) VALUES (?1, ?2, ?3, ?4) "
         "ON CONFLICT (mode, sort_key, fine) DO UPDATE SET n = n + excluded.n",
         "DELETE FROM rank_fine WHERE mode = ?1 AND sort_key = ?2 AND fine = ?3 AND n <= 0"},
    };
    // The block rows with their mode named outright: a bound mode, compared
    // against the condition of the table's partial index, would make SQLite
    // prepare the statement again on every run (see the positions below).
    static constexpr Statements kBlockByMode[] = {
        {"INSERT INTO rank_block (mode, sort_key, block, n) VALUES (1, ?2, ?3, ?4) "
         "ON CONFLICT (mode, sort_key, block) DO UPDATE SET n = n + excluded.n",
         "DELETE FROM rank_block WHERE mode = 1 AND sort_key = ?2 AND block = ?3 AND n <= 0"},
        {"INSERT INTO rank_block (mode, sort_key, block, n) VALUES (2, ?2, ?3, ?4) "
         "ON CONFLICT (mode, sort_key, block) DO UPDATE SET n = n + excluded.n",
         "DELETE FROM rank_block WHERE mode = 2 AND sort_key = ?2 AND block = ?3 AND n <= 0"},
        {"INSERT INTO rank_block (mode, sort_key, block, n) VALUES (3, ?2, ?3, ?4) "
         "ON CONFLICT (mode, sort_key, block) DO UPDATE SET n = n + excluded.n",
         "DELETE FROM rank_block WHERE mode = 3 AND sort_key = ?2 AND block = ?3 AND n <= 0"},
    };
    const bool literalMode = level == RankLevel::Block;
    const Statements& sql = literalMode ? kBlockByMode[size_t(mode - kModeNewest)] : kByLevel[size_t(level)];
    auto add = db.prepare(sql.add);
    add.bind(4, delta);
    if (!literalMode) add.bind(1, mode);
    if (level != RankLevel::KeyGroup) add.bind(2, sortKey);
    if (level != RankLevel::Key) add.bind(3, unit);
    if (!add.run()) return false;
    if (delta < 0) {
        auto drop = db.prepare(sql.drop);
        if (!literalMode) drop.bind(1, mode);
        if (level != RankLevel::KeyGroup) drop.bind(2, sortKey);
        if (level != RankLevel::Key) drop.bind(3, unit);
        if (!drop.run()) return false;
    }
    if (mode != kModeNewest && (level == RankLevel::Super || level == RankLevel::Block)) {
        // The newer super-blocks of the key, or the newer blocks of the
        // super-block, have `delta` more older designs; the row itself has
        // those of its nearest older neighbour, as for newest first below.
        // ?1 sort key, ?2 unit, ?3 delta. The block statements name their
        // mode outright: a bound mode, compared against the conditions of
        // the table's partial indexes, would make SQLite prepare the
        // statement again on every run.
        struct Positions {
            const char* shift;
            const char* own;
        };
        static constexpr Positions kSuper = {
            "UPDATE rank_super SET below = below + ?3 WHERE mode = ?4 AND sort_key = ?1 AND super > ?2",
            "UPDATE rank_super SET below = coalesce((SELECT older.below + older.n FROM rank_super AS older "
            "WHERE older.mode = ?4 AND older.sort_key = ?1 AND older.super < ?2 ORDER BY older.super DESC "
            "LIMIT 1), 0) WHERE mode = ?4 AND sort_key = ?1 AND super = ?2"};
        static constexpr Positions kBlock[] = {
            {"UPDATE rank_block SET below = below + ?3 WHERE mode = 2 AND sort_key = ?1 AND block >> 6 = ?2 >> 6 "
             "AND block > ?2",
             "UPDATE rank_block SET below = coalesce((SELECT older.below + older.n FROM rank_block AS older "
             "WHERE older.mode = 2 AND older.sort_key = ?1 AND older.block >= (?2 >> 6) << 6 AND older.block < ?2 "
             "ORDER BY older.block DESC LIMIT 1), 0) WHERE mode = 2 AND sort_key = ?1 AND block = ?2"},
            {"UPDATE rank_block SET below = below + ?3 WHERE mode = 3 AND sort_key = ?1 AND block >> 6 = ?2 >> 6 "
             "AND block > ?2",
             "UPDATE rank_block SET below = coalesce((SELECT older.below + older.n FROM rank_block AS older "
             "WHERE older.mode = 3 AND older.sort_key = ?1 AND older.block >= (?2 >> 6) << 6 AND older.block < ?2 "
             "ORDER BY older.block DESC LIMIT 1), 0) WHERE mode = 3 AND sort_key = ?1 AND block = ?2"},
        };
        const bool super = level == RankLevel::Super;
        const Positions& positions = super ? kSuper : kBlock[mode == kModeLiked ? 0 : 1];
        auto shift = db.prepare(positions.shift);
        shift.bind(1, sortKey).bind(2, unit).bind(3, delta);
        if (super) shift.bind(4, mode);
        if (!shift.run()) return false;
        auto own = db.prepare(positions.own);
        own.bind(1, sortKey).bind(2, unit);
        if (super) own.bind(4, mode);
        return own.run();
    }
    if (level != RankLevel::Block || mode != kModeNewest) return true;
    // The newer blocks have `delta` more older designs; the block itself
    // (new, or still there) has those of the nearest older one. Blocks
    // changed in one group come in ascending order, so each reads an older
    // neighbour already right.
    auto shift = db.prepare("UPDATE rank_block SET below = below + ?2 WHERE mode = 1 AND sort_key = 0 AND block > ?1");
    if (!shift.bind(1, unit).bind(2, delta).run()) return false;
    auto own = db.prepare("UPDATE rank_block SET below = coalesce((SELECT older.below + older.n FROM rank_block AS older "
                          "WHERE older.mode = 1 AND older.sort_key = 0 AND older.block < ?1 "
                          "ORDER BY older.block DESC LIMIT 1), 0) WHERE mode = 1 AND sort_key = 0 AND block = ?1");
    return own.bind(1, unit).run();
}

bool shiftKeysAbove(SqliteConnection& db, int mode, const std::map<int64_t, int64_t>& deltas) {
    // From the highest key down: the keys strictly between two changed ones
    // (and those below the lowest) gain what the keys above them gained;
    // each changed key, which may be new, takes its higher neighbour's count
    // above plus that neighbour's own, already right.
    auto between = [&](int64_t low, int64_t high, int64_t gained) {
        return db.prepare("UPDATE rank_key SET above = above + ?4 WHERE mode = ?1 AND sort_key > ?2 AND sort_key < ?3")
            .bind(1, mode)
            .bind(2, low)
            .bind(3, high)
            .bind(4, gained)
            .run();
    };
    int64_t gained = 0, higher = INT64_MAX;
    for (auto it = deltas.rbegin(); it != deltas.rend(); ++it) {
        const auto& [key, delta] = *it;
        if (gained != 0 && higher - key > 1 && !between(key, higher, gained)) return false;
        auto own = db.prepare("UPDATE rank_key SET above = coalesce((SELECT higher.above + higher.n FROM rank_key AS "
                              "higher WHERE higher.mode = ?1 AND higher.sort_key > ?2 ORDER BY higher.sort_key "
                              "LIMIT 1), 0) WHERE mode = ?1 AND sort_key = ?2");
        if (!own.bind(1, mode).bind(2, key).run()) return false;
        gained += delta;
        higher = key;
    }
    return gained == 0 || between(INT64_MIN, higher, gained);
}

// Counts the designs in `mode` whose sort key is strictly above sortKey, as far as the database
// knows; RankBatch::pendingAbove() supplies what is not flushed yet. An empty result is 0, while
// nullopt means a statement failed.
std::optional<int64_t> countAbove(SqliteConnection& db, int mode, int64_t sortKey) {
    // The whole groups above the key's own, and the keys above it within its
    // group; or, when the key sits in the lower half of its group, its group
    // and those above less the keys from the group's start up to it, which
    // reads fewer rows. Every upload asks for the count above 0 in two
    // modes: summed from above that walked all 63 other keys of group 0 in
    // each, which was a tenth of the writer's work in a mix with uploads.
    const int64_t group = sortKey >> kRankKeyGroupShift, groupStart = group << kRankKeyGroupShift;
    // Key 70 lies in group 1, which starts at 64; its offset 6 is below 32, so the result is
    // groups 1 and up less keys 64 to 70. Key 100 has offset 36, so it is groups 2 and up plus
    // keys 101 to 127.
    const bool fromBelow = sortKey - groupStart < (int64_t(1) << kRankKeyGroupShift) / 2;
    auto groups = db.prepare(fromBelow ? "SELECT coalesce(sum(n), 0) FROM rank_key_group WHERE mode = ?1 AND key_group >= ?2"
                                       : "SELECT coalesce(sum(n), 0) FROM rank_key_group WHERE mode = ?1 AND key_group > ?2");
    // An aggregate without GROUP BY yields one row even over no rows, so anything but SQLITE_ROW
    // is an error. The statement is not reset until the function returns, which holds its read
    // transaction open, so the second sum sees the same snapshot even outside an explicit
    // transaction.
    if (groups.bind(1, mode).bind(2, group).step() != SQLITE_ROW) return std::nullopt;
    const int64_t inGroups = groups.columnInt(0);
    auto keys = db.prepare(fromBelow ? "SELECT coalesce(sum(n), 0) FROM rank_key WHERE mode = ?1 AND sort_key >= ?2 "
                                       "AND sort_key <= ?3"
                                     : "SELECT coalesce(sum(n), 0) FROM rank_key WHERE mode = ?1 AND sort_key > ?3 "
                                       "AND sort_key < ?2 + ?4");
    keys.bind(1, mode).bind(2, groupStart).bind(3, sortKey);
    // Only the text that sums from above has a ?4, the group's width of 64 that marks its end.
    if (!fromBelow) keys.bind(4, int64_t(1) << kRankKeyGroupShift);
    if (keys.step() != SQLITE_ROW) return std::nullopt;
    return fromBelow ? inGroups - keys.columnInt(0) : inGroups + keys.columnInt(0);
}

bool rebuildRankingIn(SqliteConnection& db, std::string* error) {
    static_assert(kRankBlockShift == 10, "the statements below shift by 10");
    static_assert(kRankSuperShift == 6 && kRankKeyGroupShift == 6, "the statements below shift by 6");
    static_assert(kRankFineShift == 5, "the statements below shift by 5");
    return db.exec("DELETE FROM rank_key_group; DELETE FROM rank_key; DELETE FROM rank_block; DELETE FROM rank_super; "
                   "DELETE FROM rank_fine;",
                   error) &&
           db.exec("INSERT INTO rank_fine (mode, sort_key, fine, n) "
                   "SELECT 1, 0, info_no >> 5, count(*) FROM design WHERE hidden = 0 GROUP BY info_no >> 5",
                   error) &&
           db.exec("INSERT INTO rank_fine (mode, sort_key, fine, n) SELECT 2, good_cnt, info_no >> 5, count(*) "
                   "FROM design WHERE hidden = 0 GROUP BY good_cnt, info_no >> 5",
                   error) &&
           db.exec("INSERT INTO rank_fine (mode, sort_key, fine, n) SELECT 3, dl_cnt, info_no >> 5, count(*) "
                   "FROM design WHERE hidden = 0 GROUP BY dl_cnt, info_no >> 5",
                   error) &&
           db.exec("INSERT INTO rank_block (mode, sort_key, block, n) "
                   "SELECT 1, 0, info_no >> 10, count(*) FROM design WHERE hidden = 0 GROUP BY info_no >> 10",
                   error) &&
           db.exec("INSERT INTO rank_block (mode, sort_key, block, n) SELECT 2, good_cnt, info_no >> 10, count(*) "
                   "FROM design WHERE hidden = 0 GROUP BY good_cnt, info_no >> 10",
                   error) &&
           db.exec("INSERT INTO rank_block (mode, sort_key, block, n) SELECT 3, dl_cnt, info_no >> 10, count(*) "
                   "FROM design WHERE hidden = 0 GROUP BY dl_cnt, info_no >> 10",
                   error) &&
           db.exec("UPDATE rank_block SET below = older.below FROM (SELECT block, coalesce(sum(n) OVER (ORDER BY block "
                   "ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS below FROM rank_block "
                   "WHERE mode = 1 AND sort_key = 0) AS older "
                   "WHERE rank_block.mode = 1 AND rank_block.sort_key = 0 AND rank_block.block = older.block",
                   error) &&
           db.exec("INSERT INTO rank_super (mode, sort_key, super, n) "
                   "SELECT mode, sort_key, block >> 6, sum(n) FROM rank_block GROUP BY mode, sort_key, block >> 6",
                   error) &&
           db.exec("INSERT INTO rank_key (mode, sort_key, n) "
                   "SELECT mode, sort_key, sum(n) FROM rank_block GROUP BY mode, sort_key",
                   error) &&
           db.exec("INSERT INTO rank_key_group (mode, key_group, n) "
                   "SELECT mode, sort_key >> 6, sum(n) FROM rank_key GROUP BY mode, sort_key >> 6",
                   error) &&
           db.exec(kRankPositions, error) &&
           db.exec("UPDATE device SET listed_uploads = (SELECT count(*) FROM design "
                   "WHERE design.hidden = 0 AND design.account_id = device.account_id)",
                   error);
}

bool migrateSchema(SqliteConnection& db, std::string* error, int target) {
    if (target < 0 || target > kSqliteSchemaVersion) target = kSqliteSchemaVersion;
    int64_t version = 0;
    {
        auto stmt = db.prepare("PRAGMA user_version");
        if (stmt.step() != SQLITE_ROW) {
            *error = "cannot read the schema version: " + db.lastError();
            return false;
        }
        version = stmt.columnInt(0);
    }
    if (version > kSqliteSchemaVersion) {
        *error = "the database was written by a newer server (schema " + std::to_string(version) +
                 "); this build knows schema " + std::to_string(kSqliteSchemaVersion);
        return false;
    }
    for (int64_t v = version; v < target; ++v) {
        SqliteTransaction txn(db, SqliteTransaction::Kind::Write);
        std::string setVersion = "PRAGMA user_version = " + std::to_string(v + 1);
        // The schema that adds the counts of positions fills them from the
        // counts already there.
        const bool positions = v + 1 == kRankPositionsSchema;
        if (!txn.begun() || !db.exec(kMigrations[size_t(v)], error) || (positions && !db.exec(kRankPositions, error)) ||
            !db.exec(setVersion.c_str(), error) || !txn.commit()) {
            *error = "cannot migrate the database to schema " + std::to_string(v + 1) + ": " + *error;
            return false;
        }
    }
    return true;
}

} // namespace brastel::server
