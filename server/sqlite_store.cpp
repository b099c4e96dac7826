// The SQLite design store: devices, designs, likes, downloads and reports,
// and the walk over the ranking tables (sqlite_schema.h) that finds a page.
#include "server/sqlite_store.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/log.h"
#include "server/design_blob.h"
#include "server/sqlite_schema.h"
#include "server/sqlite_vfs.h"
#include "server/store_rules.h"

namespace brastel::server {

namespace {

// The ids exist for the per-thread connection lists in connection(). An entry there can outlive
// its store, and a new store may even get the same address, but its id differs, so a stale entry
// is not matched.
std::atomic<uint64_t> g_nextStoreId{1};

// Appends the first column of every row; false if the statement failed.
bool collectIds(SqliteStatement& rows, std::vector<int64_t>* out) {
    // Rows read before a failure stay in `out`, so a caller that gets false has to drop the list,
    // as likedAmong() and likesOf() do.
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW) out->push_back(rows.columnInt(0));
    return rc == SQLITE_DONE;
}

// Which of four designs (0 for an unused place: no design has it) a device
// liked. Four point lookups rather than IN (...), which builds a temporary
// table on every run.
constexpr const char* kLikedAmong =
    "SELECT info_no FROM design_like WHERE info_no = ?2 AND account_id = ?1 UNION ALL "
    "SELECT info_no FROM design_like WHERE info_no = ?3 AND account_id = ?1 UNION ALL "
    "SELECT info_no FROM design_like WHERE info_no = ?4 AND account_id = ?1 UNION ALL "
    "SELECT info_no FROM design_like WHERE info_no = ?5 AND account_id = ?1";

// The account is parameter 1 of kLikedAmong, and the four numbers take parameters 2 to 5 in array
// order. Changing the number of places means changing the statement, this array and the limits of
// 4 in readListing() and likedAmong().
void bindLikedAmong(SqliteStatement& liked, int64_t accountId, const std::array<int64_t, 4>& infoNos) {
    liked.bind(1, accountId);
    for (size_t i = 0; i < infoNos.size(); ++i) liked.bind(int(i) + 2, infoNos[i]);
}

} // namespace

std::string_view to_string(StoreError error) {
    switch (error) {
    case StoreError::None: return "no error";
    case StoreError::NotFound: return "not found";
    case StoreError::TooSoon: return "too soon after the last upload";
    case StoreError::Conflict: return "already exists";
    case StoreError::Unavailable: return "the database is unavailable";
    case StoreError::RateLimited: return "too many requests from this address";
    }
    // Reached only with a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new error is left without a text.
    return "unknown store error";
}

SqliteStore::SqliteStore(std::string path, StoreLimits limits)
    : m_path(std::move(path)), m_rules(limits), m_id(g_nextStoreId++) {}

SqliteStore::~SqliteStore() = default;

// Opens the calling thread's connection and migrates the schema through it before handing out the
// store, so every later statement finds its tables. The writer is not started here but at the
// first change. On failure it returns null with a message in `error`.
std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, const StoreLimits& limits,
                                               std::string* error) {
    // SQLite's allocation statistics take one process-wide mutex on every
    // allocation, which serialises all worker threads under load; nothing
    // here reads them. Must run before SQLite initialises; later it is a
    // harmless no-op.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, limits));
    SqliteConnection* db = store->connection();
    if (!db) {
        *error = "cannot open the database " + path;
        return nullptr;
    }
    if (!migrateSchema(*db, error)) return nullptr;
    return store;
}

namespace {

// The read a listing left open on this thread (see ListingRead::holdRead):
// its store and connection, and the store's changesSeen when it began.
struct HeldRead {
    uint64_t storeId = 0;
    SqliteConnection* db = nullptr;
    uint64_t changes = 0;
};
thread_local HeldRead t_held;

void endHeld() {
    // Only a read still open is ended: a failed statement may have ended it.
    if (t_held.db && !sqlite3_get_autocommit(t_held.db->handle()) && !t_held.db->prepare("COMMIT").run()) {
        // The read stays open and keeps its snapshot from being folded back
        // into the file until the connection's next transaction ends it.
        logWarning("database: a listing's held read could not be ended: " + t_held.db->lastError());
    }
    t_held = HeldRead{};
}

} // namespace

SqliteConnection* SqliteStore::connection() {
    SqliteConnection* db = threadConnection();
    if (db && t_held.db == db && t_held.storeId == m_id) endHeld();
    return db;
}

void SqliteStore::endHeldRead() {
    if (t_held.storeId == m_id) endHeld();
}

bool SqliteStore::readWouldHaveWaited() {
    if (!MemoryOnlyVfs::wouldWaitSeen()) return false;
    MemoryOnlyVfs::clearWouldWait();
    // The failed read may have left its transaction open.
    endHeldRead();
    return true;
}

uint64_t SqliteStore::changesSeen() const {
    const SqliteWriter* w = m_started.load(std::memory_order_acquire);
    return w ? w->changesSeen() : 0;
}

