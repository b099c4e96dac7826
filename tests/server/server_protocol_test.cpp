// The real server on 127.0.0.1, a fresh database per test, spoken to over
// HTTP exactly as the app speaks to it.
#include <httplib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "server/server_app.h"
#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"
#include "test_database.h"
#include "test_dir.h"

using namespace brastel;
using namespace brastel::server;
using json = nlohmann::json;

namespace {

// Runs a ServerApp in a background thread on a free local port and checks its JSON answers to form
// posts, over a real HTTP client. The fixture gives each test its own directory, database, access
// log and clock, and its helpers build signed requests, send them through post() and check the
// answer's frame. Time moves for the server only when a test adds to m_now, so upload intervals
// are tested without waiting. Helpers that return a value use EXPECT, as gtest's ASSERT needs a
// void function, so a test carries on after such a failure.
constexpr const char* kKey = "Kp4Vw9Rt2Xz7Lm3Q";
// Start of the fixture's clock, in seconds. Upload intervals are measured from here by adding to
// m_now, so no test depends on the machine's own time.
constexpr int64_t kStart = 1700000000;

// A design whose every field differs, including the int32 extremes.
saveItemInfo makeDesign(int seed, int jewels) {
    // Field values step by 104729 and wrap into -1000000..1000000. With seed 3 the first field is
    // 93 - 1000000 = -999907 and the second 104822 - 1000000 = -895178, so two swapped or shifted
    // fields show up in a comparison.
    saveItemInfo d;
    int n = 0;
    for (const RecordField& f : recordFields()) d.*f.member = (n++ * 104729 + seed * 31) % 2000001 - 1000000;
    // The extremes are written after the loop, which would otherwise overwrite them with ordinary
    // values.
    d.bodyColor_r = INT32_MIN;
    d.bringRScaleW = INT32_MAX;
    auto array = std::make_shared<JewelArray>();
    for (int j = 0; j < jewels; ++j) {
        int k = 0;
        // Each jewel starts 20 above the one before, so values stay distinct across jewels as long
        // as a jewel has at most 20 fields. Seed 3, jewel 59, first field gives 3000 + 1180 - 5000
        // = -820.
        for (const JewelField& f : jewelFields()) (*array)[size_t(j)].*f.member = seed * 1000 + j * 20 + k++ - 5000;
    }
    // The count is set last and must match the jewels filled in above, because the server refuses
    // an upload whose jitemCnt disagrees with the jewel fields sent.
    d.jitemCnt = jewels;
    d.structJewelArr = array;
    return d;
}

struct Phone {
    std::string uuid;
    int64_t accountId = 0;
};

class ServerProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        BRASTEL_REQUIRE_STORE();
        start({});
    }
    // The server is stopped and its thread joined before the directory goes, since the database
    // and the access log may live in it.
    void TearDown() override {
        shutdown();
        std::filesystem::remove_all(m_dir);
    }

    // Builds a fresh configuration, lets the caller change it through adjust, then starts the
    // server and waits until it listens. A test may call it again for another configuration, but
    // only after shutdown(), because assigning to m_thread while it is still joinable would
    // terminate the process. The clock is not reset by a restart.
    void start(std::function<void(ServerConfig&)> adjust) {
        m_dir = freshTestDir("server");
        m_config = ServerConfig{};
        // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
        // real number is read from m_app->port() once the server is running.
        m_config.listenPort = 0;
        m_config.db = test::testDatabase(m_dir);
        m_config.accessLog = (m_dir / "access.log").string();
        m_config.chkKey = kKey;
        m_config.threads = 16;
        if (adjust) adjust(m_config);
        std::string error;
        // The server calls this clock from its own threads while the test moves it, which is why
        // m_now is atomic.
        m_app = ServerApp::create(m_config, &error, [this] { return m_now.load(); });
        ASSERT_TRUE(m_app) << error;
        m_thread = std::thread([this] { m_app->run(); });
        // Bounded wait for the listening thread; generous for a loaded machine.
        for (int i = 0; i < 5000 && !m_app->running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(m_app->running());
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_app->port());
        m_client->set_tcp_nodelay(true);
        m_client->set_read_timeout(5, 0);
    }

    // The order matters: the client drops its connection, stop() ends run(), the thread is joined,
    // and only then is the app destroyed, as the thread uses it until run() returns. The checks
    // for a missing app and an unjoinable thread make a second call harmless, which TearDown
    // relies on after a test has shut the server down itself.
    void shutdown() {
        m_client.reset();
        if (m_app) m_app->stop();
        if (m_thread.joinable()) m_thread.join();
        m_app.reset();
    }

    // Sends one form and returns the parsed answer. With no connection it records a failure and
    // returns an empty object, so callers reading with value() get their defaults. A body that is
    // not JSON gives a discarded value instead of an exception, which expectFrame catches with its
    // is_object check. Pass a client to send from another address.
    json post(std::string_view script, const Form& form, int* status = nullptr, httplib::Client* client = nullptr) {
        // The app appends "?t=" and its clock to every script's address.
        std::string path = m_config.basePath + std::string(script) + "?t=" + std::to_string(kStart + 17);
        auto res = (client ? client : m_client.get())
                       ->Post(path.c_str(), encodeForm(form), "application/x-www-form-urlencoded");
        if (!res) {
            ADD_FAILURE() << "no answer from " << script;
            return json::object();
        }
        if (status) *status = res->status;
        return json::parse(res->body, nullptr, false);
    }

    // The frame of a data request, with a time text of the device's own.
    static Form frame(const std::string& uuid, const std::string& time = "1699999999") {
        // The key is computed over the exact time text that is sent, so both must come from the
        // same string. The order of the fields matters to the access log test, which takes the key
        // from index 1.
        return {{"uuid", uuid}, {"chkKey", getNetChkKey(time, uuid, kKey)}, {"sendtime", time}};
    }

    // Every data answer carries the outcome and a check key the app accepts.
    static void expectFrame(const json& answer, const std::string& uuid) {
        ASSERT_TRUE(answer.is_object()) << answer.dump();
        ASSERT_TRUE(answer["errorstatus"].is_number_integer()) << answer.dump();
        ASSERT_TRUE(answer["errorstatusSub"].is_number_integer()) << answer.dump();
        ASSERT_TRUE(answer["sendtime"].is_number_integer()) << answer.dump();
        ASSERT_TRUE(answer["chkKey"].is_string()) << answer.dump();
        // The key is recomputed from the answer's own sendtime written as plain decimal, together
        // with the uuid that was sent. An answer signed for another device or another time fails
        // here.
        EXPECT_EQ(answer["chkKey"], getNetChkKey(std::to_string(answer["sendtime"].get<int64_t>()), uuid, kKey));
    }

    // A refusal has errorstatus 1 and the reason in errorstatusSub. The default of 0 makes an
    // answer without errorstatus fail instead of passing as a refusal.
    static void expectRefused(const json& answer, ServerError error, const std::string& context) {
        EXPECT_EQ(answer.value("errorstatus", 0), 1) << context << ": " << answer.dump().substr(0, 200);
        EXPECT_EQ(answer.value("errorstatusSub", 0), int(error)) << context;
    }

    // A device registered from the test's own address, or from `from` (another
    // loopback address: reports hide a design only when its reporters
    // registered from at least two addresses).
    Phone registerNew(const char* from = nullptr) {
        // The extra client has to outlive the post below, so it is declared outside the if. When
        // from is null it stays empty, and post() falls back to the shared client.
        std::unique_ptr<httplib::Client> other;
        if (from) {
            other = std::make_unique<httplib::Client>("127.0.0.1", m_app->port());
            other->set_interface(from);
        }
        json a = post(protocol::kInitScript, {{"uuid", ""}, {"osInfo", "Linux 6.1"}, {"sendtime", "1"}, {"OS", "20"}},
                      nullptr, other.get());
        EXPECT_EQ(a.value("retstatus", 0), 1) << a.dump();
        return {a.value("uuid", ""), a.value("accountID", int64_t(0))};
    }

    json upload(const Phone& d, const saveItemInfo& design) {
        Form form = frame(d.uuid);
        appendUploadFields(form, design);
        return post(protocol::kUploadScript, form);
    }

    // Uploads and moves the clock past the upload interval; returns infoNo.
    int64_t uploadOk(const Phone& d, const saveItemInfo& design) {
        json a = upload(d, design);
        EXPECT_EQ(a.value("errorstatus", 1), 0) << a.dump();
        // One hour is just past the 3598 seconds after which the server takes another upload from
        // the same device, so calls can follow one another for one phone. It also gives successive
        // designs different upload times.
        m_now += 3600;
        return a.value("infoNo", int64_t(0));
    }

    // Pages count from 1 and perPage may be 1 to 4. The modes are 1 newest first, 2 most liked, 3
    // most downloaded and 4 the device's own designs. The frame is checked here, so callers look
    // only at the content.
    json list(const Phone& d, int mode, int page, int perPage = 4) {
        Form form = frame(d.uuid);
        form.push_back({"PAGEITEMCNT", std::to_string(perPage)});
        form.push_back({"pageCnt", std::to_string(page)});
        form.push_back({"selectMode", std::to_string(mode)});
        json a = post(protocol::kListScript, form);
        expectFrame(a, d.uuid);
        return a;
    }

    json react(std::string_view script, const Phone& d, int64_t infoNo) {
        Form form = frame(d.uuid);
        form.push_back({"infoNo", std::to_string(infoNo)});
        json a = post(script, form);
        expectFrame(a, d.uuid);
        return a;
    }

    // Rebuilds design i of a page through the shared reader, which asks for each value by key. A
    // key that is absent or not an integer is reported as missing, so a wrongly typed field cannot
    // be mistaken for a number.
    static std::optional<saveItemInfo> listed(const json& answer, int i) {
        return readListedDesign(i, [&](std::string_view key) -> std::optional<int64_t> {
            auto it = answer.find(std::string(key));
            if (it == answer.end() || !it->is_number_integer()) return std::nullopt;
            return it->get<int64_t>();
        });
    }

    static std::vector<int64_t> numbers(const json& answer) {
        std::vector<int64_t> out;
        // Reads infoNo0, infoNo1 and so on up to the page's own count. A number missing from the
        // answer becomes -1, so a gap shows in the comparison rather than shortening the list.
        for (int i = 0; i < answer.value("getswCnt", 0); ++i) out.push_back(answer.value("infoNo" + std::to_string(i), int64_t(-1)));
        return out;
    }

    // Joins the pages of a mode until the first empty one. Repeats are kept, so a design served on
    // two pages makes the comparison fail. The limit of 99 pages, 396 designs at four a page, ends
    // the loop if the server never returns an empty page.
    std::vector<int64_t> wholeMode(const Phone& d, int mode) {
        std::vector<int64_t> out;
        for (int page = 1; page < 100; ++page) {
            auto n = numbers(list(d, mode, page));
            if (n.empty()) break;
            out.insert(out.end(), n.begin(), n.end());
        }
        return out;
    }

    std::filesystem::path m_dir;
    ServerConfig m_config;
    std::atomic<int64_t> m_now{kStart};
    std::unique_ptr<ServerApp> m_app;
    std::thread m_thread;
    std::unique_ptr<httplib::Client> m_client;
};

} // namespace

