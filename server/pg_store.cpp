// The PostgreSQL design store. Where the SQLite store has one writer, this
// one has many connections, possibly of many servers: a row lock on the
// design (or the device) comes first in every change, so once-per-device
// counts, the upload interval and the report threshold hold however the
// changes interleave.
#include "server/pg_store.h"

#include <openssl/rand.h>

#include <algorithm>
#include <map>
#include <thread>
#include <tuple>

#include "platform/log.h"
#include "server/design_blob.h"
#include "server/pg_schema.h"
#include "server/store_rules.h"

namespace brastel::server {

namespace {

constexpr int kModeNewest = 1;
constexpr int kModeLiked = 2;
constexpr int kModeDownloaded = 3;

} // namespace

namespace {

// The advisory locks of the counts: one per mode's keys, one per key.
constexpr int64_t kKeysLock = int64_t(0x62) << 56, kKeyLock = int64_t(0x63) << 56;
int64_t keysLock(int mode) { return kKeysLock | (int64_t(mode) << 48); }
int64_t keyLock(int mode, int64_t sortKey) {
    return kKeyLock | (int64_t(mode) << 48) | (sortKey & ((int64_t(1) << 48) - 1));
}

} // namespace

bool applyRankChanges(PgConnection& db, std::vector<RankChange> changes) {
    std::sort(changes.begin(), changes.end(), [](const RankChange& a, const RankChange& b) {
        return std::tie(a.mode, a.sortKey, a.infoNo) < std::tie(b.mode, b.sortKey, b.infoNo);
    });
    // Which rows of stripe 0 each change lacks. Those rows are never
    // deleted, so one found here is still there under the locks.
    struct Missing {
        bool key, super, block;
    };
    std::vector<Missing> missing;
    std::map<int64_t, bool> locks; // id: held alone
    for (const RankChange& c : changes) {
        const int64_t block = c.infoNo >> kPgRankBlockShift, super = block >> kPgRankSuperShift;
        PgResult found = db.run("rank_rows_found",
                                "SELECT EXISTS (SELECT 1 FROM rank_key WHERE mode = $1::int AND sort_key = $2::bigint "
                                "AND stripe = 0), EXISTS (SELECT 1 FROM rank_super WHERE mode = $1::int AND sort_key "
                                "= $2::bigint AND super = $3::bigint AND stripe = 0), EXISTS (SELECT 1 FROM rank_block "
                                "WHERE mode = $1::int AND sort_key = $2::bigint AND block = $4::bigint AND stripe = 0)",
                                {int64_t(c.mode), c.sortKey, super, block});
        if (!found.ok()) return false;
        Missing m{found.text(0, 0) != "t", found.text(0, 1) != "t", found.text(0, 2) != "t"};
        missing.push_back(m);
        locks[keysLock(c.mode)] |= m.key;
        locks[keyLock(c.mode, c.sortKey)] |= m.super || m.block;
    }
    for (const auto& [id, alone] : locks) {
        PgResult locked = alone ? db.run("rank_lock", "SELECT pg_advisory_xact_lock($1::bigint)", {id})
                                : db.run("rank_lock_shared", "SELECT pg_advisory_xact_lock_shared($1::bigint)", {id});
        if (!locked.ok()) return false;
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        const RankChange& c = changes[i];
        const int64_t block = c.infoNo >> kPgRankBlockShift, super = block >> kPgRankSuperShift;
        // A new row of stripe 0 counts the designs before it: those of the
        // nearest higher key and above it, or of the nearest older
        // super-block or block of the key (and super-block) and before it.
        if (missing[i].key &&
            !db.run("rank_key_first",
                    "INSERT INTO rank_key (mode, sort_key, stripe, n, above) VALUES ($1::int, $2::bigint, 0, 0, "
                    "coalesce((SELECT h.above + (SELECT sum(s.n) FROM rank_key s WHERE s.mode = h.mode AND "
                    "s.sort_key = h.sort_key) FROM rank_key h WHERE h.mode = $1::int AND h.stripe = 0 AND h.sort_key "
                    "> $2::bigint ORDER BY h.sort_key LIMIT 1), 0)) ON CONFLICT DO NOTHING",
                    {int64_t(c.mode), c.sortKey})
                 .ok()) {
            return false;
        }
        if (missing[i].super &&
            !db.run("rank_super_first",
                    "INSERT INTO rank_super (mode, sort_key, super, stripe, n, below) VALUES ($1::int, $2::bigint, "
                    "$3::bigint, 0, 0, coalesce((SELECT o.below + (SELECT sum(s.n) FROM rank_super s WHERE s.mode = "
                    "o.mode AND s.sort_key = o.sort_key AND s.super = o.super) FROM rank_super o WHERE o.mode = "
                    "$1::int AND o.sort_key = $2::bigint AND o.stripe = 0 AND o.super < $3::bigint ORDER BY o.super "
                    "DESC LIMIT 1), 0)) ON CONFLICT DO NOTHING",
                    {int64_t(c.mode), c.sortKey, super})
                 .ok()) {
            return false;
        }
        if (missing[i].block &&
            !db.run("rank_block_first",
                    "INSERT INTO rank_block (mode, sort_key, block, stripe, n, below) VALUES ($1::int, $2::bigint, "
                    "$3::bigint, 0, 0, coalesce((SELECT o.below + (SELECT sum(s.n) FROM rank_block s WHERE s.mode = "
                    "o.mode AND s.sort_key = o.sort_key AND s.block = o.block) FROM rank_block o WHERE o.mode = "
                    "$1::int AND o.sort_key = $2::bigint AND o.stripe = 0 AND o.block < $3::bigint AND o.block >= "
                    "($3::bigint >> 6) << 6 ORDER BY o.block DESC LIMIT 1), 0)) ON CONFLICT DO NOTHING",
                    {int64_t(c.mode), c.sortKey, block})
                 .ok()) {
            return false;
        }
        // The design's count in this connection's stripe at each level;
        // the key's newer super-blocks and the super-block's newer blocks
        // have `delta` more before them (the lower keys: below).
        PgResult bumped = db.run(
            "rank_bump",
            "WITH k AS (INSERT INTO rank_key (mode, sort_key, stripe, n) VALUES ($1::int, $2::bigint, "
            "pg_backend_pid() % 16, $5::bigint) ON CONFLICT (mode, sort_key, stripe) DO UPDATE SET n = rank_key.n + "
            "EXCLUDED.n), "
            "s AS (INSERT INTO rank_super (mode, sort_key, super, stripe, n) VALUES ($1::int, $2::bigint, $3::bigint, "
            "pg_backend_pid() % 16, $5::bigint) ON CONFLICT (mode, sort_key, super, stripe) DO UPDATE SET n = "
            "rank_super.n + EXCLUDED.n), "
            "sb AS (UPDATE rank_super SET below = below + $5::bigint WHERE mode = $1::int AND sort_key = $2::bigint "
            "AND stripe = 0 AND super > $3::bigint), "
            "b AS (INSERT INTO rank_block (mode, sort_key, block, stripe, n) VALUES ($1::int, $2::bigint, $4::bigint, "
            "pg_backend_pid() % 16, $5::bigint) ON CONFLICT (mode, sort_key, block, stripe) DO UPDATE SET n = "
            "rank_block.n + EXCLUDED.n) "
            "UPDATE rank_block SET below = below + $5::bigint WHERE mode = $1::int AND sort_key = $2::bigint AND "
            "stripe = 0 AND block >> 6 = $3::bigint AND block > $4::bigint",
            {int64_t(c.mode), c.sortKey, super, block, c.delta});
        if (!bumped.ok()) return false;
    }
    // The keys below each changed one gain what the keys above them
    // gained, summed first: a like, which moves a design from its key to
    // the next one up, then shifts only its old key's count, not every
    // lower key's twice. From the highest changed key of each mode down,
    // the keys from the next lower changed one (or the lowest) up to it.
    for (size_t end = changes.size(); end > 0;) {
        const int mode = changes[end - 1].mode;
        int64_t gained = 0;
        size_t i = end;
        for (; i > 0 && changes[i - 1].mode == mode; --i) {
            const RankChange& c = changes[i - 1];
            gained += c.delta;
            const bool lowest = i == 1 || changes[i - 2].mode != mode;
            const int64_t from = lowest ? INT64_MIN : changes[i - 2].sortKey;
            if (gained == 0 || from == c.sortKey || c.sortKey <= 0) continue;
            if (!db.run("rank_above_shift",
                        "UPDATE rank_key SET above = above + $4::bigint WHERE mode = $1::int AND stripe = 0 AND "
                        "sort_key >= $2::bigint AND sort_key < $3::bigint",
                        {int64_t(mode), from, c.sortKey, gained})
                     .ok()) {
                return false;
            }
        }
        end = i;
    }
    return true;
}

namespace {

// Listed designs of `mode` whose sort key is above `sortKey`: those above
// the nearest key not above it, or every listed design when there is none.
std::optional<int64_t> countAbove(PgConnection& db, int mode, int64_t sortKey) {
    PgResult above = db.run("rank_above",
                            "SELECT coalesce((SELECT above FROM rank_key WHERE mode = $1::int AND stripe = 0 AND "
                            "sort_key <= $2::bigint ORDER BY sort_key DESC LIMIT 1), (SELECT coalesce(sum(n), 0) FROM "
                            "rank_key WHERE mode = 1 AND sort_key = 0))",
                            {int64_t(mode), sortKey});
    if (!above.ok()) return std::nullopt;
    return above.integer(0, 0);
}

// Tells this store's notifications from those of others on the channel. The 12 random bytes give
// 24 hex digits, high half first, so 0xaf becomes "af"; if none can be had, the process number and
// the time are used.
std::string freshToken() {
    unsigned char bytes[12];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return std::to_string(::getpid()) + "-" + std::to_string(time(nullptr));
    static const char* kHex = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 15]);
    }
    return token;
}