bool SqliteStore::holdRead(SqliteConnection& db) {
    // Read before the read begins, so that a change committed meanwhile
    // makes the next listing begin again rather than be missed.
    const uint64_t changes = changesSeen();
    if (t_held.storeId == m_id && t_held.db == &db && t_held.changes == changes &&
        !sqlite3_get_autocommit(db.handle())) {
        return true;
    }
    if (t_held.storeId == m_id) endHeld();
    if (!db.prepare("BEGIN").run()) return false;
    t_held = HeldRead{m_id, &db, changes};
    return true;
}

SqliteConnection* SqliteStore::threadConnection() {
    // The writer's thread reads only between groups (after a group's
    // completions), through its own connection: that one's cache already
    // holds what the group wrote, where any other connection would start
    // again from the file after the change.
    if (SqliteWriter* w = SqliteWriter::runningHere(); w && w == m_started.load(std::memory_order_acquire)) {
        return &w->connection();
    }
    // One connection per thread and store: SQLite connections must not be
    // shared between threads that use them at once.
    // On a thread that must not wait, reads come only from what the kernel
    // holds in memory; one that would need the disk fails and is told. A
    // thread marked after it first read (the one that opened the store and
    // then runs a loop) gets a connection of that kind afresh.
    struct Cached {
        uint64_t storeId;
        bool memoryOnly;
        SqliteConnection* connection;
    };
    thread_local std::vector<Cached> t_connections;
    const bool memoryOnly = ThreadMustNotWait::here();
    for (const Cached& c : t_connections) {
        if (c.storeId == m_id && c.memoryOnly == memoryOnly) return c.connection;
    }
    auto db = std::make_unique<SqliteConnection>();
    std::string error;
    const char* vfs = memoryOnly ? MemoryOnlyVfs::instance().name() : nullptr;
    if (!db->open(m_path, 5000, &error, vfs)) {
        logWarning(error);
        return nullptr;
    }
    SqliteConnection* raw = db.get();
    {
        std::lock_guard lock(m_mutex);
        m_connections.push_back(std::move(db));
    }
    t_connections.push_back({m_id, memoryOnly, raw});
    return raw;
}

// Tells an unknown uuid (SQLITE_DONE, NotFound) from a statement that failed (Unavailable), so
// that a database fault is not taken for an unregistered device.
std::optional<Device> SqliteStore::findDevice(std::string_view uuid, StoreError* error) {
    SqliteConnection* db = connection();
    if (!db) {
        *error = StoreError::Unavailable;
        return std::nullopt;
    }
    auto stmt = db->prepare("SELECT account_id FROM device WHERE uuid = ?1");
    int rc = stmt.bind(1, uuid).step();
    if (rc == SQLITE_ROW) {
        *error = StoreError::None;
        return Device{stmt.columnInt(0)};
    }
    *error = rc == SQLITE_DONE ? StoreError::NotFound : StoreError::Unavailable;
    return std::nullopt;
}

SqliteWriter* SqliteStore::writer() {
    std::call_once(m_writerStarted, [this] {
        std::string error;
        SqliteWriter::GroupHooks hooks;
        hooks.changeEnded = [this](bool kept) { m_rank.endChange(kept); };
        hooks.beforeCommit = [this](SqliteConnection& db) { return m_rank.flush(db); };
        hooks.groupLost = [this] { m_rank.discard(); };
        m_writer = SqliteWriter::start(m_path, &error, std::move(hooks));
        if (!m_writer) logWarning(error);
        m_started.store(m_writer.get(), std::memory_order_release);
    });
    return m_writer.get();
}

bool SqliteStore::afterGroup(std::function<void()> fn) {
    SqliteWriter* w = m_started.load(std::memory_order_acquire);
    return w && w->afterThisGroup(std::move(fn));
}

bool SqliteStore::write(const SqliteWriter::Work& work) {
    const auto deadline = RequestDeadline::current();
    if (RequestDeadline::Clock::now() >= deadline) return false;
    SqliteWriter* w = writer();
    return w && w->run(work, deadline);
}

// The count of designs above a sort key is also the zero-based offset where the designs at or
// below it begin. With likes 5, 3, 3, 1, key 3 gives 1 and key 2 gives 3, the two ends of the run
// of 3s. Pending counts are added because earlier changes of the same group are not in the tables
// yet, so this belongs inside a write.
std::optional<int64_t> SqliteStore::positionAfter(SqliteConnection& db, int mode, int64_t sortKey) {
    auto written = countAbove(db, mode, sortKey);
    if (!written) return std::nullopt;
    return *written + m_rank.pendingAbove(mode, sortKey);
}

uint64_t SqliteStore::changesFromElsewhere() const {
    // Before the first change there is no writer watching, and nothing in
    // memory that another process could have made stale through it.
    const SqliteWriter* w = m_started.load(std::memory_order_acquire);
    return w ? w->changesFromElsewhere() : 0;
}