TEST_F(ServerProtocol, RegistersANewDeviceOnceAndKnowsItAgain) {
    json first = post(protocol::kInitScript, {{"uuid", ""}, {"osInfo", "Linux"}, {"sendtime", "5"}, {"OS", "20"}});
    EXPECT_EQ(first["retstatus"], 1);
    EXPECT_EQ(first["errorstatus"], 0);
    EXPECT_EQ(first["isInitApp"], 1);
    EXPECT_EQ(first["versionChk"], "var.1");
    ASSERT_TRUE(first["accountID"].is_number_integer());
    std::string uuid = first["uuid"];
    // An identity is 32 lower-case hex digits. The server holds devices to this form when they
    // send one back, as the next test shows with an upper-case one.
    EXPECT_EQ(uuid.size(), 32u);
    EXPECT_EQ(uuid.find_first_not_of("0123456789abcdef"), std::string::npos) << uuid;

    json again = post(protocol::kInitScript, {{"uuid", uuid}, {"osInfo", "Linux"}, {"sendtime", "6"}, {"OS", "20"}});
    EXPECT_EQ(again["retstatus"], 1);
    EXPECT_EQ(again["errorstatus"], 0);
    EXPECT_EQ(again["uuid"], uuid);
    EXPECT_EQ(again["accountID"], first["accountID"]);
    EXPECT_EQ(again["isInitApp"], 0);

    json other = post(protocol::kInitScript, {{"uuid", ""}, {"osInfo", "Linux"}, {"sendtime", "7"}, {"OS", "20"}});
    EXPECT_NE(other["uuid"], uuid);
    EXPECT_NE(other["accountID"], first["accountID"]);
}

