// The listing cache on its own, over a real store and without HTTP: after a
// change is recorded, no listing is served from anything read before it,
// even when the read raced the change; and under changes from many threads
// no listing shows less than what was acknowledged before it was asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "forwarding_store.h"
#include "server/listing_cache.h"
#include "server/store_factory.h"
#include "test_database.h"
#include "test_dir.h"

using namespace brastel;
using namespace brastel::server;
using namespace brastel::server::test;

namespace {

using protocol::ListMode;

// Holds back the first page read after arm(): once the store has read it,
// until release(). Everything else passes.
class GatedStore final : public ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    ListingPage listPage(ListMode mode, const Device& viewer, int64_t offset, int count) override {
        ListingPage page = ForwardingStore::listPage(mode, viewer, offset, count);
        std::unique_lock lock(m_mutex);
        if (count > 0 && m_armed) {
            m_armed = false;
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_holding; });
        }
        return page;
    }
    void arm() {
        std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    // Whether a page read is being held back within ten seconds.
    bool waitHolding() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_holding; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false, m_holding = false;
};

// What a listing shows, to compare the cache's with the store's own.
struct Shown {
    int64_t total = 0;
    std::vector<std::tuple<int64_t, int32_t, int32_t, bool>> designs; // infoNo, goodCnt, dlcnt, liked
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    out << "total " << s.total << ":";
    for (const auto& [n, good, dl, liked] : s.designs) out << " " << n << "(" << good << "," << dl << "," << liked << ")";
    return out;
}

// The changes the cases make, each recorded in the cache once the store has
// made it.
enum class Change { Upload, Like, Download, HidingReport };
struct ChangeCase {
    const char* name;
    Change change;
};
constexpr ChangeCase kChanges[] = {
    {"an upload", Change::Upload},
    {"a like", Change::Like},
    {"a download", Change::Download},
    {"reports that hide a design", Change::HidingReport},
};

class ListingCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        BRASTEL_REQUIRE_STORE();
        m_dir = freshTestDir("listing_cache");
        std::string error;
        StoreLimits limits;
        limits.perAddress = AbuseLimits{0, 0, 0, 0};
        limits.reportsToHide = 2;
        limits.reportAddresses = 1;
        m_store = openStore(testDatabase(m_dir), limits, 8, &error);
        ASSERT_TRUE(m_store) << error;
        m_gated = std::make_unique<GatedStore>(*m_store);
        m_cache = std::make_unique<ListingCache>(*m_gated, m_texts, 1024);
        for (int i = 0; i < 4; ++i) m_devices.push_back(addDevice());
        for (int i = 0; i < 6; ++i) upload(m_devices[size_t(i) % 2]);
    }
    void TearDown() override {
        m_cache.reset();
        m_gated.reset();
        m_store.reset();
        std::filesystem::remove_all(m_dir);
    }

    Device addDevice() {
        StoreError error = StoreError::None;
        auto device = m_store->addDevice("device-" + std::to_string(m_added++), "t", "20", "", m_now, &error);
        EXPECT_TRUE(device) << to_string(error);
        return device.value_or(Device{});
    }
    // Each change is made in the store and then recorded, as the service
    // records it before it answers.
    int64_t upload(const Device& device) {
        saveItemInfo design;
        design.bodyColor_r = int32_t(m_now % 1000);
        m_now += 3600;
        UploadResult stored = m_store->addDesign(device, design, "", m_now);
        EXPECT_EQ(stored.error, StoreError::None);
        m_cache->uploaded(device, stored);
        return stored.infoNo;
    }
    void react(Reaction reaction, const Device& device, int64_t infoNo) {
        ReactionResult result = reaction == Reaction::Like       ? m_store->like(device, infoNo, "", m_now)
                                : reaction == Reaction::Download ? m_store->download(device, infoNo, m_now)
                                                                 : m_store->report(device, infoNo, "", m_now);
        EXPECT_EQ(result.error, StoreError::None);
        m_cache->reacted(device, infoNo, reaction, result);
    }

    // The design at `place` of the first page newest first.
    int64_t designAt(size_t place) {
        ListingPage page = m_store->listPage(ListMode::Newest, Device{}, 0, 4);
        EXPECT_GT(page.designs.size(), place);
        return place < page.designs.size() ? page.designs[place].infoNo : 0;
    }
    // `change` by `device` on design `infoNo` (an upload is of a new one);
    // two other devices report to hide it.
    void make(Change change, const Device& device, int64_t infoNo) {
        switch (change) {
        case Change::Upload: upload(device); break;
        case Change::Like: react(Reaction::Like, device, infoNo); break;
        case Change::Download: react(Reaction::Download, device, infoNo); break;
        case Change::HidingReport:
            react(Reaction::Report, m_devices[2], infoNo);
            react(Reaction::Report, m_devices[3], infoNo);
            break;
        }
    }

    Shown cached(ListMode mode, const Device& viewer, int64_t offset = 0) {
        ListingCache::Listing listed = m_cache->listing(mode, viewer, offset, 4);
        EXPECT_EQ(listed.error, StoreError::None);
        Shown shown{listed.total, {}};
        for (const auto& d : listed.designs) shown.designs.emplace_back(d.infoNo, d.goodCnt, d.dlcnt, d.liked);
        return shown;
    }
    // The same listing read from the store as it is now.
    Shown stored(ListMode mode, const Device& viewer, int64_t offset = 0) {
        ListingPage page = m_store->listPage(mode, viewer, offset, 4);
        EXPECT_EQ(page.error, StoreError::None);
        std::vector<int64_t> numbers;
        for (const auto& d : page.designs) numbers.push_back(d.infoNo);
        auto liked = m_store->likedAmong(viewer, numbers).value_or(std::vector<int64_t>{});
        Shown shown{page.total, {}};
        for (const auto& d : page.designs) {
            shown.designs.emplace_back(d.infoNo, d.goodCnt, d.dlcnt,
                                       std::find(liked.begin(), liked.end(), d.infoNo) != liked.end());
        }
        return shown;
    }

    std::filesystem::path m_dir;
    int64_t m_now = 1700000000;
    int m_added = 0;
    std::unique_ptr<DesignStore> m_store;
    std::unique_ptr<GatedStore> m_gated;
    DesignTexts m_texts{4096};
    std::unique_ptr<ListingCache> m_cache;
    std::vector<Device> m_devices;
    std::vector<int64_t> m_designs;
};

constexpr ListMode kModes[] = {ListMode::Newest, ListMode::MostLiked, ListMode::MostDownloaded, ListMode::Own};

const char* nameOf(ListMode mode) {
    switch (mode) {
    case ListMode::Newest: return "newest";
    case ListMode::MostLiked: return "most liked";
    case ListMode::MostDownloaded: return "most downloaded";
    case ListMode::Own: return "own";
    }
    return "?";
}

} // namespace

// The cache keeps what no change touched, and shows every recorded change on
// the next listing of every mode.
TEST_F(ListingCacheTest, EachRecordedChangeShowsOnTheNextListingOfEveryMode) {
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.name);
        for (ListMode mode : kModes) {
            for (const Device& viewer : m_devices) ASSERT_EQ(cached(mode, viewer), stored(mode, viewer)) << nameOf(mode);
        }
        make(c.change, m_devices[0], designAt(2));
        for (ListMode mode : kModes) {
            for (const Device& viewer : m_devices) {
                for (int64_t offset : {0, 3}) {
                    EXPECT_EQ(cached(mode, viewer, offset), stored(mode, viewer, offset))
                        << nameOf(mode) << " from " << offset;
                }
            }
        }
    }
}

