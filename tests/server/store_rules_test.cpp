// The protocol's rules for changes, asked of the store itself: like and
// download once per device, the report threshold with its address rule and
// an operator's restore, and the upload interval. The same tables run
// against SQLite here and against PostgreSQL in the PostgreSQL build, so the
// two stores decide alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "server/store_factory.h"
#include "test_database.h"
#include "test_dir.h"

using namespace brastel;
using namespace brastel::server;
using namespace brastel::server::test;

namespace {

// Times are handed to the store as arguments, so the tests count from this fixed second instead of
// the clock and a gap such as kStart + 3599 is exact.
constexpr int64_t kStart = 1700000000;

// A test calls open() first, since m_store is null until then, registers devices, uploads their
// designs, and reads the outcome back through listed(). open() may be called again within one test
// to get an empty store under other limits.
class StoreRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        BRASTEL_REQUIRE_STORE();
        m_dir = freshTestDir("store_rules");
    }
    void TearDown() override {
        // The store is closed before its directory is removed, so that no database file is still
        // open under it.
        m_store.reset();
        std::filesystem::remove_all(m_dir);
    }

    // A fresh store (a fresh database) with `limits`, no address limited.
    void open(StoreLimits limits = {}) {
        m_store.reset();
        // Overwrites any perAddress the caller passed in, so that many devices can share the
        // default address without tripping a limit that is not under test.
        limits.perAddress = AbuseLimits{0, 0, 0, 0};
        std::string error;
        // Each store gets a directory of its own (0, 1, 2 and so on), or the next case would find
        // the devices and designs of the last one.
        const auto dir = m_dir / std::to_string(m_opened++);
        std::filesystem::create_directories(dir);
        m_store = openStore(testDatabase(dir), limits, 4, &error);
        ASSERT_TRUE(m_store) << error;
    }
    // A device registered from `address` ("" when the front did not say).
    Device addDevice(const std::string& address = "198.51.100.1") {
        StoreError error = StoreError::None;
        // The counter runs on across open(), so a device name is not used twice in a test.
        auto device = m_store->addDevice("device-" + std::to_string(m_devices++), "t", "20", address, kStart, &error);
        EXPECT_TRUE(device) << to_string(error);
        return device.value_or(Device{});
    }
    // For uploads that must succeed; a test expecting a refusal calls addDesign itself.
    int64_t upload(const Device& device, int64_t at) {
        UploadResult stored = m_store->addDesign(device, saveItemInfo{}, "", at);
        EXPECT_EQ(stored.error, StoreError::None) << to_string(stored.error);
        return stored.infoNo;
    }
    // The design as newest first lists it, or nothing when it is not listed.
    std::optional<saveItemInfo> listed(int64_t infoNo) {
        // Four is enough: the tests that look here keep at most two designs in a store, so one
        // that is missing is unlisted and not merely further down.
        ListingPage page = m_store->listPage(protocol::ListMode::Newest, Device{}, 0, 4);
        EXPECT_EQ(page.error, StoreError::None);
        for (const saveItemInfo& d : page.designs) {
            if (d.infoNo == infoNo) return d;
        }
        return std::nullopt;
    }

    std::filesystem::path m_dir;
    int m_opened = 0, m_devices = 0;
    std::unique_ptr<DesignStore> m_store;
};

} // namespace

TEST_F(StoreRulesTest, LikesAndDownloadsCountOncePerDeviceAndDesign) {
    open();
    std::vector<Device> devices{addDevice(), addDevice()};
    std::vector<int64_t> designs{upload(devices[0], kStart), upload(devices[1], kStart)};
    // The rows run in order against one store and build on each other: "another device's like"
    // expects 2 because the first row already made it 1.
    struct {
        const char* what;
        size_t device;
        Reaction reaction;
        std::optional<size_t> design; // empty: a number no design has
        StoreError error;
        bool counted;
        int32_t newCount;
    } cases[] = {
        {"a first like", 0, Reaction::Like, 0, StoreError::None, true, 1},
        {"the same like again", 0, Reaction::Like, 0, StoreError::None, false, 0},
        {"another device's like", 1, Reaction::Like, 0, StoreError::None, true, 2},
        {"a like of one's own design", 1, Reaction::Like, 1, StoreError::None, true, 1},
        {"a download by a device that liked", 0, Reaction::Download, 0, StoreError::None, true, 1},
        {"the same download again", 0, Reaction::Download, 0, StoreError::None, false, 0},
        {"a like of no design", 0, Reaction::Like, std::nullopt, StoreError::NotFound, false, 0},
        {"a download of no design", 0, Reaction::Download, std::nullopt, StoreError::NotFound, false, 0},
    };
    for (const auto& c : cases) {
        const int64_t infoNo = c.design ? designs[*c.design] : designs.back() + 100;
        ReactionResult r = c.reaction == Reaction::Like ? m_store->like(devices[c.device], infoNo, "", kStart)
                                                        : m_store->download(devices[c.device], infoNo, kStart);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.counted, c.counted) << c.what;
        if (c.counted) {
            EXPECT_EQ(r.newCount, c.newCount) << c.what;
        }
    }
    // The stored totals must agree with the answers: the first design was liked by both devices
    // and downloaded by one, and the repeats left no trace.
    auto first = listed(designs[0]), second = listed(designs[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->goodCnt, 2);
    EXPECT_EQ(first->dlcnt, 1);
    EXPECT_EQ(second->goodCnt, 1);
    EXPECT_EQ(second->dlcnt, 0);
}