// The statements of the store's changes (store_rules.h), on the writer's
// connection within the change's transaction.
class SqliteStore::Steps final : public ChangeSteps {
public:
    Steps(SqliteStore& store, SqliteConnection& db) : m_store(store), m_db(db) {}

    bool design(int64_t infoNo, std::optional<DesignRow>* found) override {
        auto row = m_db.prepare("SELECT good_cnt, dl_cnt, account_id, moderation, hidden FROM design WHERE info_no = ?1");
        int rc = row.bind(1, infoNo).step();
        found->reset();
        if (rc == SQLITE_ROW) {
            *found = DesignRow{row.columnInt(0), row.columnInt(1), row.columnInt(2), row.columnInt(3),
                                 row.columnInt(4) != 0};
        }
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }
    bool lastUpload(const Device& device, bool* found, std::optional<int64_t>* last) override {
        auto row = m_db.prepare("SELECT last_upload FROM device WHERE account_id = ?1");
        int rc = row.bind(1, device.accountId).step();
        *found = rc == SQLITE_ROW;
        last->reset();
        if (*found && !row.columnIsNull(0)) *last = row.columnInt(0);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }
    bool countUse(std::string_view address, AddressAction action, int64_t period, int limit, bool* allowed) override {
        auto used = m_db.prepare("SELECT n FROM address_use WHERE address = ?1 AND action = ?2 AND period = ?3");
        int rc = used.bind(1, address).bind(2, int64_t(action)).bind(3, period).step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
        *allowed = rc == SQLITE_DONE || used.columnInt(0) < limit;
        if (!*allowed) return true;
        auto count = m_db.prepare("INSERT INTO address_use (address, action, period, n) VALUES (?1, ?2, ?3, 1) "
                                  "ON CONFLICT (address, action, period) DO UPDATE SET n = n + 1");
        return count.bind(1, address).bind(2, int64_t(action)).bind(3, period).run();
    }
    bool dropUsesBefore(int64_t period) override {
        return m_db.prepare("DELETE FROM address_use WHERE period < ?1").bind(1, period).run();
    }
    bool mark(Reaction reaction, int64_t infoNo, const Device& device, int64_t now, bool* fresh) override {
        auto mark = m_db.prepare(
            reaction == Reaction::Like       ? "INSERT INTO design_like (info_no, account_id, created) VALUES (?1, ?2, ?3) "
                                               "ON CONFLICT DO NOTHING"
            : reaction == Reaction::Download ? "INSERT INTO design_download (info_no, account_id, created) VALUES (?1, "
                                               "?2, ?3) ON CONFLICT DO NOTHING"
                                             : "INSERT INTO design_report (info_no, account_id, created) VALUES (?1, ?2, "
                                               "?3) ON CONFLICT DO NOTHING");
        if (!mark.bind(1, infoNo).bind(2, device.accountId).bind(3, now).run()) return false;
        *fresh = m_db.changes() != 0;
        return true;
    }
    bool raise(Reaction reaction, int64_t infoNo) override {
        auto raise = m_db.prepare(reaction == Reaction::Like
                                      ? "UPDATE design SET good_cnt = good_cnt + 1 WHERE info_no = ?1"
                                      : "UPDATE design SET dl_cnt = dl_cnt + 1 WHERE info_no = ?1");
        return raise.bind(1, infoNo).run();
    }
    bool moveUp(Reaction reaction, int64_t infoNo, int64_t oldCount, MovedRange* moved) override {
        const int mode = reaction == Reaction::Like ? kModeLiked : kModeDownloaded;
        // The design leaves its count's run for the next one up: designs
        // from the start of that run to the end of its own shift.
        auto from = m_store.positionAfter(m_db, mode, oldCount + 1), to = m_store.positionAfter(m_db, mode, oldCount - 1);
        if (!from || !to) return false;
        *moved = {*from, *to};
        m_store.m_rank.add(mode, oldCount, infoNo, -1);
        m_store.m_rank.add(mode, oldCount + 1, infoNo, 1);
        return true;
    }
    bool tally(int64_t infoNo, ReportTally* tally) override {
        auto counts = m_db.prepare("SELECT count(*), count(DISTINCT coalesce(d.reg_address, 'device ' || "
                                   "d.account_id)) FROM design_report r JOIN device d ON d.account_id = "
                                   "r.account_id WHERE r.info_no = ?1");
        if (counts.bind(1, infoNo).step() != SQLITE_ROW) return false;
        *tally = ReportTally{counts.columnInt(0), counts.columnInt(1)};
        return true;
    }
    bool setReported(int64_t infoNo, int64_t reports, bool hidden, int64_t moderation) override {
        auto update = m_db.prepare("UPDATE design SET report_cnt = ?2, hidden = ?3, moderation = ?4 "
                                   "WHERE info_no = ?1");
        return update.bind(1, infoNo).bind(2, reports).bind(3, int64_t(hidden ? 1 : 0)).bind(4, moderation).run();
    }
    bool unlist(int64_t infoNo, const DesignRow& design) override {
        return m_store.moveListed(m_db, infoNo, design.goodCnt, design.dlCnt, design.owner, -1);
    }

private:
    SqliteStore& m_store;
    SqliteConnection& m_db;
};

