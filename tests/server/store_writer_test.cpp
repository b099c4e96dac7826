// The one writer under concurrency: many threads uploading, liking and
// downloading at once get every acknowledged change stored, each like and
// download counted once per device, the upload interval held, and changes
// committed in groups; a change that fails inside a group takes only itself
// back.
#include "server/sqlite_store.h"
#include "server/sqlite_rank_batch.h"
#include "server/sqlite_writer.h"
#include "test_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <semaphore>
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
        m_store = SqliteStore::open(path(), StoreLimits{3598, 3, {}, 2}, &error);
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

// A database with one table of numbers for the writer's own tests.
bool createNumbersTable(const std::string& path, std::string* error) {
    SqliteConnection setup;
    return setup.open(path, 1000, error) && setup.exec("CREATE TABLE t (n INTEGER PRIMARY KEY)", error);
}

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
    ASSERT_TRUE(createNumbersTable(path, &error)) << error;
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

// A small group waits for more changes only while several clients write at
// once: one client writing in turn (whose next change waits for this
// commit) is never kept waiting more than once, and clients writing
// together then share their groups again.
TEST(SqliteWriterGroups, SmallGroupsWaitForMoreOnlyWhileSeveralClientsWrite) {
    auto dir = freshTestDir("writer-gather");
    std::string path = (dir / "w.sqlite").string(), error;
    ASSERT_TRUE(createNumbersTable(path, &error)) << error;
    auto writer = SqliteWriter::start(path, &error);
    ASSERT_TRUE(writer) << error;
    auto insert = [&](int n) {
        return writer->run([n](SqliteConnection& db) { return db.prepare("INSERT INTO t (n) VALUES (?1)").bind(1, n).run(); });
    };
    auto inTurn = [&](int from) {
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(insert(from + i));
    };
    auto together = [&](int from) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 40; ++i) EXPECT_TRUE(insert(from + t * 1000 + i));
            });
        }
        for (std::thread& t : threads) t.join();
    };

    inTurn(0);
    EXPECT_EQ(writer->gatherWaits(), 0u) << "groups of one never start the waiting";
    uint64_t groups = writer->groupsCommitted();
    together(10000);
    EXPECT_LT(writer->groupsCommitted() - groups, 8u * 40u);
    const uint64_t idle = writer->idleGatherWaits();
    inTurn(20000);
    EXPECT_LE(writer->idleGatherWaits() - idle, 1u) << "one wait that brings nothing stops the waiting";
    std::filesystem::remove_all(dir);
}

// Changes handed over without waiting: each is told its outcome exactly
// once, only after its group is committed (a row it wrote is then visible
// to another connection), and a writer shut down with changes queued still
// runs and answers every one.
TEST(SqliteWriterGroups, SubmittedChangesAreAnsweredOnceEachAfterTheirCommit) {
    auto dir = freshTestDir("writer-submit");
    std::string path = (dir / "w.sqlite").string(), error;
    ASSERT_TRUE(createNumbersTable(path, &error)) << error;
    constexpr int kChanges = 200;
    std::vector<std::atomic<int>> answers(kChanges), outcome(kChanges);
    std::atomic<int> notVisible{0};
    // Answers run on the writer thread, so one reader is used by one
    // thread at a time; it outlives the writer, whose last answers use it.
    SqliteConnection reader;
    ASSERT_TRUE(reader.open(path, 1000, &error)) << error;
    {
        auto writer = SqliteWriter::start(path, &error);
        ASSERT_TRUE(writer) << error;
        for (int i = 0; i < kChanges; ++i) {
            writer->submit(
                [i](SqliteConnection& db) {
                    auto insert = db.prepare("INSERT INTO t (n) VALUES (?1)");
                    return insert.bind(1, i).run() && i % 7 != 0;
                },
                [&, i](bool ok) {
                    answers[size_t(i)]++;
                    outcome[size_t(i)] = ok ? 1 : 0;
                    auto row = reader.prepare("SELECT 1 FROM t WHERE n = ?1");
                    if ((row.bind(1, i).step() == SQLITE_ROW) != ok) notVisible++;
                });
        }
        // Destroyed at once: what is queued still runs.
    }
    for (int i = 0; i < kChanges; ++i) {
        EXPECT_EQ(answers[size_t(i)].load(), 1) << "change " << i;
        EXPECT_EQ(outcome[size_t(i)].load(), i % 7 != 0 ? 1 : 0) << "change " << i;
    }
    EXPECT_EQ(notVisible.load(), 0) << "an answer came before its commit, or a failed change's row stayed";
    std::filesystem::remove_all(dir);
}

