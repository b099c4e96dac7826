// The dice's locks through the headless app: a padlock beside the slot's
// title keeps that slot byte for byte through many throws while the rest
// changes; the face scene locks its modes one by one; both kinds last through
// a trip to the face scene and end with the main scene.
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "core/item_codes.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "editor/slot_lock_button.h"

namespace brastel::testing {
namespace {

// The state dump's fields of one slot: its prefix followed by a field name,
// so "g_eye" is the eyes without the eyebrows ("g_eyeB…").
nlohmann::json slotFields(const nlohmann::json& dump, const std::string& prefix) {
    static const std::set<std::string> kFields = {"ID",     "ImgID",  "ImgPath", "colorType", "Scale",  "ScaleW",
                                                  "X",      "Y",      "rotate",  "LR",        "Color",  "Color1",
                                                  "Color2", "Color3", "Color4"};
    nlohmann::json out = nlohmann::json::object();
    for (auto it = dump.begin(); it != dump.end(); ++it)
        if (it.key().rfind(prefix, 0) == 0 && kFields.count(it.key().substr(prefix.size())))
            out[it.key()] = it.value();
    return out;
}

class RandomLocks : public HeadlessApp {
protected:
    void openMain() {
        launch();
        run({"wait 0.3", "tap onStart", "wait 0.3"});
        dismissLoginBonus();
        ASSERT_EQ(sceneName(), "S_Main");
    }
    go_Main& main() const { return *shell->scene()->controllerAs<go_Main>(); }
    SlotLockButton* padlock() const { return dynamic_cast<SlotLockButton*>(view("onLock")); }
    void walkTo(int32_t code) {
        while (main().m_obj_selectPanel->m_selectMode != code) run({"tap m_nextBtn"});
    }
    // Throws the dice `times` times; counts the throws that changed the
    // fields under `changing`, and fails at once when one changed a field
    // under `kept`.
    int throwDice(int times, std::initializer_list<const char*> kept, const char* changing) {
        int changed = 0;
        nlohmann::json last = util_ItemInfo::dumpState();
        std::vector<nlohmann::json> keptBefore;
        for (const char* k : kept) keptBefore.push_back(slotFields(last, k));
        for (int i = 0; i < times; ++i) {
            run({i % 2 ? "tap onRandom" : "key r"});
            const nlohmann::json now = util_ItemInfo::dumpState();
            size_t n = 0;
            for (const char* k : kept) {
                EXPECT_EQ(slotFields(now, k).dump(), keptBefore[n++].dump()) << k << " after throw " << i;
                if (::testing::Test::HasFailure()) return changed;
            }
            if (slotFields(now, changing) != slotFields(last, changing)) ++changed;
            last = now;
        }
        return changed;
    }
};

TEST_F(RandomLocks, ALockedSlotKeepsPartColoursAndPlaceThroughTheDice) {
    openMain();
    walkTo(ItemType::body1);
    // The user's own chest plate: a part, a colour and a step of their own.
    run({"tap item_10002", "pick-color m_colorPicker 10 200 30", "tap m_upBtn", "tap onLock"});
    ASSERT_NE(padlock(), nullptr);
    EXPECT_TRUE(padlock()->showsLocked());
    EXPECT_EQ(padlock()->icon()->spritePath(), "ui/lock");

    const int legsChanged = throwDice(200, {"g_body1"}, "g_body3");
    EXPECT_GT(legsChanged, 150) << "the unlocked legs change with nearly every throw";

    // Freed, the chest is thrown again.
    run({"tap onLock"});
    EXPECT_FALSE(padlock()->showsLocked());
    EXPECT_EQ(padlock()->icon()->spritePath(), "ui/lock_open");
    EXPECT_GT(throwDice(20, {}, "g_body1"), 15);
}

TEST_F(RandomLocks, TheJewelSlotHasNoPadlock) {
    // The dice leave the jewels alone, so there is nothing to lock there.
    openMain();
    for (int32_t code : brastel::editor::kSlotWalk) {
        SCOPED_TRACE("slot " + std::to_string(code));
        walkTo(code);
        EXPECT_EQ(padlock()->shownInHierarchy(), code != ItemType::jewel);
    }
}

TEST_F(RandomLocks, LocksLastThroughTheFaceSceneAndEndWithTheMainScene) {
    openMain();
    walkTo(ItemType::head);
    run({"tap onLock", "tap m_bodyColBtn", "wait 0.2", "expect-scene S_Face"});
    // The face scene starts on the skin, open; the mouth is locked there.
    EXPECT_FALSE(padlock()->showsLocked());
    run({"tap selectMode2", "tap onLock", "expect-text m_title \"Face · Mouth\"", "expect-shown selectMode2/m_lockMark",
         "expect-hidden selectMode3/m_lockMark", "tap selectMode3"});
    EXPECT_FALSE(padlock()->showsLocked()) << "the eyes have a lock of their own";
    run({"tap onBackBtn", "wait 0.3", "expect-scene S_Main"});

    EXPECT_EQ(main().m_obj_selectPanel->m_selectMode, ItemType::head);
    EXPECT_TRUE(padlock()->showsLocked());
    EXPECT_EQ(main().m_randomLocks.slots, (std::set<int>{ItemType::head, ItemType::mouth}));
    EXPECT_GT(throwDice(100, {"g_head", "g_lip"}, "g_eye"), 50);

    // Back in the face scene the mouth is still locked; freed, it is thrown.
    run({"tap m_bodyColBtn", "wait 0.2", "tap selectMode2"});
    EXPECT_TRUE(padlock()->showsLocked());
    run({"tap onLock", "tap onBackBtn", "wait 0.3"});
    EXPECT_GT(throwDice(20, {"g_head"}, "g_lip"), 10);

    // A main scene built anew, after the title, starts with no locks.
    backToTitle();
    run({"tap onStart", "wait 0.3"});
    dismissLoginBonus();
    EXPECT_TRUE(main().m_randomLocks.slots.empty());
    EXPECT_FALSE(padlock()->showsLocked());
}

} // namespace
} // namespace brastel::testing
