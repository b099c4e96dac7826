// A server that keeps nothing in memory reads each listing in one go and
// writes it straight from the stored bytes; one that keeps only the
// designs' texts reads the same but writes just the designs it has not
// seen; one that keeps pages builds it from the keys it kept and counts it
// follows. The app cannot tell them apart: every page of every mode must
// come out byte for byte the same, and every design must read back as the
// one uploaded.
#include "service_fixture.h"

#include <sqlite3.h>

#include <climits>
#include <map>

#include "server/pg_store.h"

using namespace brastel;
using namespace brastel::server;
using namespace brastel::server::test;

namespace {

class ServiceListing : public ServiceFixture {
public:
    std::string listText(ShareService& service, const Phone& p, int mode, int page, int perPage) {
        Form form = frame(p.uuid);
        form.insert(form.end(), {{"PAGEITEMCNT", std::to_string(perPage)},
                                 {"pageCnt", std::to_string(page)},
                                 {"selectMode", std::to_string(mode)}});
        RequestNote note;
        note.clientAddress = p.address;
        return service.handle(protocol::kListScript, encodeForm(form), &note).text();
    }

    // A design with every field set, extremes included, and `jewels` jewels.
    int64_t uploadFull(const Phone& p, int seed, int jewels) {
        saveItemInfo design;
        int32_t value = seed;
        for (const RecordField& f : recordFields()) design.*f.member = value++;
        // Every length of number, at both ends of each length, both signs.
        auto fields = recordFields();
        int32_t power = 1;
        for (size_t k = 0; k < 9; ++k, power *= 10) {
            int32_t sign = (seed + int(k)) % 2 ? -1 : 1;
            design.*fields[4 * k].member = sign * power;
            design.*fields[4 * k + 1].member = sign * (power * 10 - 1);
        }
        design.*fields[40].member = INT32_MIN;
        design.*fields[41].member = INT32_MAX;
        auto array = std::make_shared<JewelArray>();
        for (int j = 0; j < jewels; ++j) {
            for (const JewelField& f : jewelFields()) (*array)[size_t(j)].*f.member = -(value++);
        }
        design.jitemCnt = jewels;
        design.structJewelArr = array;
        Form form = frame(p.uuid);
        appendUploadFields(form, design);
        nlohmann::json a = call(protocol::kUploadScript, form, p.address);
        EXPECT_EQ(a.value("errorstatus", 1), 0) << a.dump();
        m_now += 3600;
        int64_t infoNo = a.value("infoNo", int64_t(0));
        m_uploaded[infoNo] = design;
        return infoNo;
    }

    // Every design of every page newest first, read back as the app reads
    // it, is the one uploaded: both ways write from the same key tables, so
    // this is what checks the writing itself.
    void expectUploadedDesigns(ShareService& service, const Phone& viewer, int perPage) {
        size_t seen = 0;
        for (int page = 1; seen < m_uploaded.size() && page < 100; ++page) {
            auto answer = nlohmann::json::parse(listText(service, viewer, 1, page, perPage));
            for (int i = 0; i < answer.value("getswCnt", 0); ++i, ++seen) {
                auto read = readListedDesign(i, [&](std::string_view key) -> std::optional<int64_t> {
                    auto it = answer.find(std::string(key));
                    if (it == answer.end() || !it->is_number_integer()) return std::nullopt;
                    return it->get<int64_t>();
                });
                ASSERT_TRUE(read) << "page " << page << " design " << i;
                auto uploaded = m_uploaded.find(read->infoNo);
                ASSERT_NE(uploaded, m_uploaded.end()) << read->infoNo;
                EXPECT_TRUE(read->sameDesign(uploaded->second)) << "design " << read->infoNo << " at " << i;
            }
        }
        EXPECT_EQ(seen, m_uploaded.size());
    }

    std::map<int64_t, saveItemInfo> m_uploaded;

    // The three ways a server can keep what it lists.
    struct Services {
        std::unique_ptr<ShareService> nothing, texts, pages;
        std::vector<ShareService*> all() const { return {nothing.get(), texts.get(), pages.get()}; }
    };
    Services services() { return {serviceOn(*m_store, 0, 0), serviceOn(*m_store, 0, 4096), serviceOn(*m_store, 4096)}; }

    // Every page of every mode, for each viewer and page size, every way.
    // The later viewers are listed from the texts the first one left.
    void expectSameBytes(const std::vector<Phone>& viewers, int designs) {
        Services keeps = services();
        for (const Phone& viewer : viewers) {
            for (int mode = 1; mode <= 4; ++mode) {
                for (int perPage : {1, 3, 4}) {
                    for (int page = 1; page <= designs / perPage + 2; ++page) {
                        std::string read = listText(*keeps.nothing, viewer, mode, page, perPage);
                        ASSERT_EQ(read, listText(*keeps.texts, viewer, mode, page, perPage))
                            << "texts kept: mode " << mode << ", " << perPage << " a page, page " << page;
                        ASSERT_EQ(read, listText(*keeps.pages, viewer, mode, page, perPage))
                            << "mode " << mode << ", " << perPage << " a page, page " << page;
                        ASSERT_NE(read.find("\"errorstatus\":0,"), std::string::npos) << read.substr(0, 200);
                    }
                }
            }
        }
    }

