// Listing pages and each device's likes are kept in memory between changes.
// A change must show on the very next page fetched, and a change must not
// throw away what it did not touch: someone else's upload leaves my likes
// and the pages above the new design where they are.
#include "forwarding_store.h"
#include "service_fixture.h"

#include <random>

using namespace brastel;
using namespace brastel::server;
using namespace brastel::server::test;
using json = nlohmann::json;

namespace {

// Passes everything to the real store and counts the reads that a page or a
// device's likes kept in memory would have saved.
class CountingStore final : public ForwardingStore {
public:
    using ForwardingStore::ForwardingStore;
    ListingPage listPage(protocol::ListMode mode, const Device& viewer, int64_t offset, int count) override {
        if (count > 0) ++pageReads;
        return ForwardingStore::listPage(mode, viewer, offset, count);
    }
    std::optional<std::vector<int64_t>> likesOf(const Device& d) override {
        ++likeReads;
        return ForwardingStore::likesOf(d);
    }

    // Also counted on the writer's thread, which reads pages again.
    std::atomic<int> pageReads = 0, likeReads = 0;
};

class ServiceCache : public ServiceFixture {};

} // namespace

TEST_F(ServiceCache, ALikeOrDownloadShowsOnTheNextPageOfEveryMode) {
    Phone a = registerFrom("192.0.2.1"), b = registerFrom("192.0.2.2");
    std::vector<int64_t> no;
    // Odd turns are a's, even turns are b's, so a owns no[1], no[3] and no[5].
    for (int i = 0; i < 6; ++i) no.push_back(uploadOk(i % 2 ? a : b, i));
    // Every page into memory first.
    for (int mode = 1; mode <= 4; ++mode) {
        for (int page = 1; page <= 2; ++page) list(a, mode, page), list(b, mode, page);
    }
    int64_t liked = no[1]; // the fifth newest: page 2 of newest first
    // The like and the download come from different phones, so the checks below can tell a count
    // that everyone sees from the mark that belongs to the viewer alone.
    ASSERT_EQ(react(protocol::kGoodScript, b, liked)["errorstatus"], 0);
    ASSERT_EQ(react(protocol::kDownloadScript, a, liked)["errorstatus"], 0);

    json newest = list(b, 1, 2);
    ASSERT_EQ(numbers(newest)[0], liked);
    EXPECT_EQ(newest["goodCnt0"], 1);
    EXPECT_EQ(newest["dlcnt0"], 1);
    EXPECT_EQ(newest["chkGood0"], 1) << "b's own like";
    EXPECT_EQ(list(a, 1, 2)["chkGood0"], 0) << "not a's";
    // This design has the only like and the only download of the six, so it must move from page 2
    // to the head of both mode 2 and mode 3.
    json top = list(a, 2, 1);
    EXPECT_EQ(numbers(top)[0], liked) << top.dump().substr(0, 200);
    EXPECT_EQ(top["goodCnt0"], 1);
    EXPECT_EQ(numbers(list(a, 3, 1))[0], liked);
    // Mode 4 lists a's own designs newest first: no[5], no[3], no[1]. The liked one is therefore
    // third, at index 2.
    json own = list(a, 4, 1); // a uploaded no[1]
    EXPECT_EQ(own["goodCnt2"], 1) << own.dump().substr(0, 200);
}

TEST_F(ServiceCache, SomeoneElsesUploadKeepsMyLikesAndThePagesAboveTheNewDesign) {
    CountingStore counting(*m_store);
    m_service = serviceOn(counting, 4096);
    Phone me = registerFrom("192.0.2.1"), other = registerFrom("192.0.2.2");
    std::vector<int64_t> no;
    for (int i = 0; i < 5; ++i) no.push_back(uploadOk(other, i));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(react(protocol::kGoodScript, me, no[size_t(i)])["errorstatus"], 0);
    json before = list(me, 2, 1);
    ASSERT_EQ(before["ttlSWCnt"], 5);
    int pageReads = counting.pageReads, likeReads = counting.likeReads;

    uploadOk(other, 99);
    json after = list(me, 2, 1);
    EXPECT_EQ(after["ttlSWCnt"], 6) << "the count follows the upload";
    EXPECT_EQ(numbers(after), numbers(before)) << "the four liked designs stay on top";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after["chkGood" + std::to_string(i)], 1);
    EXPECT_EQ(counting.pageReads.load(), pageReads) << "a page above the new design is not read again";
    EXPECT_EQ(counting.likeReads.load(), likeReads) << "my likes are not read again";

    // Newest first, the upload shifts every page: read again, and right.
    EXPECT_EQ(numbers(list(me, 1, 1))[0], no.back() + 1);
    EXPECT_GT(counting.pageReads.load(), pageReads);
}