// What an answer asks for at the end of its group runs once per asking,
// after every answer of that group and before any answer of the next, and
// reads through the writer's connection see the whole group. Anywhere but
// inside an answer the asking is refused.
TEST(SqliteWriterGroups, WorkAskedForAtAGroupsEndRunsAfterAllItsAnswers) {
    auto dir = freshTestDir("writer-group-end");
    std::string path = (dir / "w.sqlite").string(), error;
    ASSERT_TRUE(createNumbersTable(path, &error)) << error;
    constexpr int kChanges = 300;
    struct Event {
        bool end;
        uint64_t group;
        int64_t rows;
    };
    std::vector<Event> events; // written on the writer thread only
    {
        auto writer = SqliteWriter::start(path, &error);
        ASSERT_TRUE(writer) << error;
        EXPECT_FALSE(writer->afterThisGroup([] {})) << "asked from outside an answer";
        std::vector<std::thread> clients;
        for (int t = 0; t < 6; ++t) {
            clients.emplace_back([&, t] {
                for (int i = t; i < kChanges; i += 6) {
                    std::binary_semaphore answered{0};
                    writer->submit(
                        [i](SqliteConnection& db) {
                            return db.prepare("INSERT INTO t (n) VALUES (?1)").bind(1, i).run();
                        },
                        [&](bool ok) {
                            EXPECT_TRUE(ok);
                            const uint64_t group = writer->groupsCommitted();
                            events.push_back({false, group, 0});
                            bool asked = writer->afterThisGroup([&, group] {
                                auto rows = writer->connection().prepare("SELECT count(*) FROM t");
                                events.push_back({true, group, rows.step() == SQLITE_ROW ? rows.columnInt(0) : -1});
                            });
                            EXPECT_TRUE(asked);
                            answered.release();
                        });
                    answered.acquire();
                }
            });
        }
        for (std::thread& c : clients) c.join();
    }
    ASSERT_EQ(events.size(), size_t(2 * kChanges));
    // Per group: its answers, then its ends, each end seeing every row
    // committed so far.
    int64_t committed = 0;
    for (size_t i = 0; i < events.size();) {
        const uint64_t group = events[i].group;
        size_t answers = 0, ends = 0;
        for (; i < events.size() && events[i].group == group && !events[i].end; ++i) ++answers;
        committed += int64_t(answers);
        for (; i < events.size() && events[i].group == group && events[i].end; ++i) {
            ++ends;
            EXPECT_EQ(events[i].rows, committed) << "group " << group;
        }
        ASSERT_GT(answers, 0u) << "an end before its group's answers, group " << group;
        EXPECT_EQ(ends, answers) << "group " << group;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(StoreWriter, RankingChangesOfAGroupAreWrittenOnceAndOnlyForChangesKept) {
    SqliteConnection db;
    std::string error;
    ASSERT_TRUE(db.open(path(), 1000, &error)) << error;
    auto rows = [&] {
        std::vector<std::tuple<int64_t, int64_t, int64_t>> out; // mode, key, n
        auto all = db.prepare("SELECT mode, sort_key, n FROM rank_key ORDER BY mode, sort_key");
        while (all.step() == SQLITE_ROW) out.emplace_back(all.columnInt(0), all.columnInt(1), all.columnInt(2));
        return out;
    };
    RankBatch batch;
    batch.add(2, 5, 100, 1);
    batch.endChange(false); // rolled back to its savepoint
    batch.add(2, 3, 200, 1);
    batch.add(2, 0, 200, -1);
    batch.endChange(true);
    batch.add(2, 3, 201, 1);
    EXPECT_EQ(batch.pendingAbove(2, 2), 2) << "the kept change and the open one";
    EXPECT_EQ(batch.pendingAbove(2, 3), 0);
    EXPECT_EQ(batch.pendingAbove(3, 0), 0) << "another mode";
    batch.endChange(true);
    {
        SqliteTransaction txn(db, SqliteTransaction::Kind::Write);
        ASSERT_TRUE(db.exec("INSERT INTO rank_key (mode, sort_key, n) VALUES (2, 0, 1)", &error)) << error;
        ASSERT_TRUE(batch.flush(db));
        ASSERT_TRUE(txn.commit());
    }
    // Key 0 reached zero and is gone; key 5 was never kept.
    EXPECT_EQ(rows(), (std::vector<std::tuple<int64_t, int64_t, int64_t>>{{2, 3, 2}}));
    EXPECT_EQ(batch.pendingAbove(2, 0), 0) << "empty after the flush";
}

TEST_F(StoreWriter, CountsKeptThroughConcurrentGroupsEqualCountsRebuiltFromTheDesigns) {
    std::vector<Device> devices;
    for (int i = 0; i < 24; ++i) devices.push_back(newDevice(i));
    std::vector<int64_t> designs;
    for (int i = 0; i < 24; ++i) designs.push_back(m_store->addDesign(devices[size_t(i)], saveItemInfo{}, "", 0).infoNo);
    together(24, [&](int t) {
        for (int k = 0; k < 30; ++k) {
            int64_t design = designs[size_t((t * 7 + k * 5) % 24)];
            ReactionResult r = k % 3 == 0    ? m_store->download(devices[size_t(t)], design, 1)
                               : k % 11 == 5 ? m_store->report(devices[size_t(t)], design, "", 1)
                                             : m_store->like(devices[size_t(t)], design, "", 1);
            EXPECT_EQ(r.error, StoreError::None);
            if (t == 0 && k % 10 == 0) {
                EXPECT_EQ(m_store->addDesign(devices[size_t(k % 24)], saveItemInfo{}, "", 10000 * (k + 1)).error,
                          StoreError::None);
            }
        }
    });
    SqliteConnection db;
    std::string error;
    ASSERT_TRUE(db.open(path(), 1000, &error)) << error;
    auto snapshot = [&] {
        std::vector<int64_t> all;
        for (const char* sql : {"SELECT mode, key_group, n FROM rank_key_group ORDER BY 1, 2",
                                "SELECT mode, sort_key, n, above FROM rank_key ORDER BY 1, 2",
                                "SELECT mode, sort_key, super, n, below FROM rank_super ORDER BY 1, 2, 3",
                                "SELECT mode, sort_key, block, n, below FROM rank_block ORDER BY 1, 2, 3",
                                "SELECT mode, sort_key, fine, n FROM rank_fine ORDER BY 1, 2, 3",
                                "SELECT account_id, listed_uploads FROM device ORDER BY 1"}) {
            auto rows = db.prepare(sql);
            while (rows.step() == SQLITE_ROW) {
                for (int c = 0; c < rows.columnCount(); ++c) all.push_back(rows.columnInt(c));
            }
            all.push_back(-1);
        }
        return all;
    };
    std::vector<int64_t> kept = snapshot();
    ASSERT_TRUE(m_store->rebuildRanking(&error)) << error;
    EXPECT_EQ(snapshot(), kept);
}

// Readers never stop and neither does the writer: the log must still be
// started again from its beginning now and then instead of growing with
// every commit.
TEST(SqliteWriterLog, StaysBoundedUnderSteadyWritesAndReads) {
    auto dir = freshTestDir("writer-log");
    std::string path = (dir / "w.sqlite").string(), error;
    {
        SqliteConnection setup;
        ASSERT_TRUE(setup.open(path, 1000, &error)) << error;
        ASSERT_TRUE(setup.exec("CREATE TABLE t (n INTEGER PRIMARY KEY, b BLOB)", &error)) << error;
    }
    auto writer = SqliteWriter::start(path, &error);
    ASSERT_TRUE(writer) << error;
    std::atomic<bool> writing{true};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            SqliteConnection db;
            std::string openError;
            if (!db.open(path, 1000, &openError)) return;
            while (writing.load()) db.prepare("SELECT n FROM t ORDER BY n DESC LIMIT 1").step();
        });
    }
    // Each commit rewrites one of a few rows with 16 pages of new data, so
    // the database stays small while the log would grow by 64 KB a commit.
    constexpr int kCommits = 2000;
    int failed = 0;
    for (int i = 0; i < kCommits; ++i) {
        bool ok = writer->run([i](SqliteConnection& db) {
            return db.prepare("INSERT OR REPLACE INTO t (n, b) VALUES (?1, randomblob(64000))").bind(1, i % 8).run();
        });
        if (!ok) ++failed;
    }
    writing = false;
    for (std::thread& t : readers) t.join();
    auto logBytes = std::filesystem::file_size(path + "-wal");
    const uint64_t passes = writer->checkpointPasses();
    writer.reset();
    EXPECT_EQ(failed, 0);
    // 2,000 commits of 16 pages each would be 130 MB of log without a restart.
    EXPECT_LT(logBytes, uint64_t(32) << 20) << "the log was never restarted";
    // A commit writes some 32 frames (the new row's pages and the freed
    // ones'), so a pass every 250 frames is one every 8 commits or so; a
    // pass after nearly every commit would copy a few frames and sync the
    // file each time.
    EXPECT_GT(passes, 0u);
    EXPECT_LT(passes, uint64_t(kCommits / 4)) << "the checkpointer ran after nearly every commit";
    std::filesystem::remove_all(dir);
}

