// The SQLite design store: one database file in WAL mode, a reading
// connection per worker thread, one writer that commits changes in groups
// (sqlite_writer.h), a versioned schema, and a ranking kept up to date with
// every change so that any page of any listing mode costs about the same.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/design_store.h"
#include "server/sqlite_handle.h"
#include "server/sqlite_rank_batch.h"
#include "server/sqlite_writer.h"
#include "server/store_rules.h"

namespace brastel::server {

// The schema version this build writes; older files are migrated forward,
// newer ones are refused.
inline constexpr int kSqliteSchemaVersion = 7;

class SqliteStore final : public DesignStore {
public:
    // Opens or creates the database and migrates it. Returns null with a
    // message when the file cannot be used.
    [[nodiscard]] static std::unique_ptr<SqliteStore> open(const std::string& path, const StoreLimits& limits,
                                                           std::string* error);
    ~SqliteStore() override;

    [[nodiscard]] std::optional<Device> findDevice(std::string_view uuid, StoreError* error) override;
    [[nodiscard]] std::optional<Device> addDevice(std::string_view uuid, std::string_view osInfo, std::string_view os,
                                                  std::string_view address, int64_t now, StoreError* error) override;
    [[nodiscard]] UploadResult addDesign(const Device& device, const saveItemInfo& design, std::string_view address,
                                         int64_t now) override;
    void addDesignAsync(const Device& device, const saveItemInfo& design, std::string_view address, int64_t now,
                        std::function<void(UploadResult)> done) override;
    bool queuesWrites() const override { return true; }
    [[nodiscard]] bool afterGroup(std::function<void()> fn) override;
    [[nodiscard]] ListingPage listPage(protocol::ListMode mode, const Device& viewer, int64_t offset,
                                       int count) override;
    void readListing(std::string_view uuid, protocol::ListMode mode, int64_t offset, int count,
                     ListingRead* out) override;
    void endHeldRead() override;
    bool readWouldHaveWaited() override;
    [[nodiscard]] ReactionResult like(const Device& device, int64_t infoNo, std::string_view address,
                                      int64_t now) override;
    [[nodiscard]] ReactionResult download(const Device& device, int64_t infoNo, int64_t now) override;
    [[nodiscard]] ReactionResult report(const Device& device, int64_t infoNo, std::string_view address,
                                        int64_t now) override;
    [[nodiscard]] std::optional<std::vector<int64_t>> likedAmong(const Device& device,
                                                                 std::span<const int64_t> infoNos) override;
    [[nodiscard]] std::optional<std::vector<int64_t>> likesOf(const Device& device) override;
    uint64_t changesFromElsewhere() const override;

    // The moderation queue: designs that reports took out of the listings,
    // oldest first, waiting for an operator to restore or remove them.
    using Hidden = HiddenDesign;
    [[nodiscard]] std::optional<std::vector<Hidden>> moderationQueue() override;
    [[nodiscard]] StoreError restore(int64_t infoNo) override;
    [[nodiscard]] StoreError remove(int64_t infoNo) override;
    [[nodiscard]] FoundDesign findDesign(int64_t infoNo) override;

    // Bulk load for seeding and imports: `next` fills one design at a time
    // (returning false when done); everything goes in one transaction and the
    // ranking is rebuilt once at the end. Returns the number stored.
    struct ImportRow {
        saveItemInfo design;
        int64_t accountId = 0;
        int64_t uploaded = 0;
    };
    [[nodiscard]] int64_t importDesigns(const std::function<bool(ImportRow&)>& next, std::string* error);

    // Recomputes the ranking tables and the per-device counts from the
    // designs themselves.
    [[nodiscard]] bool rebuildRanking(std::string* error);

private:
    SqliteStore(std::string path, StoreLimits limits);
    // This thread's connection (on the writer's thread, the writer's), with
    // any read a listing held on it ended.
    SqliteConnection* connection();
    // The same, leaving open a read a listing held on it.
    SqliteConnection* threadConnection();
    // Opens a read on `db` for a listing that holds it, or keeps the one
    // held since nothing changed; false when the database failed.
    [[nodiscard]] bool holdRead(SqliteConnection& db);
    // Commits so far and changes seen from elsewhere (see SqliteWriter).
    uint64_t changesSeen() const;
    SqliteWriter* writer();
    // Runs `work` on the writer; false (and nothing changed) when the
    // database failed.
    [[nodiscard]] bool write(const SqliteWriter::Work& work);
    // An upload's change with everything it needs, so that it can wait in
    // the writer's queue after its caller has moved on.
    struct PendingUpload;
    static std::shared_ptr<PendingUpload> pendingUpload(const Device& device, const saveItemInfo& design,
                                                        std::string_view address, int64_t now);
    // Inside a write: stores the upload, or tells why not in its result.
    [[nodiscard]] bool insertDesign(SqliteConnection& db, PendingUpload& up);
    // The statements of the changes that store_rules.h decides.
    class Steps;
    // Inside a write: where `sortKey`'s designs begin in `mode`'s order,
    // with the open group's ranking changes.
    [[nodiscard]] std::optional<int64_t> positionAfter(SqliteConnection& db, int mode, int64_t sortKey);
    // Inside a write: a listed design out of (-1) or back into (+1) every
    // order and its owner's count.
    [[nodiscard]] bool moveListed(SqliteConnection& db, int64_t infoNo, int64_t goodCnt, int64_t dlCnt, int64_t owner,
                                  int delta);
    // Inside a read: the number of designs in the mode ("ttlSWCnt").
    [[nodiscard]] std::optional<int64_t> modeTotal(SqliteConnection& db, protocol::ListMode mode, int64_t accountId);
    // Inside a read: the rows (info_no, good_cnt, dl_cnt, jitem_cnt, fields,
    // jewels) at [offset, offset + count) of the mode's order of `total`
    // designs, handed to `take` in order; false when the database failed.
    [[nodiscard]] bool pageRows(SqliteConnection& db, protocol::ListMode mode, int64_t accountId, int64_t offset,
                                int count, int64_t total, const std::function<void(SqliteStatement&)>& take);
    [[nodiscard]] ReactionResult react(Reaction reaction, const Device& device, int64_t infoNo,
                                       std::string_view address, int64_t now);

    const std::string m_path;
    StoreRules m_rules;
    const uint64_t m_id; // tells this store's connections apart in a thread's cache
    std::mutex m_mutex;
    std::vector<std::unique_ptr<SqliteConnection>> m_connections;
    // Started on the first change, so a bulk import (which wants the file to
    // itself) never opens it.
    std::once_flag m_writerStarted;
    std::unique_ptr<SqliteWriter> m_writer;
    // The same once started, for threads that must not wait for the start.
    std::atomic<SqliteWriter*> m_started{nullptr};
    RankBatch m_rank;        // writer thread only: the open group's ranking changes
};

} // namespace brastel::server