// A well-formed identity that is not in the database is registered under the same uuid, so a
// device keeps its identity after the server has lost its data. It does not count as a first
// start, hence isInitApp 0, and the listing request proves that it is usable at once. Text of
// another form is refused with retstatus -1.
TEST_F(ServerProtocol, TakesBackAnIdentityItNoLongerHoldsButNotJunk) {
    std::string lost = "0123456789abcdef0123456789abcdef";
    json back = post(protocol::kInitScript, {{"uuid", lost}, {"osInfo", "x"}, {"sendtime", "1"}, {"OS", "20"}});
    EXPECT_EQ(back["retstatus"], 1);
    EXPECT_EQ(back["uuid"], lost);
    EXPECT_EQ(back["isInitApp"], 0);
    EXPECT_EQ(list({lost, 0}, 1, 1).value("errorstatus", 1), 0);

    for (const char* junk : {"not-an-identity", "0123456789ABCDEF0123456789ABCDEF", "' OR '1'='1"}) {
        json a = post(protocol::kInitScript, {{"uuid", junk}, {"osInfo", "x"}, {"sendtime", "1"}, {"OS", "20"}});
        EXPECT_EQ(a["retstatus"], -1) << junk;
        EXPECT_NE(a["errorstatus"], 0) << junk;
    }
}

TEST_F(ServerProtocol, UploadThenListingReturnsA60JewelDesignFieldByField) {
    Phone d = registerNew();
    saveItemInfo design = makeDesign(3, 60);
    json up = upload(d, design);
    expectFrame(up, d.uuid);
    ASSERT_EQ(up["errorstatus"], 0) << up.dump();
    ASSERT_EQ(up["errorstatusSub"], 0);

    json page = list(d, 1, 1);
    ASSERT_EQ(page["errorstatus"], 0);
    EXPECT_EQ(page["ttlSWCnt"], 1);
    EXPECT_EQ(page["getswCnt"], 1);
    auto got = listed(page, 0);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->sameDesign(design));
    EXPECT_EQ(got->infoNo, up["infoNo"].get<int64_t>());
    EXPECT_EQ(got->jitemCnt, 60);
    // Keys end in an index without a separator: jw0itemColor2_b59 is jewel 59 of design 0, and
    // bodyColor_r0 is a field of design 0. Jewel 59 is the last that fits, as 60 is the highest
    // count accepted.
    EXPECT_EQ(page["jw0itemColor2_b59"], (*design.structJewelArr)[59].itemColor2_b);
    EXPECT_EQ(page["bodyColor_r0"], INT32_MIN);
    EXPECT_EQ(page["goodCnt0"], 0);
    EXPECT_EQ(page["chkGood0"], 0);
    EXPECT_EQ(page["dlcnt0"], 0);
    EXPECT_FALSE(page.contains("infoNo1"));
}

