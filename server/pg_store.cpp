// The PostgreSQL design store. Where the SQLite store has one writer, this
// one has many connections, possibly of many servers: a row lock on the
// design (or the device) comes first in every change, so once-per-device
// counts, the upload interval and the report threshold hold however the
// changes interleave.
#include "server/pg_store.h"

#include <openssl/rand.h>

#include <algorithm>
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

bool applyRankChanges(PgConnection& db, std::vector<RankChange> changes) {
    std::sort(changes.begin(), changes.end(), [](const RankChange& a, const RankChange& b) {
        return std::tie(a.mode, a.sortKey, a.infoNo) < std::tie(b.mode, b.sortKey, b.infoNo);
    });
    for (const RankChange& c : changes) {
        PgResult key = db.run("rank_key_bump",
                              "INSERT INTO rank_key (mode, sort_key, stripe, n) VALUES ($1::int, $2::bigint, "
                              "pg_backend_pid() % 16, $3::bigint) ON CONFLICT (mode, sort_key, stripe) DO UPDATE "
                              "SET n = rank_key.n + EXCLUDED.n",
                              {int64_t(c.mode), c.sortKey, c.delta});
        if (!key.ok()) return false;
    }
    for (const RankChange& c : changes) {
        PgResult block = db.run("rank_block_bump",
                                "INSERT INTO rank_block (mode, sort_key, block, stripe, n) VALUES ($1::int, "
                                "$2::bigint, $3::bigint, pg_backend_pid() % 16, $4::bigint) ON CONFLICT (mode, "
                                "sort_key, block, stripe) DO UPDATE SET n = rank_block.n + EXCLUDED.n",
                                {int64_t(c.mode), c.sortKey, c.infoNo >> kPgRankBlockShift, c.delta});
        if (!block.ok()) return false;
    }
    return true;
}

