// The dice: every drawn part is in the catalogue, every colour a real colour,
// locks hold, a seed repeats its knight, and one undo takes a throw back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/item_codes.h"
#include "core/item_sort.h"
#include "editor/design_history.h"
#include "editor/randomize.h"
#include "scene_fixture.h"

namespace {

using brastel::editor::randomizeDesign;
using brastel::editor::RandomLocks;

bool realColour(const Color& c) {
    for (float v : {c.r, c.g, c.b, c.a})
        if (!std::isfinite(v) || v < 0 || v > 1) return false;
    return true;
}

bool inCatalogue(int code, int32_t id) { return util_ItemSort::find(code, id) != nullptr; }

// The dump's entries whose names start with one of `prefixes`.
nlohmann::json entries(const nlohmann::json& dump, std::initializer_list<std::string> prefixes) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = dump.begin(); it != dump.end(); ++it)
        for (const std::string& p : prefixes)
            if (it.key().rfind(p, 0) == 0) out[it.key()] = it.value();
    return out;
}

class Randomize : public ::testing::Test {
protected:
    void SetUp() override { util_ItemInfo::resetData(); }
    void TearDown() override { util_ItemInfo::resetData(); }
};

TEST_F(Randomize, AThousandThrowsDrawOnlyCataloguePartsAndRealColours) {
    std::mt19937 rng(20);
    DesignSnapshot d = util_ItemInfo::snapshot();
    int emptyShoulders = 0;
    for (int i = 0; i < 1000; ++i) {
        d = randomizeDesign(d, {}, rng);
        for (int code = 1; code <= 14; ++code) {
            const ArmorSlot& s = d.armor[size_t(code)];
            ASSERT_TRUE(inCatalogue(code, s.ID)) << "slot " << code << " part " << s.ID;
            EXPECT_EQ(s.colorType, util_ItemSort::find(code, s.ID)->ctype);
            for (int k = 1; k <= 3; ++k) ASSERT_TRUE(realColour(s.color(k))) << "slot " << code;
        }
        // A pair wears one part on both sides.
        for (int left : {3, 5, 7, 9, 13}) EXPECT_EQ(d.armor[size_t(left)].ID, d.armor[size_t(left + 1)].ID);
        for (int code = ItemType::inn1; code <= ItemType::hair2; ++code) {
            const LayerSlot& l = d.layers[size_t(code - 200)];
            ASSERT_TRUE(inCatalogue(code, l.ImgID)) << "layer " << code;
            ASSERT_TRUE(realColour(l.color));
        }
        for (int code : {ItemType::mouth, ItemType::eye, ItemType::eyeB})
            ASSERT_TRUE(inCatalogue(code, d.faces[size_t(code - 400)].ID)) << "face " << code;
        for (const FaceSlot& f : d.faces)
            for (int k = 1; k <= 4; ++k) ASSERT_TRUE(realColour(f.color(k)));
        if (d.armor[ItemType::shoulderL].ID == 0) ++emptyShoulders;
    }
    // The empty part comes up now and then, not never and not mostly.
    EXPECT_GT(emptyShoulders, 100);
    EXPECT_LT(emptyShoulders, 400);
}

TEST_F(Randomize, LockedSlotsFaceAndJewelsStayByteForByte) {
    // A design of the user's own, with a jewel.
    util_ItemInfo::armor(ItemType::shoulderL).ID = util_ItemSort::tableFor(3)[2].itemID;
    util_ItemInfo::armor(ItemType::shoulderL).X = -250;
    util_ItemInfo::armor(ItemType::head).Color2 = Color::rgb255(10, 200, 30);
    util_ItemInfo::layer(ItemType::hair1).color = Color::rgb255(200, 10, 10);
    util_ItemInfo::face(ItemType::eye).Color3 = Color::rgb255(1, 2, 3);
    structJewel jewel;
    jewel.itemID = 100001;
    jewel.itemAddID = 1;
    util_ItemInfo::g_listJewel.push_back(jewel);
    const nlohmann::json before = util_ItemInfo::dumpState();

    RandomLocks locks;
    locks.slots = {ItemType::shoulderL, ItemType::head, ItemType::hair1};
    locks.slots.insert({ItemType::mouth, ItemType::eye, ItemType::eyeB, ItemType::skin});
    std::mt19937 rng(7);
    for (int i = 0; i < 1000; ++i) util_ItemInfo::restore(randomizeDesign(util_ItemInfo::snapshot(), locks, rng));

    const nlohmann::json after = util_ItemInfo::dumpState();
    const std::initializer_list<std::string> kept = {"g_shoulderL", "g_head", "g_hair1",  "g_lip", "g_eye",
                                                     "g_bodyImg",   "g_bodycolorType", "g_bodyColor", "g_listJewel",
                                                     "g_jewel"};
    EXPECT_EQ(entries(after, kept).dump(), entries(before, kept).dump());
    // The unlocked partner of a locked side was still thrown.
    EXPECT_NE(entries(after, {"g_shoulderR"}), entries(before, {"g_shoulderR"}));
}

