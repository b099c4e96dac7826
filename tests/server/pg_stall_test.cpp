// A PostgreSQL database that stops answering (every process of the cluster
// stopped with SIGSTOP, as a frozen machine or a partitioned network would
// look): /healthz and cached listings keep answering, requests that need the
// database are refused within their time-outs instead of hanging, and the
// server recovers by itself once the database is back.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "pg_cluster.h"
#include "running_server.h"
#include "stall_client.h"
#include "server/pg_connection.h"
#include "server/pg_pool.h"
#include "server/server_app.h"
#include "test_dir.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"
#include "wire/protocol.h"

namespace brastel::server::test {
namespace {

using json = nlohmann::json;
constexpr const char* kKey = "Kp4Vw9Rt2Xz7Lm3Q";

// Stops the cluster while it lives; continues it when it ends, whatever
// the test did meanwhile, so that the tests after it find it running.
class Stall {
public:
    Stall() : m_pids(PgCluster::instance().processes()) {
        for (int pid : m_pids) ::kill(pid, SIGSTOP);
    }
    ~Stall() { resume(); }
    void resume() {
        for (int pid : m_pids) ::kill(pid, SIGCONT);
        m_pids.clear();
    }
    bool stopped() const { return !m_pids.empty(); }

private:
    std::vector<int> m_pids;
};

class PgStall : public ::testing::Test {
protected:
    void SetUp() override {
        BRASTEL_REQUIRE_POSTGRES();
        m_dir = freshTestDir("pg-stall");
        ServerConfig config;
        config.listenPort = 0;
        config.db = PgCluster::instance().freshDatabase();
        config.dbPool = 4;
        config.dbTimeouts = PgTimeouts{2, 300, 200};
        config.accessLog = "off";
        config.chkKey = kKey;
        config.ioThreads = 2;
        config.threads = 8;
        config.uploadInterval = 0;
        config.registrationsPerHour = 0;
        m_app.start(config);
    }
    void TearDown() override {
        m_app.stop();
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    StallClient client() const { return StallClient(m_app->port(), kKey); }
    json post(std::string_view script, const Form& form) const { return client().post(script, form); }
    Form frame(const std::string& uuid) const { return client().frame(uuid); }
    json listing(const std::string& uuid, int mode) const { return client().listing(uuid, mode); }
    json like(const std::string& uuid, int64_t infoNo) const { return client().like(uuid, infoNo); }
    bool healthy() const { return client().healthy(); }

    std::filesystem::path m_dir;
    RunningServer m_app;
};

} // namespace

TEST_F(PgStall, CachedPagesAndHealthAnswerWhileTheDatabaseIsStoppedAndAllRecovers) {
    json registered = post(protocol::kInitScript, {{"uuid", ""}, {"osInfo", "Linux"}, {"sendtime", "1"}, {"OS", "20"}});
    ASSERT_EQ(registered.value("retstatus", 0), 1) << registered.dump();
    const std::string uuid = registered["uuid"];
    Form upload = frame(uuid);
    saveItemInfo design;
    appendUploadFields(upload, design);
    json stored = post(protocol::kUploadScript, upload);
    ASSERT_EQ(code(stored), 0) << stored.dump();
    const int64_t infoNo = stored["infoNo"];
    // Read twice: the first fills the page cache, the second comes from it.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(listing(uuid, 1).value("getswCnt", 0), 1);

    {
        Stall stall;
        ASSERT_TRUE(stall.stopped()) << "no cluster processes found";
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(healthy()) << "round " << round;
            json kept = listing(uuid, 1);
            EXPECT_EQ(code(kept), 0) << "a cached page, round " << round << ": " << kept.dump().substr(0, 200);
            EXPECT_EQ(kept.value("infoNo0", int64_t(0)), infoNo);
            // Each needs the database: refused once the time-outs run out,
            // and meanwhile the cached page and /healthz still answer.
            std::thread asker([&] {
                json liked = like(uuid, infoNo);
                EXPECT_EQ(code(liked), int(ServerError::Unavailable)) << "a like, round " << round << ": " << liked.dump();
            });
            json other = listing(uuid, 2);
            EXPECT_EQ(code(other), int(ServerError::Unavailable)) << "an uncached page, round " << round;
            EXPECT_TRUE(healthy()) << "while a like waits, round " << round;
            asker.join();
        }
    }