// Which of four designs (0 for an unused place: no design has it) a device liked.
constexpr const char* kLikedAmong = "SELECT info_no FROM design_like WHERE account_id = $1::bigint AND info_no IN "
                                    "($2::bigint, $3::bigint, $4::bigint, $5::bigint) ORDER BY info_no";

// A read-only snapshot, so that everything one read asks sees one state.
struct ReadSnapshot {
    explicit ReadSnapshot(PgConnection& db) : db(db), begun(db.command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")) {}
    // Must run before the lease gives the connection back, so a snapshot is declared after its
    // lease. When a statement has failed, PostgreSQL treats this COMMIT as a rollback, which also
    // leaves no transaction open.
    ~ReadSnapshot() {
        if (begun) db.command("COMMIT");
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    PgConnection& db;
    const bool begun;
};

// Expects the columns as the row queries in pageRows select them: info_no, good_cnt, dl_cnt,
// jitem_cnt, fields, jewels. Appends to out, because a page can arrive in two parts. A damaged
// design makes the page shorter, while the total still counts it.
bool readDesigns(const PgResult& rows, std::vector<saveItemInfo>* out) {
    for (int r = 0; r < rows.rows(); ++r) {
        saveItemInfo design;
        design.infoNo = rows.integer(r, 0);
        design.goodCnt = int32_t(rows.integer(r, 1));
        design.dlcnt = int32_t(rows.integer(r, 2));
        if (!decodeDesign(rows.bytes(r, 4), rows.bytes(r, 5), int32_t(rows.integer(r, 3)), &design)) {
            logWarning("database: design " + std::to_string(design.infoNo) + " is stored damaged; left out of the page");
            continue;
        }
        out->push_back(std::move(design));
    }
    return true;
}

} // namespace

PgStore::PgStore(StoreLimits limits, std::unique_ptr<PgPool> pool, std::unique_ptr<PgChangeFeed> feed,
                 std::string token)
    : m_rules(limits), m_pool(std::move(pool)), m_feed(std::move(feed)), m_token(std::move(token)) {}

PgStore::~PgStore() = default;

std::unique_ptr<PgStore> PgStore::open(const std::string& conninfo, const StoreLimits& limits, int poolSize,
                                       std::string* error, const PgTimeouts& timeouts) {
    auto pool = PgPool::open(conninfo, std::max(1, poolSize), error, timeouts);
    if (!pool) return nullptr;
    {
        auto db = pool->borrow();
        if (!db || !migratePgSchema(*db, error)) return nullptr;
    }
    std::string token = freshToken();
    auto feed = std::make_unique<PgChangeFeed>(conninfo, token, timeouts);
    // Caches start empty, so only changes after the LISTEN matter; wait for
    // it so that none is missed.
    if (!feed->waitListening(5000)) {
        *error = "cannot listen for other servers' changes";
        return nullptr;
    }
    return std::unique_ptr<PgStore>(new PgStore(limits, std::move(pool), std::move(feed), std::move(token)));
}

bool PgStore::write(const Work& work) {
    auto db = m_pool->borrow();
    if (!db) return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!db->command("BEGIN")) return false;
        bool ok = work(*db);
        if (ok) {
            PgResult told = db->run("notify_change", "SELECT pg_notify($1, $2)", {kPgChangeChannel, m_token});
            ok = told.ok();
        }
        if (ok) {
            PgResult committed = db->exec("COMMIT");
            if (committed.ok()) return true;
            std::string state = committed.sqlState();
            if (state != "40001" && state != "40P01") return false;
        } else {
            std::string error = db->lastError();
            db->command("ROLLBACK");
            // A deadlock or a serialization failure undoes the transaction;
            // running it again from the start is safe.
            bool retry = error.find("deadlock") != std::string::npos || error.find("serializ") != std::string::npos;
            if (!retry) {
                logWarning("database: " + error);
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(attempt, 5)));
    }
    return false;
}