// An upload answered later (as the front sends it) is answered only once
// the pages it made stale and that were being read are read again, for its
// whole group: the next listing is served from memory and shows it. Pages
// nobody read since are left to be read when asked for.
TEST_F(ServiceCache, AnUploadAnsweredLaterFindsThePagesBeingReadReadAgain) {
    CountingStore counting(*m_store);
    m_service = serviceOn(counting, 4096);
    Phone me = registerFrom("192.0.2.1");
    for (int i = 0; i < 5; ++i) uploadOk(me, i);
    list(me, 1, 1);
    list(me, 1, 1); // read again after the uploads, then served from memory
    list(me, 1, 2); // read again once, never served after
    const int before = counting.pageReads.load();

    json up = uploadLater(me, 50);
    ASSERT_EQ(up.value("errorstatus", 1), 0) << up.dump();
    // A store without a writer of its own has no group to read pages in.
    const int readForTheGroup = m_store->queuesWrites() ? 1 : 0;
    EXPECT_EQ(counting.pageReads.load(), before + readForTheGroup) << "page 1 alone is read again, before the answer";
    json first = list(me, 1, 1);
    EXPECT_EQ(numbers(first)[0], up["infoNo"]) << first.dump().substr(0, 200);
    EXPECT_EQ(first["ttlSWCnt"], 6);
    EXPECT_EQ(counting.pageReads.load(), before + 1);
    EXPECT_EQ(numbers(list(me, 1, 2)).size(), 2u);
    EXPECT_EQ(counting.pageReads.load(), before + 2);
}

// Random changes through a service that keeps pages, checked after each one
// against a service over the same database that keeps nothing.
TEST_F(ServiceCache, RandomChangesNeverLeaveAStalePage) {
    auto fresh = serviceOn(*m_store, 0, 0);
    std::mt19937 rng(12);
    std::vector<Phone> phones;
    for (int i = 0; i < 5; ++i) phones.push_back(registerFrom("198.51.100." + std::to_string(i % 3)));
    std::vector<int64_t> designs;
    for (int i = 0; i < 8; ++i) designs.push_back(uploadOk(phones[size_t(i) % phones.size()], i));
    auto anyPhone = [&]() -> const Phone& { return phones[rng() % phones.size()]; };
    auto anyDesign = [&] { return designs[rng() % designs.size()]; };
    for (int step = 0; step < 80; ++step) {
        std::string what;
        switch (rng() % 5) {
        case 0: {
            const Phone& p = anyPhone();
            // Half of them answered later, as the front sends them.
            json a = upload(p, 100 + step, 1, step % 2 == 0);
            m_now += 3600;
            if (a.value("errorstatus", 1) == 0) designs.push_back(a["infoNo"]);
            what = "upload";
            break;
        }
        case 1: react(protocol::kDownloadScript, anyPhone(), anyDesign()), what = "download"; break;
        case 2: react(protocol::kReportScript, anyPhone(), anyDesign()), what = "report"; break;
        default: react(protocol::kGoodScript, anyPhone(), anyDesign()), what = "like"; break;
        }
        for (const Phone& viewer : {phones[0], phones[step % 5]}) {
            for (int mode = 1; mode <= 4; ++mode) {
                for (int page = 1; page <= 1 + int(designs.size()) / 3; ++page) {
                    json kept = list(viewer, mode, page, 3), read = list(*fresh, viewer, mode, page, 3);
                    ASSERT_EQ(kept, read) << "step " << step << " after a " << what << ", mode " << mode << " page "
                                          << page;
                }
            }
        }
    }
}