    // Back by itself: the pool connects again in the background.
    int liked = -1;
    for (int attempt = 0; attempt < 100 && liked != 0; ++attempt) {
        liked = code(like(uuid, infoNo));
        if (liked != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(liked, 0) << "a like after the database came back";
    json after = listing(uuid, 2);
    EXPECT_EQ(code(after), 0) << after.dump().substr(0, 200);
    EXPECT_EQ(after.value("goodCnt0", 0), 1);
}

// A COMMIT sent just before the database stopped: its answer never comes,
// so it is given up after the statement time-out and its slack like any
// statement, and the change it ends is refused instead of waiting for the
// database to return.
TEST(PgStallCommit, ACommitWithoutAnswerIsGivenUpAfterTheTimeOut) {
    BRASTEL_REQUIRE_POSTGRES();
    std::string error;
    auto db = PgConnection::connect(PgCluster::instance().freshDatabase(), &error, PgTimeouts{2, 300, 200});
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(db->command("CREATE TABLE t (n int)", &error)) << error;
    ASSERT_TRUE(db->command("BEGIN", &error)) << error;
    ASSERT_TRUE(db->command("INSERT INTO t VALUES (1)", &error)) << error;
    Stall stall;
    ASSERT_TRUE(stall.stopped()) << "no cluster processes found";
    // Should the COMMIT wait for the database after all, the database comes
    // back after 10 s, so that the test fails instead of hanging.
    std::promise<void> answered;
    std::thread watchdog([&, done = answered.get_future()] {
        done.wait_for(std::chrono::seconds(10));
        stall.resume();
    });
    const auto sent = std::chrono::steady_clock::now();
    PgResult committed = db->exec("COMMIT");
    const auto waited = std::chrono::steady_clock::now() - sent;
    answered.set_value();
    EXPECT_FALSE(committed.ok());
    EXPECT_FALSE(db->usable()) << "a connection whose answer never came is not used again as it is";
    EXPECT_LT(waited, std::chrono::seconds(3)) << "waited "
                                               << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()
                                               << " ms for a time-out of 300 ms and its slack";
    watchdog.join();
}

// Under overload a connection given back goes to the borrower that has
// waited longest, not to whoever asks next: otherwise a steady stream of
// newcomers keeps taking it and the waiter is refused at its time-out.
TEST(PgPoolOrder, AConnectionGivenBackGoesToTheLongestWaiter) {
    BRASTEL_REQUIRE_POSTGRES();
    std::string error;
    auto pool = PgPool::open(PgCluster::instance().freshDatabase(), 1, &error, PgTimeouts{2, 1000, 5000});
    ASSERT_TRUE(pool) << error;
    auto held = std::make_optional(pool->borrow());
    ASSERT_TRUE(*held);

    std::atomic<int> order{0};
    int waiterTurn = -1;
    std::thread waiter([&] {
        auto lease = pool->borrow();
        if (lease) waiterTurn = order++;
    });
    for (int i = 0; i < 500 && pool->waiting() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(pool->waiting(), 1) << "the waiter never came to wait";

    // Give it back and ask again at once, as the next request would.
    held.reset();
    auto again = pool->borrow();
    const int newcomerTurn = again ? order++ : -1;
    waiter.join();
    EXPECT_EQ(waiterTurn, 0) << "the waiter was served after the newcomer, or not at all";
    EXPECT_EQ(newcomerTurn, 1);
}

} // namespace brastel::server::test
