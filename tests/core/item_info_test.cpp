/*
 * Checks the figure's design state in util_ItemInfo, which lives in slots reached by a numeric
 * code and shared by the whole program. The accessors hand back references, so a test dirties the
 * state by writing through them, calls resetData and reads the same slots again. Because the state
 * outlives a test, the tests here that read the design reset it first instead of relying on what
 * ran before. dumpState turns the same state into JSON, which serves both to compare two resets
 * and to fix the key names.
 */
#include "core/item_info.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Dirties one sample of each kind of state first: armour slots, a face part, a layer and the jewel
// list. Without that, a reset that did nothing could pass on a fresh start.
TEST(ItemInfo, ResetGivesTheDefaultDesign) {
    util_ItemInfo::armor(3).ID = 30006;
    util_ItemInfo::armor(3).rotate = 40;
    util_ItemInfo::face(ItemType::eye).X = 10;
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
    // Left and right partners mirror each other around x = 0: codes 3 and 4 start at -308 and 308,
    // both at y 364. Codes 1, 2, 11 and 12 sit on the centre line.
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
    EXPECT_EQ(util_ItemInfo::face(ItemType::skin).Color1, Color::rgb255(120, 63, 53));
    // Only the eye's X was moved, to 10, so equality with the untouched eyebrow shows that the two
    // parts start from one position.
    EXPECT_EQ(util_ItemInfo::face(ItemType::eye).X, util_ItemInfo::face(ItemType::eyeB).X);
    EXPECT_EQ(util_ItemInfo::face(ItemType::eye).Y, util_ItemInfo::face(ItemType::eyeB).Y);
    EXPECT_EQ(util_ItemInfo::face(ItemType::mouth).Y, 512.0f);
    EXPECT_EQ(util_ItemInfo::g_jewelColor1, Color::rgb255(0, 10, 75));
}

// Every face part back to its start: change every field, reset, compare each
// field against the values the figure is drawn with on first start.
TEST(ItemInfo, ResetGivesTheDefaultFaceParts) {
    // One face part with its expected start values. A colour the part does not use is expected to
    // equal a default-built Color.
    struct Row {
        int code;
        int32_t id, colorType;
        float x, y;
        Color c1, c2, c3, c4;
    };
    const Color none{};
    const Row rows[] = {
        {ItemType::mouth, 400000, 2, 0, 512, Color::rgb255(150, 52, 52), Color::rgb255(253, 253, 253),
         Color::rgb255(250, 250, 250), none},
        {ItemType::eye, 410000, 4, -57, 604, Color::rgb255(250, 250, 250), Color::rgb255(255, 183, 183),
         Color::rgb255(95, 68, 63), Color::rgb255(28, 10, 7)},
        {ItemType::eyeB, 420000, 1, -57, 604, Color::rgb255(94, 28, 18), none, none, none},
        {ItemType::skin, 0, 1, 0, 0, Color::rgb255(120, 63, 53), none, none, none},
    };
    // The values written here differ from those in the rows, for instance colorType 9 against 1, 2
    // or 4, so a field that the reset misses fails below.
    for (const Row& r : rows) {
        FaceSlot& f = util_ItemInfo::face(r.code);
        f.ID = 7;
        f.colorType = 9;
        f.Scale = f.ScaleW = 2;
        f.X = f.Y = 5;
        f.rotate = 30;
        f.ImgPath = "changed";
        for (int k = 1; k <= 4; ++k) f.color(k) = {0.5f, 0.5f, 0.5f, 0.5f};
    }
    util_ItemInfo::resetData();
    for (const Row& r : rows) {
        const FaceSlot& f = util_ItemInfo::face(r.code);
        EXPECT_EQ(f.ID, r.id) << r.code;
        EXPECT_EQ(f.colorType, r.colorType) << r.code;
        EXPECT_EQ(f.Scale, 1.0f) << r.code;
        EXPECT_EQ(f.ScaleW, 1.0f) << r.code;
        EXPECT_EQ(f.X, r.x) << r.code;
        EXPECT_EQ(f.Y, r.y) << r.code;
        EXPECT_EQ(f.rotate, 0.0f) << r.code;
        EXPECT_EQ(f.Color1, r.c1) << r.code;
        EXPECT_EQ(f.Color2, r.c2) << r.code;
        EXPECT_EQ(f.Color3, r.c3) << r.code;
        EXPECT_EQ(f.Color4, r.c4) << r.code;
        EXPECT_EQ(f.ImgPath, "") << r.code;
        // Ties defaultFace to the same values, so the reset and the stated default cannot drift
        // apart.
        EXPECT_EQ(f, util_ItemInfo::defaultFace(r.code)) << r.code;
    }
}

// The first dump is taken before the second reset. A reset that added to the state, say by
// appending to a list, would make the dumps differ.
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
                            "g_eyeColor4", "g_eyeBrotate", "g_listJewel", "g_jewelColor1", "g_lipID",
                            "g_lipColor3", "g_lipY", "g_eyeBColor", "g_bodyImgPath", "g_bodyImgID",
                            "g_bodycolorType", "g_bodyColor"}) {
        EXPECT_TRUE(j.contains(key)) << key;
    }
    // A key is the prefix, the part's name and the field. g_shoulderLLR would be the LR field of
    // shoulderL: that part dumps rotate but no LR, while body1 is the other way round.
    EXPECT_FALSE(j.contains("g_body1rotate"));
    EXPECT_FALSE(j.contains("g_shoulderLLR"));
    // Each face part dumps only the fields it has.
    for (const char* key : {"g_lipX", "g_liprotate", "g_lipColor4", "g_eyeBColor1", "g_bodyID", "g_bodyScale",
                            "g_bodyColor1"}) {
        EXPECT_FALSE(j.contains(key)) << key;
    }
}

// The comparison is exact, so rgb255 has to give the same float as dividing by 255. Multiplying by
// a rounded 1/255 could differ in the last bit. The form with three arguments leaves alpha at 1.
TEST(Color, Rgb255IsTheNearestFloat) {
    Color c = Color::rgb255(120, 63, 53);
    EXPECT_EQ(c.r, 120.0f / 255.0f);
    EXPECT_EQ(c.a, 1.0f);
}
