// The PostgreSQL design store: a pool of connections, prepared statements,
// a versioned schema, row locks where the SQLite store relies on its one
// writer, and a notification on every change so that several servers on one
// database keep their caches coherent (pg_change_feed.h).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "server/design_store.h"
#include "server/pg_change_feed.h"
#include "server/pg_pool.h"
#include "server/store_rules.h"

namespace brastel::server {

class PgStore final : public DesignStore {
public:
    // `conninfo` is a libpq connection string or URI. Null with a message
    // when the database cannot be used.
    [[nodiscard]] static std::unique_ptr<PgStore> open(const std::string& conninfo, const StoreLimits& limits,
                                                       int poolSize, std::string* error,
                                                       const PgTimeouts& timeouts = {});
    ~PgStore() override;

    [[nodiscard]] std::optional<Device> findDevice(std::string_view uuid, StoreError* error) override;
    [[nodiscard]] std::optional<Device> addDevice(std::string_view uuid, std::string_view osInfo, std::string_view os,
                                                  std::string_view address, int64_t now, StoreError* error) override;
    [[nodiscard]] UploadResult addDesign(const Device& device, const saveItemInfo& design, std::string_view address,
                                         int64_t now) override;
    [[nodiscard]] ListingPage listPage(protocol::ListMode mode, const Device& viewer, int64_t offset,
                                       int count) override;
    void readListing(std::string_view uuid, protocol::ListMode mode, int64_t offset, int count,
                     ListingRead* out) override;
    [[nodiscard]] ReactionResult like(const Device& device, int64_t infoNo, std::string_view address,
                                      int64_t now) override;
    [[nodiscard]] ReactionResult download(const Device& device, int64_t infoNo, int64_t now) override;
    [[nodiscard]] ReactionResult report(const Device& device, int64_t infoNo, std::string_view address,
                                        int64_t now) override;
    [[nodiscard]] std::optional<std::vector<int64_t>> likedAmong(const Device& device,
                                                                 std::span<const int64_t> infoNos) override;
    [[nodiscard]] std::optional<std::vector<int64_t>> likesOf(const Device& device) override;
    bool readsMayStall() const override { return true; }
    bool boundsWaits() const override { return true; }
    uint64_t changesFromElsewhere() const override { return m_feed->changesFromElsewhere(); }
    [[nodiscard]] std::optional<std::vector<HiddenDesign>> moderationQueue() override;
    [[nodiscard]] StoreError restore(int64_t infoNo) override;
    [[nodiscard]] StoreError remove(int64_t infoNo) override;
    [[nodiscard]] FoundDesign findDesign(int64_t infoNo) override;

    // A connection of the pool, for the copy from SQLite and for tests.
    PgPool::Lease borrow() { return m_pool->borrow(); }

private:
    PgStore(StoreLimits limits, std::unique_ptr<PgPool> pool, std::unique_ptr<PgChangeFeed> feed, std::string token);
    using Work = std::function<bool(PgConnection&)>;
    // Runs `work` in one transaction, again from the start after a deadlock
    // or serialization failure; false (nothing changed) when the database
    // failed.
    [[nodiscard]] bool write(const Work& work);
    // The statements of the changes that store_rules.h decides.
    class Steps;
    // The rows (info_no, good_cnt, dl_cnt, jitem_cnt, fields, jewels, and in
    // the shared modes the total and whether the viewer liked it: then
    // `likedShown`) at [offset, offset + count) of the mode's order, handed
    // to `take` in order, and the mode's total, all of one snapshot; false
    // when the database failed. The viewer is `accountId`, or in a shared
    // mode the device `uuid` when that is not empty: its account is then
    // set in `viewer` (0, and no rows taken, for an unknown device).
    [[nodiscard]] bool pageRows(PgConnection& db, protocol::ListMode mode, int64_t accountId, std::string_view uuid,
                                int64_t* viewer, int64_t offset, int count, int64_t* total,
                                const std::function<void(const PgResult&)>& take, bool* likedShown);
    // The statement of a shared mode's page (newest first, most liked, most
    // downloaded).
    static const char* sharedPageSql(int mode);
    [[nodiscard]] ReactionResult react(Reaction reaction, const Device& device, int64_t infoNo,
                                       std::string_view address, int64_t now);

    StoreRules m_rules;
    std::unique_ptr<PgPool> m_pool;
    std::unique_ptr<PgChangeFeed> m_feed;
    const std::string m_token;
};

} // namespace brastel::server