TEST_F(ServerProtocol, ListsEveryModeInItsOrderAndPagesWithoutGapsOrRepeats) {
    Phone a = registerNew(), b = registerNew(), c = registerNew();
    std::vector<int64_t> no(10, 0); // no[k]: the k-th upload (1-based)
    // Phone a owns uploads 1, 3, 5, 7 and 9, b owns 2, 6 and 8, and c owns only 4. Mode 4 is
    // checked against this below.
    const Phone* owners[] = {&a, &b, &a, &c, &a, &b, &a, &b, &a};
    for (int k = 1; k <= 9; ++k) no[size_t(k)] = uploadOk(*owners[k - 1], makeDesign(k, k % 3));

    // Likes end up as 3 for no[3], 2 for no[1] and 1 for no[7]; downloads as 2 for no[2] and 1 for
    // no[9]. The other designs tie at zero, which brings out the second sort rule, newest first.
    for (const Phone* liker : {&a, &b, &c}) react(protocol::kGoodScript, *liker, no[3]);
    react(protocol::kGoodScript, a, no[7]);
    for (const Phone* liker : {&b, &c}) react(protocol::kGoodScript, *liker, no[1]);
    for (const Phone* taker : {&a, &b}) react(protocol::kDownloadScript, *taker, no[2]);
    react(protocol::kDownloadScript, c, no[9]);

    auto seq = [&](std::initializer_list<int> ks) {
        std::vector<int64_t> out;
        for (int k : ks) out.push_back(no[size_t(k)]);
        return out;
    };
    EXPECT_EQ(wholeMode(a, 1), seq({9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(wholeMode(a, 2), seq({3, 1, 7, 9, 8, 6, 5, 4, 2}));
    EXPECT_EQ(wholeMode(a, 3), seq({2, 9, 8, 7, 6, 5, 4, 3, 1}));
    EXPECT_EQ(wholeMode(a, 4), seq({9, 7, 5, 3, 1}));
    EXPECT_EQ(wholeMode(c, 4), seq({4}));

    // The total is that of the whole mode, even on a page past the end. Mode 2 in fours splits
    // into 3 1 7 9, then 8 6 5 4, then 2, so page 2 wants 8, 6, 5, 4; in threes, page 3 wants 5,
    // 4, 2.
    struct Case {
        int mode, page, perPage, total;
        std::vector<int64_t> want;
    } cases[] = {
        {1, 1, 4, 9, seq({9, 8, 7, 6})}, {1, 3, 4, 9, seq({1})},    {1, 4, 4, 9, {}},
        {1, 1000000, 4, 9, {}},          {2, 2, 4, 9, seq({8, 6, 5, 4})}, {2, 3, 3, 9, seq({5, 4, 2})},
        {3, 1, 1, 9, seq({2})},          {3, 9, 1, 9, seq({1})},    {4, 2, 4, 5, seq({1})},
        {4, 3, 2, 5, seq({1})},          {4, 2, 2, 5, seq({5, 3})},
    };
    for (const Case& k : cases) {
        json page = list(a, k.mode, k.page, k.perPage);
        std::string context = "mode " + std::to_string(k.mode) + " page " + std::to_string(k.page);
        EXPECT_EQ(page["errorstatus"], 0) << context;
        EXPECT_EQ(page["ttlSWCnt"], k.total) << context;
        EXPECT_EQ(page["getswCnt"], int(k.want.size())) << context;
        EXPECT_EQ(numbers(page), k.want) << context;
    }

    // Counts and this device's likes travel with each design.
    json top = list(a, 2, 1);
    EXPECT_EQ(top["goodCnt0"], 3);
    EXPECT_EQ(top["chkGood0"], 1); // a liked no[3]
    EXPECT_EQ(top["goodCnt1"], 2);
    EXPECT_EQ(top["chkGood1"], 0); // a did not like no[1]
    EXPECT_EQ(top["chkGood2"], 1); // a liked no[7]
    EXPECT_EQ(list(c, 3, 1)["dlcnt0"], 2);
}

TEST_F(ServerProtocol, LikesAndDownloadsCountOncePerDevice) {
    Phone owner = registerNew(), a = registerNew(), b = registerNew();
    int64_t design = uploadOk(owner, makeDesign(1, 2));
    struct Case {
        std::string_view script;
        const char* countKey;
    } cases[] = {{protocol::kGoodScript, "goodCnt0"}, {protocol::kDownloadScript, "dlcnt0"}};
    for (const Case& c : cases) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            json answer = react(c.script, a, design);
            EXPECT_EQ(answer["errorstatus"], 0) << c.script << " repeat " << repeat; // a repeat still succeeds
        }
        EXPECT_EQ(list(owner, 1, 1)[c.countKey], 1) << c.script;
        react(c.script, b, design);
        EXPECT_EQ(list(owner, 1, 1)[c.countKey], 2) << c.script;
    }
    // Only one design exists in this database, so its number plus 1000 belongs to none. The
    // request is otherwise valid, which leaves the unknown design as the only reason to refuse it.
    for (std::string_view script : {protocol::kGoodScript, protocol::kDownloadScript, protocol::kReportScript}) {
        expectRefused(react(script, a, design + 1000), ServerError::UnknownDesign, std::string(script));
    }
}

TEST_F(ServerProtocol, ThreeDistinctReportsTakeADesignOutOfEveryListing) {
    // Phone c registers from a second loopback address. Its report is thus both the third distinct
    // one and the one that brings in the second address; from the same address as a and b it would
    // not hide the design.
    Phone owner = registerNew(), a = registerNew(), b = registerNew(), c = registerNew("127.0.0.2");
    int64_t kept = uploadOk(owner, makeDesign(1, 0));
    int64_t reported = uploadOk(owner, makeDesign(2, 0));
    react(protocol::kGoodScript, a, reported);
    react(protocol::kDownloadScript, a, reported);

    // Five reports come from only two devices. Each is answered with success, but repeats do not
    // add up, so the design must still be listed.
    for (const Phone* reporter : {&a, &a, &a, &b, &b}) {
        EXPECT_EQ(react(protocol::kReportScript, *reporter, reported)["errorstatus"], 0);
    }
    for (int mode = 1; mode <= 4; ++mode) {
        EXPECT_EQ(list(owner, mode, 1)["ttlSWCnt"], 2) << "two devices reported, mode " << mode;
    }
    react(protocol::kReportScript, c, reported);
    for (int mode = 1; mode <= 4; ++mode) {
        json page = list(owner, mode, 1);
        EXPECT_EQ(page["ttlSWCnt"], 1) << "mode " << mode;
        EXPECT_EQ(numbers(page), std::vector<int64_t>{kept}) << "mode " << mode;
    }
}

TEST_F(ServerProtocol, ASecondUploadWithinTheIntervalIsRefused) {
    Phone d = registerNew();
    ASSERT_EQ(upload(d, makeDesign(1, 1))["errorstatus"], 0);
    // The boundary lies between 3597 and 3598 seconds. The refused attempt must not restart the
    // interval, or the upload one second later would be refused too.
    m_now += 3597;
    json early = upload(d, makeDesign(2, 1));
    expectFrame(early, d.uuid);
    expectRefused(early, ServerError::TooSoon, "3597 s later");
    EXPECT_EQ(list(d, 4, 1)["ttlSWCnt"], 1);
    m_now += 1;
    EXPECT_EQ(upload(d, makeDesign(3, 1))["errorstatus"], 0) << "3598 s later";
    EXPECT_EQ(list(d, 4, 1)["ttlSWCnt"], 2);
}

TEST_F(ServerProtocol, RefusesRequestsWithoutTheRightCheckKey) {
    Phone owner = registerNew(), d = registerNew();
    int64_t design = uploadOk(owner, makeDesign(1, 0));
    std::string time = "1699999999";
    std::string right = getNetChkKey(time, d.uuid, kKey);
    std::string upper = right;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // The first eight cases have a wrong or missing key. In the last two the key is right for the
    // text sent, so the form of sendtime is the only thing left to refuse.
    struct Case {
        const char* what;
        std::optional<std::string> key;
        std::string sendtime;
        ServerError error;
    } cases[] = {
        {"upper-case key", upper, time, ServerError::BadCheckKey},
        {"another device's key", getNetChkKey(time, owner.uuid, kKey), time, ServerError::BadCheckKey},
        {"another time text", getNetChkKey("1700000000", d.uuid, kKey), time, ServerError::BadCheckKey},
        {"same number, other text", right, "01699999999", ServerError::BadCheckKey},
        {"another shared key", getNetChkKey(time, d.uuid, "AAAAAAAAAAAAAAAA"), time, ServerError::BadCheckKey},
        {"empty key", std::string(), time, ServerError::BadCheckKey},
        {"key with a blank", right + " ", time, ServerError::BadCheckKey},
        {"no key", std::nullopt, time, ServerError::BadCheckKey},
        {"sendtime not an integer", getNetChkKey("12a", d.uuid, kKey), "12a", ServerError::BadSendtime},
        {"sendtime with a fraction", getNetChkKey("1.5", d.uuid, kKey), "1.5", ServerError::BadSendtime},
    };
    for (const Case& c : cases) {
        Form form = {{"uuid", d.uuid}, {"sendtime", c.sendtime}};
        if (c.key) form.push_back({"chkKey", *c.key});
        // Each case is tried on a like and on an upload, so that the listing afterwards can show
        // that neither left a trace.
        Form like = form, up = form;
        like.push_back({"infoNo", std::to_string(design)});
        json answer = post(protocol::kGoodScript, like);
        expectFrame(answer, d.uuid);
        expectRefused(answer, c.error, c.what);
        appendUploadFields(up, makeDesign(9, 1));
        expectRefused(post(protocol::kUploadScript, up), c.error, c.what);
    }
    json page = list(d, 1, 1);
    EXPECT_EQ(page["ttlSWCnt"], 1);
    EXPECT_EQ(page["goodCnt0"], 0);
    // The refused uploads did not start the interval either.
    EXPECT_EQ(upload(d, makeDesign(9, 1))["errorstatus"], 0);
}

TEST_F(ServerProtocol, RefusesAnIdentityItNeverIssued) {
    Phone stranger{"00000000000000000000000000000000", 0};
    for (std::string_view script : {protocol::kListScript, protocol::kUploadScript, protocol::kGoodScript,
                                    protocol::kReportScript, protocol::kDownloadScript}) {
        // The key is right for this uuid, so only the device lookup can fail. The form lacks the
        // listing and design fields, yet the answer is UnknownDevice, so the device must be
        // checked before them.
        Form form = frame(stranger.uuid);
        form.push_back({"infoNo", "1"});
        json answer = post(script, form);
        expectFrame(answer, stranger.uuid);
        expectRefused(answer, ServerError::UnknownDevice, std::string(script));
    }
    expectRefused(post(protocol::kListScript, {{"sendtime", "1"}, {"chkKey", "x"}}), ServerError::BadForm, "no uuid");
}

TEST_F(ServerProtocol, RefusesUploadsWithMissingOrMalformedFields) {
    Phone d = registerNew();
    auto formOf = [&](int jewels) {
        Form form = frame(d.uuid);
        appendUploadFields(form, makeDesign(4, jewels));
        return form;
    };
    // Replaces the first field of that name, or adds it when the form has none. The adding matters
    // for jwitemID2: a two-jewel form holds only jewels 0 and 1, so the field is new and lies past
    // jitemCnt.
    auto set = [](Form& form, const std::string& name, const std::string& value) {
        for (FormField& f : form) {
            if (f.name == name) {
                f.value = value;
                return;
            }
        }
        form.push_back({name, value});
    };
    auto drop = [](Form& form, const std::string& name) {
        std::erase_if(form, [&](const FormField& f) { return f.name == name; });
    };
    struct Case {
        const char* what;
        std::function<void(Form&)> spoil;
    } cases[] = {
        {"a design field missing", [&](Form& f) { drop(f, "eyeBrotate"); }},
        {"the last design field missing", [&](Form& f) { drop(f, "bringRScaleW"); }},
        {"jitemCnt missing", [&](Form& f) { drop(f, "jitemCnt"); }},
        {"a fraction", [&](Form& f) { set(f, "lipY", "1.5"); }},
        {"a word", [&](Form& f) { set(f, "hair1ImgID", "abc"); }},
        {"empty", [&](Form& f) { set(f, "headX", ""); }},
        {"above int32", [&](Form& f) { set(f, "headY", "2147483648"); }},
        {"below int32", [&](Form& f) { set(f, "headY", "-2147483649"); }},
        {"a plus sign", [&](Form& f) { set(f, "headY", "+1"); }},
        {"jitemCnt 61", [&](Form& f) { set(f, "jitemCnt", "61"); }},
        {"jitemCnt -1", [&](Form& f) { set(f, "jitemCnt", "-1"); }},
        {"a jewel field missing", [&](Form& f) { drop(f, "jwposY1"); }},
        {"a jewel field not an integer", [&](Form& f) { set(f, "jwitemID0", "x"); }},
        {"a jewel past jitemCnt", [&](Form& f) { set(f, "jwitemID2", "5"); }},
        {"jitemCnt above the jewels sent", [&](Form& f) { set(f, "jitemCnt", "3"); }},
        {"a field twice", [&](Form& f) { f.push_back({"lipID", "1"}); }},
    };
    for (const Case& c : cases) {
        Form form = formOf(2);
        c.spoil(form);
        json answer = post(protocol::kUploadScript, form);
        expectFrame(answer, d.uuid);
        // A repeated name is refused as a bad form, while the other cases are well-formed forms
        // that carry a bad design. A new case that breaks the form itself needs the same
        // exception.
        if (std::string(c.what) == "a field twice") expectRefused(answer, ServerError::BadForm, c.what);
        else expectRefused(answer, ServerError::BadDesign, c.what);
    }
    EXPECT_EQ(list(d, 1, 1)["ttlSWCnt"], 0);
    EXPECT_EQ(upload(d, makeDesign(4, 2))["errorstatus"], 0) << "a refused upload does not start the interval";
}

TEST_F(ServerProtocol, RefusesListingRequestsOutOfRange) {
    Phone d = registerNew();
    // Each row has one value out of range and two good ones, so a refusal can only come from that
    // value. 2147483648 is one above the int32 maximum.
    struct Case {
        const char *perPage, *page, *mode;
    } cases[] = {
        {"0", "1", "1"}, {"5", "1", "1"}, {"x", "1", "1"}, {"4", "0", "1"}, {"4", "-3", "1"},
        {"4", "1", "0"}, {"4", "1", "5"}, {"4", "1", ""},  {"4", "2147483648", "1"},
    };
    for (const Case& c : cases) {
        Form form = frame(d.uuid);
        form.push_back({"PAGEITEMCNT", c.perPage});
        form.push_back({"pageCnt", c.page});
        form.push_back({"selectMode", c.mode});
        json answer = post(protocol::kListScript, form);
        expectFrame(answer, d.uuid);
        expectRefused(answer, ServerError::BadListing,
                      std::string(c.perPage) + "/" + c.page + "/" + c.mode);
    }
    // The deepest page the app can ask for is answered, empty.
    json deep = list(d, 2, 2147483647);
    EXPECT_EQ(deep["errorstatus"], 0);
    EXPECT_EQ(deep["getswCnt"], 0);
}

TEST_F(ServerProtocol, RefusesAnOversizedBodyAndKeepsServing) {
    Phone d = registerNew();
    Form form = frame(d.uuid);
    appendUploadFields(form, makeDesign(1, 60));
    // The padding alone is 307200 bytes. The server must answer with status 413 and a JSON reason,
    // and the requests below show that it goes on serving the same device.
    form.push_back({"padding", std::string(300 * 1024, 'x')});
    int status = 0;
    json answer = post(protocol::kUploadScript, form, &status);
    EXPECT_EQ(status, 413);
    expectRefused(answer, ServerError::BodyTooLarge, "300 KiB");
    EXPECT_EQ(list(d, 1, 1)["ttlSWCnt"], 0);
    EXPECT_EQ(upload(d, makeDesign(1, 60))["errorstatus"], 0) << "a full 60-jewel upload is well inside the limit";
}

TEST_F(ServerProtocol, SqlMetacharactersAreStoredOrRefusedWithoutEffect) {
    const std::string evil = "'); DROP TABLE design; DROP TABLE device; --\"";
    json reg = post(protocol::kInitScript, {{"uuid", ""}, {"osInfo", evil}, {"sendtime", evil}, {"OS", evil}});
    ASSERT_EQ(reg["retstatus"], 1) << "free text is stored as text";
    Phone d{reg["uuid"], reg["accountID"]};
    int64_t design = uploadOk(d, makeDesign(5, 1));

    struct Case {
        const char* what;
        std::string_view script;
        Form form;
        ServerError error;
    } cases[] = {
        {"uuid", protocol::kListScript, frame(evil), ServerError::UnknownDevice},
        {"uuid OR", protocol::kGoodScript, frame("' OR '1'='1"), ServerError::UnknownDevice},
        {"sendtime", protocol::kListScript, frame(d.uuid, "1; DROP TABLE design"), ServerError::BadSendtime},
        {"infoNo", protocol::kGoodScript, frame(d.uuid), ServerError::BadForm},
        {"PAGEITEMCNT", protocol::kListScript, frame(d.uuid), ServerError::BadListing},
        {"design field", protocol::kUploadScript, frame(d.uuid), ServerError::BadDesign},
    };
    // The remaining fields are added once the table is built, since frame() gives only the three
    // common ones. The like with the bad uuid names a real design, so the uuid is the only thing
    // wrong with it.
    cases[1].form.push_back({"infoNo", std::to_string(design)});
    cases[3].form.push_back({"infoNo", std::to_string(design) + " OR 1=1"});
    cases[4].form.insert(cases[4].form.end(), {{"PAGEITEMCNT", "4; " + evil}, {"pageCnt", "1"}, {"selectMode", "1"}});
    appendUploadFields(cases[5].form, makeDesign(6, 0));
    // The design is complete and valid until lipID is overwritten, so the refusal can only come
    // from that one value.
    for (FormField& f : cases[5].form) {
        if (f.name == "lipID") f.value = "0); " + evil;
    }
    for (const Case& c : cases) expectRefused(post(c.script, c.form), c.error, c.what);

    // A hostile field name next to a good upload is simply not read.
    m_now += 3600;
    Form named = frame(d.uuid);
    appendUploadFields(named, makeDesign(7, 0));
    named.push_back({"bodyColor_r) VALUES (1); " + evil, "1"});
    EXPECT_EQ(post(protocol::kUploadScript, named)["errorstatus"], 0);

    // Two designs in the listing and the same account number for the device show that both tables
    // still hold their rows. Newest first puts the first design at index 1, where goodCnt1
    // confirms that the refused likes did not count.
    json page = list(d, 1, 1);
    EXPECT_EQ(page["ttlSWCnt"], 2);
    EXPECT_EQ(page["goodCnt1"], 0);
    EXPECT_EQ(post(protocol::kInitScript, {{"uuid", d.uuid}, {"osInfo", ""}, {"sendtime", "1"}, {"OS", ""}})["accountID"],
              d.accountId);
}

TEST_F(ServerProtocol, AccessLogHasALinePerRequestAndNoSecrets) {
    Phone d = registerNew();
    int64_t design = uploadOk(d, makeDesign(1, 0));
    react(protocol::kGoodScript, d, design);
    list(d, 1, 1);
    // The key depends only on the time text, the uuid and the shared key. A frame built again with
    // the default time therefore has the same key as the upload, like and listing requests above.
    std::string sentKey = frame(d.uuid)[1].value;
    shutdown(); // closes the log

    std::ifstream in(m_dir / "access.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The four lines are the registration, the upload, the like and the listing, in the order
    // sent. Of the uuid only its first 8 characters may appear.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("POST /brastel/app_init.php 200 sub=0 dev=" + d.uuid.substr(0, 8)), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[3].find("app_getDataListBrastel.php"), std::string::npos) << lines[3];
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(d.uuid), std::string::npos) << line;
        EXPECT_EQ(line.find(sentKey), std::string::npos) << line;
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }
}