// The statements of the store's changes (store_rules.h) within the
// change's transaction. Every change locks the row it decides on first (the
// design, or the uploading device), so that changes arriving together
// through several servers are decided one after another.
class PgStore::Steps final : public ChangeSteps {
public:
    explicit Steps(PgConnection& db) : m_db(db) {}

    bool design(int64_t infoNo, std::optional<DesignRow>* found) override {
        PgResult row = m_db.run("design_lock",
                                "SELECT good_cnt, dl_cnt, account_id, moderation, hidden FROM design WHERE info_no = "
                                "$1::bigint FOR UPDATE",
                                {infoNo});
        if (!row.ok()) return false;
        found->reset();
        if (row.rows() == 1) {
            *found = DesignRow{row.integer(0, 0), row.integer(0, 1), row.integer(0, 2), row.integer(0, 3),
                                 row.integer(0, 4) != 0};
        }
        return true;
    }
    bool lastUpload(const Device& device, bool* found, std::optional<int64_t>* last) override {
        PgResult row = m_db.run("device_last_upload",
                                "SELECT last_upload FROM device WHERE account_id = $1::bigint FOR UPDATE",
                                {device.accountId});
        if (!row.ok()) return false;
        *found = row.rows() == 1;
        last->reset();
        if (*found && !row.isNull(0, 0)) *last = row.integer(0, 0);
        return true;
    }
    bool countUse(std::string_view address, AddressAction action, int64_t period, int limit, bool* allowed) override {
        // Counted only while under the limit; the row lock orders the servers.
        PgResult counted = m_db.run("address_count",
                                    "INSERT INTO address_use (address, action, period, n) VALUES ($1, $2::int, "
                                    "$3::bigint, 1) ON CONFLICT (address, action, period) DO UPDATE SET n = "
                                    "address_use.n + 1 WHERE address_use.n < $4::bigint RETURNING n",
                                    {address, int64_t(action), period, int64_t(limit)});
        if (!counted.ok()) return false;
        *allowed = counted.rows() == 1;
        return true;
    }
    bool dropUsesBefore(int64_t period) override {
        return m_db.run("address_sweep", "DELETE FROM address_use WHERE period < $1::bigint", {period}).ok();
    }
    bool mark(Reaction reaction, int64_t infoNo, const Device& device, int64_t now, bool* fresh) override {
        PgResult mark =
            reaction == Reaction::Like
                ? m_db.run("like_mark",
                           "INSERT INTO design_like (info_no, account_id, created) VALUES ($1::bigint, $2::bigint, "
                           "$3::bigint) ON CONFLICT DO NOTHING",
                           {infoNo, device.accountId, now})
            : reaction == Reaction::Download
                ? m_db.run("download_mark",
                           "INSERT INTO design_download (info_no, account_id, created) VALUES ($1::bigint, "
                           "$2::bigint, $3::bigint) ON CONFLICT DO NOTHING",
                           {infoNo, device.accountId, now})
                : m_db.run("report_mark",
                           "INSERT INTO design_report (info_no, account_id, created) VALUES ($1::bigint, "
                           "$2::bigint, $3::bigint) ON CONFLICT DO NOTHING",
                           {infoNo, device.accountId, now});
        if (!mark.ok()) return false;
        *fresh = mark.affected() != 0;
        return true;
    }
    bool raise(Reaction reaction, int64_t infoNo) override {
        const bool like = reaction == Reaction::Like;
        return m_db
            .run(like ? "like_raise" : "download_raise",
                 like ? "UPDATE design SET good_cnt = good_cnt + 1 WHERE info_no = $1::bigint"
                      : "UPDATE design SET dl_cnt = dl_cnt + 1 WHERE info_no = $1::bigint",
                 {infoNo})
            .ok();
    }
    bool moveUp(Reaction reaction, int64_t infoNo, int64_t oldCount, MovedRange* moved) override {
        const int mode = reaction == Reaction::Like ? kModeLiked : kModeDownloaded;
        if (!applyRankChanges(m_db, {{mode, oldCount, infoNo, -1}, {mode, oldCount + 1, infoNo, 1}})) return false;
        // The design left its count's run for the next one up: designs
        // from the start of that run to the end of its old one shifted.
        auto from = countAbove(m_db, mode, oldCount + 1), to = countAbove(m_db, mode, oldCount - 1);
        if (!from || !to) return false;
        *moved = {*from, *to};
        return true;
    }
    bool tally(int64_t infoNo, ReportTally* tally) override {
        PgResult counts = m_db.run("report_counts",
                                   "SELECT count(*), count(DISTINCT coalesce(d.reg_address, 'device ' || "
                                   "d.account_id)) FROM design_report r JOIN device d ON d.account_id = r.account_id "
                                   "WHERE r.info_no = $1::bigint",
                                   {infoNo});
        if (!counts.ok()) return false;
        *tally = ReportTally{counts.integer(0, 0), counts.integer(0, 1)};
        return true;
    }
    bool setReported(int64_t infoNo, int64_t reports, bool hidden, int64_t moderation) override {
        return m_db
            .run("report_update",
                 "UPDATE design SET report_cnt = $2::bigint, hidden = $3::smallint, moderation = $4::smallint "
                 "WHERE info_no = $1::bigint",
                 {infoNo, reports, int64_t(hidden ? 1 : 0), moderation})
            .ok();
    }
    bool unlist(int64_t infoNo, const DesignRow& design) override {
        if (!m_db.run("owner_unlisted", "UPDATE device SET listed_uploads = listed_uploads - 1 WHERE account_id = "
                                        "$1::bigint",
                      {design.owner})
                 .ok()) {
            return false;
        }
        return applyRankChanges(m_db, {{kModeNewest, 0, infoNo, -1},
                                       {kModeLiked, design.goodCnt, infoNo, -1},
                                       {kModeDownloaded, design.dlCnt, infoNo, -1}});
    }

private:
    PgConnection& m_db;
};

