// Limits per client address, the report rule that needs two addresses, the
// moderation queue an operator works through, and malformed requests that
// must be refused as such.
#include "service_fixture.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "server/moderation.h"

using namespace brastel;
using namespace brastel::server;
using namespace brastel::server::test;
using json = nlohmann::json;

namespace {

class ServiceLimits : public ServiceFixture {
protected:
    // The refusal code of an answer: registrations carry it in
    // "errorstatus", data scripts in "errorstatusSub".
    static int codeOf(const json& answer) {
        if (answer.contains("retstatus")) return answer.value("errorstatus", -1);
        return answer.value("errorstatusSub", -1);
    }

    // Runs `brastel-server moderate ARGS --db …`; the exit status and what
    // it printed.
    int moderate(std::vector<std::string> args, std::string* printed) {
        args.insert(args.end(), {"--db", dbPath()});
        char* text = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        int status = runModeration(args, out, out);
        std::fclose(out);
        *printed = std::string(text, size);
        std::free(text);
        return status;
    }

    // Lists mode 1 until `wanted` holds, for at most five seconds: the
    // server learns of another process's commits within about a second.
    bool eventually(const Phone& viewer, const std::function<bool(const json&)>& wanted) {
        for (int i = 0; i < 100; ++i) {
            if (wanted(list(viewer, 1, 1))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

} // namespace

TEST_F(ServiceLimits, EachActionIsLimitedPerAddressAndPeriod) {
    struct Case {
        const char* what;
        AbuseLimits limits;
        int64_t period; // seconds until the address may act again
        // The i-th attempt from `address`.
        std::function<json(ServiceLimits&, const std::string& address, int i)> attempt;
    } cases[] = {
        {"registration", {2, 0, 0, 0}, 3600,
         [](ServiceLimits& t, const std::string& address, int) {
             return t.call(protocol::kInitScript, {{"uuid", ""}, {"osInfo", "t"}, {"sendtime", "1"}, {"OS", "20"}},
                           address);
         }},
        {"upload", {0, 2, 0, 0}, 60,
         [](ServiceLimits& t, const std::string& address, int i) {
             Phone p = t.registerFrom("203.0.113.9");
             p.address = address;
             return t.upload(p, i);
         }},
        {"like", {0, 0, 2, 0}, 60,
         [](ServiceLimits& t, const std::string& address, int i) {
             Phone p = t.registerFrom("203.0.113.9");
             int64_t design = t.upload(p, i).value("infoNo", int64_t(0)); // a fresh device: no interval
             p.address = address;
             return t.react(protocol::kGoodScript, p, design);
         }},
        {"report", {0, 0, 0, 2}, 60,
         [](ServiceLimits& t, const std::string& address, int i) {
             Phone p = t.registerFrom("203.0.113.9");
             int64_t design = t.upload(p, i).value("infoNo", int64_t(0)); // a fresh device: no interval
             p.address = address;
             return t.react(protocol::kReportScript, p, design);
         }},
    };
    for (const Case& c : cases) {
        TearDown();
        m_dir.clear();
        open(StoreLimits{3598, 3, c.limits, 2});
        m_now = 1700000000 - 1700000000 % 3600; // the start of a period
        int i = 0;
        for (int allowed = 0; allowed < 2; ++allowed) EXPECT_EQ(codeOf(c.attempt(*this, "192.0.2.1", i++)), 0) << c.what;
        json refused = c.attempt(*this, "192.0.2.1", i++);
        EXPECT_EQ(codeOf(refused), int(ServerError::RateLimited)) << c.what << ": " << refused.dump().substr(0, 160);
        EXPECT_EQ(codeOf(c.attempt(*this, "192.0.2.2", i++)), 0) << c.what << ": another address is not limited";
        EXPECT_EQ(codeOf(c.attempt(*this, "", i++)), 0) << c.what << ": without an address nothing is limited";
        m_now += c.period;
        EXPECT_EQ(codeOf(c.attempt(*this, "192.0.2.1", i++)), 0) << c.what << ": the next period starts afresh";
    }
}

TEST_F(ServiceLimits, ReportsHideADesignOnlyFromTwoAddressesAndAnOperatorDecides) {
    Phone owner = registerFrom("192.0.2.50");
    int64_t design = uploadOk(owner, 1), other = uploadOk(owner, 2);
    // Three devices made on one address report: still listed.
    std::vector<Phone> sameAddress;
    for (int i = 0; i < 3; ++i) sameAddress.push_back(registerFrom("198.51.100.7"));
    for (const Phone& p : sameAddress) ASSERT_EQ(react(protocol::kReportScript, p, design)["errorstatus"], 0);
    EXPECT_EQ(list(owner, 1, 1)["ttlSWCnt"], 2);
    // A fourth from elsewhere: threshold and two addresses, hidden.
    Phone elsewhere = registerFrom("203.0.113.20");
    react(protocol::kReportScript, elsewhere, design);
    EXPECT_EQ(numbers(list(owner, 1, 1)), std::vector<int64_t>{other});
    for (const Phone* p : {&sameAddress[0], &sameAddress[1], &elsewhere}) react(protocol::kReportScript, *p, other);
    EXPECT_EQ(list(owner, 1, 1)["ttlSWCnt"], 0);

    std::string printed;
    ASSERT_EQ(moderate({"list"}, &printed), 0) << printed;
    EXPECT_NE(printed.find("2 design(s)"), std::string::npos) << printed;
    EXPECT_NE(printed.find(std::to_string(design) + "\t"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\t4\t2\n"), std::string::npos) << "4 reports from 2 addresses: " << printed;

    ASSERT_EQ(moderate({"restore", std::to_string(design)}, &printed), 0) << printed;
    ASSERT_EQ(moderate({"remove", std::to_string(other)}, &printed), 0) << printed;
    // The running service follows the other process's changes.
    EXPECT_TRUE(eventually(owner, [&](const json& page) { return numbers(page) == std::vector<int64_t>{design}; }));
    ASSERT_EQ(moderate({"list"}, &printed), 0);
    EXPECT_NE(printed.find("0 design(s)"), std::string::npos) << printed;

    // An operator's restore stands against later reports; a removed
    // design's number is never given out again.
    react(protocol::kReportScript, registerFrom("203.0.113.21"), design);
    EXPECT_EQ(list(owner, 1, 1)["ttlSWCnt"], 1);
    EXPECT_GT(uploadOk(owner, 3), other);

    struct Refused {
        std::vector<std::string> args;
        int status;
    } refusals[] = {
        {{"restore", std::to_string(design)}, 1}, // not waiting
        {{"remove", "424242"}, 1},
        {{"restore"}, 2},
        {{"remove", "x"}, 2},
        {{"frobnicate"}, 2},
    };
    for (const Refused& r : refusals) EXPECT_EQ(moderate(r.args, &printed), r.status) << r.args[0] << ": " << printed;
}

TEST_F(ServiceLimits, MalformedRegistrationsAndJewelFieldsAreRefusedAsSuch) {
    struct Registration {
        const char* what;
        Form form;
    } registrations[] = {
        {"no osInfo", {{"uuid", ""}, {"sendtime", "1"}, {"OS", "20"}}},
        {"no OS", {{"uuid", ""}, {"osInfo", "t"}, {"sendtime", "1"}}},
    };
    for (const Registration& r : registrations) {
        json a = call(protocol::kInitScript, r.form, "192.0.2.1");
        EXPECT_EQ(a["retstatus"], -1) << r.what;
        EXPECT_EQ(a["errorstatus"], int(ServerError::BadForm)) << r.what;
        EXPECT_EQ(a["uuid"], "") << r.what;
    }

    Phone p = registerFrom("192.0.2.1");
    struct Upload {
        const char* what;
        int jewels;
        FormField extra;
    } uploads[] = {
        {"a 61st jewel", 60, {"jwitemID60", "1"}},
        {"a jewel numbered far out", 2, {"jwposX999", "1"}},
        {"a field no jewel has", 2, {"jwcolour0", "1"}},
        {"a jewel number with a leading zero", 2, {"jwitemID01", "1"}},
    };
    for (const Upload& u : uploads) {
        saveItemInfo design;
        design.jitemCnt = u.jewels;
        design.structJewelArr = std::make_shared<JewelArray>();
        Form form = frame(p.uuid);
        appendUploadFields(form, design);
        form.push_back(u.extra);
        json a = call(protocol::kUploadScript, form, p.address);
        EXPECT_EQ(a["errorstatusSub"], int(ServerError::BadDesign)) << u.what;
    }
    EXPECT_EQ(list(p, 1, 1)["ttlSWCnt"], 0);
}
