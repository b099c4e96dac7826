#include "core/item_info.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(ItemInfo, ResetGivesTheDefaultDesign) {
    util_ItemInfo::armor(3).ID = 30006;
    util_ItemInfo::armor(3).rotate = 40;
    util_ItemInfo::g_eyeX = 10;
    util_ItemInfo::layer(202).ImgID = 300004;
    util_ItemInfo::g_listJewel.push_back({});
    util_ItemInfo::resetData();

    for (int code = 1; code <= 14; ++code) {
        const ArmorSlot& s = util_ItemInfo::armor(code);
        EXPECT_EQ(s.ID, 0) << code;
        EXPECT_EQ(s.colorType, 1) << code;
        EXPECT_EQ(s.Scale, 1.0f) << code;
        EXPECT_EQ(s.ScaleW, 1.0f) << code;
        EXPECT_EQ(s.rotate, 0.0f) << code;
        EXPECT_EQ(s.LR, 0) << code;
        EXPECT_EQ(s.Color1, Color::rgb255(0, 0, 0)) << code;
        EXPECT_EQ(s.Color2, Color::rgb255(0, 10, 75)) << code;
        EXPECT_EQ(s.Color3, Color::rgb255(144, 121, 28)) << code;
    }
    struct {
        int code;
        float x, y;
    } positions[] = {{1, 0, 152},    {2, 0, -311},     {11, 0, -598},   {12, 0, 550},     {3, -308, 364},
                     {4, 308, 364},  {5, -329, 206},   {6, 329, 206},   {7, -458, 120},   {8, 458, 120},
                     {9, -548, -119}, {10, 548, -119}, {13, -460, -360}, {14, 460, -360}};
    for (const auto& p : positions) {
        EXPECT_EQ(util_ItemInfo::armor(p.code).X, p.x) << p.code;
        EXPECT_EQ(util_ItemInfo::armor(p.code).Y, p.y) << p.code;
    }
    EXPECT_TRUE(util_ItemInfo::g_listJewel.empty());
    EXPECT_EQ(util_ItemInfo::layer(200).ImgID, 200000);
    EXPECT_EQ(util_ItemInfo::layer(203).ImgID, 310000);
    EXPECT_EQ(util_ItemInfo::layer(202).color, Color::rgb255(50, 18, 9));
    EXPECT_EQ(util_ItemInfo::g_bodyColor, Color::rgb255(120, 63, 53));
    EXPECT_EQ(util_ItemInfo::g_eyeX, util_ItemInfo::g_eyeBX);
    EXPECT_EQ(util_ItemInfo::g_eyeY, util_ItemInfo::g_eyeBY);
    EXPECT_EQ(util_ItemInfo::g_lipY, 512.0f);
    EXPECT_EQ(util_ItemInfo::g_jewelColor1, Color::rgb255(0, 10, 75));
}

TEST(ItemInfo, ResetTwiceEqualsResetOnce) {
    util_ItemInfo::resetData();
    auto once = util_ItemInfo::dumpState();
    util_ItemInfo::resetData();
    EXPECT_EQ(util_ItemInfo::dumpState(), once);
}

TEST(ItemInfo, DumpUsesTheSystemNames) {
    util_ItemInfo::resetData();
    auto j = util_ItemInfo::dumpState();
    for (const char* key : {"g_body1ID", "g_body1LR", "g_shoulderLrotate", "g_bodyInn1ImgID", "g_hair2Color",
                            "g_eyeColor4", "g_eyeBrotate", "g_listJewel", "g_jewelColor1"}) {
        EXPECT_TRUE(j.contains(key)) << key;
    }
    EXPECT_FALSE(j.contains("g_body1rotate"));
    EXPECT_FALSE(j.contains("g_shoulderLLR"));
}

TEST(Color, Rgb255IsTheNearestFloat) {
    Color c = Color::rgb255(120, 63, 53);
    EXPECT_EQ(c.r, 120.0f / 255.0f);
    EXPECT_EQ(c.a, 1.0f);
}
