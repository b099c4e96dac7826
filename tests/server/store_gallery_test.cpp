// What the store tells the gallery of one design by its number: listed with
// its fields and counts, hidden by reports, removed by an operator, or never
// given out. The same cases run against SQLite here and against PostgreSQL
// in the PostgreSQL build.
#include <gtest/gtest.h>

#include <filesystem>

#include "server/design_blob.h"
#include "server/store_factory.h"
#include "test_database.h"
#include "test_dir.h"

using namespace brastel;
using namespace brastel::server;
using namespace brastel::server::test;

namespace {

constexpr int64_t kStart = 1700000000;

// Both fields change with `n`, so a mix-up of two designs shows when their encoded fields are
// compared. `body1ID` is never 0 here, which lets the 0 expected further down mean that no fields
// came along.
saveItemInfo designNumbered(int32_t n) {
    saveItemInfo d;
    d.body1ID = 10000 + n;
    d.bodyColor_r = 50000 + n;
    return d;
}

TEST(StoreGallery, ADesignIsFoundListedHiddenRemovedOrUnknown) {
    BRASTEL_REQUIRE_STORE();
    const auto dir = freshTestDir("store_gallery");
    StoreLimits limits;
    // One report from one address is enough to hide a design, so the first `report` below already
    // answers `hidden`. The interval is 0 because one device uploads three designs only 10 s
    // apart.
    limits.reportsToHide = 1;
    limits.reportAddresses = 1;
    limits.uploadIntervalSeconds = 0;
    limits.perAddress = AbuseLimits{0, 0, 0, 0};
    std::string error;
    auto store = openStore(testDatabase(dir), limits, 4, &error);
    ASSERT_TRUE(store) << error;
    StoreError failed = StoreError::None;
    auto device = store->addDevice("gallery-device", "t", "20", "198.51.100.1", kStart, &failed);
    ASSERT_TRUE(device) << to_string(failed);
    int64_t numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const UploadResult stored = store->addDesign(*device, designNumbered(i), "", kStart + 10 * i);
        ASSERT_EQ(stored.error, StoreError::None) << to_string(stored.error);
        numbers[i] = stored.infoNo;
    }
    // Each design gets its own fate: the first is liked, the second hidden, the third hidden and
    // then removed. The third carries both marks, so its case below also shows that Removed wins
    // over Hidden.
    ASSERT_EQ(store->like(*device, numbers[0], "198.51.100.1", kStart).error, StoreError::None);
    ASSERT_TRUE(store->report(*device, numbers[1], "198.51.100.1", kStart).hidden);
    ASSERT_TRUE(store->report(*device, numbers[2], "198.51.100.1", kStart).hidden);
    ASSERT_EQ(store->remove(numbers[2]), StoreError::None);

    const FoundDesign listed = store->findDesign(numbers[0]);
    ASSERT_EQ(listed.error, StoreError::None);
    EXPECT_EQ(listed.state, DesignState::Listed);
    EXPECT_EQ(listed.uploaded, kStart);
    EXPECT_EQ(listed.design.infoNo, numbers[0]);
    EXPECT_EQ(listed.design.goodCnt, 1);
    // The design compared with was never stored and has no like, so the two encodings match only
    // if number and like count stay out of them.
    EXPECT_EQ(encodeFields(listed.design), encodeFields(designNumbered(0)));

    // Besides the hidden and the removed design, the numbers tried are one past the last given
    // out, zero, a negative one and the largest possible.
    struct Case {
        int64_t infoNo;
        DesignState state;
    } cases[] = {{numbers[1], DesignState::Hidden}, {numbers[2], DesignState::Removed},
                 {numbers[2] + 1, DesignState::Unknown}, {0, DesignState::Unknown}, {-5, DesignState::Unknown},
                 {INT64_MAX, DesignState::Unknown}};
    for (const Case& c : cases) {
        const FoundDesign found = store->findDesign(c.infoNo);
        // Not being listed is an answer, carried by `state`; `error` stays None even for a number
        // never given out.
        EXPECT_EQ(found.error, StoreError::None) << c.infoNo;
        EXPECT_EQ(found.state, c.state) << c.infoNo;
        // Only a listed design comes with its fields.
        EXPECT_EQ(found.design.infoNo, 0) << c.infoNo;
        EXPECT_EQ(found.design.body1ID, 0) << c.infoNo;
    }
    // The store is closed first, so that it no longer uses the directory when that is deleted.
    store.reset();
    std::filesystem::remove_all(dir);
}

} // namespace