std::optional<Device> SqliteStore::addDevice(std::string_view uuid, std::string_view osInfo, std::string_view os,
                                             std::string_view address, int64_t now, StoreError* error) {
    StoreError outcome = StoreError::Unavailable;
    int64_t accountId = 0;
    bool committed = write([&](SqliteConnection& db) {
        Steps steps(*this, db);
        bool allowed = true;
        if (!m_rules.mayRegister(steps, address, now, &allowed)) return false;
        if (!allowed) {
            outcome = StoreError::RateLimited;
            return true;
        }
        auto stmt = db.prepare("INSERT INTO device (uuid, os_info, os, created, reg_address) "
                               "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (uuid) DO NOTHING");
        stmt.bind(1, uuid).bind(2, osInfo).bind(3, os).bind(4, now);
        if (!address.empty()) stmt.bind(5, address);
        if (!stmt.run()) return false;
        if (db.changes() == 0) {
            outcome = StoreError::Conflict;
            return true;
        }
        outcome = StoreError::None;
        accountId = db.lastInsertId();
        return true;
    });
    *error = committed ? outcome : StoreError::Unavailable;
    if (*error != StoreError::None) return std::nullopt;
    return Device{accountId};
}

// Everything an upload needs, held by value. The asynchronous path runs after its caller has
// returned, when the string_view and the design passed in may be gone. The work also leaves its
// result here for the completion to read.
struct SqliteStore::PendingUpload {
    Device device;
    std::string address;
    int64_t now = 0;
    int64_t jewelCount = 0;
    std::vector<unsigned char> fields, jewels;
    UploadResult result;
};

bool SqliteStore::insertDesign(SqliteConnection& db, PendingUpload& up) {
    UploadResult& result = up.result;
    Steps steps(*this, db);
    if (!m_rules.mayUpload(steps, up.device, up.address, up.now, &result)) return false;
    if (result.error != StoreError::None) return true;
    auto likedFrom = positionAfter(db, kModeLiked, 0), downloadedFrom = positionAfter(db, kModeDownloaded, 0);
    if (!likedFrom || !downloadedFrom) return false;
    auto insert = db.prepare("INSERT INTO design (account_id, uploaded, jitem_cnt, fields, jewels) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert.bind(1, up.device.accountId)
             .bind(2, up.now)
             .bind(3, up.jewelCount)
             .bindBlob(4, up.fields)
             .bindBlob(5, up.jewels)
             .run()) {
        return false;
    }
    int64_t infoNo = db.lastInsertId();
    auto owner = db.prepare("UPDATE device SET last_upload = ?2, listed_uploads = listed_uploads + 1 "
                            "WHERE account_id = ?1");
    if (!owner.bind(1, up.device.accountId).bind(2, up.now).run()) return false;
    for (int mode : {kModeNewest, kModeLiked, kModeDownloaded}) m_rank.add(mode, 0, infoNo, 1);
    result.infoNo = infoNo;
    result.likedShift = {*likedFrom, kListingEnd};
    result.downloadedShift = {*downloadedFrom, kListingEnd};
    return true;
}

// Copies the arguments and encodes the design before the work is handed to the writer, so the
// encoding does not lengthen the write transaction.
std::shared_ptr<SqliteStore::PendingUpload> SqliteStore::pendingUpload(const Device& device,
                                                                      const saveItemInfo& design,
                                                                      std::string_view address, int64_t now) {
    auto up = std::make_shared<SqliteStore::PendingUpload>();
    up->device = device;
    up->address = std::string(address);
    up->now = now;
    up->jewelCount = int64_t(design.jewels().size());
    up->fields = encodeFields(design);
    up->jewels = encodeJewels(design);
    return up;
}

UploadResult SqliteStore::addDesign(const Device& device, const saveItemInfo& design, std::string_view address,
                                    int64_t now) {
    auto up = pendingUpload(device, design, address, now);
    if (!write([&](SqliteConnection& db) { return insertDesign(db, *up); })) {
        return failedWith<UploadResult>(StoreError::Unavailable);
    }
    return up->result;
}

void SqliteStore::addDesignAsync(const Device& device, const saveItemInfo& design, std::string_view address,
                                 int64_t now, std::function<void(UploadResult)> done) {
    SqliteWriter* w = writer();
    if (!w) return done(failedWith<UploadResult>(StoreError::Unavailable));
    auto up = pendingUpload(device, design, address, now);
    w->submit([this, up](SqliteConnection& db) { return insertDesign(db, *up); },
              [up, done = std::move(done)](bool ok) {
                  done(ok ? up->result : failedWith<UploadResult>(StoreError::Unavailable));
              },
              RequestDeadline::current());
}