std::optional<Device> PgStore::findDevice(std::string_view uuid, StoreError* error) {
    auto db = m_pool->borrow();
    if (!db) {
        *error = StoreError::Unavailable;
        return std::nullopt;
    }
    // readListing uses the same name and text. Whichever runs first on a connection prepares it
    // for both, so the two must change together.
    PgResult found = db->run("device_find", "SELECT account_id FROM device WHERE uuid = $1", {uuid});
    if (!found.ok()) {
        *error = StoreError::Unavailable;
        return std::nullopt;
    }
    if (found.rows() == 0) {
        *error = StoreError::NotFound;
        return std::nullopt;
    }
    *error = StoreError::None;
    return Device{found.integer(0, 0)};
}

std::optional<Device> PgStore::addDevice(std::string_view uuid, std::string_view osInfo, std::string_view os,
                                         std::string_view address, int64_t now, StoreError* error) {
    StoreError outcome = StoreError::Unavailable;
    int64_t accountId = 0;
    bool committed = write([&](PgConnection& db) {
        Steps steps(db);
        bool allowed = true;
        if (!m_rules.mayRegister(steps, address, now, &allowed)) return false;
        if (!allowed) {
            outcome = StoreError::RateLimited;
            return true;
        }
        PgResult added = db.run("device_add",
                                "INSERT INTO device (uuid, os_info, os, created, reg_address) VALUES ($1, $2, $3, "
                                "$4::bigint, $5) ON CONFLICT (uuid) DO NOTHING RETURNING account_id",
                                {uuid, osInfo, os, now, address.empty() ? PgParam::none() : PgParam(address)});
        if (!added.ok()) return false;
        if (added.rows() == 0) {
            outcome = StoreError::Conflict;
            return true;
        }
        outcome = StoreError::None;
        accountId = added.integer(0, 0);
        return true;
    });
    *error = committed ? outcome : StoreError::Unavailable;
    if (*error != StoreError::None) return std::nullopt;
    return Device{accountId};
}

