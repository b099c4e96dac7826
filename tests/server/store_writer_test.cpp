// The one writer under concurrency: many threads uploading, liking and
// downloading at once get every acknowledged change stored, each like and
// download counted once per device, the upload interval held, and changes
// committed in groups; a change that fails inside a group takes only itself
// back.
#include "server/sqlite_store.h"
#include "server/sqlite_writer.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

using namespace brastel;
using namespace brastel::server;
using protocol::ListMode;

namespace {

class StoreWriter : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = freshTestDir("writer");
        std::string error;
        m_store = SqliteStore::open(path(), StoreLimits{3598, 3, {}}, &error);
        ASSERT_TRUE(m_store) << error;
    }
    void TearDown() override {
        m_store.reset();
        std::filesystem::remove_all(m_dir);
    }
    std::string path() const { return (m_dir / "db.sqlite").string(); }

    Device newDevice(int n) {
        StoreError e;
        auto device = m_store->addDevice("device" + std::to_string(n), "test", "20", "", 0, &e);
        EXPECT_TRUE(device) << to_string(e);
        return device.value_or(Device{});
    }

    // Runs `body(thread)` on `threads` threads at once.
    static void together(int threads, const std::function<void(int)>& body) {
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) running.emplace_back(body, t);
        for (std::thread& t : running) t.join();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<SqliteStore> m_store;
};

} // namespace

TEST_F(StoreWriter, EveryAcknowledgedUploadIsStoredWithANumberOfItsOwn) {
    constexpr int kThreads = 32, kEach = 4;
    std::vector<Device> devices;
    for (int i = 0; i < kThreads * kEach; ++i) devices.push_back(newDevice(i));
    std::mutex mutex;
    std::set<int64_t> acknowledged;
    std::atomic<int> failures{0};
    together(kThreads, [&](int t) {
        for (int k = 0; k < kEach; ++k) {
            saveItemInfo design;
            design.bodyColor_r = t * kEach + k;
            UploadResult r = m_store->addDesign(devices[size_t(t * kEach + k)], design, "", 100);
            if (r.error != StoreError::None) {
                ++failures;
                continue;
            }
            std::lock_guard lock(mutex);
            EXPECT_TRUE(acknowledged.insert(r.infoNo).second) << "infoNo " << r.infoNo << " given twice";
        }
    });
    EXPECT_EQ(failures, 0);
    ListingPage all = m_store->listPage(ListMode::Newest, Device{}, 0, 1000);
    ASSERT_EQ(all.error, StoreError::None);
    std::set<int64_t> listed;
    for (const saveItemInfo& d : all.designs) listed.insert(d.infoNo);
    EXPECT_EQ(listed, acknowledged);
    EXPECT_EQ(all.total, kThreads * kEach);
}

TEST_F(StoreWriter, ConcurrentRepeatsCountOncePerDevice) {
    Device owner = newDevice(999);
    saveItemInfo design;
    int64_t infoNo = m_store->addDesign(owner, design, "", 0).infoNo;
    constexpr int kDevices = 24, kRepeats = 3;
    std::vector<Device> devices;
    for (int i = 0; i < kDevices; ++i) devices.push_back(newDevice(i));
    std::atomic<int> counted{0}, failures{0};
    // Every device likes and downloads three times, all at once.
    together(kDevices * kRepeats, [&](int t) {
        const Device& d = devices[size_t(t % kDevices)];
        for (ReactionResult r : {m_store->like(d, infoNo, "", 5), m_store->download(d, infoNo, 5)}) {
            if (r.error != StoreError::None) ++failures;
            if (r.counted) ++counted;
        }
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(counted, 2 * kDevices) << "one like and one download per device";
    ListingPage page = m_store->listPage(ListMode::MostLiked, owner, 0, 1);
    ASSERT_EQ(page.designs.size(), 1u);
    EXPECT_EQ(page.designs[0].goodCnt, kDevices);
    EXPECT_EQ(page.designs[0].dlcnt, kDevices);
}

TEST_F(StoreWriter, OneDeviceUploadingFromManyThreadsGetsOneUploadPerInterval) {
    Device device = newDevice(1);
    std::atomic<int> stored{0}, tooSoon{0};
    together(16, [&](int) {
        UploadResult r = m_store->addDesign(device, saveItemInfo{}, "", 1000);
        if (r.error == StoreError::None) ++stored;
        if (r.error == StoreError::TooSoon) ++tooSoon;
    });
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(tooSoon, 15);
}

TEST(SqliteWriterGroups, AFailedChangeTakesBackOnlyItselfAndManyShareOneCommit) {
    auto dir = freshTestDir("writer-groups");
    std::string path = (dir / "w.sqlite").string(), error;
    {
        SqliteConnection setup;
        ASSERT_TRUE(setup.open(path, 1000, &error)) << error;
        ASSERT_TRUE(setup.exec("CREATE TABLE t (n INTEGER PRIMARY KEY)", &error)) << error;
    }
    auto writer = SqliteWriter::start(path, &error);
    ASSERT_TRUE(writer) << error;
    constexpr int kChanges = 64;
    std::vector<int> ok(kChanges, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kChanges; ++i) {
        threads.emplace_back([&, i] {
            ok[size_t(i)] = writer->run([i](SqliteConnection& db) {
                auto insert = db.prepare("INSERT INTO t (n) VALUES (?1)");
                // Every seventh change writes and then fails: its row must go.
                return insert.bind(1, i).run() && i % 7 != 0;
            });
        });
    }
    for (std::thread& t : threads) t.join();
    uint64_t groups = writer->groupsCommitted();
    writer.reset();

    SqliteConnection check;
    ASSERT_TRUE(check.open(path, 1000, &error)) << error;
    std::set<int64_t> rows;
    auto all = check.prepare("SELECT n FROM t");
    while (all.step() == SQLITE_ROW) rows.insert(all.columnInt(0));
    for (int i = 0; i < kChanges; ++i) {
        bool expectOk = i % 7 != 0;
        EXPECT_EQ(ok[size_t(i)], expectOk ? 1 : 0) << "change " << i;
        EXPECT_EQ(rows.count(i), expectOk ? 1u : 0u) << "change " << i;
    }
    // Callers wait while a commit syncs, so the ones arriving meanwhile go
    // into the next transaction together.
    EXPECT_LT(groups, uint64_t(kChanges));
    std::filesystem::remove_all(dir);
}