// A page read from the store just before a change, and kept only after the
// change was recorded, must not serve the listings asked for after it: not
// the next one, and not one that was waiting for that read meanwhile.
TEST_F(ListingCacheTest, APageReadBeforeAChangeIsNotServedAfterTheChangeIsRecorded) {
    for (const ChangeCase& c : kChanges) {
        for (ListMode mode : kModes) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(mode));
            const Device& viewer = m_devices[0];
            // A fresh cache, so that the first listing reads from the store.
            m_cache = std::make_unique<ListingCache>(*m_gated, m_texts, 1024);
            // Each mode's case acts on a design of its own.
            const int64_t target = designAt(size_t(mode) - 1);

            m_gated->arm();
            // Asked for before the change: what it shows is not checked.
            auto racing = std::async(std::launch::async, [&] { return cached(mode, viewer); });
            ASSERT_TRUE(m_gated->waitHolding()) << "the first listing reads from the store";
            make(c.change, viewer, target);
            const Shown after = stored(mode, viewer);
            // Asked for once the change is recorded, while the read from
            // before it is still being kept.
            auto waiting = std::async(std::launch::async, [&] { return cached(mode, viewer); });
            m_gated->release();
            racing.get();
            EXPECT_EQ(waiting.get(), after) << "asked for while the old read was kept";
            EXPECT_EQ(cached(mode, viewer), after) << "asked for after it";
        }
    }
}

// Likes and downloads from several threads, each recorded before its thread
// counts it as acknowledged, while other threads list: no listing shows a
// count below what was acknowledged before it was asked for, and once all is
// done every listing is the store's.
TEST_F(ListingCacheTest, ListingsAmongConcurrentChangesNeverFallBehindTheAcknowledged) {
    constexpr int kWriters = 4, kReaders = 3, kDevicesEach = 6;
    std::vector<int64_t> designs;
    for (const auto& d : stored(ListMode::Newest, m_devices[0]).designs) designs.push_back(std::get<0>(d));
    std::vector<std::vector<Device>> devices(kWriters);
    for (auto& own : devices) {
        for (int i = 0; i < kDevicesEach; ++i) own.push_back(addDevice());
    }
    // Acknowledged likes and downloads per design on the first page.
    std::map<int64_t, std::pair<std::atomic<int>, std::atomic<int>>> acked;
    for (int64_t n : designs) acked.try_emplace(n);
    std::atomic<bool> done{false};
    std::atomic<int> behind{0}, listings{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (const Device& device : devices[size_t(w)]) {
                for (int64_t n : designs) {
                    const bool like = (n + w) % 2 == 0;
                    ReactionResult r = like ? m_store->like(device, n, "", m_now) : m_store->download(device, n, m_now);
                    EXPECT_TRUE(r.error == StoreError::None && r.counted);
                    if (r.error != StoreError::None || !r.counted) continue;
                    m_cache->reacted(device, n, like ? Reaction::Like : Reaction::Download, r);
                    ++(like ? acked.at(n).first : acked.at(n).second);
                }
            }
        });
    }
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            const ListMode mode = kModes[size_t(r) % 3];
            for (int i = 0; i < 2000 && !done; ++i) {
                std::map<int64_t, std::pair<int, int>> floor;
                for (auto& [n, counts] : acked) floor[n] = {counts.first.load(), counts.second.load()};
                ListingCache::Listing listed = m_cache->listing(mode, m_devices[1], 0, 4);
                ++listings;
                for (const auto& d : listed.designs) {
                    auto at = floor.find(d.infoNo);
                    if (at != floor.end() && (d.goodCnt < at->second.first || d.dlcnt < at->second.second)) ++behind;
                }
            }
        });
    }
    for (int w = 0; w < kWriters; ++w) threads[size_t(w)].join();
    done = true;
    for (size_t t = kWriters; t < threads.size(); ++t) threads[t].join();

    EXPECT_EQ(behind.load(), 0) << "of " << listings.load() << " listings";
    for (ListMode mode : kModes) {
        for (const Device& viewer : m_devices) EXPECT_EQ(cached(mode, viewer), stored(mode, viewer)) << nameOf(mode);
    }
}
