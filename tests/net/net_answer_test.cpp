// The answer readers on their own: each rule of the protocol's validation,
// one row per case, with no network in between.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/net_answer.h"
#include "net_test_support.h"

namespace brastel::testing {
namespace {

using net::DataRequest;
using net::NetResult;
using json = nlohmann::json;

constexpr const char* kUuid = "device-7";

// An answer that did arrive, with no error text. The status defaults to 200, and the rows below
// vary the body alone.
HttpResponse answered(std::string body, int status = 200) {
    return {HttpResponse::Outcome::Answered, status, std::move(body), ""};
}

// The readers check chkKey with this key, so the rows that expect success hold just as long as the
// support code signs with the same one.
std::string key() { return AppSettings::defaults().DATA_CHKKEY; }

// Each row passes one body through readDataAnswer. The first number of a result separates the
// kinds of failure: a frame that is missing or does not verify keeps 1 with 20000, while a body
// that cannot be read, or that reports a failure, gives -1.
TEST(NetAnswer, DataAnswersFollowTheFrameRules) {
    const json good = signedAnswer(kUuid);
    // Changes one value and leaves the signature as it was. A changed sendtime therefore no longer
    // matches chkKey, while a changed errorstatusSub still verifies, as the upload row with 20000
    // shows.
    auto with = [&](const char* k, json v) {
        json j = good;
        j[k] = std::move(v);
        return j.dump();
    };
    auto without = [&](const char* k) {
        json j = good;
        j.erase(k);
        return j.dump();
    };
    // The same digits in capitals must be refused, so the comparison is by exact text. The cast
    // matters because toupper is undefined for a negative char.
    std::string upper = good["chkKey"].get<std::string>();
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* what;
        std::string body;
        DataRequest kind;
        // The kind decides how a code is reported: an upload passes errorstatusSub on, so 20000
        // arrives with a 1, and errorstatus 1 gives {-1, 0}, where a like gets {-1, 20000}. For
        // the row past 32 bits, 4294967296 is 2^32, whose low 32 bits are 0, so cutting it short
        // would turn it into the success {1, 0}. 18446744073709551616 is 2^64, one more than an
        // unsigned 64-bit integer holds.
        NetResult want;
    } cases[] = {
        {"a good answer", good.dump(), DataRequest::Like, {1, 0}},
        {"a server time far from the device's", signedAnswer(kUuid, 100).dump(), DataRequest::Like, {1, 0}},
        {"no errorstatusSub", without("errorstatusSub"), DataRequest::Upload, {1, 0}},
        {"errorstatusSub 20000 on an upload", with("errorstatusSub", 20000), DataRequest::Upload, {1, 20000}},
        {"a failure reported to an upload", with("errorstatus", 1), DataRequest::Upload, {-1, 0}},
        {"a failure reported to a like", with("errorstatus", 1), DataRequest::Like, {-1, 20000}},
        {"no errorstatus", without("errorstatus"), DataRequest::Report, {1, 20000}},
        {"a wrong chkKey", with("chkKey", "0123456789abcdef0123456789abcdef"), DataRequest::Like, {1, 20000}},
        {"the chkKey in upper case", with("chkKey", upper), DataRequest::Like, {1, 20000}},
        {"no chkKey", without("chkKey"), DataRequest::DownloadCount, {1, 20000}},
        {"no sendtime", without("sendtime"), DataRequest::Like, {1, 20000}},
        {"a sendtime other than the signed one", with("sendtime", 1700000124), DataRequest::Like, {1, 20000}},
        {"errorstatus with a fraction", R"({"errorstatus":0.0})", DataRequest::Like, {-1, 20000}},
        {"sendtime with an exponent", with("sendtime", 1.7e9), DataRequest::Like, {-1, 20000}},
        {"sendtime as text", with("sendtime", "1700000123"), DataRequest::Like, {-1, 20000}},
        {"chkKey as a number", with("chkKey", 5), DataRequest::Like, {-1, 20000}},
        // Guards the narrowing fault: a code past 32 bits used to wrap into another.
        {"errorstatusSub past 32 bits", with("errorstatusSub", 4294967296LL), DataRequest::Upload, {-1, 20000}},
        {"a number past 64 bits", R"({"errorstatus":18446744073709551616})", DataRequest::Like, {-1, 20000}},
        {"a JSON list", "[1,2]", DataRequest::Like, {-1, 20000}},
        {"not JSON", "<html>busy</html>", DataRequest::Like, {-1, 20000}},
        {"an empty body", "", DataRequest::Like, {1, 20000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::readDataAnswer(answered(c.body), kUuid, key(), c.kind).result, c.want) << c.what;
    // A transfer that brought no answer ends like an empty body, {1, 20000}, and not like an
    // unreadable one.
    EXPECT_EQ(net::readDataAnswer({HttpResponse::Outcome::TimedOut, 0, "", "late"}, kUuid, key(), DataRequest::Like)
                  .result,
              (NetResult{1, 20000}));
}

// The result and the identity are separate outcomes here: a missing accountID gives {1, 20000} and
// still yields the uuid. A caller must therefore look at the result before it adopts the identity,
// as the registration tests of the client check.
TEST(NetAnswer, RegistrationReadsStatusCodeAndFourKeys) {
    auto with = [](const char* k, json v) {
        json j = goodRegistration();
        j[k] = std::move(v);
        return j.dump();
    };
    auto without = [](const char* k) {
        json j = goodRegistration();
        j.erase(k);
        return j.dump();
    };
    // A wrong type in isInitApp drops the uuid although the uuid itself is fine, while an
    // accountID of 2147483648, one past the largest signed 32-bit value, fails the result and
    // leaves the uuid readable. Changing the order in which the reader takes its keys can change
    // these rows.
    struct Case {
        const char* what;
        std::string body;
        NetResult want;
        bool identity; // the identity was read
    } cases[] = {
        {"a good answer", goodRegistration().dump(), {1, 0}, true},
        {"no errorstatus", without("errorstatus"), {1, 0}, true},
        {"retstatus 0", with("retstatus", 0), {0, 20000}, false},
        {"no retstatus", without("retstatus"), {1, 20000}, true},
        {"no accountID", without("accountID"), {1, 20000}, true},
        {"no versionChk", without("versionChk"), {1, 20000}, true},
        {"errorstatus 10000", with("errorstatus", 10000), {1, 10000}, true},
        {"accountID past 32 bits", with("accountID", 2147483648LL), {1, 20000}, true},
        {"uuid as a number", with("uuid", 12), {1, 20000}, false},
        {"isInitApp with a fraction", with("isInitApp", 1.0), {1, 20000}, false},
        {"not JSON", "{", {1, 20000}, false},
        {"an empty body", "", {1, 20000}, false},
    };
    for (const Case& c : cases) {
        const net::RegistrationAnswer a = net::readRegistrationAnswer(answered(c.body));
        EXPECT_EQ(a.result, c.want) << c.what;
        // Compares the uuid with the one in the good registration, so an empty uuid and a wrong
        // one both count as not read.
        EXPECT_EQ(a.uuid == "device-7", c.identity) << c.what;
    }
}

TEST(NetAnswer, ListingPageKeepsEveryValueAndRefusesBadPages) {
    // The jewel counts 60, 0, 1 and 59 cover both ends of the range and their neighbours; 60 is
    // accepted here and 61 is refused below.
    const std::vector<saveItemInfo> four = {sampleDesign(1, 60), sampleDesign(2, 0), sampleDesign(3, 1),
                                            sampleDesign(4, 59)};
    net::ListingPage page;
    ASSERT_EQ(net::readListingAnswer(answered(listingAnswer(kUuid, four, 9).dump()), kUuid, key(), &page),
              (NetResult{1, 0}));
    EXPECT_EQ(page.ttlSWCnt, 9);
    // Stops the test on a wrong size, since the loop below indexes four designs.
    ASSERT_EQ(page.designs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(page.designs[i].sameDesign(four[i])) << i;
        EXPECT_EQ(page.designs[i].infoNo, four[i].infoNo);
        EXPECT_EQ(page.designs[i].dlcnt, four[i].dlcnt);
    }

    // Builds a fresh listing for each change, so no row sees the edit of another. It returns the
    // number of designs left in the page too, because a refused answer must not leave some of them
    // behind.
    auto broken = [&](auto change) {
        json j = listingAnswer(kUuid, four, 9);
        change(j);
        net::ListingPage p;
        const NetResult r = net::readListingAnswer(answered(j.dump()), kUuid, key(), &p);
        return std::make_pair(r, p.designs.size());
    };
    // The changes edit the JSON in place, which lets a row erase a key as easily as replace a
    // value. The erased jw3itemColor2_b58 belongs to the last jewel of the last design: index 3
    // was made with 59 jewels, so they run from 0 to 58, and a reader that stopped one short would
    // miss it.
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        NetResult want;
    } cases[] = {
        {"getswCnt 5", [](json& j) { j["getswCnt"] = 5; }, {-1, 20000}},
        {"getswCnt -1", [](json& j) { j["getswCnt"] = -1; }, {-1, 20000}},
        {"jitemCnt 61", [](json& j) { j["jitemCnt0"] = 61; }, {-1, 20000}},
        {"a missing jewel key", [](json& j) { j.erase("jw3itemColor2_b58"); }, {-1, 20000}},
        {"a field past 32 bits", [](json& j) { j["bodyColor_r1"] = 2147483648LL; }, {-1, 20000}},
        {"a field with a fraction", [](json& j) { j["bodyColor_r2"] = 0.5; }, {-1, 20000}},
        {"no ttlSWCnt", [](json& j) { j.erase("ttlSWCnt"); }, {-1, 20000}},
        {"a failure reported", [](json& j) { j["errorstatus"] = 1; }, {-1, 20000}},
        {"a wrong chkKey", [](json& j) { j["chkKey"] = "x"; }, {1, 20000}},
    };
    for (const Case& c : cases) {
        const auto [r, shown] = broken(c.change);
        EXPECT_EQ(r, c.want) << c.what;
        // An empty page is demanded for results other than 1. The wrong chkKey row gives {1,
        // 20000}, so its page is left unchecked.
        if (r.retStatus != 1) {
            EXPECT_EQ(shown, 0u) << c.what;
        }
    }

    // No designs and a total of 0 is a success, not a failure: a caller must tell an empty listing
    // from a failed one by the result.
    net::ListingPage empty;
    EXPECT_EQ(net::readListingAnswer(answered(listingAnswer(kUuid, {}, 0).dump()), kUuid, key(), &empty),
              (NetResult{1, 0}));
    EXPECT_TRUE(empty.designs.empty());
}

} // namespace
} // namespace brastel::testing