UploadResult PgStore::addDesign(const Device& device, const saveItemInfo& design, std::string_view address,
                                int64_t now) {
    UploadResult result;
    auto fields = encodeFields(design);
    auto jewels = encodeJewels(design);
    bool committed = write([&](PgConnection& db) {
        // The device's row lock orders its uploads across every server.
        Steps steps(db);
        if (!m_rules.mayUpload(steps, device, address, now, &result)) return false;
        if (result.error != StoreError::None) return true;
        PgResult inserted = db.run("design_add",
                                   "INSERT INTO design (account_id, uploaded, jitem_cnt, fields, jewels) VALUES "
                                   "($1::bigint, $2::bigint, $3::bigint, $4::bytea, $5::bytea) RETURNING info_no",
                                   {device.accountId, now, int64_t(design.jewels().size()), PgParam::bytes(fields),
                                    PgParam::bytes(jewels)});
        if (!inserted.ok()) return false;
        int64_t infoNo = inserted.integer(0, 0);
        if (!db.run("device_uploaded",
                    "UPDATE device SET last_upload = $2::bigint, listed_uploads = listed_uploads + 1 "
                    "WHERE account_id = $1::bigint",
                    {device.accountId, now})
                 .ok()) {
            return false;
        }
        if (!applyRankChanges(db, {{kModeNewest, 0, infoNo, 1}, {kModeLiked, 0, infoNo, 1}, {kModeDownloaded, 0, infoNo, 1}})) {
            return false;
        }
        auto likedFrom = countAbove(db, kModeLiked, 0), downloadedFrom = countAbove(db, kModeDownloaded, 0);
        if (!likedFrom || !downloadedFrom) return false;
        result.infoNo = infoNo;
        result.likedShift = {*likedFrom, kListingEnd};
        result.downloadedShift = {*downloadedFrom, kListingEnd};
        return true;
    });
    if (!committed) return failedWith<UploadResult>(StoreError::Unavailable);
    return result;
}

