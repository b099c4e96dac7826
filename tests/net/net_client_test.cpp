// The real HTTP client against a scripted server: the answers a good server
// never sends, the registration's rules for adopting an identity, and a
// request abandoned with its owner.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/net_answer.h"
#include "net_test_support.h"
#include "platform/pref_store.h"
#include "scripted_server.h"
#include "wire/form.h"

namespace brastel::testing {
namespace {

using net::NetResult;
using json = nlohmann::json;
using Kind = ScriptedServer::Kind;

// Runs the client against a scripted server of its own in each test. The host setting points at
// that server, so whatever util_Net::dataRequest builds goes there.
class NetClient : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        appSettings().DATA_HOSTURL = server.url();
    }
    // One listing request through the frame; the reader's verdict.
    NetResult listing(double timeout = util_Net::kTimeoutSeconds) {
        HttpRequest r = util_Net::dataRequest("app_getDataListBrastel.php", {{"PAGEITEMCNT", "4"}});
        r.timeoutSeconds = timeout;
        net::ListingPage page;
        // Only the verdict leaves this method; the page read is dropped. The reader is given
        // g_uuid, so a test sets that before it calls.
        return net::readListingAnswer(post(std::move(r)), util_Net::g_uuid, appSettings().DATA_CHKKEY, &page);
    }
    ScriptedServer server;
};

TEST_F(NetClient, AnswersAGoodServerNeverSends) {
    util_Net::g_uuid = "device-7";
    // The answer is made for the same ID as g_uuid, because listing() hands g_uuid to the reader.
    json page = listingAnswer("device-7", {sampleDesign(1, 2)}, 1);
    std::string upper = page["chkKey"].get<std::string>();
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Each call changes one field in its own copy of the good page, so the rows do not affect each
    // other.
    auto with = [&](const char* k, json v) {
        json j = page;
        j[k] = std::move(v);
        return j.dump();
    };
    // The rows wanting -1 leave the good chkKey in place and spoil one value; a wrong key, or no
    // whole body in time, gives 1 with 20000 instead.
    struct Case {
        const char* what;
        ScriptedServer::Reply reply;
        NetResult want;
        double timeout = util_Net::kTimeoutSeconds;
    } cases[] = {
        {"a good page", {Kind::Answer, 200, page.dump(), 0}, {1, 0}},
        {"HTTP 500 with a valid body is judged by the body", {Kind::Answer, 500, page.dump(), 0}, {1, 0}},
        {"a wrong chkKey", {Kind::Answer, 200, with("chkKey", "00000000000000000000000000000000"), 0}, {1, 20000}},
        {"the chkKey in upper case", {Kind::Answer, 200, with("chkKey", upper), 0}, {1, 20000}},
        {"getswCnt 5", {Kind::Answer, 200, with("getswCnt", 5), 0}, {-1, 20000}},
        {"jitemCnt 61", {Kind::Answer, 200, with("jitemCnt0", 61), 0}, {-1, 20000}},
        {"a value that is not an integer", {Kind::Answer, 200, with("bodyColor_g0", 12.5), 0}, {-1, 20000}},
        {"an empty body", {Kind::Answer, 200, "", 0}, {1, 20000}},
        {"a connection closed mid-answer", {Kind::CloseMidAnswer, 200, page.dump(), 0}, {1, 20000}},
        {"a body of 50 MB", {Kind::Huge, 200, "", size_t(50) << 20}, {1, 20000}},
        // The frame's 12 s, shortened here; the real value is checked below.
        {"no answer in time", {Kind::Silent, 200, "", 0}, {1, 20000}, 0.4},
    };
    for (const Case& c : cases) {
        // Set before listing() is called, since that call posts the request and judges the answer
        // in one go.
        server.reply(c.reply);
        EXPECT_EQ(listing(c.timeout), c.want) << c.what;
    }
    // Nothing is sent here: the request is only built, so the real limit is checked without
    // waiting for it.
    EXPECT_EQ(util_Net::dataRequest("app_updataDLItemBrastel.php", {}).timeoutSeconds, 12);
}

TEST_F(NetClient, DataRequestsCarryTheFrameInOrder) {
    util_Net::g_uuid = "device-7";
    // The clock is fixed because its value shows up three times: as t in the URL, as sendtime, and
    // inside the chkKey computed from it.
    services->clock().set(1700000500);
    const HttpRequest r = util_Net::dataRequest("app_updataGoodItemBrastel.php", {{"infoNo", "5000000001"}});
    EXPECT_EQ(r.url, server.url() + "app_updataGoodItemBrastel.php?t=1700000500");
    // The frame's own fields come first and the caller's infoNo follows them.
    const Form want = {{"uuid", "device-7"},
                       {"chkKey", getNetChkKey("1700000500", "device-7", appSettings().DATA_CHKKEY)},
                       {"sendtime", "1700000500"},
                       {"infoNo", "5000000001"}};
    EXPECT_EQ(r.form, want);
}

