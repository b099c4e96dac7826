// The stores' maintained ranking against a plain sort of the same designs:
// every page of every mode, across block and super-block boundaries, before
// and after likes, downloads and reports move designs around, on SQLite and
// (in the PostgreSQL build) on a copy of the same designs in PostgreSQL.
#include "server/migrate_command.h"
#include "server/sqlite_schema.h"
#include "server/sqlite_store.h"
#include "server/store_factory.h"
#include "test_database.h"
#include "test_dir.h"

#ifdef BRASTEL_TEST_POSTGRES
#include "server/pg_schema.h"
#include "server/pg_store.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

using namespace brastel;
using namespace brastel::server;
using namespace brastel::server::test;
using protocol::ListMode;

namespace {

// The test's own account of one design, changed beside the store and later compared with it.
// Models are kept in number order from 1, so the design numbered n sits at index n - 1 of m_model.
struct Model {
    int64_t infoNo;
    int64_t account;
    int good = 0, dl = 0;
    // A set, because a second report by the same account must not count: whether the insert
    // succeeded is what the store's counted flag has to match.
    std::set<int64_t> reporters;
    // Goes from false to true at the third reporting account and is not set back.
    bool hidden = false;
};

class StoreRanking : public ::testing::Test {
protected:
    void SetUp() override {
        BRASTEL_REQUIRE_STORE();
        m_dir = freshTestDir("rank");
        std::string error;
        m_sqlite = SqliteStore::open((m_dir / "db.sqlite").string(), kLimits, &error);
        ASSERT_TRUE(m_sqlite) << error;
        m_store = m_sqlite.get();
        for (int d = 0; d < 6; ++d) {
            StoreError e;
            auto device = m_store->addDevice("device" + std::to_string(d), "test", "20", "", 0, &e);
            ASSERT_TRUE(device);
            m_devices.push_back(*device);
        }
    }
    void TearDown() override {
        m_store = nullptr;
        m_pg.reset();
        m_sqlite.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Imports `count` designs into the SQLite file; in the PostgreSQL build
    // then copies the file into a fresh database and goes on there, so that
    // both stores rank the same designs.
    void seed(int count) {
        importInto(count);
        if (!kOnPostgres || HasFatalFailure()) return;
        m_sqlite.reset();
        const std::string uri = testDatabase(m_dir);
        std::FILE* sink = std::fopen("/dev/null", "w");
        ASSERT_TRUE(sink);
        const int copied = runMigrate({"--from", (m_dir / "db.sqlite").string(), "--to", uri}, sink, sink);
        std::fclose(sink);
        ASSERT_EQ(copied, 0);
        std::string error;
        m_pg = openStore(uri, kLimits, 4, &error);
        ASSERT_TRUE(m_pg) << error;
        m_store = m_pg.get();
    }

    // Recomputes the counts from the designs themselves.
    void rebuild() {
        std::string error;
#ifdef BRASTEL_TEST_POSTGRES
        auto db = static_cast<PgStore*>(m_pg.get())->borrow();
        ASSERT_TRUE(db);
        ASSERT_TRUE(rebuildPgRanking(*db, &error)) << error;
#else
        ASSERT_TRUE(m_sqlite->rebuildRanking(&error)) << error;
#endif
    }

    void importInto(int count) {
        std::mt19937 rng(7);
        int made = 0;
        std::string error;
        int64_t stored = m_sqlite->importDesigns(
            [&](SqliteStore::ImportRow& row) {
                if (made == count) return false;
                ++made;
                row = {};
                row.accountId = m_devices[size_t(rng() % m_devices.size())].accountId;
                row.uploaded = made;
                // Skewed like real counts: most designs have none, some a
                // few, and enough distinct counts to fill several groups of
                // 64 sort keys.
                row.design.goodCnt = rng() % 4 == 0 ? int32_t(rng() % 2 ? rng() % 6 : rng() % 300) : 0;
                row.design.dlcnt = rng() % 3 == 0 ? int32_t(rng() % 2 ? rng() % 9 : rng() % 700) : 0;
                row.design.bodyColor_r = made;
                m_model.push_back({made, row.accountId, row.design.goodCnt, row.design.dlcnt, {}, false});
                return true;
            },
            &error);
        ASSERT_EQ(stored, count) << error;
    }

    std::vector<int64_t> expected(ListMode mode, const Device& viewer) const {
        std::vector<const Model*> listed;
        for (const Model& m : m_model) {
            // A hidden design is left out of every mode, its owner's list included. The viewer
            // matters for Own alone.
            if (m.hidden || (mode == ListMode::Own && m.account != viewer.accountId)) continue;
            listed.push_back(&m);
        }
        // Newest and Own give every design the key 0, so the tie rule below decides their whole
        // order.
        auto key = [mode](const Model* m) {
            return mode == ListMode::MostLiked ? m->good : mode == ListMode::MostDownloaded ? m->dl : 0;
        };
        std::sort(listed.begin(), listed.end(), [&](const Model* a, const Model* b) {
            // With 4 likes for design 2 and 3 each for designs 5 and 9, the order is 2, 9, 5.
            if (key(a) != key(b)) return key(a) > key(b);
            return a->infoNo > b->infoNo; // ties: newest first
        });
        std::vector<int64_t> out;
        for (const Model* m : listed) out.push_back(m->infoNo);
        return out;
    }

    // Walks every page of the mode and compares it, and the total, with the
    // plain sort.
    void checkMode(ListMode mode, const Device& viewer, int perPage) {
        std::vector<int64_t> want = expected(mode, viewer);
        std::vector<int64_t> got;
        // The walk ends at the first empty page, so one offset at or past the end is asked for
        // too. With 2600 designs and pages of 3, offset 2598 gives two designs and offset 2601
        // none, and the total must still be 2600 there.
        for (int64_t offset = 0;; offset += perPage) {
            ListingPage page = m_store->listPage(mode, viewer, offset, perPage);
            ASSERT_EQ(page.error, StoreError::None);
            ASSERT_EQ(page.total, int64_t(want.size())) << "mode " << int(mode) << " offset " << offset;
            for (const saveItemInfo& d : page.designs) {
                got.push_back(d.infoNo);
                const Model& m = m_model[size_t(d.infoNo - 1)];
                ASSERT_EQ(d.goodCnt, m.good);
                ASSERT_EQ(d.dlcnt, m.dl);
                ASSERT_EQ(d.bodyColor_r, d.infoNo);
            }
            if (page.designs.empty()) break;
            // Only too long a page fails here. A page cut short in the middle leaves a gap in got,
            // since the offset moves on by a full perPage, and the last comparison finds it.
            ASSERT_LE(page.designs.size(), size_t(perPage));
        }
        ASSERT_EQ(got, want) << "mode " << int(mode) << " per page " << perPage;
    }

    void checkAll(int perPage) {
        // One viewer is enough for these modes because their expected order does not depend on who
        // asks; Own is walked for each device.
        for (ListMode mode : {ListMode::Newest, ListMode::MostLiked, ListMode::MostDownloaded}) {
            checkMode(mode, m_devices[0], perPage);
        }
        for (const Device& d : m_devices) checkMode(ListMode::Own, d, perPage);
    }

    // `steps` random likes (half), downloads and reports from random
    // devices, every other one on a design whose index lies in `hot`.
    void react(int steps, unsigned seedValue, std::pair<size_t, size_t> hot) {
        std::mt19937 rng(seedValue);
        for (int step = 0; step < steps; ++step) {
            size_t index = step % 2 == 0 ? hot.first + rng() % (hot.second - hot.first) : rng() % m_model.size();
            Model& m = m_model[index];
            const Device& device = m_devices[rng() % m_devices.size()];
            int what = int(rng() % 10);
            if (what < 5) {
                ReactionResult r = m_store->like(device, m.infoNo, "", step);
                ASSERT_EQ(r.error, StoreError::None);
                if (r.counted) ++m.good;
            } else if (what < 9) {
                ReactionResult r = m_store->download(device, m.infoNo, step);
                ASSERT_EQ(r.error, StoreError::None);
                if (r.counted) ++m.dl;
            } else {
                ReactionResult r = m_store->report(device, m.infoNo, "", step);
                ASSERT_EQ(r.error, StoreError::None);
                ASSERT_EQ(r.counted, m.reporters.insert(device.accountId).second);
                bool hideNow = !m.hidden && m.reporters.size() >= 3;
                ASSERT_EQ(r.hidden, hideNow);
                if (hideNow) m.hidden = true;
            }
        }
    }

    static constexpr StoreLimits kLimits{3598, 3, {}, 2};
    std::filesystem::path m_dir;
    std::unique_ptr<SqliteStore> m_sqlite;
    std::unique_ptr<DesignStore> m_pg;
    DesignStore* m_store = nullptr; // the one the test runs against
    std::vector<Device> m_devices;
    std::vector<Model> m_model;
};

} // namespace

TEST_F(StoreRanking, EveryPageMatchesAPlainSortAcrossBlocks) {
    seed(2600); // spans three blocks of 1024 numbers
    // Two page sizes cut the same order at different places, and 3, unlike 4, does not divide the
    // block size.
    checkAll(4);
    checkAll(3);
}

// Uploads past the last block of numbers open a new one: it must count the
// designs older than it, or every page newest first past it is misplaced.
TEST_F(StoreRanking, UploadsIntoANewBlockKeepEveryPageInPlace) {
    seed(2040); // up to 7 numbers short of the third block
    for (int i = 0; i < 20; ++i) {
        const Device& device = m_devices[size_t(i) % m_devices.size()];
        saveItemInfo design;
        const int64_t infoNo = int64_t(m_model.size()) + 1;
        design.bodyColor_r = int32_t(infoNo);
        // Each device past its upload interval each time.
        UploadResult stored = m_store->addDesign(device, design, "", 4000 * (i / 6 + 1));
        ASSERT_EQ(stored.error, StoreError::None);
        ASSERT_EQ(stored.infoNo, infoNo);
        m_model.push_back({infoNo, device.accountId, 0, 0, {}, false});
    }
    checkAll(4);
}

TEST_F(StoreRanking, CountsAboveAKeyMatchAPlainCountOnEitherSideOfItsGroup) {
    if (kOnPostgres) GTEST_SKIP() << "the SQLite store's groups of keys";
    seed(2600);
    SqliteConnection db;
    std::string error;
    ASSERT_TRUE(db.open((m_dir / "db.sqlite").string(), 1000, &error)) << error;
    // Keys at both ends and the middle of groups of 64, and past every count.
    const int64_t keys[] = {0, 1, 5, 30, 31, 32, 33, 62, 63, 64, 65, 100, 127, 128, 160, 299, 300, 699, 700, 5000};
    for (int mode : {kModeLiked, kModeDownloaded}) {
        for (int64_t key : keys) {
            int64_t want = 0;
            for (const Model& m : m_model) want += (mode == kModeLiked ? m.good : m.dl) > key ? 1 : 0;
            EXPECT_EQ(countAbove(db, mode, key), want) << "mode " << mode << " key " << key;
        }
    }
}

TEST_F(StoreRanking, StaysRightWhileLikesDownloadsAndReportsMoveDesigns) {
    seed(2100);
    // Concentrated on a few designs so that counts climb past each other.
    react(1500, 11, {1000, 1040});
    checkAll(4);
    // A rebuild from the designs themselves agrees with the maintained counts.
    rebuild();
    checkAll(4);
}

// A key's designs spread over several super-blocks of 65,536 numbers: a page
// is found in the right one, and a design entering or leaving a key in one
// super-block moves the pages of the others.
TEST_F(StoreRanking, PagesAcrossSuperBlocksStayRightAsDesignsMove) {
    seed(140000); // numbers in three super-blocks
    auto checkRanked = [&] {
        // Pages of 61 through PostgreSQL: still a page starting at every
        // kind of place, at a fraction of the round trips.
        for (ListMode mode : {ListMode::Newest, ListMode::MostLiked, ListMode::MostDownloaded}) {
            checkMode(mode, m_devices[0], kOnPostgres ? 61 : 4);
        }
    };
    checkRanked();
    // Hot designs at the ends and in the middle super-block, and any other.
    react(300, 5, {65530, 65560});
    react(300, 6, {131060, 131090});
    react(150, 8, {0, 140000});
    checkRanked();
}

// Likes and downloads through several connections at once (on PostgreSQL
// each its own transaction, counting into its own stripe, some bringing a
// key or block its first row while others shift the counts before theirs).
TEST_F(StoreRanking, ChangesArrivingTogetherKeepEveryPageRight) {
    seed(2600);
    constexpr size_t kThreads = 4;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng(unsigned(100 + t));
            for (int step = 0; step < 250; ++step) {
                // Each thread its own designs: every other one among a few
                // hot ones in the middle block.
                size_t index = step % 2 == 0 ? 1000 + rng() % 64 : rng() % m_model.size();
                index = index - index % kThreads + t;
                if (index >= m_model.size()) continue;
                Model& m = m_model[index];
                const Device& device = m_devices[rng() % m_devices.size()];
                const bool like = rng() % 2 == 0;
                ReactionResult r = like ? m_store->like(device, m.infoNo, "", step)
                                        : m_store->download(device, m.infoNo, step);
                EXPECT_EQ(r.error, StoreError::None);
                if (r.counted) ++(like ? m.good : m.dl);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    checkAll(4);
}

TEST_F(StoreRanking, UnknownDesignsAndTheUploadIntervalAreRefused) {
    seed(3);
    // The store holds numbers 1 to 3, so 999 lies above them and -1 and 0 below.
    EXPECT_EQ(m_store->like(m_devices[0], 999, "", 0).error, StoreError::NotFound);
    EXPECT_EQ(m_store->download(m_devices[0], -1, 0).error, StoreError::NotFound);
    EXPECT_EQ(m_store->report(m_devices[0], 0, "", 0).error, StoreError::NotFound);

    saveItemInfo design;
    UploadResult first = m_store->addDesign(m_devices[1], design, "", 10000);
    ASSERT_EQ(first.error, StoreError::None);
    EXPECT_EQ(m_store->addDesign(m_devices[1], design, "", 10000 + 3597).error, StoreError::TooSoon);
    // The interval ends at exactly 3598. The refused try one second earlier must not have
    // restarted it, or this upload would be refused as well.
    EXPECT_EQ(m_store->addDesign(m_devices[1], design, "", 10000 + 3598).error, StoreError::None);
    EXPECT_EQ(m_store->addDesign(Device{424242}, design, "", 0).error, StoreError::NotFound);
}

TEST_F(StoreRanking, ReopeningKeepsEverythingAndRefusesANewerSchema) {
    if (kOnPostgres) GTEST_SKIP() << "the SQLite file's schema version";
    seed(5);
    ASSERT_EQ(m_store->like(m_devices[2], 3, "", 0).error, StoreError::None);
    m_sqlite.reset();
    std::string error;
    std::string path = (m_dir / "db.sqlite").string();
    m_sqlite = SqliteStore::open(path, StoreLimits{}, &error);
    ASSERT_TRUE(m_sqlite) << error;
    m_store = m_sqlite.get();
    m_model[2].good += 1;
    checkAll(4);
    m_store = nullptr;
    m_sqlite.reset();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(SqliteStore::open(path, StoreLimits{}, &error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}
