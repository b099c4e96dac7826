// What only the PostgreSQL store has: several servers on one database, and
// the database URI's handling of passwords.
#include <gtest/gtest.h>

#include "server/metrics.h"
#include "server/design_blob.h"
#include "server/migrate_command.h"
#include "server/pg_schema.h"
#include "server/sqlite_store.h"
#include "server/store_factory.h"
#include "service_fixture.h"

namespace brastel::server::test {
namespace {


TEST(PgStoreUri, PasswordsAreMaskedAndRefused) {
    struct Case {
        const char* db;
        const char* masked;
    } cases[] = {
        {"postgresql://app:s3cret@db.example/brastel", "postgresql://app:***@db.example/brastel"},
        {"postgres://app:s3cret@db.example:5433/brastel?sslmode=require",
         "postgres://app:***@db.example:5433/brastel?sslmode=require"},
        {"postgresql://app@db.example/brastel?password=s3cret&sslmode=require",
         "postgresql://app@db.example/brastel?password=***&sslmode=require"},
        {"postgresql://app@db.example/brastel", "postgresql://app@db.example/brastel"},
        {"/var/lib/brastel/server.sqlite", "/var/lib/brastel/server.sqlite"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maskedDb(c.db), c.masked);
        if (std::string(c.db) == c.masked) continue;
        std::string error;
        EXPECT_FALSE(openStore(c.db, StoreLimits{}, 1, &error));
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
        EXPECT_NE(error.find("PGPASSWORD"), std::string::npos) << error;
    }
}

TEST(PgStoreUri, AnUnreachableDatabaseIsAClearError) {
    std::string error;
    EXPECT_FALSE(openStore("postgresql://nobody@%2Fnonexistent-socket-dir:1/none", StoreLimits{}, 1, &error));
    EXPECT_NE(error.find("cannot use the database"), std::string::npos) << error;
}

// Two stores on one database, each with its own scripts and caches, as two
// server processes would have.
class TwoServers : public ServiceFixture {
public:
    void SetUp() override {
        ServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        m_otherStore = openStore(m_db, StoreLimits{}, 4, &error);
        ASSERT_TRUE(m_otherStore) << error;
        m_other = serviceOn(*m_otherStore, 4096);
    }
    void TearDown() override {
        m_other.reset();
        m_otherStore.reset();
        ServiceFixture::TearDown();
    }
    // A change through one server shows through the other within the
    // staleness bound; 100 ms more for the notification's way.
    static constexpr auto kShowsWithin = std::chrono::milliseconds(PgTimeouts{}.changesWithinMs + 100);
    // Lists page 1 of `mode` through `service` until `wanted` holds, for at
    // most kShowsWithin; how long it took.
    std::optional<std::chrono::milliseconds> withinBound(ShareService& service, const Phone& viewer, int mode,
                                                         const std::function<bool(const nlohmann::json&)>& wanted) {
        auto start = std::chrono::steady_clock::now();
        while (true) {
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            if (wanted(list(service, viewer, mode, 1))) return elapsed;
            if (elapsed > kShowsWithin) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::unique_ptr<DesignStore> m_otherStore;
    std::unique_ptr<ShareService> m_other;
};

TEST_F(TwoServers, AnUploadThroughOneAndALikeThroughTheOtherShowOnBothWithinTheBound) {
    Phone owner = registerFrom("192.0.2.1"), fan = registerFrom("192.0.2.2");
    int64_t older = uploadOk(owner, 1);
    // Both servers have the page in their caches before the changes.
    EXPECT_EQ(numbers(list(owner, 1, 1)), std::vector<int64_t>{older});
    EXPECT_EQ(numbers(list(*m_other, fan, 1, 1)), std::vector<int64_t>{older});
    EXPECT_EQ(numbers(list(*m_other, fan, 2, 1)), std::vector<int64_t>{older});

    Phone second = registerFrom("192.0.2.3");
    int64_t newer = uploadOk(second, 2);
    auto seen = withinBound(*m_other, fan, 1, [&](const nlohmann::json& page) {
        return numbers(page) == std::vector<int64_t>{newer, older};
    });
    EXPECT_TRUE(seen) << "the other server still lists the old page after the bound";

    nlohmann::json liked = call(*m_other, protocol::kGoodScript, [&] {
        Form form = frame(fan.uuid);
        form.push_back({"infoNo", std::to_string(older)});
        return form;
    }(), fan.address);
    ASSERT_EQ(liked.value("errorstatus", 1), 0) << liked.dump();
    auto likeSeen = withinBound(*m_service, owner, 2, [&](const nlohmann::json& page) {
        return numbers(page) == std::vector<int64_t>{older, newer} && page.value("goodCnt0", 0) == 1;
    });
    EXPECT_TRUE(likeSeen) << "the first server does not show the like made through the other within the bound";
    // And both list the same page.
    EXPECT_EQ(list(*m_service, fan, 2, 1), list(*m_other, fan, 2, 1));
    EXPECT_EQ(list(*m_service, fan, 1, 1), list(*m_other, fan, 1, 1));
}

// Every change elsewhere used to empty the other server's kept pages, so at
// thousands of likes a second its cache stopped working.
TEST_F(TwoServers, ABurstOfChangesElsewhereCostsOneReadingPerPageAndBound) {
    Phone owner = registerFrom("192.0.2.1");
    int64_t design = uploadOk(owner, 1);
    std::vector<Phone> fans;
    for (int i = 0; i < 40; ++i) fans.push_back(registerFrom("198.51.100." + std::to_string(i + 1)));
    // Quiet, so that the burst below starts a bound of its own.
    std::this_thread::sleep_for(kShowsWithin);
    const Phone& viewer = fans.front();
    ASSERT_EQ(list(*m_other, viewer, 2, 1).value("goodCnt0", -1), 0);

    const uint64_t readBefore = metrics().pageCacheMisses.value();
    const auto start = std::chrono::steady_clock::now();
    for (const Phone& fan : fans) {
        Form like = frame(fan.uuid);
        like.push_back({"infoNo", std::to_string(design)});
        ASSERT_EQ(call(*m_service, protocol::kGoodScript, like, fan.address).value("errorstatus", 1), 0);
        EXPECT_EQ(list(*m_other, viewer, 2, 1).value("errorstatus", 1), 0);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    const uint64_t reads = metrics().pageCacheMisses.value() - readBefore;
    const uint64_t bounds = uint64_t(took / std::chrono::milliseconds(PgTimeouts{}.changesWithinMs)) + 1;
    EXPECT_LE(reads, bounds + 1) << "40 changes elsewhere in " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                 << " ms";
    EXPECT_TRUE(withinBound(*m_other, viewer, 2, [&](const nlohmann::json& page) {
        return page.value("goodCnt0", 0) == int(fans.size());
    })) << "the last of the burst is not shown after the bound";

    // The other server's own change shows at once, whatever the bound.
    Form own = frame(owner.uuid);
    own.push_back({"infoNo", std::to_string(design)});
    ASSERT_EQ(call(*m_other, protocol::kGoodScript, own, owner.address).value("errorstatus", 1), 0);
    EXPECT_EQ(list(*m_other, owner, 2, 1).value("goodCnt0", 0), int(fans.size()) + 1);
    EXPECT_EQ(list(*m_other, owner, 2, 1).value("chkGood0", 0), 1);
}

TEST_F(TwoServers, LimitsAndOnceCountsHoldAcrossServers) {
    Phone owner = registerFrom("192.0.2.1");
    int64_t design = uploadOk(owner, 1);
    // A second upload through the other server within the interval.
    m_now -= 3600;
    m_now += 60;
    Form form = frame(owner.uuid);
    saveItemInfo d;
    d.jitemCnt = 0;
    appendUploadFields(form, d);
    EXPECT_EQ(call(*m_other, protocol::kUploadScript, form, owner.address).value("errorstatusSub", 0), 20105);
    m_now += 3600;

    // Many devices like through both servers at once: each counted once.
    std::vector<Phone> fans;
    for (int i = 0; i < 12; ++i) fans.push_back(registerFrom("198.51.100." + std::to_string(i + 1)));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < fans.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int twice = 0; twice < 2; ++twice) {
                Form like = frame(fans[i].uuid);
                like.push_back({"infoNo", std::to_string(design)});
                call((i + twice) % 2 ? *m_other : *m_service, protocol::kGoodScript, like, fans[i].address);
            }
        });
    }
    for (auto& t : threads) t.join();
    auto seen = withinBound(*m_other, owner, 2, [&](const nlohmann::json& page) {
        return page.value("goodCnt0", 0) == int(fans.size());
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(list(*m_service, owner, 2, 1).value("goodCnt0", 0), int(fans.size()));
}

// An SQLite database with every kind of row, copied and then served.
TEST(PgMigrate, CopiesEveryRowAndServesTheSamePages) {
    BRASTEL_REQUIRE_POSTGRES();
    auto dir = freshTestDir("migrate");
    const std::string file = (dir / "old.sqlite").string();
    std::vector<int64_t> designs;
    {
        std::string error;
        auto old = SqliteStore::open(file, StoreLimits{0, 2, {0, 0, 0, 0}, 1}, &error);
        ASSERT_TRUE(old) << error;
        std::vector<Device> devices;
        for (int i = 0; i < 30; ++i) {
            StoreError e;
            auto d = old->addDevice("dev" + std::to_string(i), "os", "20", i % 3 ? "192.0.2.9" : "", 1700000000 + i, &e);
            ASSERT_TRUE(d);
            devices.push_back(*d);
        }
        for (int i = 0; i < 200; ++i) {
            saveItemInfo design;
            design.bodyColor_r = i;
            auto jewels = std::make_shared<JewelArray>();
            (*jewels)[0].itemID = i;
            design.jitemCnt = 1;
            design.structJewelArr = jewels;
            auto up = old->addDesign(devices[size_t(i) % devices.size()], design, "192.0.2.9", 1700000000 + i);
            ASSERT_EQ(up.error, StoreError::None);
            designs.push_back(up.infoNo);
        }
        for (size_t i = 0; i < devices.size(); ++i) {
            for (size_t k = 0; k < i % 7; ++k) {
                ASSERT_EQ(old->like(devices[i], designs[(i * 13 + k * 5) % designs.size()], "198.51.100.1", 1700001000)
                              .error,
                          StoreError::None);
                ASSERT_EQ(old->download(devices[i], designs[(i * 7 + k) % designs.size()], 1700001000).error,
                          StoreError::None);
            }
        }
        // Two reports hide a design (and it waits); the last design is removed.
        for (int64_t reported : {designs[5], designs.back()}) {
            ASSERT_EQ(old->report(devices[1], reported, "198.51.100.2", 1700002000).error, StoreError::None);
            ASSERT_TRUE(old->report(devices[2], reported, "198.51.100.3", 1700002000).hidden);
        }
        ASSERT_EQ(old->remove(designs.back()), StoreError::None);
    }
    const std::string uri = PgCluster::instance().freshDatabase();
    std::string printed;
    auto run = [&](std::vector<std::string> args) {
        char* text = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        int status = runMigrate(args, out, out);
        std::fclose(out);
        printed = std::string(text, size);
        std::free(text);
        return status;
    };
    ASSERT_EQ(run({"--from", file, "--to", uri}), 0) << printed;
    EXPECT_NE(printed.find("every row compared equal"), std::string::npos) << printed;
    EXPECT_NE(printed.find("design: 199 row(s)"), std::string::npos) << printed;
    // A second copy into a database that holds data is refused.
    EXPECT_EQ(run({"--from", file, "--to", uri}), 1) << printed;
    EXPECT_EQ(run({"--from", file}), 2);

    std::string error;
    auto old = SqliteStore::open(file, StoreLimits{}, &error);
    auto copy = openStore(uri, StoreLimits{0, 2, {0, 0, 0, 0}, 1}, 2, &error);
    ASSERT_TRUE(old && copy) << error;
    for (auto mode : {protocol::ListMode::Newest, protocol::ListMode::MostLiked, protocol::ListMode::MostDownloaded}) {
        for (int64_t offset : {0, 4, 100, 192, 196}) {
            ListingPage a = old->listPage(mode, Device{1}, offset, 4), b = copy->listPage(mode, Device{1}, offset, 4);
            ASSERT_EQ(a.total, b.total);
            ASSERT_EQ(a.designs.size(), b.designs.size()) << int(mode) << " at " << offset;
            for (size_t i = 0; i < a.designs.size(); ++i) {
                EXPECT_EQ(a.designs[i].infoNo, b.designs[i].infoNo) << int(mode) << " at " << offset;
                EXPECT_EQ(a.designs[i].goodCnt, b.designs[i].goodCnt);
                EXPECT_EQ(a.designs[i].bodyColor_r, b.designs[i].bodyColor_r);
            }
        }
    }
    auto waiting = copy->moderationQueue();
    ASSERT_TRUE(waiting);
    ASSERT_EQ(waiting->size(), 1u);
    EXPECT_EQ(waiting->front().infoNo, designs[5]);
    // The removed design's number is not given out again.
    StoreError e;
    auto device = copy->findDevice("dev0", &e);
    ASSERT_TRUE(device);
    saveItemInfo fresh;
    fresh.structJewelArr = std::make_shared<JewelArray>();
    EXPECT_GT(copy->addDesign(*device, fresh, "", 1800000000).infoNo, designs.back());
    std::filesystem::remove_all(dir);
}

// A database of the previous schema, its counts spread over the stripes as
// that server's connections wrote them, gains the counts of positions on
// open: every page of every order is where a plain sort puts it, before and
// after likes and an upload move designs.
TEST(PgMigrate, APreviousSchemaGainsTheCountsOfPositions) {
    BRASTEL_REQUIRE_POSTGRES();
    const std::string uri = PgCluster::instance().freshDatabase();
    std::string error;
    {
        auto db = PgConnection::connect(uri, &error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(migratePgSchema(*db, &error, 5)) << error;
        saveItemInfo design;
        const std::string fields = hexOf(encodeFields(design)), jewels = hexOf(encodeJewels(design));
        const std::string fill =
            "INSERT INTO device (uuid, os_info, os, created) SELECT 'd' || i, 't', '20', 1 FROM generate_series(1, 3) i;"
            "INSERT INTO design (account_id, uploaded, good_cnt, dl_cnt, hidden, moderation, jitem_cnt, fields, jewels) "
            "SELECT 1 + i % 3, i, CASE WHEN i % 7 = 0 THEN i % 90 ELSE 0 END, i % 5, CASE WHEN i = 1500 THEN 1 ELSE 0 "
            "END, CASE WHEN i = 1500 THEN 1 ELSE 0 END, 0, '" + fields + "', '" + jewels +
            "' FROM generate_series(1, 70000) i;"
            "UPDATE device d SET listed_uploads = (SELECT count(*) FROM design g WHERE g.hidden = 0 AND "
            "g.account_id = d.account_id);"
            "INSERT INTO rank_key SELECT 1, 0, info_no % 16, count(*) FROM design WHERE hidden = 0 GROUP BY info_no % 16;"
            "INSERT INTO rank_key SELECT 2, good_cnt, info_no % 16, count(*) FROM design WHERE hidden = 0 "
            "GROUP BY good_cnt, info_no % 16;"
            "INSERT INTO rank_key SELECT 3, dl_cnt, info_no % 16, count(*) FROM design WHERE hidden = 0 "
            "GROUP BY dl_cnt, info_no % 16;"
            "INSERT INTO rank_block SELECT 1, 0, info_no >> 10, info_no % 16, count(*) FROM design WHERE hidden = 0 "
            "GROUP BY info_no >> 10, info_no % 16;"
            "INSERT INTO rank_block SELECT 2, good_cnt, info_no >> 10, info_no % 16, count(*) FROM design "
            "WHERE hidden = 0 GROUP BY good_cnt, info_no >> 10, info_no % 16;"
            "INSERT INTO rank_block SELECT 3, dl_cnt, info_no >> 10, info_no % 16, count(*) FROM design "
            "WHERE hidden = 0 GROUP BY dl_cnt, info_no >> 10, info_no % 16;";
        ASSERT_TRUE(db->command(fill.c_str(), &error)) << error;
    }
    auto store = openStore(uri, StoreLimits{0, 3, {0, 0, 0, 0}, 1}, 2, &error);
    ASSERT_TRUE(store) << error;
    auto db = PgConnection::connect(uri, &error);
    ASSERT_TRUE(db) << error;
    PgResult version = db->run("version", "SELECT max(version) FROM schema_version");
    ASSERT_TRUE(version.ok());
    EXPECT_EQ(version.integer(0, 0), kPgSchemaVersion);
    struct Mode {
        protocol::ListMode mode;
        const char* name;
        const char* order;
    } modes[] = {
        {protocol::ListMode::Newest, "newest", "SELECT info_no FROM design WHERE hidden = 0 ORDER BY info_no DESC"},
        {protocol::ListMode::MostLiked, "liked",
         "SELECT info_no FROM design WHERE hidden = 0 ORDER BY good_cnt DESC, info_no DESC"},
        {protocol::ListMode::MostDownloaded, "downloaded",
         "SELECT info_no FROM design WHERE hidden = 0 ORDER BY dl_cnt DESC, info_no DESC"},
    };
    auto checkEveryOrder = [&] {
        for (const Mode& m : modes) {
            PgResult order = db->run(m.name, m.order);
            ASSERT_TRUE(order.ok());
            // Pages of 97, so that they start at every kind of place.
            for (int64_t offset = 0; offset < order.rows(); offset += 97) {
                ListingPage page = store->listPage(m.mode, Device{1}, offset, 97);
                ASSERT_EQ(page.error, StoreError::None);
                ASSERT_EQ(page.total, order.rows());
                ASSERT_EQ(page.designs.size(), size_t(std::min<int64_t>(97, order.rows() - offset)));
                for (size_t i = 0; i < page.designs.size(); ++i) {
                    ASSERT_EQ(page.designs[i].infoNo, order.integer(int(offset) + int(i), 0))
                        << m.name << " at " << offset + int64_t(i);
                }
            }
        }
    };
    checkEveryOrder();
    StoreError e;
    std::vector<Device> devices;
    for (const char* uuid : {"d1", "d2", "d3"}) devices.push_back(*store->findDevice(uuid, &e));
    // Designs in the first and last super-block, of no likes and of many.
    for (int64_t infoNo : {3, 700, 1400, 65535, 65536, 69999}) {
        for (const Device& d : devices) {
            ASSERT_EQ(store->like(d, infoNo, "", 1).error, StoreError::None);
            ASSERT_EQ(store->download(d, infoNo, 1).error, StoreError::None);
        }
    }
    ASSERT_EQ(store->restore(1500), StoreError::None);
    ASSERT_EQ(store->addDesign(devices[0], saveItemInfo{}, "", 1800000000).error, StoreError::None);
    checkEveryOrder();
}

} // namespace
} // namespace brastel::server::test