    // Overwrites a design's stored fields with bytes of the wrong size.
    void damage(int64_t infoNo) {
        if (kOnPostgres) {
            auto* pg = dynamic_cast<PgStore*>(m_store.get());
            ASSERT_TRUE(pg);
            auto db = pg->borrow();
            ASSERT_TRUE(db);
            ASSERT_TRUE(db->run("damage_design", "UPDATE design SET fields = '\\x0102'::bytea WHERE info_no = $1::bigint",
                                {infoNo})
                            .ok());
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        std::string sql = "UPDATE design SET fields = x'0102' WHERE info_no = " + std::to_string(infoNo);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
};

} // namespace

TEST_F(ServiceListing, BothWaysGiveTheSameBytesInEveryMode) {
    Phone a = registerFrom("192.0.2.1"), b = registerFrom("192.0.2.2"), c = registerFrom("192.0.2.3");
    std::vector<int64_t> no;
    const int jewels[] = {0, 1, 60, 7, 2, 59, 3};
    for (int i = 0; i < 7; ++i) no.push_back(uploadFull(i % 2 ? a : b, 1000 * i, jewels[i]));
    // Likes and downloads that order modes 2 and 3 and set "chkGood" for
    // some viewers only.
    for (const Phone& p : {a, b, c}) ASSERT_EQ(react(protocol::kGoodScript, p, no[2])["errorstatus"], 0);
    ASSERT_EQ(react(protocol::kGoodScript, a, no[5])["errorstatus"], 0);
    ASSERT_EQ(react(protocol::kGoodScript, c, no[0])["errorstatus"], 0);
    for (const Phone& p : {b, c}) ASSERT_EQ(react(protocol::kDownloadScript, p, no[6])["errorstatus"], 0);
    ASSERT_EQ(react(protocol::kDownloadScript, a, no[1])["errorstatus"], 0);
    expectSameBytes({a, b, c}, 7);
    Services keeps = services();
    for (int perPage : {1, 3, 4}) {
        for (ShareService* service : keeps.all()) expectUploadedDesigns(*service, a, perPage);
    }
}

TEST_F(ServiceListing, DesignNumbersPastThirtyTwoBitsAreWrittenWhole) {
    if (kOnPostgres) GTEST_SKIP() << "the number is moved on through SQLite's own sequence table";
    Phone a = registerFrom("192.0.2.1");
    uploadFull(a, 1, 2);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE sqlite_sequence SET seq = 4294967396 WHERE name = 'design'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const int64_t big = uploadFull(a, 2, 3);
    ASSERT_EQ(big, 4294967397);
    expectSameBytes({a}, 2);
    Services keeps = services();
    for (ShareService* service : keeps.all()) {
        auto page = nlohmann::json::parse(listText(*service, a, 1, 1, 4));
        EXPECT_EQ(page["infoNo0"], big);
        expectUploadedDesigns(*service, a, 4);
    }
}

TEST_F(ServiceListing, ADamagedDesignIsLeftOutBothWays) {
    Phone a = registerFrom("192.0.2.1");
    std::vector<int64_t> no;
    for (int i = 0; i < 5; ++i) no.push_back(uploadFull(a, 10 * i, i));
    ASSERT_EQ(react(protocol::kGoodScript, a, no[3])["errorstatus"], 0);
    // Listed once before the damage, so that the texts kept of the designs
    // after it are for places they no longer take.
    auto keepsTexts = serviceOn(*m_store, 0, 4096);
    listText(*keepsTexts, a, 1, 1, 4);
    damage(no[2]);
    auto keepsNothing = serviceOn(*m_store, 0, 0);
    for (ShareService* service : {keepsNothing.get(), keepsTexts.get()}) {
        nlohmann::json first = nlohmann::json::parse(listText(*service, a, 1, 1, 4));
        EXPECT_EQ(first["ttlSWCnt"], 5) << "still counted: the count is kept, not scanned";
        EXPECT_EQ(numbers(first), (std::vector<int64_t>{no[4], no[3], no[1]}));
        EXPECT_EQ(first["chkGood1"], 1);
    }
    EXPECT_EQ(listText(*keepsNothing, a, 1, 1, 4), listText(*keepsTexts, a, 1, 1, 4));
    expectSameBytes({a}, 5);
}

TEST_F(ServiceListing, RefusalsAreTheSameBothWays) {
    Phone a = registerFrom("192.0.2.1"), stranger{"0123456789abcdef0123456789abcdef"};
    uploadFull(a, 1, 1);
    Services keeps = services();
    struct Case {
        const Phone& who;
        int mode, page, perPage;
        ServerError error;
    } cases[] = {
        {stranger, 1, 1, 4, ServerError::UnknownDevice},
        {stranger, 9, 1, 4, ServerError::UnknownDevice}, // the identity is checked first
        {a, 5, 1, 4, ServerError::BadListing},
        {a, 1, 0, 4, ServerError::BadListing},
        {a, 1, 1, 5, ServerError::BadListing},
    };
    for (const Case& c : cases) {
        std::string read = listText(*keeps.nothing, c.who, c.mode, c.page, c.perPage);
        EXPECT_EQ(read, listText(*keeps.texts, c.who, c.mode, c.page, c.perPage));
        EXPECT_EQ(read, listText(*keeps.pages, c.who, c.mode, c.page, c.perPage));
        EXPECT_EQ(nlohmann::json::parse(read).value("errorstatusSub", 0), int(c.error)) << read;
    }
}
