/*
 * Checks the catalogue of items that util_ItemSort holds as tables, one for each kind of part. A
 * numeric part code selects the table through tableFor, find looks an identifier up in it, and the
 * same code picks the folder word from which the image paths are built. The tests only read this
 * data, so they need no set-up and can run in any order. The last one rebuilds the tables from
 * compact ranges and compares them entry by entry, while the earlier ones check single rules and
 * give a quicker hint at what broke.
 */
#include "core/item_sort.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/item_codes.h"

// Each row holds a reference to a table, its size constant and a label for the failure message. A
// new item means changing both the table and its constant.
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
        // insert reports false in second when the identifier is already in the set, so a repeated
        // item is named at the entry where it comes up again.
        for (const auto& e : c.table) EXPECT_TRUE(ids.insert(e.itemID).second) << c.name << " repeats " << e.itemID;
        // If identifier 0 occurs, it must be the first entry. A table holding 5 and then 0 gives
        // true on the left and false on the right, and fails.
        EXPECT_EQ(ids.count(0) == 1, c.table.front().itemID == 0) << c.name;
    }
}

TEST(ItemSort, SpotValues) {
    // Single items picked from several tables. The jewels, code 100, are the rows whose default
    // scale is not 1, and 31007 under code 4 reads the table that code 4 shares with code 3.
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
        // The assertion stops the test before the null pointer that find returns for an unknown
        // identifier is dereferenced below.
        ASSERT_NE(e, nullptr) << c.code << "/" << c.id;
        EXPECT_EQ(e->ctype, c.ctype) << c.id;
        EXPECT_EQ(e->dScale, c.scale) << c.id;
        EXPECT_EQ(e->isBonusItem, 0) << c.id;
    }
}

// Identifier 0 stands for wearing nothing in an armour slot, so each of the codes 1 to 14 must
// offer it first, with colour type 1.
TEST(ItemSort, ArmourTablesStartWithTheEmptyPartAndFaceTablesDoNot) {
    for (int code = 1; code <= 14; ++code) {
        auto t = util_ItemSort::tableFor(code);
        ASSERT_FALSE(t.empty()) << code;
        EXPECT_EQ(t.front().itemID, 0) << code;
        EXPECT_EQ(t.front().ctype, 1) << code;
    }
    // Layers and face parts have no such entry, so looking up 0 finds nothing.
    for (int code : {200, 201, 202, 203, 400, 401, 402}) EXPECT_EQ(util_ItemSort::find(code, 0), nullptr) << code;
    // Both identifiers lie in the gap between the two jewel ranges, which end at 100092 and resume
    // at 100500. find must not fall back to a neighbour.
    EXPECT_EQ(util_ItemSort::find(100, 100093), nullptr);
    EXPECT_EQ(util_ItemSort::find(100, 100499), nullptr);
}

TEST(ItemSort, PairsShareFolderAndTable) {
    // The first element names std::pair so that the list's element type can be deduced; the bare
    // braces after it then convert to that type.
    for (auto [l, r] : {std::pair{3, 4}, {5, 6}, {7, 8}, {9, 10}, {13, 14}}) {
        EXPECT_EQ(util_ItemSort::getDarStr(l), util_ItemSort::getDarStr(r));
        // Comparing data() asks for the same storage and not just equal contents, so a left and a
        // right part cannot come to offer different items.
        EXPECT_EQ(util_ItemSort::tableFor(l).data(), util_ItemSort::tableFor(r).data());
    }
}

TEST(ItemSort, FolderWordsAndPaths) {
    EXPECT_EQ(util_ItemSort::getDarStr(402), "eyeB");
    // The next three codes belong to no part and have no folder word.
    EXPECT_EQ(util_ItemSort::getDarStr(403), "");
    EXPECT_EQ(util_ItemSort::getDarStr(15), "");
    EXPECT_EQ(util_ItemSort::getDarStr(300), "");
    EXPECT_EQ(util_ItemSort::thumbnailPath(1, 10002), "armor/body1Sq/10002");
    EXPECT_EQ(util_ItemSort::thumbnailPath(100, 100000), "armor/jewelSq/100000");
    EXPECT_EQ(util_ItemSort::thumbnailPath(200, 200000), "body/INN1Sq/200000");
    EXPECT_EQ(util_ItemSort::thumbnailPath(402, 420000), "body/eyeBSq/420000");
    // For such a code the path is still built, with nothing in front of Sq. Code 15 falls under
    // armor and code 300 under body.
    EXPECT_EQ(util_ItemSort::thumbnailPath(15, 7), "armor/Sq/7");
    EXPECT_EQ(util_ItemSort::thumbnailPath(300, 7), "body/Sq/7");
    // The last argument becomes the suffix after the underscore, so one item has several images.
    // The empty part follows the same scheme, as 0_1 below shows.
    EXPECT_EQ(util_ItemSort::armorPartPath(3, 30006, 3), "armor/shoulder/30006_3");
    EXPECT_EQ(util_ItemSort::armorPartPath(1, 0, 1), "armor/body1/0_1");
    EXPECT_EQ(util_ItemSort::jewelPath(100500), "armor/jewel/100500");
    EXPECT_EQ(util_ItemSort::layerPath(203, 310000), "body/hair2/310000");
    EXPECT_EQ(util_ItemSort::mouthPath(400001, 3), "body/mou/400001_3");
    EXPECT_EQ(util_ItemSort::eyePath(410000, 4), "body/eye/410000_4");
    EXPECT_EQ(util_ItemSort::eyebrowPath(420002), "body/eyeB/420002");
}