bool PgStore::pageRows(PgConnection& db, protocol::ListMode mode, int64_t accountId, std::string_view uuid,
                       int64_t* viewer, int64_t offset, int count, int64_t* total,
                       const std::function<void(const PgResult&)>& take, bool* likedShown) {
    *total = 0;
    *likedShown = false;
    if (mode == protocol::ListMode::Own) {
        // One snapshot: the total and the rows see one state.
        ReadSnapshot snapshot(db);
        if (!snapshot.begun) return false;
        PgResult owned = db.run("own_total", "SELECT listed_uploads FROM device WHERE account_id = $1::bigint",
                                {accountId});
        if (!owned.ok()) return false;
        if (owned.rows() == 1) *total = owned.integer(0, 0);
        if (offset < *total && count > 0) {
            PgResult rows = db.run("own_rows",
                                    "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design WHERE "
                                    "hidden = 0 AND account_id = $1::bigint ORDER BY info_no DESC LIMIT $2::bigint "
                                    "OFFSET $3::bigint",
                                    {accountId, int64_t(count), offset});
            if (!rows.ok()) return false;
            take(rows);
        }
        return true;
    }

    const int m = int(mode);
    PgResult rows = db.run(m == kModeNewest ? "page_newest" : m == kModeLiked ? "page_liked" : "page_downloaded",
                           sharedPageSql(m),
                           {uuid.empty() ? PgParam(accountId) : PgParam::none(), offset, int64_t(count),
                            uuid.empty() ? PgParam::none() : PgParam(uuid)});
    if (!rows.ok() || rows.rows() < 1) return false;
    *total = rows.integer(0, 6);
    *likedShown = true;
    if (!uuid.empty()) {
        *viewer = rows.isNull(0, 8) ? 0 : rows.integer(0, 8);
        if (*viewer == 0) return true;
    }
    if (!rows.isNull(0, 0)) take(rows);
    return true;
}

