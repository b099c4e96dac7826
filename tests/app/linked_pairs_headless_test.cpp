// Linked left and right through the headless app: the chain on the paired
// slots only, picks, colours and steps on either side of every pair keeping
// the two mirrored in the state dump, unlinked sides independent, unlinking
// keeping both, and one undo taking back both sides.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "core/item_sort.h"
#include "editor/go_main.h"
#include "editor/linked_pairs.h"
#include "editor/select_panel.h"
#include "platform/ui/button_view.h"

namespace brastel::testing {
namespace {

using brastel::editor::partnerOf;
using nlohmann::json;

// One code from each pair. The tests reach the other side through partnerOf, so a wrong code here
// would pair the loop with the wrong slot.
constexpr int32_t kLeftCodes[] = {3, 5, 7, 9, 13};

// Drives the real app by text commands and judges it by the state dump. Call openMain first: the
// other helpers read the running shell. walkTo then brings a slot on screen, and taps act on
// whichever slot is shown.
class LinkedPairsHeadless : public HeadlessApp {
protected:
    void openMain() {
        launch();
        run({"wait 0.3", "tap onStart", "wait 0.3"});
        dismissLoginBonus();
    }
    // The controller is dereferenced unchecked, so this and shownSlot need the main scene to be
    // the current one.
    go_Main& main() const { return *shell->scene()->controllerAs<go_Main>(); }
    int32_t shownSlot() const { return main().m_obj_selectPanel->m_selectMode; }
    // Gives a position in the walk, not a slot code, because next and back follow the walk's
    // order. A code that is not in the walk gives the walk's size.
    static size_t walkIndex(int32_t code) {
        return size_t(std::find(editor::kSlotWalk.begin(), editor::kSlotWalk.end(), code) - editor::kSlotWalk.begin());
    }
    // Reads the shown slot again after each tap and picks the direction from the two positions.
    // The code must be in the walk, or the loop has no slot to stop at.
    void walkTo(int32_t code) {
        while (shownSlot() != code) run({walkIndex(shownSlot()) < walkIndex(code) ? "tap m_nextBtn" : "tap m_backBtn"});
    }
    // The assertion returns from this helper alone; the calling test is marked failed but carries
    // on with its next statement.
    void line(const std::string& l) {
        const auto r = driver->run(l);
        ASSERT_EQ(r.status, HeadlessDriver::Status::Ok) << l << ": " << r.message;
    }
    bool shown(const char* name) const {
        ui::View* v = view(name);
        return v && v->shownInHierarchy();
    }
    // A missing view, a view that is no button and a button without an icon all give an empty
    // string, which differs from both chain icons.
    std::string chainIcon() const {
        auto* b = dynamic_cast<ui::ButtonView*>(view("onLink"));
        return b && b->icon() ? b->icon()->spritePath() : "";
    }
    // A slot's fields as the state dump writes them (g_<slot>ID, …).
    static json slotDump(int32_t code) {
        const json all = util_ItemInfo::dumpState();
        const std::string prefix = std::string("g_") + util_ItemInfo::armorName(code);
        json out = json::object();
        for (auto it = all.begin(); it != all.end(); ++it) {
            const std::string& k = it.key();
            // The character after the prefix must not be a digit, or a slot whose name ends in 1
            // would also collect the fields of one ending in 12. The prefix is cut off the stored
            // key so that the two sides' objects have equal keys and can be compared whole.
            if (k.rfind(prefix, 0) == 0 && k.size() > prefix.size() && !std::isdigit(k[prefix.size()]))
                out[k.substr(prefix.size())] = it.value();
        }
        return out;
    }
    // The partner reads as the mirror image of `code` in the dump: the same
    // part, colours, sizes and height, X and the angle with their signs
    // turned round.
    static void expectMirrored(int32_t code, const std::string& context) {
        // Both are local copies, so fields can be erased below. X and rotate are checked apart
        // because their signs differ: 3 on one side needs -3 on the other, while 0 matches 0, as
        // negative zero compares equal.
        json side = slotDump(code), other = slotDump(partnerOf(code));
        ASSERT_FALSE(side.empty()) << context;
        EXPECT_EQ(side["X"].get<float>(), -other["X"].get<float>()) << context;
        EXPECT_EQ(side["rotate"].get<float>(), -other["rotate"].get<float>()) << context;
        for (json* j : {&side, &other}) {
            j->erase("X");
            j->erase("rotate");
        }
        EXPECT_EQ(side, other) << context;
    }
};

// The part of the slot's first cells (in view without scrolling) with the
// most colours, so that every colour button it has can be tried.
const itemSortStr& colouredPart(int32_t code) {
    const auto table = util_ItemSort::tableFor(code);
    // Starts at index 1, so the table needs at least two entries and its first is never chosen. On
    // a tie the earlier part stays: colour counts 2, 3, 3, 1 at indexes 1 to 4 give index 2.
    size_t best = 1;
    for (size_t i = 1; i < 5 && i < table.size(); ++i)
        if (table[i].ctype > table[best].ctype) best = i;
    return table[best];
}

TEST_F(LinkedPairsHeadless, OnlyThePairedSlotsShowTheChain) {
    openMain();
    for (size_t i = 0; i < editor::kSlotWalk.size(); ++i) {
        const int32_t code = shownSlot();
        EXPECT_EQ(shown("onLink"), partnerOf(code) != 0) << "slot " << code;
        // No tap on the last slot of the walk, so the display stays there if it is reached early.
        if (code != editor::kSlotWalk.back()) run({"tap m_nextBtn"});
    }
}

TEST_F(LinkedPairsHeadless, PicksColoursAndStepsOnEitherSideKeepEveryLinkedPairMirrored) {
    openMain();
    int colour = 0;
    for (int32_t left : kLeftCodes) {
        for (int32_t code : {left, partnerOf(left)}) {
            walkTo(code);
            // The link made while visiting the left side still holds when its partner is visited,
            // and a second tap would undo it, so the icon is checked first.
            if (chainIcon() != "ui/link") line("tap onLink");
            ASSERT_EQ(chainIcon(), "ui/link") << "slot " << code;
            expectMirrored(code, "linking slot " + std::to_string(code));
            // A different colour for every row, so that each is a change.
            auto pick = [&colour](int button) {
                // The counter is captured by reference and runs on across slots: the first pick is
                // 21 199 90, the next 22 198 90. The result holds two driver lines joined by a
                // line break.
                ++colour;
                return "tap m_colorBtn" + std::to_string(button) + "\npick-color m_colorPicker " +
                       std::to_string(20 + colour) + " " + std::to_string(200 - colour) + " 90";
            };
            const itemSortStr& part = colouredPart(code);
            // The part is put on before its colour buttons are tried, since their number comes
            // from it. The list ends on the empty part, which the link hands to the partner too,
            // so the visit from the other side begins empty and its own pick is a real change.
            std::vector<std::string> actions = {"tap item_" + std::to_string(part.itemID)};
            for (int button = 1; button <= part.ctype; ++button) actions.push_back(pick(button));
            for (const char* a : {
                "tap m_zoomBtn",
                "tap m_pannBtn",
                "tap m_pannBtn",
                "tap m_upBtn",
                "tap m_downBtn",
                "tap m_leftBtn",
                "tap m_rightBtn",
                "tap m_lRoBtn",
                "tap m_rLoBtn",
                "tap m_rLoBtn",
                "hold m_leftBtn 1",
                "key left",
                "key shift+right",
                "key up",
                "key plus",
                "key minus",
                "tap item_0", // the empty part
            })
                actions.push_back(a);
            for (const std::string& a : actions) {
                // Taken anew for each action, so up followed by down counts as two changes
                // although they may cancel out.
                const json before = slotDump(code);
                std::string rest = a;
                // Runs the text before each line break, then erases it with the break; what
                // remains, or a whole one-line action, is run after the loop.
                for (size_t at; (at = rest.find('\n')) != std::string::npos; rest.erase(0, at + 1))
                    line(rest.substr(0, at));
                line(rest);
                line("wait 0.1");
                const std::string context = "slot " + std::to_string(code) + ": " + a;
                // Without this check an action that did nothing would pass, as an untouched pair
                // is still mirrored.
                EXPECT_NE(slotDump(code), before) << context << " changed nothing";
                expectMirrored(code, context);
            }
        }
    }
}

TEST_F(LinkedPairsHeadless, UnlinkedSidesAreIndependentAndUnlinkingKeepsBoth) {
    openMain();
    walkTo(ItemType::uarmL);
    EXPECT_EQ(chainIcon(), "ui/link_off") << "off by default";
    const json partner = slotDump(ItemType::uarmR);
    run({"tap m_upBtn", "tap m_lRoBtn", "wait 0.1"});
    EXPECT_EQ(slotDump(ItemType::uarmR), partner) << "an unlinked partner follows nothing";

    // The left side was moved and turned alone just before, so the pair can only be mirrored now
    // if linking also carried those earlier steps across.
    run({"tap onLink", "tap m_zoomBtn", "wait 0.1"});
    expectMirrored(ItemType::uarmL, "linked");
    const json left = slotDump(ItemType::uarmL), right = slotDump(ItemType::uarmR);
    run({"tap onLink", "wait 0.1"});
    EXPECT_EQ(chainIcon(), "ui/link_off");
    EXPECT_EQ(slotDump(ItemType::uarmL), left) << "unlinking keeps both sides";
    EXPECT_EQ(slotDump(ItemType::uarmR), right);
    run({"tap m_rightBtn", "tap m_zoomBtn", "wait 0.1"});
    EXPECT_EQ(slotDump(ItemType::uarmR), right) << "and they go their own ways again";
}

TEST_F(LinkedPairsHeadless, LinksAreKeptPerPairWhileTheSceneLasts) {
    openMain();
    walkTo(ItemType::elbowR);
    run({"tap onLink"});
    // The elbows, 7 and 8, come last, so their link is read after visits to the other pairs, and
    // from both sides although it was made on the right.
    for (int32_t code : {3, 4, 5, 6, 9, 10, 13, 14, 7, 8}) {
        walkTo(code);
        EXPECT_EQ(chainIcon(), code == 7 || code == 8 ? "ui/link" : "ui/link_off") << "slot " << code;
    }
    // The forearms stay apart while the elbows move together.
    const json forearm = slotDump(ItemType::armR);
    walkTo(ItemType::armL);
    run({"tap m_upBtn", "wait 0.1"});
    EXPECT_EQ(slotDump(ItemType::armR), forearm);
}

TEST_F(LinkedPairsHeadless, LinksLastThroughTheFaceScene) {
    openMain();
    walkTo(ItemType::shoulderL);
    run({"tap onLink", "tap m_bodyColBtn", "wait 0.5", "tap onBackBtn", "wait 0.5"});
    // Checked before shownSlot, which needs the main scene's controller.
    ASSERT_EQ(sceneName(), "S_Main");
    ASSERT_EQ(shownSlot(), ItemType::shoulderL);
    EXPECT_EQ(chainIcon(), "ui/link") << "links last as long as the main scene, as the locks do";
    run({"tap m_upBtn", "wait 0.1"});
    expectMirrored(ItemType::shoulderL, "after the face scene");
}

TEST_F(LinkedPairsHeadless, LinkingCopiesTheShownSideAcrossAsOneUndoStep) {
    openMain();
    // A lopsided pair of held items: the left one moved and turned alone.
    walkTo(ItemType::bringL);
    run({"tap item_90001", "tap m_leftBtn", "tap m_leftBtn", "tap m_lRoBtn", "wait 0.1"});
    walkTo(ItemType::bringR);
    run({"tap item_90003", "tap m_upBtn", "wait 0.1"});
    // Both sides are recorded before linking, while they wear different items, so the undo below
    // has two distinct states to bring back.
    const json left = slotDump(ItemType::bringL), right = slotDump(ItemType::bringR);

    // Linked from the right: the right one, on screen, is what both wear.
    run({"tap onLink", "wait 0.1"});
    EXPECT_EQ(slotDump(ItemType::bringR), right);
    expectMirrored(ItemType::bringR, "linked from the right");
    run({"tap onUndo", "wait 0.1"});
    EXPECT_EQ(slotDump(ItemType::bringL), left) << "one undo takes the link's copy back";
    EXPECT_EQ(slotDump(ItemType::bringR), right);
    // The sides differ again here while the chain still shows linked; a link does not by itself
    // mean the pair is mirrored at that moment.
    EXPECT_EQ(chainIcon(), "ui/link") << "undo changes the design, not the link";
}

TEST_F(LinkedPairsHeadless, OneUndoRestoresBothSidesOfEveryLinkedAction) {
    openMain();
    walkTo(ItemType::shoulderL);
    run({"tap onLink", "tap item_30002", "wait 0.1"});
    // The empty part first: an undo scrolls the strip to the part it brings
    // back, and the empty part's cell is then out of view.
    const std::string actions[] = {"tap item_0", "tap item_30004", "pick-color m_colorPicker 200 30 40",
                                   "tap m_lRoBtn", "hold m_upBtn 1", "key shift+left"};
    // Each round ends with a redo, so the next action builds on this one: the colour, for
    // instance, goes on the part picked just before it. The one-second hold must also come back
    // with a single undo.
    for (const std::string& a : actions) {
        const json left = slotDump(ItemType::shoulderL), right = slotDump(ItemType::shoulderR);
        line(a);
        line("wait 0.1");
        // Shows that the action reached the partner; otherwise the undo checks on the right side
        // would hold with nothing to take back.
        ASSERT_NE(slotDump(ItemType::shoulderR), right) << a;
        line("tap onUndo");
        EXPECT_EQ(slotDump(ItemType::shoulderL), left) << a;
        EXPECT_EQ(slotDump(ItemType::shoulderR), right) << a;
        line("tap onRedo");
        expectMirrored(ItemType::shoulderL, "redone " + a);
    }
}

TEST_F(LinkedPairsHeadless, TheDiceKeepALinkedPairMirroredWhenOneSideIsLocked) {
    openMain();
    walkTo(ItemType::shoulderR);
    // The lock comes last, after the slot has been moved and turned. It is set on the right side
    // alone, so the left has no lock of its own.
    run({"tap onLink", "tap m_upBtn", "tap m_lRoBtn", "tap onLock", "wait 0.1"});
    const json locked = slotDump(ItemType::shoulderR);
    for (int i = 0; i < 20; ++i) {
        run({"tap onRandom"});
        EXPECT_EQ(slotDump(ItemType::shoulderR), locked) << "throw " << i;
        // With the right side unchanged, the left can only stay mirrored if the dice spare it as
        // well, or copy the locked side back to it.
        expectMirrored(ItemType::shoulderR, "throw " + std::to_string(i));
    }
}

} // namespace
} // namespace brastel::testing