TEST_F(StoreRulesTest, ReportsHideADesignPastTheThresholdFromEnoughAddressesUnlessAnOperatorRestoredIt) {
    struct {
        const char* what;
        int reportsToHide, reportAddresses;
        // Each report's device, by the address it registered from ("": the
        // front did not say, so the device counts as an address of its own).
        std::vector<const char*> reporters;
        // The report (0-based) that hides the design; none when none does.
        std::optional<size_t> hiddenBy;
        // With a threshold of 2, report 1 hides the design and it is restored; reports 2 and 3
        // still count but must not hide it again.
        bool restoreThenReportAgain = false;
    } cases[] = {
        {"three devices from two addresses", 3, 2, {"192.0.2.1", "192.0.2.1", "192.0.2.2"}, 2},
        {"three devices from one address", 3, 2, {"192.0.2.1", "192.0.2.1", "192.0.2.1"}, std::nullopt},
        {"two addresses but too few devices", 3, 2, {"192.0.2.1", "192.0.2.2"}, std::nullopt},
        {"devices from unknown addresses", 3, 2, {"", "", ""}, 2},
        {"a threshold of one", 1, 1, {"192.0.2.1"}, 0},
        {"restored by an operator", 2, 1, {"192.0.2.1", "192.0.2.2", "192.0.2.3", "192.0.2.4"}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StoreLimits limits;
        limits.reportsToHide = c.reportsToHide;
        limits.reportAddresses = c.reportAddresses;
        open(limits);
        const Device owner = addDevice();
        const int64_t infoNo = upload(owner, kStart);
        for (size_t i = 0; i < c.reporters.size(); ++i) {
            const Device reporter = addDevice(c.reporters[i]);
            ReactionResult r = m_store->report(reporter, infoNo, c.reporters[i], kStart);
            ASSERT_EQ(r.error, StoreError::None);
            EXPECT_TRUE(r.counted) << "report " << i;
            // An empty hiddenBy equals no index, so such a case expects false throughout. Only the
            // report that does the hiding says so, not the ones after it.
            EXPECT_EQ(r.hidden, c.hiddenBy == i) << "report " << i;
            // Were repeats counted, the case of two devices under a threshold of three would reach
            // four reports and hide the design.
            EXPECT_FALSE(m_store->report(reporter, infoNo, c.reporters[i], kStart).counted)
                << "a device's second report of a design, after report " << i;
            if (c.restoreThenReportAgain && c.hiddenBy == i) {
                ASSERT_EQ(m_store->restore(infoNo), StoreError::None);
                EXPECT_TRUE(listed(infoNo)) << "listed again once restored";
            }
        }
        EXPECT_EQ(listed(infoNo).has_value(), !c.hiddenBy || c.restoreThenReportAgain);
    }
}

TEST_F(StoreRulesTest, ADeviceUploadsOncePerIntervalAndAClockThatWentBackLocksNobodyOut) {
    StoreLimits limits;
    limits.uploadIntervalSeconds = 3600;
    open(limits);
    struct {
        const char* what;
        int64_t gap; // seconds from the device's first upload to its second
        bool tooSoon;
    } cases[] = {
        {"at once", 0, true},
        {"a second before the interval ends", 3599, true},
        {"as the interval ends", 3600, false},
        {"long after", 86400, false},
        {"with the clock set back", -60, false},
    };
    // A new device for each case, so that one case's uploads do not start the interval of the
    // next.
    for (const auto& c : cases) {
        const Device device = addDevice();
        upload(device, kStart);
        // The interval's end is open: 3599 seconds is refused, 3600 accepted. A gap of -60 is also
        // below 3600, so comparing the elapsed time with the interval alone would wrongly refuse
        // it.
        UploadResult second = m_store->addDesign(device, saveItemInfo{}, "", kStart + c.gap);
        EXPECT_EQ(second.error, c.tooSoon ? StoreError::TooSoon : StoreError::None) << c.what;
        if (c.tooSoon) {
            // A refusal reports the time of the upload that was stored, not of the refused
            // attempt.
            EXPECT_EQ(second.lastUpload, kStart) << c.what;
        }
    }
    EXPECT_EQ(m_store->addDesign(Device{999999}, saveItemInfo{}, "", kStart).error, StoreError::NotFound)
        << "an upload by no device";
}