const char* PgStore::sharedPageSql(int mode) {
    // One statement, in one snapshot of its own, so that an uncached page
    // costs the database one round trip. $1 the viewer's account, or null
    // and $4 the viewer's device identity; $2 the offset, $3 the count.
    //
    // The seek, one per level (pg_schema.cpp): the key with the most designs
    // above it not past the offset; within it, the super-block with the most
    // older designs of the key not past those older than the design at the
    // offset, and likewise the block within the super-block. Equal counts
    // belong to rows that lost their designs: the lowest key, the newest
    // super-block and block of them is the one that holds it. The sums are
    // bigint, as the counts they are compared with, so that each comparison
    // bounds its index's seek. `b` holds the key, the block, its designs of
    // the key (n) and how many of them are older than the one at the offset.
    static_assert(kPgRankBlockShift == 10 && kPgRankSuperShift == 6, "the statements below shift by 10 and 6");
    auto seek = [](const std::string& m) {
        return "WITH viewer AS (SELECT coalesce($1::bigint, (SELECT account_id FROM device WHERE uuid = $4::text)) "
               "AS account_id), k AS (SELECT p.sort_key, p.above, (SELECT sum(s.n)::bigint FROM rank_key s WHERE s.mode = " + m +
               " AND s.sort_key = p.sort_key) AS n FROM rank_key p WHERE p.mode = " + m +
               " AND p.stripe = 0 AND p.above <= $2::bigint ORDER BY p.above DESC, p.sort_key LIMIT 1), "
               "o AS (SELECT sort_key, n - 1 - ($2::bigint - above) AS older FROM k), "
               "s AS (SELECT o.sort_key, o.older - q.below AS older, q.super FROM o CROSS JOIN LATERAL (SELECT "
               "p.super, p.below FROM rank_super p WHERE p.mode = " + m +
               " AND p.sort_key = o.sort_key AND p.stripe = 0 AND p.below <= o.older ORDER BY p.below DESC, p.super "
               "DESC LIMIT 1) q), "
               "b AS (SELECT s.sort_key, s.older - q.below AS older, q.block, (SELECT sum(x.n)::bigint FROM "
               "rank_block x WHERE x.mode = " + m +
               " AND x.sort_key = s.sort_key AND x.block = q.block) AS n FROM s CROSS JOIN LATERAL (SELECT p.block, "
               "p.below FROM rank_block p WHERE p.mode = " + m +
               " AND p.sort_key = s.sort_key AND p.stripe = 0 AND p.block >> 6 = s.super AND p.below <= s.older ORDER "
               "BY p.below DESC, p.block DESC LIMIT 1) q), "
               "tot AS (SELECT coalesce(sum(n), 0)::bigint AS total FROM rank_key WHERE mode = 1 AND sort_key = 0), ";
    };
    const std::string columns = "info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels";
    // The page's rows with the total, whether the viewer liked each and the
    // viewer's account (null for an unknown device); one row of nothing but
    // those when the page is empty.
    auto answer = [&](const std::string& order) {
        return "SELECT p.info_no, p.good_cnt, p.dl_cnt, p.jitem_cnt, p.fields, p.jewels, tot.total, l.info_no IS NOT "
               "NULL, viewer.account_id FROM viewer CROSS JOIN tot LEFT JOIN page p ON true LEFT JOIN design_like l "
               "ON l.info_no = p.info_no AND l.account_id = viewer.account_id ORDER BY " + order;
    };
    // The design at the offset: a block whose every number is a listed
    // design has it at a number known outright; otherwise the designs of
    // the key before it in the block are stepped over in the index alone,
    // so that only the page's rows are read whole.
    static const std::string newest =
        seek("1") +
        "f AS (SELECT CASE WHEN b.n = 1024 THEN ((b.block + 1) << 10) - 1 - (b.n - 1 - b.older) ELSE (SELECT info_no "
        "FROM design WHERE hidden = 0 AND info_no <= ((b.block + 1) << 10) - 1 ORDER BY info_no DESC LIMIT 1 OFFSET "
        "b.n - 1 - b.older) END AS first FROM b), "
        "page AS (SELECT d.* FROM f CROSS JOIN LATERAL (SELECT " + columns +
        " FROM design WHERE hidden = 0 AND info_no <= f.first ORDER BY info_no DESC LIMIT $3::bigint) d) " +
        answer("p.info_no DESC");
    // Most liked and most downloaded: within the key from the design at the
    // offset, then on into the lower keys.
    auto ranked = [&](const std::string& m, const std::string& key) {
        const std::string order = key + " DESC, info_no DESC";
        return seek(m) +
               "f AS (SELECT b.sort_key, (SELECT info_no FROM design WHERE hidden = 0 AND " + key +
               " = b.sort_key AND info_no <= ((b.block + 1) << 10) - 1 ORDER BY " + order +
               " LIMIT 1 OFFSET b.n - 1 - b.older) AS first FROM b), "
               "page AS (SELECT * FROM ((SELECT d.* FROM f CROSS JOIN LATERAL (SELECT " + columns +
               " FROM design WHERE hidden = 0 AND " + key + " = f.sort_key AND info_no <= f.first ORDER BY " + order +
               " LIMIT $3::bigint) d) UNION ALL (SELECT d.* FROM f CROSS JOIN LATERAL (SELECT " + columns +
               " FROM design WHERE hidden = 0 AND " + key + " < f.sort_key ORDER BY " + order +
               " LIMIT $3::bigint) d)) u ORDER BY " + order + " LIMIT $3::bigint) " + answer("p." + key + " DESC, p.info_no DESC");
    };
    static const std::string liked = ranked("2", "good_cnt"), downloaded = ranked("3", "dl_cnt");
    return (mode == kModeNewest ? newest : mode == kModeLiked ? liked : downloaded).c_str();
}

ListingPage PgStore::listPage(protocol::ListMode mode, const Device& viewer, int64_t offset, int count) {
    ListingPage page;
    page.error = StoreError::Unavailable;
    if (offset < 0 || count < 0) return page;
    auto db = m_pool->borrow();
    if (!db) return page;
    bool likedShown = false;
    int64_t unused = 0;
    if (!pageRows(*db, mode, viewer.accountId, "", &unused, offset, count, &page.total,
                  [&](const PgResult& rows) { readDesigns(rows, &page.designs); }, &likedShown)) {
        return page;
    }
    page.error = StoreError::None;
    return page;
}