// Copies slot `code` (armour, layer or face mode) from `from` into `into`.
void copySlot(DesignSnapshot& into, const DesignSnapshot& from, int code) {
    if (ItemType::isArmor(code)) into.armor[size_t(code)] = from.armor[size_t(code)];
    else if (ItemType::isLayer(code)) into.layers[size_t(code - 200)] = from.layers[size_t(code - 200)];
    else into.faces[size_t(code - 400)] = from.faces[size_t(code - 400)];
}

TEST_F(Randomize, ALockKeepsItsSlotAndChangesNothingElseTheSeedGives) {
    // Each face mode on its own as much as each armour slot and layer: the
    // throw with one lock is the throw without it, but for the locked slot.
    std::vector<int> codes;
    for (int code = 0; code < 500; ++code)
        if (brastel::editor::randomizes(code)) codes.push_back(code);
    ASSERT_EQ(codes.size(), 14u + 4u + 4u);
    const DesignSnapshot start = util_ItemInfo::snapshot();
    for (int code : codes) {
        SCOPED_TRACE("slot " + std::to_string(code));
        std::mt19937 free(31), held(31);
        const DesignSnapshot unlocked = randomizeDesign(start, {}, free);
        RandomLocks locks;
        locks.toggle(code);
        const DesignSnapshot locked = randomizeDesign(start, locks, held);
        DesignSnapshot expected = unlocked;
        copySlot(expected, start, code);
        ASSERT_NE(expected, unlocked) << "the unlocked throw leaves the slot as it was: pick another seed";
        EXPECT_EQ(locked, expected);
        // The lock takes nothing from the random source either.
        EXPECT_EQ(free(), held());
    }
}

TEST_F(Randomize, ToggleLocksAndFrees) {
    RandomLocks locks;
    locks.toggle(ItemType::mouth);
    EXPECT_TRUE(locks.locked(ItemType::mouth));
    EXPECT_FALSE(locks.locked(ItemType::eye));
    locks.toggle(ItemType::mouth);
    EXPECT_EQ(locks, RandomLocks{});
}

TEST_F(Randomize, TheSameSeedGivesTheSameKnight) {
    const DesignSnapshot start = util_ItemInfo::snapshot();
    std::mt19937 a(99), b(99), c(100);
    const DesignSnapshot first = randomizeDesign(start, {}, a);
    EXPECT_EQ(first, randomizeDesign(start, {}, b));
    EXPECT_NE(first, randomizeDesign(start, {}, c));
}

class RandomizeInScene : public MainSceneTest {};

TEST_F(RandomizeInScene, OneUndoTakesTheThrowBack) {
    m_mainPanels.push_back(brastel::editor::addRandomButton);
    m_mainPanels.push_back(brastel::editor::addHistoryButtons);
    openMain();
    util_ItemInfo::armor(ItemType::body1).Color1 = Color::rgb255(1, 2, 3); // a change not yet recorded
    runFor(1.0 / 60);
    const nlohmann::json before = util_ItemInfo::dumpState();
    tap("onRandom");
    runFor(0.2);
    EXPECT_NE(util_ItemInfo::dumpState(), before);
    tap("onUndo");
    EXPECT_EQ(util_ItemInfo::dumpState(), before);
    tap("onRedo");
    EXPECT_NE(util_ItemInfo::dumpState(), before);
}

} // namespace
