// A SQLite disk that stalls (a file layer of the test's own holds reads,
// syncs or a checkpoint's writes until told to let go): /healthz and kept
// listings keep answering, a request that needs the disk is refused once
// its time-out runs out instead of hanging, nothing acknowledged is lost,
// and the server recovers by itself once the disk is back.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "running_server.h"
#include "server/sqlite_handle.h"
#include "server/sqlite_vfs.h"
#include "stall_client.h"
#include "stall_vfs.h"
#include "test_dir.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"
#include "wire/protocol.h"

namespace brastel::server::test {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
constexpr const char* kKey = "Kp4Vw9Rt2Xz7Lm3Q";

class SqliteStall : public ::testing::Test {
protected:
    void SetUp() override {
        StallVfs::instance();
        m_dir = freshTestDir("sqlite-stall");
        ServerConfig config;
        config.listenPort = 0;
        config.db = (m_dir / "server.sqlite").string();
        config.dbTimeouts.statementMs = 300;
        config.accessLog = "off";
        config.chkKey = kKey;
        config.ioThreads = 2;
        config.threads = 8;
        config.uploadInterval = 0;
        config.uploadsPerMinute = 0;
        config.likesPerMinute = 0;
        config.registrationsPerHour = 0;
        m_app.start(config);
    }
    void TearDown() override {
        StallVfs::instance().resume();
        m_app.stop();
    }

    StallClient client() const { return StallClient(m_app->port(), kKey); }
    json post(std::string_view script, const Form& form) const { return client().post(script, form); }
    json listing(const std::string& uuid, int mode) const { return client().listing(uuid, mode); }
    json upload(const std::string& uuid) const { return client().upload(uuid); }
    json like(const std::string& uuid, int64_t infoNo) const { return client().like(uuid, infoNo); }
    bool healthy() const { return client().healthy(); }
    std::string registerDevice() {
        json registered = post(protocol::kInitScript, {{"uuid", ""}, {"osInfo", "Linux"}, {"sendtime", "1"}, {"OS", "20"}});
        EXPECT_EQ(registered.value("retstatus", 0), 1) << registered.dump();
        return registered.value("uuid", "");
    }
    // An upload answered 0 is kept: its number is noted, to be found in the
    // file once the server has stopped.
    void noteUpload(const json& answer) {
        if (code(answer) == 0) m_acknowledged.push_back(answer.value("infoNo", int64_t(0)));
    }
    std::vector<int64_t> storedOf(const std::vector<int64_t>& infoNos) {
        std::vector<int64_t> found;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((m_dir / "server.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, "unix"), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT 1 FROM design WHERE info_no = ?1", -1, &stmt, nullptr), SQLITE_OK);
        for (int64_t infoNo : infoNos) {
            sqlite3_bind_int64(stmt, 1, infoNo);
            if (sqlite3_step(stmt) == SQLITE_ROW) found.push_back(infoNo);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return found;
    }

    std::filesystem::path m_dir;
    RunningServer m_app;
    std::vector<int64_t> m_acknowledged;
};

} // namespace

TEST_F(SqliteStall, KeptPagesAndHealthAnswerWhileTheDiskStallsAndNothingAcknowledgedIsLost) {
    // What becomes of a change (a like, an upload): a checkpoint that
    // stalls holds up only the copy into the database file; while reads
    // stall, the writer commits what its own cache holds all it needs for.
    enum Outcome { Commits, Refused, Either };
    struct Case {
        const char* what;
        int kinds;
        Outcome changes;
    };
    const Case cases[] = {
        {"reads stall", StallVfs::Reads, Either},
        {"syncs stall", StallVfs::Syncs, Refused},
        {"a checkpoint stalls", StallVfs::DatabaseWrites, Commits},
    };
    auto expectOutcome = [](Outcome outcome, const json& answer, const char* what, int round) {
        const int got = code(answer);
        if (outcome == Either) {
            EXPECT_TRUE(got == 0 || got == int(ServerError::Unavailable)) << what << ", round " << round << ": " << answer.dump();
        } else {
            EXPECT_EQ(got, outcome == Commits ? 0 : int(ServerError::Unavailable)) << what << ", round " << round << ": "
                                                                                   << answer.dump();
        }
    };
    const std::string uuid = registerDevice();
    const std::string other = registerDevice();
    ASSERT_FALSE(uuid.empty());
    json stored = upload(uuid);
    ASSERT_EQ(code(stored), 0) << stored.dump();
    noteUpload(stored);
    const int64_t infoNo = stored["infoNo"];

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read twice: the first fills the page cache, the second comes from it.
        for (int i = 0; i < 2; ++i) ASSERT_EQ(code(listing(uuid, 1)), 0);
        // A device that has not liked the design yet, so that its like is a
        // change (a like already given changes nothing).
        const std::string liker = registerDevice();
        {
            Resume resume;
            StallVfs::instance().stall(c.kinds);
            // A checkpoint runs once the log has grown: uploads until one is
            // held (one device's uploads come one after another).
            for (int i = 0; i < 400 && c.changes == Commits && StallVfs::instance().held() == 0; ++i) {
                json up = upload(other);
                ASSERT_EQ(code(up), 0) << "an upload beside a stalled checkpoint: " << up.dump();
                noteUpload(up);
            }
            ASSERT_TRUE(c.kinds != StallVfs::DatabaseWrites || StallVfs::instance().held() > 0) << "no checkpoint ran";

            for (int round = 0; round < 2; ++round) {
                EXPECT_TRUE(healthy()) << "round " << round;
                json kept = listing(uuid, 1);
                EXPECT_EQ(code(kept), 0) << "a kept page, round " << round << ": " << kept.dump().substr(0, 200);
                const auto asked = std::chrono::steady_clock::now();
                json up;
                std::thread asker([&] { up = upload(other); });
                // The second round's like is one the device may have given.
                expectOutcome(c.changes, like(liker, infoNo), "a like", round);
                EXPECT_TRUE(healthy()) << "while an upload waits, round " << round;
                asker.join();
                noteUpload(up);
                expectOutcome(c.changes, up, "an upload", round);
                EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s) << "round " << round;
            }
            if (c.kinds != StallVfs::DatabaseWrites) {
                EXPECT_GT(StallVfs::instance().held(), 0) << "nothing was held";
            }
        }