// Every table in full: identifiers in grid order, one colour-type digit per
// identifier (spaces and "/" only separate), no bonus flags, and every
// default scale (1 outside the jewel table).
TEST(ItemSort, EveryTableMatchesTheCatalogueInFull) {
    // A run of identifiers with both ends included: 10000 to 10010 is eleven items.
    struct Range {
        int32_t first, last;
    };
    // The expected content of one table. When allType is 0, the digits in colourTypes are dealt
    // out in order, so "2 2 1" gives 400000 and 400001 type 2 and 400002 type 1. Otherwise allType
    // holds for the whole table. For paired parts only the left code is listed, since both sides
    // share one table.
    struct {
        int code;
        std::vector<Range> ids;
        const char* colourTypes; // "" for "all <allType>"
        int allType;
    } tables[] = {
        {1, {{0, 0}, {10000, 10010}, {11000, 11004}}, "1 / 1 2 3 2 1 3 2 2 3 3 2 / 2 2 3 1 3", 0},
        {2, {{0, 0}, {20000, 20010}, {21000, 21005}}, "1 / 1 3 2 2 2 3 2 2 3 3 3 / 3 3 2 3 2 3", 0},
        {11, {{0, 0}, {70000, 70005}, {71000, 71001}}, "1 / 2 1 2 1 1 1 / 3 2", 0},
        {12, {{0, 0}, {80000, 80010}, {81000, 81007}}, "1 / 1 2 2 3 2 2 1 2 1 2 1 / 2 1 2 3 3 2 1 2", 0},
        {3, {{0, 0}, {30000, 30013}, {31000, 31007}}, "1 / 1 1 2 1 2 2 3 3 2 1 2 1 1 2 / 3 2 2 3 1 2 1 1", 0},
        {5, {{0, 0}, {40000, 40008}, {41000, 41004}}, "1 / 2 2 2 2 1 1 1 1 1 / 3 3 1 1 2", 0},
        {7, {{0, 0}, {50000, 50004}}, "1 / 1 2 1 1 1", 0},
        {9, {{0, 0}, {60000, 60010}, {61000, 61005}}, "1 / 2 2 2 3 2 3 2 3 3 1 3 / 2 3 2 1 1 2", 0},
        {13, {{0, 0}, {90000, 90011}, {91000, 91005}}, "1 / 3 2 3 2 3 3 3 2 2 3 2 2 / 3 3 3 3 2 3", 0},
        {200, {{200000, 200005}, {201000, 201001}}, "", 1},
        {201, {{210000, 210005}, {211000, 211001}}, "", 1},
        {202, {{300000, 300006}, {301000, 301002}}, "", 1},
        {203, {{310000, 310005}, {311000, 311002}}, "", 1},
        {400, {{400000, 400002}}, "2 2 1", 0},
        {401, {{410000, 410003}}, "", 4},
        {402, {{420000, 420002}}, "", 1},
        {100, {{100000, 100092}, {100500, 100607}}, "", 1},
    };
    // Jewel default scales by identifier range (inclusive).
    struct Scale {
        int32_t first, last;
        float scale;
    };
    // The ranges must cover each jewel identifier listed above. A new jewel needs an entry here as
    // well as a wider range in the table list.
    const Scale jewelScales[] = {
        {100000, 100018, 0.5f}, {100019, 100020, 1},    {100021, 100027, 0.5f}, {100028, 100033, 0.7f},
        {100034, 100036, 0.5f}, {100037, 100037, 0.8f}, {100038, 100041, 1},    {100042, 100051, 0.5f},
        {100052, 100053, 1},    {100054, 100062, 0.5f}, {100063, 100065, 1},    {100066, 100066, 0.6f},
        {100067, 100069, 1},    {100070, 100071, 0.4f}, {100072, 100073, 0.5f}, {100074, 100080, 1.4f},
        {100081, 100083, 0.8f}, {100084, 100084, 1.8f}, {100085, 100085, 0.7f}, {100086, 100086, 1.2f},
        {100087, 100088, 0.5f}, {100089, 100090, 1.2f}, {100091, 100092, 0.8f}, {100500, 100501, 1.1f},
        {100502, 100502, 1.2f}, {100503, 100503, 0.5f}, {100504, 100504, 1.2f}, {100505, 100512, 0.5f},
        {100513, 100513, 1},    {100514, 100516, 0.5f}, {100517, 100518, 1},    {100519, 100520, 1.2f},
        {100521, 100522, 0.8f}, {100523, 100526, 1.2f}, {100527, 100527, 0.8f}, {100528, 100529, 1.4f},
        {100530, 100531, 0.5f}, {100532, 100532, 0.8f}, {100533, 100536, 1.2f}, {100537, 100537, 1},
        {100538, 100539, 1.2f}, {100540, 100541, 1.4f}, {100542, 100545, 1.2f}, {100546, 100547, 1.4f},
        {100548, 100551, 1.2f}, {100552, 100553, 0.5f}, {100554, 100554, 1.4f}, {100555, 100555, 1},
        {100556, 100556, 0.5f}, {100557, 100557, 1.2f}, {100558, 100558, 0.5f}, {100559, 100559, 1.2f},
        {100560, 100561, 0.5f}, {100562, 100563, 1.2f}, {100564, 100565, 0.9f}, {100566, 100567, 0.5f},
        {100568, 100568, 0.9f}, {100569, 100569, 1},    {100570, 100573, 0.8f}, {100574, 100578, 0.5f},
        {100579, 100584, 1},    {100585, 100586, 1.4f}, {100587, 100587, 1.7f}, {100588, 100590, 1.4f},
        {100591, 100591, 1},    {100592, 100592, 0.6f}, {100593, 100597, 1},    {100598, 100598, 1.6f},
        {100599, 100602, 1},    {100603, 100603, 0.7f}, {100604, 100607, 1.6f},
    };
    auto jewelScale = [&](int32_t id) {
        for (const Scale& s : jewelScales)
            if (id >= s.first && id <= s.last) return s.scale;
        // No listed scale is negative, so an identifier that the ranges miss shows up as a
        // mismatch instead of passing as 1.
        return -1.0f;
    };
    for (const auto& t : tables) {
        std::vector<itemSortStr> want;
        // Keeps the digits only, so position n in the string belongs to entry n of the table.
        std::string digits;
        for (const char* c = t.colourTypes; *c; ++c)
            if (*c >= '0' && *c <= '9') digits += *c;
        for (const Range& r : t.ids) {
            for (int32_t id = r.first; id <= r.last; ++id) {
                // The size before the push is the entry's index across all ranges of the table.
                // For code 1, identifier 11000 comes after 0 and eleven items of the first range,
                // so it has index 12 and takes digit 12, which is 2.
                const size_t i = want.size();
                // Too short a digit string yields -1, which fails the comparison below instead of
                // reading past the end.
                const int32_t ctype = t.allType ? t.allType : (i < digits.size() ? digits[i] - '0' : -1);
                want.push_back({id, ctype, t.code == ItemType::jewel ? jewelScale(id) : 1.0f, 0});
            }
        }
        const auto got = util_ItemSort::tableFor(t.code);
        // The entry loop indexes both sequences up to want.size(), so a difference in length has
        // to end the test here.
        ASSERT_EQ(got.size(), want.size()) << "code " << t.code;
        // Surplus digits would go unnoticed otherwise, because the loop above reads only as many
        // as there are identifiers.
        if (!t.allType) {
            EXPECT_EQ(digits.size(), want.size()) << "code " << t.code;
        }
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].itemID, want[i].itemID) << "code " << t.code << " entry " << i;
            EXPECT_EQ(got[i].ctype, want[i].ctype) << "code " << t.code << " id " << want[i].itemID;
            EXPECT_EQ(got[i].dScale, want[i].dScale) << "code " << t.code << " id " << want[i].itemID;
            EXPECT_EQ(got[i].isBonusItem, 0) << "code " << t.code << " id " << want[i].itemID;
        }
    }
}
