/*
 * Checks the conversion between the live design, which is global state in util_ItemInfo, and the
 * fixed-point saveItemInfo record. The tests edit the globals, take a record with
 * recordFromLiveDesign, then inspect it or write it back with applyRecordFields. Jewels enter the
 * record with everything else but come back separately, one at a time, through jewelFromRecord.
 */
#include "storage/design_record.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "wire/fixed_point.h"

using namespace brastel;

namespace {

structJewel makeJewel(int i) {
    structJewel j;
    j.itemID = 100000 + i;
    j.itemColortype = 1;
    // Most of these scales have no exact binary form, so the round trip has to cope with
    // truncation.
    j.scale = 0.5f + 0.01f * float(i);
    j.pos = {-700.0f + 20.0f * float(i), 1000.0f - 30.0f * float(i)};
    j.rotate = float((i * 5) % 360);
    j.itemColor1 = {0.25f, 0.5f, 0.75f, 1};
    j.itemColor2 = {0, 0, 0, 0};
    j.indexPos = i;
    j.itemAddID = 1000 + i;
    return j;
}

class DesignRecord : public ::testing::Test {
protected:
    // The live design outlives a test, so it is reset on both sides: no test sees earlier edits or
    // leaves its own behind.
    void SetUp() override { util_ItemInfo::resetData(); }
    void TearDown() override { util_ItemInfo::resetData(); }
};

} // namespace

TEST_F(DesignRecord, DefaultDesignConvertsFieldByField) {
    saveItemInfo rec = recordFromLiveDesign();
    EXPECT_EQ(rec.bodyColor_r, toFixed(120.0f / 255.0f));
    EXPECT_EQ(rec.bodyInn1ImgID, 200000);
    EXPECT_EQ(rec.lipcolorType, 2);
    // Fixed point holds 100000 per unit, so 51200000 is a position of 512.
    EXPECT_EQ(rec.lipY, 51200000);
    EXPECT_EQ(rec.eyeX, -5700000);
    EXPECT_EQ(rec.body1Y, 15200000);
    EXPECT_EQ(rec.shoulderLX, -30800000);
    EXPECT_EQ(rec.bringRScaleW, 100000);
    EXPECT_EQ(rec.body2Color2_b, toFixed(75.0f / 255.0f));
    EXPECT_EQ(rec.jitemCnt, 0);
    EXPECT_EQ(rec.goodCnt, 0);
    EXPECT_EQ(rec.infoNo, 0);
}

TEST_F(DesignRecord, SecondMouthColourAsInTheUpload) {
    util_ItemInfo::face(ItemType::mouth).Color2 = {0.25f, 0.5f, 0.75f, 1};
    saveItemInfo rec = recordFromLiveDesign();
    EXPECT_EQ(rec.lipColor2_r, 25000);
    EXPECT_EQ(rec.lipColor2_g, 50000);
    EXPECT_EQ(rec.lipColor2_b, 75000);
}

TEST_F(DesignRecord, SixtyJewelsSurviveARoundTrip) {
    util_ItemInfo::armor(1).LR = 1;
    util_ItemInfo::armor(3) = {30006, 3, 1.3f, 1.1f, -300.5f, 360.25f, 0, 35.0f, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 60; ++i) util_ItemInfo::g_listJewel.push_back(makeJewel(i));
    saveItemInfo rec = recordFromLiveDesign();
    EXPECT_EQ(rec.jitemCnt, 60);
    EXPECT_EQ((*rec.structJewelArr)[59].itemID, 100059);

    // Clearing the live design first means the values checked below can only have come from the
    // record.
    util_ItemInfo::resetData();
    applyRecordFields(rec);
    EXPECT_EQ(util_ItemInfo::armor(1).LR, 1);
    EXPECT_EQ(util_ItemInfo::armor(3).ID, 30006);
    EXPECT_FLOAT_EQ(util_ItemInfo::armor(3).rotate, 35.0f);
    EXPECT_FLOAT_EQ(util_ItemInfo::armor(3).X, -300.5f);
    EXPECT_TRUE(util_ItemInfo::g_listJewel.empty()) << "fields only: jewels are loaded by the figure";

    for (int i = 0; i < 60; ++i) {
        // The list index and add ID come from the arguments, not the record: makeJewel gave 1000 +
        // i, the loaded jewel has 5000 + i.
        structJewel back = jewelFromRecord((*rec.structJewelArr)[size_t(i)], i, 5000 + i);
        structJewel orig = makeJewel(i);
        EXPECT_EQ(back.itemID, orig.itemID);
        EXPECT_EQ(back.scale, fromFixed(toFixed(orig.scale))) << "truncated once, then exact";
        EXPECT_EQ(back.pos.x, fromFixed(toFixed(orig.pos.x)));
        EXPECT_EQ(back.pos.y, fromFixed(toFixed(orig.pos.y)));
        EXPECT_EQ(back.rotate, orig.rotate);
        EXPECT_EQ(back.itemColor1, orig.itemColor1) << "quarters are exact in fixed point";
        EXPECT_EQ(back.itemColor2, (Color{0, 0, 0, 1})) << "loaded colours get alpha 1";
        EXPECT_EQ(back.indexPos, i);
        EXPECT_EQ(back.itemAddID, 5000 + i);
    }
}

TEST_F(DesignRecord, LoadingKeepsFieldsTheRecordDoesNotHold) {
    saveItemInfo rec = recordFromLiveDesign();
    // These edits come after the record was taken, so they survive only if applyRecordFields
    // leaves the fields alone; writing even a default would replace the 7.
    util_ItemInfo::face(ItemType::skin).ID = 7;
    util_ItemInfo::layer(200).colorType = 3;
    util_ItemInfo::face(ItemType::eye).colorType = 2;
    util_ItemInfo::face(ItemType::skin).Color1.a = 0.5f;
    applyRecordFields(rec);
    EXPECT_EQ(util_ItemInfo::face(ItemType::skin).ID, 7);
    EXPECT_EQ(util_ItemInfo::layer(200).colorType, 3);
    EXPECT_EQ(util_ItemInfo::face(ItemType::eye).colorType, 2);
    EXPECT_EQ(util_ItemInfo::face(ItemType::skin).Color1.a, 0.5f);
}

TEST_F(DesignRecord, SameDesignTwiceGivesIdenticalRecords) {
    // One jewel keeps the comparison from covering only an untouched default design.
    util_ItemInfo::g_listJewel.push_back(makeJewel(3));
    EXPECT_TRUE(recordFromLiveDesign().sameDesign(recordFromLiveDesign()));
}