namespace {

// Listed designs of `mode` whose sort key is above `sortKey`.
std::optional<int64_t> countAbove(PgConnection& db, int mode, int64_t sortKey) {
    PgResult above = db.run("rank_above",
                            "SELECT coalesce(sum(n), 0) FROM rank_key WHERE mode = $1::int AND sort_key > $2::bigint",
                            {int64_t(mode), sortKey});
    if (!above.ok()) return std::nullopt;
    return above.integer(0, 0);
}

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
    ~ReadSnapshot() {
        if (begun) db.command("COMMIT");
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    PgConnection& db;
    const bool begun;
};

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

bool PgStore::pageRows(PgConnection& db, protocol::ListMode mode, int64_t accountId, int64_t offset, int count,
                       int64_t* total, const std::function<void(const PgResult&)>& take) {
    *total = 0;
    if (mode == protocol::ListMode::Own) {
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
    PgResult listed = db.run("shared_total", "SELECT coalesce(sum(n), 0) FROM rank_key WHERE mode = 1 AND sort_key = 0");
    if (!listed.ok()) return false;
    *total = listed.integer(0, 0);
    if (offset >= *total || count == 0) return true;
    // The sort key holding the design at `offset`: there are few distinct
    // counts, and they are read in one go.
    PgResult keys = db.run("rank_keys", "SELECT sort_key, sum(n) FROM rank_key WHERE mode = $1::int "
                                         "GROUP BY sort_key HAVING sum(n) > 0 ORDER BY sort_key DESC",
                            {int64_t(m)});
    if (!keys.ok()) return false;
    int64_t before = 0, sortKey = -1;
    for (int r = 0; r < keys.rows(); ++r) {
        int64_t n = keys.integer(r, 1);
        if (before + n > offset) {
            sortKey = keys.integer(r, 0);
            break;
        }
        before += n;
    }
    if (sortKey < 0) return true;
    // Then the block within it, by a running sum over that key's blocks.
    PgResult block = db.run("rank_block_at",
                             "SELECT block, before FROM (SELECT block, n, sum(n) OVER (ORDER BY block DESC) - n AS "
                             "before FROM (SELECT block, sum(n) AS n FROM rank_block WHERE mode = $1::int AND "
                             "sort_key = $2::bigint GROUP BY block) b) t WHERE before + n > $3::bigint ORDER BY block "
                             "DESC LIMIT 1",
                             {int64_t(m), sortKey, offset - before});
    if (!block.ok() || block.rows() != 1) return false;
    const int64_t lastInBlock = ((block.integer(0, 0) + 1) << kPgRankBlockShift) - 1;
    const int64_t skip = offset - before - block.integer(0, 1);
    if (m == kModeNewest) {
        PgResult rows = db.run("newest_rows",
                                "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design WHERE hidden "
                                "= 0 AND info_no <= $1::bigint ORDER BY info_no DESC LIMIT $2::bigint OFFSET "
                                "$3::bigint",
                                {lastInBlock, int64_t(count), skip});
        if (!rows.ok()) return false;
        take(rows);
    } else {
        const bool liked = m == kModeLiked;
        PgResult within = db.run(
            liked ? "liked_within" : "downloaded_within",
            liked ? "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design WHERE hidden = 0 AND "
                    "good_cnt = $1::bigint AND info_no <= $2::bigint ORDER BY info_no DESC LIMIT $3::bigint OFFSET "
                    "$4::bigint"
                  : "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design WHERE hidden = 0 AND "
                    "dl_cnt = $1::bigint AND info_no <= $2::bigint ORDER BY info_no DESC LIMIT $3::bigint OFFSET "
                    "$4::bigint",
            {sortKey, lastInBlock, int64_t(count), skip});
        if (!within.ok()) return false;
        take(within);
        if (within.rows() < count) {
            PgResult below = db.run(
                liked ? "liked_below" : "downloaded_below",
                liked ? "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design WHERE hidden = 0 AND "
                        "good_cnt < $1::bigint ORDER BY good_cnt DESC, info_no DESC LIMIT $2::bigint"
                      : "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design WHERE hidden = 0 AND "
                        "dl_cnt < $1::bigint ORDER BY dl_cnt DESC, info_no DESC LIMIT $2::bigint",
                {sortKey, int64_t(count - within.rows())});
            if (!below.ok()) return false;
            take(below);
        }
    }
    return true;
}


ListingPage PgStore::listPage(protocol::ListMode mode, const Device& viewer, int64_t offset, int count) {
    ListingPage page;
    page.error = StoreError::Unavailable;
    if (offset < 0 || count < 0) return page;
    auto db = m_pool->borrow();
    if (!db) return page;
    // One snapshot: the total, the walk and the rows see one state.
    ReadSnapshot snapshot(*db);
    if (!snapshot.begun) return page;
    if (!pageRows(*db, mode, viewer.accountId, offset, count, &page.total,
                  [&](const PgResult& rows) { readDesigns(rows, &page.designs); })) {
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
    ReadSnapshot snapshot(*db);
    if (!snapshot.begun) return;
    PgResult device = db->run("device_find", "SELECT account_id FROM device WHERE uuid = $1", {uuid});
    if (!device.ok()) return;
    if (device.rows() == 0) {
        out->error = StoreError::NotFound;
        return;
    }
    out->accountId = device.integer(0, 0);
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
                continue;
            }
            const size_t at = out->bytes.size();
            if (!fits || !rows.appendBytes(r, 4, &out->bytes) || !rows.appendBytes(r, 5, &out->bytes)) {
                logWarning("database: design " + std::to_string(infoNo) + " is stored damaged; left out of the page");
                out->bytes.resize(at);
                continue;
            }
            out->add(infoNo, int32_t(rows.integer(r, 1)), int32_t(rows.integer(r, 2)), jitemCnt, at, *fieldsSize);
        }
    };
    if (!pageRows(*db, mode, out->accountId, offset, count, &out->total, take)) return;
    if (!out->designs.empty()) {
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
