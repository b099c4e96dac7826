#include "core/item_sort.h"

#include <gtest/gtest.h>

#include <set>

TEST(ItemSort, TableSizesMatchTheirConstants) {
    struct {
        const std::vector<itemSortStr>& table;
        int count;
        const char* name;
    } cases[] = {
        {util_ItemSort::g_itemSortStrArr_body1, util_ItemSort::ItemSortCnt_body1, "body1"},
        {util_ItemSort::g_itemSortStrArr_body2, util_ItemSort::ItemSortCnt_body2, "body2"},
        {util_ItemSort::g_itemSortStrArr_body3, util_ItemSort::ItemSortCnt_body3, "body3"},
        {util_ItemSort::g_itemSortStrArr_head, util_ItemSort::ItemSortCnt_head, "head"},
        {util_ItemSort::g_itemSortStrArr_shoulder, util_ItemSort::ItemSortCnt_shoulder, "shoulder"},
        {util_ItemSort::g_itemSortStrArr_uarm, util_ItemSort::ItemSortCnt_uarm, "uarm"},
        {util_ItemSort::g_itemSortStrArr_elbow, util_ItemSort::ItemSortCnt_elbow, "elbow"},
        {util_ItemSort::g_itemSortStrArr_arm, util_ItemSort::ItemSortCnt_arm, "arm"},
        {util_ItemSort::g_itemSortStrArr_bring, util_ItemSort::ItemSortCnt_bring, "bring"},
        {util_ItemSort::g_itemSortStrArr_Inn1, util_ItemSort::ItemSortCnt_Inn1, "Inn1"},
        {util_ItemSort::g_itemSortStrArr_Inn2, util_ItemSort::ItemSortCnt_Inn2, "Inn2"},
        {util_ItemSort::g_itemSortStrArr_hair1, util_ItemSort::ItemSortCnt_hair1, "hair1"},
        {util_ItemSort::g_itemSortStrArr_hair2, util_ItemSort::ItemSortCnt_hair2, "hair2"},
        {util_ItemSort::g_itemSortStrArr_lip, util_ItemSort::ItemSortCnt_lip, "lip"},
        {util_ItemSort::g_itemSortStrArr_eye, util_ItemSort::ItemSortCnt_eye, "eye"},
        {util_ItemSort::g_itemSortStrArr_eyeB, util_ItemSort::ItemSortCnt_eyeB, "eyeB"},
        {util_ItemSort::g_itemSortStrArr_jw, util_ItemSort::ItemSortCnt_jw, "jw"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int(c.table.size()), c.count) << c.name;
        std::set<int32_t> ids;
        for (const auto& e : c.table) EXPECT_TRUE(ids.insert(e.itemID).second) << c.name << " repeats " << e.itemID;
        EXPECT_EQ(ids.count(0) == 1, c.table.front().itemID == 0) << c.name;
    }
}

TEST(ItemSort, SpotValues) {
    struct {
        int code;
        int32_t id;
        int32_t ctype;
        float scale;
    } cases[] = {
        {1, 0, 1, 1.0f},        {1, 10002, 3, 1.0f},    {1, 11004, 3, 1.0f},    {3, 30006, 3, 1.0f},
        {4, 31007, 1, 1.0f},    {12, 81003, 3, 1.0f},   {400, 400002, 1, 1.0f}, {401, 410003, 4, 1.0f},
        {100, 100000, 1, 0.5f}, {100, 100074, 1, 1.4f}, {100, 100084, 1, 1.8f}, {100, 100587, 1, 1.7f},
        {100, 100607, 1, 1.6f}, {100, 100066, 1, 0.6f}, {14, 91005, 3, 1.0f},   {11, 71000, 3, 1.0f},
    };
    for (const auto& c : cases) {
        const itemSortStr* e = util_ItemSort::find(c.code, c.id);
        ASSERT_NE(e, nullptr) << c.code << "/" << c.id;
        EXPECT_EQ(e->ctype, c.ctype) << c.id;
        EXPECT_EQ(e->dScale, c.scale) << c.id;
        EXPECT_EQ(e->isBonusItem, 0) << c.id;
    }
}

TEST(ItemSort, ArmourTablesStartWithTheEmptyPartAndFaceTablesDoNot) {
    for (int code = 1; code <= 14; ++code) {
        auto t = util_ItemSort::tableFor(code);
        ASSERT_FALSE(t.empty()) << code;
        EXPECT_EQ(t.front().itemID, 0) << code;
        EXPECT_EQ(t.front().ctype, 1) << code;
    }
    for (int code : {200, 201, 202, 203, 400, 401, 402}) EXPECT_EQ(util_ItemSort::find(code, 0), nullptr) << code;
    EXPECT_EQ(util_ItemSort::find(100, 100093), nullptr);
    EXPECT_EQ(util_ItemSort::find(100, 100499), nullptr);
}

TEST(ItemSort, PairsShareFolderAndTable) {
    for (auto [l, r] : {std::pair{3, 4}, {5, 6}, {7, 8}, {9, 10}, {13, 14}}) {
        EXPECT_EQ(util_ItemSort::getDarStr(l), util_ItemSort::getDarStr(r));
        EXPECT_EQ(util_ItemSort::tableFor(l).data(), util_ItemSort::tableFor(r).data());
    }
}

TEST(ItemSort, FolderWordsAndPaths) {
    EXPECT_EQ(util_ItemSort::getDarStr(402), "eyeB");
    EXPECT_EQ(util_ItemSort::getDarStr(403), "");
    EXPECT_EQ(util_ItemSort::getDarStr(15), "");
    EXPECT_EQ(util_ItemSort::getDarStr(300), "");
    EXPECT_EQ(util_ItemSort::thumbnailPath(1, 10002), "armor/body1Sq/10002");
    EXPECT_EQ(util_ItemSort::thumbnailPath(100, 100000), "armor/jewelSq/100000");
    EXPECT_EQ(util_ItemSort::thumbnailPath(200, 200000), "body/INN1Sq/200000");
    EXPECT_EQ(util_ItemSort::thumbnailPath(402, 420000), "body/eyeBSq/420000");
    EXPECT_EQ(util_ItemSort::thumbnailPath(15, 7), "armor/Sq/7");
    EXPECT_EQ(util_ItemSort::thumbnailPath(300, 7), "body/Sq/7");
    EXPECT_EQ(util_ItemSort::armorPartPath(3, 30006, 3), "armor/shoulder/30006_3");
    EXPECT_EQ(util_ItemSort::armorPartPath(1, 0, 1), "armor/body1/0_1");
    EXPECT_EQ(util_ItemSort::jewelPath(100500), "armor/jewel/100500");
    EXPECT_EQ(util_ItemSort::layerPath(203, 310000), "body/hair2/310000");
    EXPECT_EQ(util_ItemSort::mouthPath(400001, 3), "body/mou/400001_3");
    EXPECT_EQ(util_ItemSort::eyePath(410000, 4), "body/eye/410000_4");
    EXPECT_EQ(util_ItemSort::eyebrowPath(420002), "body/eyeB/420002");
}