void PgStore::readListing(std::string_view uuid, protocol::ListMode mode, int64_t offset, int count,
                          ListingRead* out) {
    out->clear();
    out->error = StoreError::Unavailable;
    if (offset < 0 || count < 0 || count > 4) return;
    auto db = m_pool->borrow();
    if (!db) return;
    // The shared modes find the device in the page's own statement; a
    // device's own uploads need its account first (devices are never
    // deleted, so it may be read before the page's snapshot).
    const bool own = mode == protocol::ListMode::Own;
    if (own) {
        PgResult device = db->run("device_find", "SELECT account_id FROM device WHERE uuid = $1", {uuid});
        if (!device.ok()) return;
        if (device.rows() == 0) {
            out->error = StoreError::NotFound;
            return;
        }
        out->accountId = device.integer(0, 0);
    }
    bool likedShown = false;
    auto take = [&](const PgResult& rows) {
        for (int r = 0; r < rows.rows(); ++r) {
            const int64_t infoNo = rows.integer(r, 0);
            const auto jitemCnt = int32_t(rows.integer(r, 3));
            // Sized from their text first, so that a design whose text is
            // known is never decoded.
            const auto fieldsSize = rows.byteLength(r, 4), jewelsSize = rows.byteLength(r, 5);
            const bool fits = fieldsSize && jewelsSize && storedDesignFits(*fieldsSize, *jewelsSize, jitemCnt);
            if (fits && out->isKnown(infoNo)) {
                out->addKnown(infoNo, int32_t(rows.integer(r, 1)), int32_t(rows.integer(r, 2)), jitemCnt);
            } else {
                const size_t at = out->bytes.size();
                if (!fits || !rows.appendBytes(r, 4, &out->bytes) || !rows.appendBytes(r, 5, &out->bytes)) {
                    logWarning("database: design " + std::to_string(infoNo) +
                               " is stored damaged; left out of the page");
                    out->bytes.resize(at);
                    continue;
                }
                out->add(infoNo, int32_t(rows.integer(r, 1)), int32_t(rows.integer(r, 2)), jitemCnt, at, *fieldsSize);
            }
            if (likedShown) out->designs.back().liked = rows.text(r, 7) == "t";
        }
    };
    if (!pageRows(*db, mode, out->accountId, own ? std::string_view() : uuid, &out->accountId, offset, count,
                  &out->total, take, &likedShown)) {
        return;
    }
    if (out->accountId == 0) {
        out->error = StoreError::NotFound;
        return;
    }
    if (!likedShown && !out->designs.empty()) {
        std::vector<PgParam> params{out->accountId};
        for (size_t i = 0; i < 4; ++i) params.emplace_back(i < out->designs.size() ? out->designs[i].infoNo : int64_t(0));
        PgResult liked = db->run("liked_among", kLikedAmong, params);
        if (!liked.ok()) return;
        for (int r = 0; r < liked.rows(); ++r) {
            const int64_t infoNo = liked.integer(r, 0);
            for (ListedDesign& d : out->designs) d.liked = d.liked || d.infoNo == infoNo;
        }
    }
    out->error = StoreError::None;
}

ReactionResult PgStore::react(Reaction reaction, const Device& device, int64_t infoNo, std::string_view address,
                              int64_t now) {
    ReactionResult result;
    bool committed = write([&](PgConnection& db) {
        Steps steps(db);
        return reaction == Reaction::Report ? m_rules.reportOnce(steps, device, infoNo, address, now, &result)
                                            : m_rules.countOnce(steps, reaction, device, infoNo, address, now, &result);
    });
    if (!committed) return failedWith<ReactionResult>(StoreError::Unavailable);
    return result;
}

ReactionResult PgStore::like(const Device& device, int64_t infoNo, std::string_view address, int64_t now) {
    return react(Reaction::Like, device, infoNo, address, now);
}

ReactionResult PgStore::download(const Device& device, int64_t infoNo, int64_t now) {
    return react(Reaction::Download, device, infoNo, "", now);
}

ReactionResult PgStore::report(const Device& device, int64_t infoNo, std::string_view address, int64_t now) {
    return react(Reaction::Report, device, infoNo, address, now);
}

// Returns the liked numbers in rising order, not in the order asked. More than 4 numbers give
// nothing, the same answer as a database failure, so longer lists have to be split by the caller.
std::optional<std::vector<int64_t>> PgStore::likedAmong(const Device& device, std::span<const int64_t> infoNos) {
    if (infoNos.size() > 4) return std::nullopt;
    auto db = m_pool->borrow();
    if (!db) return std::nullopt;
    // Unused places hold 0, which no design has.
    std::vector<PgParam> params{device.accountId};
    for (size_t i = 0; i < 4; ++i) params.emplace_back(i < infoNos.size() ? infoNos[i] : int64_t(0));
    PgResult liked = db->run("liked_among", kLikedAmong, params);
    if (!liked.ok()) return std::nullopt;
    std::vector<int64_t> out;
    for (int r = 0; r < liked.rows(); ++r) out.push_back(liked.integer(r, 0));
    return out;
}

// An empty list means no likes, while nothing means that the database could not be read.
std::optional<std::vector<int64_t>> PgStore::likesOf(const Device& device) {
    auto db = m_pool->borrow();
    if (!db) return std::nullopt;
    PgResult liked = db->run("likes_of", "SELECT info_no FROM design_like WHERE account_id = $1::bigint ORDER BY info_no",
                             {device.accountId});
    if (!liked.ok()) return std::nullopt;
    std::vector<int64_t> out;
    for (int r = 0; r < liked.rows(); ++r) out.push_back(liked.integer(r, 0));
    return out;
}

} // namespace brastel::server