TEST_F(ServerProtocol, ConcurrentLikesFromManyDevicesAllCount) {
    Phone owner = registerNew();
    int64_t design = uploadOk(owner, makeDesign(1, 0));
    std::vector<Phone> devices;
    for (int i = 0; i < 12; ++i) devices.push_back(registerNew());
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (const Phone& d : devices) {
        threads.emplace_back([&, d] {
            // Each thread has a client of its own, so requests from different devices can overlap
            // at the server. Each device likes twice and downloads once, yet both totals must be
            // 12, as the second like succeeds without counting.
            httplib::Client client("127.0.0.1", m_app->port());
            client.set_tcp_nodelay(true);
            for (std::string_view script : {protocol::kGoodScript, protocol::kDownloadScript, protocol::kGoodScript}) {
                Form form = frame(d.uuid);
                form.push_back({"infoNo", std::to_string(design)});
                auto res = client.Post((m_config.basePath + std::string(script)).c_str(), encodeForm(form),
                                       "application/x-www-form-urlencoded");
                if (!res || json::parse(res->body, nullptr, false).value("errorstatus", 1) != 0) ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    json page = list(owner, 1, 1);
    EXPECT_EQ(page["goodCnt0"], 12);
    EXPECT_EQ(page["dlcnt0"], 12);
}

// Pages are kept in memory between changes; every change must show on the
// next page fetched, and "chkGood" must stay each device's own. Without the
// page cache the same holds with the designs' texts kept and with nothing.
TEST_F(ServerProtocol, PagesFollowEveryChangeWithAndWithoutThePageCache) {
    // The three rounds run with both caches on, with only the design cache, and with neither.
    // SetUp has already started a server with the default configuration, so each round stops the
    // running one and starts again on an empty database.
    for (const auto& keeps : {std::pair{4096, 4096}, std::pair{0, 4096}, std::pair{0, 0}}) {
        const int pageCache = keeps.first, designCache = keeps.second;
        shutdown();
        std::filesystem::remove_all(m_dir);
        start([pageCache, designCache](ServerConfig& c) {
            c.pageCache = pageCache;
            c.designCache = designCache;
        });
        std::string context = "page cache " + std::to_string(pageCache) + ", design cache " + std::to_string(designCache);
        Phone a = registerNew(), b = registerNew(), c = registerNew("127.0.0.2");
        int64_t older = uploadOk(a, makeDesign(1, 1));
        int64_t newer = uploadOk(b, makeDesign(2, 1));
        EXPECT_EQ(numbers(list(a, 2, 1)), (std::vector<int64_t>{newer, older})) << context;

        // With no likes the newer design leads. One like moves the older one to the front, so a
        // page kept from before the like would show both a wrong order and a wrong count.
        react(protocol::kGoodScript, b, older);
        json seenByA = list(a, 2, 1), seenByB = list(b, 2, 1);
        EXPECT_EQ(numbers(seenByA), (std::vector<int64_t>{older, newer})) << context;
        EXPECT_EQ(seenByA["goodCnt0"], 1) << context;
        EXPECT_EQ(seenByA["chkGood0"], 0) << context;
        EXPECT_EQ(seenByB["chkGood0"], 1) << context;

        react(protocol::kGoodScript, a, older);
        seenByA = list(a, 2, 1);
        EXPECT_EQ(seenByA["goodCnt0"], 2) << context;
        EXPECT_EQ(seenByA["chkGood0"], 1) << context;

        react(protocol::kDownloadScript, c, newer);
        EXPECT_EQ(numbers(list(c, 3, 1)), (std::vector<int64_t>{newer, older})) << context;
        // Three devices from two addresses report the older design, which hides it. Phone a owned
        // only that one, so its own listing drops to 0, while b still finds its design under
        // newest first.
        for (const Phone* reporter : {&a, &b, &c}) react(protocol::kReportScript, *reporter, older);
        EXPECT_EQ(numbers(list(a, 2, 1)), (std::vector<int64_t>{newer})) << context;
        EXPECT_EQ(list(a, 4, 1)["ttlSWCnt"], 0) << context;
        EXPECT_EQ(list(b, 1, 1)["ttlSWCnt"], 1) << context;
    }
}

TEST_F(ServerProtocol, AnswersHealthChecks) {
    // The path lies outside basePath, and the request carries neither uuid nor check key. The body
    // must match exactly, including the newline.
    auto res = m_client->Get("/healthz");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "ok\n");
}