// The number of designs a listing holds. Every mode but Own lists the same designs, so the single
// newest-first key row serves them all. That row is dropped when its count reaches zero, which is
// why a missing row means 0 and not an error.
std::optional<int64_t> SqliteStore::modeTotal(SqliteConnection& db, protocol::ListMode mode, int64_t accountId) {
    auto counted = mode == protocol::ListMode::Own
                       ? db.prepare("SELECT listed_uploads FROM device WHERE account_id = ?1")
                       : db.prepare("SELECT n FROM rank_key WHERE mode = 1 AND sort_key = 0");
    if (mode == protocol::ListMode::Own) counted.bind(1, accountId);
    int rc = counted.step();
    if (rc == SQLITE_ROW) return counted.columnInt(0);
    if (rc == SQLITE_DONE) return 0;
    return std::nullopt;
}

bool SqliteStore::pageRows(SqliteConnection& db, protocol::ListMode mode, int64_t accountId, int64_t offset, int count,
                           int64_t total, const std::function<void(SqliteStatement&)>& take) {
    auto collect = [&](SqliteStatement& rows, int64_t* got) {
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            take(rows);
            ++*got;
        }
        return rc == SQLITE_DONE;
    };
    int64_t got = 0;
    if (offset >= total || count == 0) return true;
    if (mode == protocol::ListMode::Own) {
        auto rows = db.prepare("SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                               "WHERE hidden = 0 AND account_id = ?1 ORDER BY info_no DESC LIMIT ?2 OFFSET ?3");
        rows.bind(1, accountId).bind(2, count).bind(3, offset);
        return collect(rows, &got);
    }
    const int m = int(mode);
    if (offset < (int64_t(1) << kRankFineShift)) {
        // Near the top the index is stepped from its start: past fewer
        // entries than the walk below steps within its last run, and
        // without its statements (the first pages are the most read, and
        // after a change every level of the walk would be read afresh).
        const char* top = m == kModeNewest ? "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                                             "WHERE hidden = 0 ORDER BY info_no DESC LIMIT ?1 OFFSET ?2"
                          : m == kModeLiked
                              ? "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                                "WHERE hidden = 0 ORDER BY good_cnt DESC, info_no DESC LIMIT ?1 OFFSET ?2"
                              : "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                                "WHERE hidden = 0 ORDER BY dl_cnt DESC, info_no DESC LIMIT ?1 OFFSET ?2";
        auto rows = db.prepare(top);
        rows.bind(1, count).bind(2, offset);
        return collect(rows, &got);
    }
    // Walk the counts down the mode's order, level by level, to the
    // block holding the design at `offset` (newest first seeks it, below):
    // each walk returns the entry where the running count passes it.
    int64_t before = 0, sortKey = 0, found = 0; // found: the count of the entry returned
    auto walk = [&](SqliteStatement& counts) -> std::optional<int64_t> {
        while (counts.step() == SQLITE_ROW) {
            int64_t n = counts.columnInt(1);
            if (before + n > offset) {
                found = n;
                return counts.columnInt(0);
            }
            before += n;
        }
        return std::nullopt;
    };
    // Newest first, the page from the design `skip` entries past the
    // number `last` down. A block or run whose every number is a listed
    // design has the one at `offset` at a number known outright (skip 0).
    auto newestFrom = [&](int64_t last, int64_t skip) {
        auto rows = db.prepare("SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                               "WHERE hidden = 0 AND info_no <= ?1 ORDER BY info_no DESC LIMIT ?2 OFFSET ?3");
        rows.bind(1, last).bind(2, count).bind(3, skip);
        return collect(rows, &got);
    };
    std::optional<int64_t> block, fine;
    if (m == kModeNewest) {
        // Newest first has one sort key, 0, holding every listed design,
        // and each of its blocks knows how many listed designs are older:
        // the design at `offset` has total - 1 - offset older ones, and
        // its block is the one with the most older designs not past that.
        auto located = db.prepare("SELECT block, n, below FROM rank_block WHERE mode = 1 AND sort_key = 0 "
                                  "AND below <= ?1 ORDER BY below DESC LIMIT 1");
        int rc = located.bind(1, total - 1 - offset).step();
        if (rc == SQLITE_ROW) {
            block = located.columnInt(0);
            found = located.columnInt(1);
            before = total - located.columnInt(2) - found;
        } else if (rc != SQLITE_DONE) {
            return false;
        }
        constexpr int64_t kBlockNumbers = int64_t(1) << kRankBlockShift;
        if (block && found == kBlockNumbers) return newestFrom((*block + 1) * kBlockNumbers - 1 - (offset - before), 0);
    } else {
        // One seek per level: the key is the one with the most designs
        // above it not past `offset`; within it, the super-block with the
        // most older designs of the key not past those older than the
        // design at `offset`, and likewise the block within the
        // super-block. Each step adds the designs of the newer ones.
        auto keyRow = db.prepare("SELECT sort_key, n, above FROM rank_key WHERE mode = ?1 AND above <= ?2 "
                                 "ORDER BY above DESC LIMIT 1");
        int rc = keyRow.bind(1, m).bind(2, offset).step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE;
        sortKey = keyRow.columnInt(0);
        const int64_t inKey = keyRow.columnInt(1);
        before = keyRow.columnInt(2);
        auto superRow = db.prepare("SELECT super, n, below FROM rank_super WHERE mode = ?1 AND sort_key = ?2 "
                                   "AND below <= ?3 ORDER BY below DESC LIMIT 1");
        rc = superRow.bind(1, m).bind(2, sortKey).bind(3, inKey - 1 - (offset - before)).step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE;
        static_assert(kRankSuperShift == 6, "the statement below shifts by 6");
        const int64_t super = superRow.columnInt(0), inSuper = superRow.columnInt(1);
        before += inKey - superRow.columnInt(2) - inSuper;
        // The mode named outright (see bumpRankRow).
        auto blockRow = db.prepare(m == kModeLiked ? "SELECT block, n, below FROM rank_block WHERE mode = 2 AND "
                                                     "sort_key = ?2 AND block >> 6 = ?3 AND below <= ?4 "
                                                     "ORDER BY below DESC LIMIT 1"
                                                   : "SELECT block, n, below FROM rank_block WHERE mode = 3 AND "
                                                     "sort_key = ?2 AND block >> 6 = ?3 AND below <= ?4 "
                                                     "ORDER BY below DESC LIMIT 1");
        rc = blockRow.bind(2, sortKey).bind(3, super).bind(4, inSuper - 1 - (offset - before)).step();
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE;
        block = blockRow.columnInt(0);
        found = blockRow.columnInt(1);
        before += inSuper - blockRow.columnInt(2) - found;
    }
    // A block holding no more of the key's designs than a run has numbers
    // is stepped through in the index as it stands: its runs' counts would
    // spare no entries and cost a statement (most liked and most downloaded
    // spread a key over many blocks, often one design or a few in each).
    constexpr int64_t kFineNumbers = int64_t(1) << kRankFineShift;
    std::optional<int64_t> last; // the highest number of the run or block holding the page's first design
    if (block && found <= kFineNumbers) {
        last = ((*block + 1) << kRankBlockShift) - 1;
    } else if (block) {
        auto fines = db.prepare("SELECT fine, n FROM rank_fine WHERE mode = ?1 AND sort_key = ?2 "
                                 "AND fine BETWEEN ?3 AND ?4 ORDER BY fine DESC");
        constexpr int kFinesPerBlock = kRankBlockShift - kRankFineShift;
        fines.bind(1, m)
            .bind(2, sortKey)
            .bind(3, *block << kFinesPerBlock)
            .bind(4, ((*block + 1) << kFinesPerBlock) - 1);
        fine = walk(fines);
        if (fine) last = ((*fine + 1) << kRankFineShift) - 1;
    }
    if (last) {
        // A seek to the end of the run (or the block) holding the page's
        // first design, then at most 32 index entries stepped past (the
        // offset skips them before any row is read).
        const int64_t lastInFine = *last;
        const int64_t skip = offset - before;
        if (m == kModeNewest) {
            const bool full = fine && found == kFineNumbers;
            if (!(full ? newestFrom(lastInFine - skip, 0) : newestFrom(lastInFine, skip))) return false;
        } else {
            // Within the sort key first, then on into the lower keys.
            // The run holds the design at `offset`, so the skipped
            // entries all lie within the key.
            const char* within =
                m == kModeLiked ? "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                                  "WHERE hidden = 0 AND good_cnt = ?1 AND info_no <= ?2 ORDER BY info_no DESC "
                                  "LIMIT ?3 OFFSET ?4"
                                : "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                                  "WHERE hidden = 0 AND dl_cnt = ?1 AND info_no <= ?2 ORDER BY info_no DESC "
                                  "LIMIT ?3 OFFSET ?4";
            const char* below = m == kModeLiked
                                    ? "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                                      "WHERE hidden = 0 AND good_cnt < ?1 ORDER BY good_cnt DESC, info_no DESC "
                                      "LIMIT ?2"
                                    : "SELECT info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels FROM design "
                                      "WHERE hidden = 0 AND dl_cnt < ?1 ORDER BY dl_cnt DESC, info_no DESC "
                                      "LIMIT ?2";
            {
                auto rows = db.prepare(within);
                rows.bind(1, sortKey).bind(2, lastInFine).bind(3, count).bind(4, skip);
                if (!collect(rows, &got)) return false;
            }
            if (got < count) {
                auto rows = db.prepare(below);
                rows.bind(1, sortKey).bind(2, count - got);
                if (!collect(rows, &got)) return false;
            }
        }
    }
    return true;
}

ListingPage SqliteStore::listPage(protocol::ListMode mode, const Device& viewer, int64_t offset, int count) {
    ListingPage page;
    page.error = StoreError::Unavailable;
    SqliteConnection* db = connection();
    if (!db || offset < 0 || count < 0) return page;
    // One read transaction: the total, the walk and the rows see one state.
    SqliteTransaction txn(*db, SqliteTransaction::Kind::Read);
    if (!txn.begun()) return page;
    auto take = [&](SqliteStatement& row) {
        saveItemInfo design;
        design.infoNo = row.columnInt(0);
        design.goodCnt = int32_t(row.columnInt(1));
        design.dlcnt = int32_t(row.columnInt(2));
        if (!decodeDesign(row.columnBlob(4), row.columnBlob(5), int32_t(row.columnInt(3)), &design)) {
            logWarning("database: design " + std::to_string(design.infoNo) + " is stored damaged; left out of the page");
            return;
        }
        page.designs.push_back(std::move(design));
    };
    auto total = modeTotal(*db, mode, viewer.accountId);
    if (!total) return page;
    page.total = *total;
    if (!pageRows(*db, mode, viewer.accountId, offset, count, page.total, take)) return page;
    // Ending a read commits nothing: what it read stands either way, and a
    // read left open is rolled back (or its failure logged) by txn.
    (void)txn.commit();
    page.error = StoreError::None;
    return page;
}

void SqliteStore::readListing(std::string_view uuid, protocol::ListMode mode, int64_t offset, int count,
                              ListingRead* out) {
    out->clear();
    out->error = StoreError::Unavailable;
    const bool hold = out->holdRead && !SqliteWriter::runningHere();
    SqliteConnection* db = hold ? threadConnection() : connection();
    if (!db || offset < 0 || count < 0 || count > 4) return;
    std::optional<SqliteTransaction> txn;
    if (hold) {
        if (!holdRead(*db)) return;
    } else {
        txn.emplace(*db, SqliteTransaction::Kind::Read);
        if (!txn->begun()) return;
    }
    // A held read the database failed in is not kept for the next listing.
    struct EndUnlessRead {
        SqliteStore& store;
        const ListingRead& out;
        bool hold;
        ~EndUnlessRead() {
            if (hold && out.error != StoreError::None && out.error != StoreError::NotFound) store.endHeldRead();
        }
    } endUnlessRead{*this, *out, hold};
    {
        // The device and both totals in one statement.
        auto device = db->prepare("SELECT account_id, listed_uploads, (SELECT n FROM rank_key WHERE mode = 1 AND "
                                  "sort_key = 0) FROM device WHERE uuid = ?1");
        int rc = device.bind(1, uuid).step();
        if (rc != SQLITE_ROW) {
            if (rc == SQLITE_DONE) out->error = StoreError::NotFound;
            return;
        }
        out->accountId = device.columnInt(0);
        out->total = device.columnInt(mode == protocol::ListMode::Own ? 1 : 2);
    }
    auto take = [&](SqliteStatement& row) {
        const int64_t infoNo = row.columnInt(0);
        const auto jitemCnt = int32_t(row.columnInt(3));
        auto fields = row.columnBlob(4), jewels = row.columnBlob(5);
        if (!storedDesignFits(fields.size(), jewels.size(), jitemCnt)) {
            logWarning("database: design " + std::to_string(infoNo) + " is stored damaged; left out of the page");
            return;
        }
        if (out->isKnown(infoNo)) {
            out->addKnown(infoNo, int32_t(row.columnInt(1)), int32_t(row.columnInt(2)), jitemCnt);
            return;
        }
        const size_t at = out->bytes.size();
        out->bytes.insert(out->bytes.end(), fields.begin(), fields.end());
        out->bytes.insert(out->bytes.end(), jewels.begin(), jewels.end());
        out->add(infoNo, int32_t(row.columnInt(1)), int32_t(row.columnInt(2)), jitemCnt, at, fields.size());
    };
    if (!pageRows(*db, mode, out->accountId, offset, count, out->total, take)) return;
    if (!out->designs.empty()) {
        std::array<int64_t, 4> listed{};
        for (size_t i = 0; i < out->designs.size(); ++i) listed[i] = out->designs[i].infoNo;
        auto liked = db->prepare(kLikedAmong);
        bindLikedAmong(liked, out->accountId, listed);
        int rc;
        while ((rc = liked.step()) == SQLITE_ROW) {
            int64_t infoNo = liked.columnInt(0);
            for (ListedDesign& d : out->designs) d.liked = d.liked || d.infoNo == infoNo;
        }
        if (rc != SQLITE_DONE) return;
    }
    // As in listPage, what the read found stands however it ends.
    if (txn) (void)txn->commit();
    out->error = StoreError::None;
}

ReactionResult SqliteStore::react(Reaction reaction, const Device& device, int64_t infoNo, std::string_view address,
                                  int64_t now) {
    ReactionResult result;
    bool committed = write([&](SqliteConnection& db) {
        Steps steps(*this, db);
        return reaction == Reaction::Report ? m_rules.reportOnce(steps, device, infoNo, address, now, &result)
                                            : m_rules.countOnce(steps, reaction, device, infoNo, address, now, &result);
    });
    if (!committed) return failedWith<ReactionResult>(StoreError::Unavailable);
    return result;
}

ReactionResult SqliteStore::like(const Device& device, int64_t infoNo, std::string_view address, int64_t now) {
    return react(Reaction::Like, device, infoNo, address, now);
}

ReactionResult SqliteStore::download(const Device& device, int64_t infoNo, int64_t now) {
    return react(Reaction::Download, device, infoNo, "", now);
}

ReactionResult SqliteStore::report(const Device& device, int64_t infoNo, std::string_view address, int64_t now) {
    return react(Reaction::Report, device, infoNo, address, now);
}

// Takes a design out of all listings (delta -1) or puts it in (+1), along with its owner's total.
// goodCnt and dlCnt must be the counts in the design row at that moment, since they pick the rows
// to change. The design's `hidden` column is left to the caller.
bool SqliteStore::moveListed(SqliteConnection& db, int64_t infoNo, int64_t goodCnt, int64_t dlCnt, int64_t owner,
                             int delta) {
    m_rank.add(kModeNewest, 0, infoNo, delta);
    m_rank.add(kModeLiked, goodCnt, infoNo, delta);
    m_rank.add(kModeDownloaded, dlCnt, infoNo, delta);
    auto ownerCount = db.prepare("UPDATE device SET listed_uploads = listed_uploads + ?2 WHERE account_id = ?1");
    return ownerCount.bind(1, owner).bind(2, delta).run();
}

// Returns which of up to four designs the device liked. More than four numbers give nullopt, the
// same as a database failure, so longer lists have to be split by the caller.
std::optional<std::vector<int64_t>> SqliteStore::likedAmong(const Device& device, std::span<const int64_t> infoNos) {
    SqliteConnection* db = connection();
    if (!db || infoNos.size() > 4) return std::nullopt;
    // Unused places hold 0, which no design has.
    std::array<int64_t, 4> numbers{};
    std::copy(infoNos.begin(), infoNos.end(), numbers.begin());
    auto liked = db->prepare(kLikedAmong);
    bindLikedAmong(liked, device.accountId, numbers);
    std::vector<int64_t> out;
    if (!collectIds(liked, &out)) return std::nullopt;
    return out;
}

std::optional<std::vector<int64_t>> SqliteStore::likesOf(const Device& device) {
    SqliteConnection* db = connection();
    if (!db) return std::nullopt;
    auto liked = db->prepare("SELECT info_no FROM design_like WHERE account_id = ?1 ORDER BY info_no");
    liked.bind(1, device.accountId);
    std::vector<int64_t> out;
    if (!collectIds(liked, &out)) return std::nullopt;
    return out;
}

int64_t SqliteStore::importDesigns(const std::function<bool(ImportRow&)>& next, std::string* error) {
    SqliteConnection* db = connection();
    if (!db) {
        *error = "cannot open the database " + m_path;
        return -1;
    }
    // A bulk load writes each page once through a rollback journal instead
    // of twice through the write-ahead log; WAL is restored afterwards. Both
    // switches fail harmlessly while other connections are open.
    std::string ignored;
    (void)db->exec("PRAGMA journal_mode = DELETE", &ignored);
    struct RestoreWal {
        SqliteConnection* db;
        ~RestoreWal() {
            std::string ignored;
            (void)db->exec("PRAGMA journal_mode = WAL", &ignored);
        }
    } restore{db};
    SqliteTransaction txn(*db, SqliteTransaction::Kind::Write);
    if (!txn.begun()) {
        *error = "cannot start a transaction: " + db->lastError();
        return -1;
    }
    int64_t stored = 0;
    ImportRow row;
    while (next(row)) {
        auto insert = db->prepare("INSERT INTO design (account_id, uploaded, good_cnt, dl_cnt, jitem_cnt, fields, "
                                  "jewels) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        auto fields = encodeFields(row.design);
        auto jewels = encodeJewels(row.design);
        if (!insert.bind(1, row.accountId)
                 .bind(2, row.uploaded)
                 .bind(3, row.design.goodCnt)
                 .bind(4, row.design.dlcnt)
                 .bind(5, int64_t(row.design.jewels().size()))
                 .bindBlob(6, fields)
                 .bindBlob(7, jewels)
                 .run()) {
            *error = "cannot store a design: " + db->lastError();
            return -1;
        }
        ++stored;
    }
    if (!rebuildRankingIn(*db, error) || !txn.commit()) {
        if (error->empty()) *error = "cannot commit: " + db->lastError();
        return -1;
    }
    return stored;
}

// Runs the rebuild in a write transaction of its own. The commit comes last in the chain, so a
// rebuild that fails is not committed and readers keep seeing the former tables.
bool SqliteStore::rebuildRanking(std::string* error) {
    SqliteConnection* db = connection();
    if (!db) return false;
    SqliteTransaction txn(*db, SqliteTransaction::Kind::Write);
    return txn.begun() && rebuildRankingIn(*db, error) && txn.commit();
}

} // namespace brastel::server