TEST_F(NetClient, RegistrationAdoptsAnIdentityOnlyFromACleanAnswer) {
    auto without = [](const char* k) {
        json j = goodRegistration();
        j.erase(k);
        return j.dump();
    };
    json notInit = goodRegistration();
    notInit["isInitApp"] = 0;
    struct Case {
        const char* what;
        ScriptedServer::Reply reply;
        // A body that came but cannot be used gives -1 with 30000, even an empty one. The next
        // test gets 20000 where nobody answers at all.
        std::pair<int64_t, int32_t> want;
        bool stored;
    } cases[] = {
        {"a good answer", {Kind::Answer, 200, goodRegistration().dump(), 0}, {1, 0}, true},
        {"isInitApp 0", {Kind::Answer, 200, notInit.dump(), 0}, {-1, 30000}, false},
        {"no accountID", {Kind::Answer, 200, without("accountID"), 0}, {-1, 30000}, false},
        {"not JSON", {Kind::Answer, 200, "<html>", 0}, {-1, 30000}, false},
        {"an empty body", {Kind::Answer, 200, "", 0}, {-1, 30000}, false},
    };
    for (const Case& c : cases) {
        // Every row starts as a new device again. The first row stores device-7, and without this
        // reset the failing rows would find that identity still there.
        util_Net::resetState();
        services->prefs().setInt("strInitNet", 0);
        services->prefs().setString("var_01_UUID", "");
        // Saved at once because the checks below read the disk, where the previous row's values
        // would otherwise remain.
        ASSERT_TRUE(services->prefs().save());
        server.reply(c.reply);
        EXPECT_EQ(registerDevice(), c.want) << c.what;
        // A second store opened on the same directory shows what was really written, not what the
        // running app holds in memory.
        PrefStore onDisk(services->dataDir());
        EXPECT_EQ(onDisk.getString("var_01_UUID") == "device-7", c.stored) << c.what;
        EXPECT_EQ(onDisk.getInt("strInitNet"), c.stored ? 1 : 0) << c.what;
        EXPECT_EQ(util_Net::g_isStart, c.stored ? 1 : 0) << c.what;
    }
    // The form: "uuid" "" on a new device, "osInfo", "sendtime", "OS" = "20", no check key.
    FormReader form;
    // The first request is the one to look at: it left before any row had adopted an ID, hence the
    // empty uuid.
    ASSERT_EQ(form.parse(server.requests().front()), FormError::None);
    ASSERT_EQ(form.fields().size(), 4u);
    EXPECT_EQ(form.fields()[0], (FormField{"uuid", ""}));
    EXPECT_EQ(form.fields()[1].name, "osInfo");
    EXPECT_FALSE(form.fields()[1].value.empty());
    EXPECT_EQ(form.fields()[2].name, "sendtime");
    EXPECT_EQ(form.fields()[3], (FormField{"OS", "20"}));
}

TEST_F(NetClient, ARegisteredDeviceKeepsItsIdentityWhateverTheAnswer) {
    util_Net::g_uuid = "device-old";
    // The test above finds 1 here only after an identity was adopted, so this sets up a device
    // that is already registered.
    services->prefs().setInt("strInitNet", 1);
    server.reply({Kind::Answer, 200, goodRegistration("device-new").dump(), 0});
    EXPECT_EQ(registerDevice(), (std::pair<int64_t, int32_t>{1, 0}));
    EXPECT_EQ(util_Net::g_uuid, "device-old");
    // The answer is not ignored: its version tag and account ID are taken over, and only the new
    // uuid is refused.
    EXPECT_EQ(util_Net::DATA_versionChk_server, "var.1");
    EXPECT_EQ(util_Net::g_accountID, 7);

    // No answer: the identity stays, the run counts as started, the tag
    // stays unknown and the process knows no answer came.
    util_Net::resetState();
    util_Net::g_uuid = "device-old";
    appSettings().DATA_HOSTURL = "http://127.0.0.1:9/brastel/"; // nothing listens there
    EXPECT_EQ(registerDevice(), (std::pair<int64_t, int32_t>{-1, 20000}));
    // A new device with a failed registration stays at 0 here; a registered one may go on without
    // the server.
    EXPECT_EQ(util_Net::g_isStart, 1);
    EXPECT_EQ(util_Net::DATA_versionChk_server, "");
    EXPECT_FALSE(util_Net::g_registrationAnswered);
}

TEST_F(NetClient, AnAbandonedRequestStopsItsTransfer) {
    // The server stays silent and the request allows 10 s, so a transfer that ends within the 2 s
    // below was stopped, not timed out.
    server.reply({Kind::Silent, 200, "", 0});
    auto owner = std::make_shared<int>(0);
    bool completed = false;
    // The coroutine outlives the call that starts it, so the URL is taken by value; a reference to
    // the temporary string would dangle after the first suspension. The client and the flag
    // outlive the task and can be references.
    auto task = [](HttpClient& client, std::string url, bool& done) -> ui::Task {
        HttpRequest r;
        r.url = std::move(url);
        r.timeoutSeconds = 10;
        co_await client.post(std::move(r));
        done = true;
    };
    scheduler.start(ui::Owner(owner), task(*http, server.url() + "app_init.php", completed));
    // Waiting for both sides makes sure the owner goes away while the transfer is really under
    // way.
    ASSERT_TRUE(runUntil([&] { return http->inFlight() == 1 && server.requests().size() == 1; }, 5));
    owner.reset();
    ASSERT_TRUE(runUntil([&] { return http->inFlight() == 0; }, 2));
    // The condition is never true, so this just runs the loop for 0.1 s, giving a coroutine
    // resumed by mistake the time to set the flag.
    runUntil([] { return false; }, 0.1);
    EXPECT_FALSE(completed);
}

TEST_F(NetClient, HttpsIsVerified) {
    // The scripted server speaks plain HTTP, and has no certificate a CA
    // vouches for: the handshake fails and nothing counts as an answer.
    HttpRequest r;
    r.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/brastel/app_init.php";
    r.timeoutSeconds = 1;
    // Which failure it is stays open, handshake or the 1 s limit; what counts is that it is not an
    // answer.
    EXPECT_NE(post(std::move(r)).outcome, HttpResponse::Outcome::Answered);
}

} // namespace
} // namespace brastel::testing
