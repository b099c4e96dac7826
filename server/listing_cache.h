// Listing answers kept in memory between changes: the pages of the four
// modes, the number of listed designs, the like and download counts raised
// since the pages holding them were read, and each device's likes for
// "chkGood". A change is recorded here once it is committed (uploaded,
// reacted); from then on no listing asked for is served from anything read
// before it. Changes made by other processes on the same database are
// followed through DesignStore::changesFromElsewhere.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/design_store.h"
#include "server/design_texts.h"
#include "server/listing_validity.h"
#include "server/sharded_cache.h"

namespace brastel::server {

class ListingCache {
public:
    // Keeps about `pages` pages; the designs' texts come from `texts`.
    ListingCache(DesignStore& store, DesignTexts& texts, size_t pages);

    // One design of a listing: its text at its place, its counts as of the
    // last recorded change, and whether the viewer liked it.
    struct Listed {
        int64_t infoNo = 0;
        int32_t goodCnt = 0, dlcnt = 0;
        bool liked = false;
        std::shared_ptr<const std::string> text;
    };
    struct Listing {
        // Asked for in memory only, and the store would have been read.
        bool needsStore = false;
        StoreError error = StoreError::None;
        int64_t total = 0; // "ttlSWCnt"
        std::vector<Listed> designs;
    };
    // `count` designs from position `offset` of `mode`'s order, as the store
    // would list them after every change recorded so far; mode 4 lists the
    // viewer's own uploads.
    // With Reach::MemoryOnly nothing waits on the store or on a thread
    // reading it: what is not kept, valid, comes back as `needsStore`.
    enum class Reach { Store, MemoryOnly };
    [[nodiscard]] Listing listing(protocol::ListMode mode, const Device& viewer, int64_t offset, int count,
                                  Reach reach = Reach::Store);

    // What committed changes do to what is kept.
    void uploaded(const Device& device, const UploadResult& stored);
    void reacted(const Device& device, int64_t infoNo, Reaction reaction, const ReactionResult& result);
    // Every page is read again when next asked for.
    void forgetPages() { m_validity.everything(); }

    // For the end of a group of uploads, on the writer's thread: holds the
    // build locks of the pages most recently read again, runs `record`
    // (which records the group's changes), then reads again those of the
    // pages that were served since and that the changes made stale. A
    // listing that finds one of them stale meanwhile waits for that read
    // instead of making its own.
    void recordGroup(const std::function<void()>& record);

private:
    struct CachedDesign {
        int64_t infoNo = 0;
        int32_t goodCnt = 0, dlcnt = 0;
        std::shared_ptr<const std::string> text;
    };
    struct CachedPage {
        // The validity stamp this page was last found good at.
        mutable std::atomic<uint64_t> checked{0};
        // Whether it was served since it was read.
        mutable std::atomic<bool> served{false};
        int64_t total = 0; // mode 4's; the shared modes' comes from total()
        std::vector<CachedDesign> designs;
    };
    struct PageKey {
        int32_t mode, count;
        int64_t offset, accountId;
        bool operator==(const PageKey&) const = default;
    };
    struct PageKeyHash {
        size_t operator()(const PageKey& k) const {
            uint64_t h = uint64_t(k.offset) * 0x9E3779B97F4A7C15ull ^ uint64_t(k.accountId) * 0xC2B2AE3D27D4EB4Full;
            return size_t(h ^ (uint64_t(k.mode) << 8 | uint64_t(k.count)) * 0x165667B19E3779F9ull);
        }
    };

    // Null with `error` None: in memory only, and not kept.
    [[nodiscard]] std::shared_ptr<const CachedPage> page(protocol::ListMode mode, const Device& viewer, int64_t offset,
                                                         int count, Reach reach, StoreError* error);
    // Reads the page again and keeps it; the caller holds its build lock.
    [[nodiscard]] std::shared_ptr<const CachedPage> readPage(const PageKey& key, StoreError* error);
    std::mutex& buildLock(const PageKey& key) { return m_pageBuilds[PageKeyHash{}(key) % m_pageBuilds.size()]; }
    // Nothing with `error` None: in memory only, and not kept (or being
    // read by another thread).
    [[nodiscard]] std::optional<int64_t> total(protocol::ListMode mode, const Device& viewer, Reach reach,
                                               StoreError* error);
    [[nodiscard]] std::optional<std::vector<int64_t>>
    likedAmong(const Device& device, const std::vector<int64_t>& numbers, Reach reach, StoreError* error);
    void forgetEverything();
    void followOtherProcesses();

    DesignStore& m_store;
    DesignTexts& m_texts;
    // Pages of the listing modes, each kept while no change recorded in
    // m_validity since it was read touches it.
    ShardedCache<PageKey, std::shared_ptr<const CachedPage>, PageKeyHash> m_pages;
    ListingValidity m_validity;
    // Taken (by the page key's hash) while a stale page is read again.
    std::array<std::mutex, 64> m_pageBuilds;
    // The pages last read again after a change, latest first: the ones
    // recordGroup reads again through the writer's own connection, whose
    // cache already holds what the group wrote. Any other connection of an
    // SQLite store starts again from the file after every change, so
    // otherwise the first listing after each group pays for that.
    static constexpr size_t kHotPages = 8;
    std::mutex m_hotMutex;
    std::vector<PageKey> m_hot;
    // The number of listed designs, the same in the three shared modes.
    std::mutex m_totalMutex;
    int64_t m_total = -1;
    std::atomic<uint64_t> m_totalChecked{0};
    // Like and download counts raised since the pages holding them were
    // read: a count moves no page outside its own order, so pages of the
    // other orders stay and take the count from here. Counts only grow, so
    // the larger of the two is the newer. Never dropped piecemeal (a
    // dropped count would bring back a stale one): past kMaxRaised counts
    // it is emptied together with every page. Small, so that memory stays
    // flat under steady likes and downloads (about 40 bytes an entry).
    struct RaisedCounts {
        int32_t goodCnt = -1, dlcnt = -1;
    };
    static constexpr size_t kMaxRaised = size_t(1) << 16;
    ShardedCache<int64_t, RaisedCounts> m_raised{SIZE_MAX / 2};
    std::atomic<size_t> m_raisedEntries{0};
    // Each device's likes (ascending), for "chkGood" on pages from memory.
    // A like marks its device's entry at a time of m_likeClock; a list read
    // from the database replaces an entry only when its read began after
    // that mark, so a read that missed a like never hides it.
    struct CachedLikes {
        uint64_t builtAt = 0;
        bool complete = false; // false: a mark only, read again
        std::vector<int64_t> infoNos;
    };
    ShardedCache<int64_t, std::shared_ptr<const CachedLikes>> m_likes{65536};
    std::atomic<uint64_t> m_likeClock{1};
    std::atomic<uint64_t> m_seenElsewhere{0};
};

} // namespace brastel::server