// A listing that holds its read open for the thread's next one must still
// see every change acknowledged before it, must give way to the thread's
// other reads, and once ended must let the log be folded back and
// restarted.
TEST_F(StoreWriter, AHeldListingReadSeesEveryAcknowledgedChangeAndEndsWhenAsked) {
    const Device device = newDevice(1);
    ListingRead read;
    read.holdRead = true;
    auto listed = [&] {
        m_store->readListing("device1", ListMode::Newest, 0, 4, &read);
        EXPECT_EQ(read.error, StoreError::None);
        return read.total;
    };
    EXPECT_EQ(listed(), 0);
    for (int i = 1; i <= 3; ++i) {
        // Past the upload interval each time.
        ASSERT_EQ(m_store->addDesign(device, saveItemInfo{}, "", 4000 * i).error, StoreError::None);
        EXPECT_EQ(listed(), i) << "a held read missed an acknowledged upload";
        EXPECT_EQ(listed(), i);
    }
    // The thread's other reads begin their own.
    EXPECT_EQ(m_store->listPage(ListMode::Newest, device, 0, 4).total, 3);
    EXPECT_EQ(listed(), 3);

    std::string error;
    SqliteConnection other;
    ASSERT_TRUE(other.open(path(), 10, &error)) << error;
    auto logRestarted = [&] {
        auto checkpoint = other.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        return checkpoint.step() == SQLITE_ROW && checkpoint.columnInt(0) == 0;
    };
    // A change after the read began: the log cannot be restarted under it.
    ASSERT_EQ(m_store->addDesign(device, saveItemInfo{}, "", 20000).error, StoreError::None);
    EXPECT_FALSE(logRestarted());
    m_store->endHeldRead();
    EXPECT_TRUE(logRestarted());
}