        // Back by itself once the disk is.
        int liked = -1;
        for (int attempt = 0; attempt < 50 && liked != 0; ++attempt) {
            liked = code(like(uuid, infoNo));
            if (liked != 0) std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(liked, 0) << "a like after the disk came back";
        json up = upload(uuid);
        EXPECT_EQ(code(up), 0) << up.dump();
        noteUpload(up);
        EXPECT_EQ(code(listing(uuid, 2)), 0);
    }

    m_app.stop();
    EXPECT_EQ(storedOf(m_acknowledged), m_acknowledged) << "every acknowledged upload is in the file";
}

TEST(MemoryOnlyReads, AReadThatWouldWaitOnTheDiskFailsAndSaysSoAndOneFromMemorySucceeds) {
    const std::filesystem::path dir = freshTestDir("memory-only");
    const std::string path = (dir / "data.sqlite").string();
    {
        SqliteConnection db;
        ASSERT_TRUE(db.open(path, 1000, nullptr));
        ASSERT_TRUE(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, text BLOB)"));
        ASSERT_TRUE(db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                            "INSERT INTO t SELECT i, randomblob(1000) FROM n"));
        ASSERT_TRUE(db.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    SqliteConnection db;
    ASSERT_TRUE(db.open(path, 1000, nullptr, MemoryOnlyVfs::instance().name()));
    // Out of the kernel's memory: written and synced, then dropped.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fsync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    MemoryOnlyVfs::clearWouldWait();
    auto sum = [&] {
        auto stmt = db.prepare("SELECT sum(length(text)) FROM t");
        return stmt.step() == SQLITE_ROW ? stmt.columnInt(0) : -1;
    };
    EXPECT_EQ(sum(), -1);
    EXPECT_TRUE(MemoryOnlyVfs::wouldWaitSeen());
    MemoryOnlyVfs::clearWouldWait();
    // Read once the usual way, the file is in memory again.
    std::vector<char> all(1 << 16);
    for (off_t at = 0; ::pread(fd, all.data(), all.size(), at) > 0; at += off_t(all.size())) {
    }
    ::close(fd);
    EXPECT_EQ(sum(), 2000 * 1000);
    EXPECT_FALSE(MemoryOnlyVfs::wouldWaitSeen());
    std::filesystem::remove_all(dir);
}

} // namespace brastel::server::test
