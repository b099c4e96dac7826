// The tutorial over an in-process main scene: every step's highlight sits
// over its control on every screen shape, the card never covers it, a press
// performs the control's action, presses elsewhere do nothing, and the end,
// the skip and a second run leave the store and the flag as they should.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/item_info.h"
#include "core/pref_keys.h"
#include "editor/ttr_panel.h"
#include "platform/ui/input.h"
#include "platform/ui/tap_check.h"
#include "scene_fixture.h"
#include "storage/design_record.h"

namespace ui = brastel::ui;
namespace ed = brastel::editor;

namespace {

// Tests drive the tutorial panel through a real main scene: a test opens the scene, walks to a
// chosen step by pressing the highlights in turn, then compares positions, the live design, the
// saved records and the completion flag. The fixture's helpers look the panel up again on each
// call, so they need the main scene to be open. Step numbers count from zero. Walks continue from
// the current step, so tests that visit several steps in one scene list them in ascending order.
ui::Rect worldBounds(const ui::View& v) {
    const ui::Rect r = v.localRect();
    const ui::Vec2 a = v.localToWorld({r.x, r.y}), b = v.localToWorld({r.x + r.w, r.y + r.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// The slack of 0.5 units absorbs rounding from the layout and world transforms; an inner edge at
// -0.4 against an outer edge at 0 still counts as inside.
bool inside(const ui::Rect& inner, const ui::Rect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: x 0 to 10
// beside x 10 to 20 gives false.
bool overlaps(const ui::Rect& a, const ui::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Zero-based indices into ttrSteps(). They have to move together with the step table when a step
// is added or removed before them.
constexpr size_t kJewelStep = 36, kPreviewStep = 37, kOpenSaveStep = 39, kSaveStep = 40, kOpenLoadStep = 41;

class Tutorial : public MainSceneTest {
protected:
    // The base fixture is set up first, then the tutorial panel is added to its list of main
    // panels. This has to happen before a test calls openMain().
    void SetUp() override {
        MainSceneTest::SetUp();
        m_mainPanels.push_back(ed::addTutorialPanel);
        ASSERT_TRUE(util_SaveData::initData());
    }

    // A new process on a store without designs.
    void freshStore() {
        // Tests that loop call this at the start of each pass. The emptied list is written back
        // with saveData(), so a later load cannot bring back the design saved by the pass before.
        brastel::resetProcessState();
        ASSERT_TRUE(util_SaveData::initData());
        util_SaveData::g_saveItemInfoArr.clear();
        ASSERT_TRUE(util_SaveData::saveData());
    }

    // Dereferences the lookup without a check, so it must only be called while the scene holds the
    // panel. That is why the tests look at the scene name before they ask for the step once a
    // press may have ended the tutorial.
    obj_ttrPanel& panel() const { return *scene().root().findAs<obj_ttrPanel>("obj_ttrPanel"); }
    size_t step() const { return panel().currentStep(); }

    // Everything a user sees of the shown step is where it should be.
    void expectPlaced(const std::string& context) {
        SCOPED_TRACE(context);
        obj_ttrPanel& p = panel();
        const size_t s = p.currentStep();
        // The step is used as an index below, so kNone has to stop here. A failed ASSERT leaves
        // only this helper; the calling test runs on.
        ASSERT_NE(s, obj_ttrPanel::kNone);
        // Checks all highlights rather than just the current one, so a highlight left showing from
        // an earlier step fails too.
        for (size_t i = 0; i < p.highlights().size(); ++i) {
            EXPECT_EQ(p.highlights()[i]->shownInHierarchy(), i == s) << p.highlights()[i]->name();
        }
        ui::ButtonView* highlight = p.highlights()[s];
        ui::View* control = p.control(s);
        ASSERT_NE(control, nullptr) << ed::ttrControlPath(ed::ttrSteps()[s]);
        ASSERT_TRUE(control->shownInHierarchy()) << control->name();
        // The only thing over the control is its own highlight.
        const ui::TapCheck under = ui::checkTappable(scene().root(), *control);
        // Covered is the wanted result here: a tap aimed at the control must land on the highlight
        // above it. The next check accepts the highlight itself or a view inside it as the cover.
        EXPECT_EQ(under.reach, ui::TapCheck::Reach::Covered) << under.whyNot();
        EXPECT_TRUE(ui::isInside(under.coveredBy, highlight)) << under.whyNot();
        EXPECT_TRUE(ui::checkTappable(scene().root(), *highlight).reachable());
        // The skip button must be reachable on each step but the last, where nothing is asked of
        // it.
        if (s + 1 < p.highlights().size()) {
            EXPECT_TRUE(ui::checkTappable(scene().root(), *p.m_ttrSkipBtn).reachable());
        }

        const ui::Rect h = worldBounds(*highlight), c = worldBounds(*control), card = worldBounds(*p.m_ttrCard);
        EXPECT_TRUE(inside(c, h)) << "the highlight covers its control";
        EXPECT_FALSE(overlaps(card, h)) << "the card leaves the highlight free";
        const ui::Vec2 v = scene().visibleCanvas();
        // World coordinates have their origin in the middle of the canvas, so a visible area of
        // 1080 by 1920 is the rectangle starting at (-540, -960).
        EXPECT_TRUE(inside(card, {-v.x / 2, -v.y / 2, v.x, v.y})) << "the card is on screen";
        EXPECT_LE(p.m_ttrText->size().x, card.w - 30) << "the text fits its card: " << p.m_ttrText->text();
    }

    // Calls the button directly instead of going through the input router, so the check that it is
    // shown comes first. The single frame afterwards lets the panel react before the caller reads
    // the step.
    void press(size_t s) {
        ui::ButtonView* b = panel().highlights()[s];
        ASSERT_TRUE(b->shownInHierarchy()) << b->name();
        b->press();
        runFor(1.0 / 60);
    }

    // Presses highlights from the current step on until `last` is done.
    void walkThrough(size_t last) {
        // `last` is included, so walkThrough(39) presses step 39 and stops on whatever follows.
        // The scene name is tested before step(), because the panel lookup needs the main scene.
        while (scene().name() == "S_Main" && step() <= last) {
            const size_t s = step();
            press(s);
            if (scene().name() != "S_Main") return;
            // Without this a press that has no effect would keep the loop running forever.
            ASSERT_NE(step(), s) << "the step moved on";
        }
    }

    // Taps through the input router at points spread over the screen,
    // missing the highlight and the skip.
    void tapEverywhereElse() {
        ui::InputRouter router;
        router.setRoot(&scene().root());
        // Both rectangles are measured once, before the first tap, and hold for the whole grid as
        // long as no tap moves the step on.
        const ui::Rect h = grown(worldBounds(*panel().highlights()[step()]));
        const ui::Rect skip = grown(worldBounds(*panel().m_ttrSkipBtn));
        const ui::Vec2 v = scene().visibleCanvas();
        // Points lie 60 units apart, starting 20 in from the edge. On a canvas 1080 wide, x runs
        // from -520 to 500, which makes 18 columns.
        for (float y = -v.y / 2 + 20; y < v.y / 2; y += 60) {
            for (float x = -v.x / 2 + 20; x < v.x / 2; x += 60) {
                if (h.contains({x, y}) || skip.contains({x, y})) continue;
                router.pointerDown(0, {x, y});
                router.pointerUp(0, {x, y});
            }
        }
        // One frame after the taps, so that an effect put off to the next update is also seen by
        // the caller's checks.
        runFor(1.0 / 60);
    }
    // Adds 2 units on each side, keeping taps off the borders: {0, 0, 100, 50} becomes {-2, -2,
    // 104, 54}.
    static ui::Rect grown(ui::Rect r) { return {r.x - 2, r.y - 2, r.w + 4, r.h + 4}; }
};

TEST_F(Tutorial, AFirstStartShowsOnlyTheFirstHighlight) {
    openMain();
    EXPECT_TRUE(panel().shownInHierarchy());
    EXPECT_EQ(step(), 0u);
    expectPlaced("first step");
}

TEST_F(Tutorial, NoTutorialOnceCompleted) {
    for (int flag : {1, 2}) {
        util_SaveData::g_TtrEnd = flag;
        openMain();
        EXPECT_FALSE(panel().shownInHierarchy()) << "flag " << flag;
        // A hidden panel is not enough; the editor's own button must also be free to take a tap.
        EXPECT_TRUE(ui::checkTappable(scene().root(), *editor().m_nextBtn).reachable());
    }
}

// The whole walk on phones, a tablet and a landscape window: each highlight
// over its control, each action the control's own.
TEST_F(Tutorial, EveryStepOnEveryScreenShape) {
    // Taken before the first walk, as the reference for the reset that ends each pass.
    const saveItemInfo defaults = brastel::recordFromLiveDesign();
    for (ui::IntSize screen : {ui::IntSize{540, 960}, ui::IntSize{1080, 2400}, ui::IntSize{1536, 2048},
                               ui::IntSize{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h));
        freshStore();
        m_ctx.screen = screen;
        openMain();
        saveItemInfo atSave;
        for (size_t s = 0; s < ed::ttrSteps().size(); ++s) {
            ASSERT_EQ(scene().name(), "S_Main");
            ASSERT_EQ(step(), s) << "no step is passed over";
            expectPlaced(std::string(ed::ttrSteps()[s].highlight));
            // Recorded just before the save is pressed, because the live design is back at its
            // defaults by the time the stored record is compared.
            if (s == kSaveStep) atSave = brastel::recordFromLiveDesign();
            press(s);
            if (s == kJewelStep) {
                ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 1u);
                EXPECT_EQ(util_ItemInfo::g_listJewel[0].itemID, 100001);
                EXPECT_FLOAT_EQ(util_ItemInfo::g_listJewel[0].scale, 0.5f);
            }
            // This is step 35, the one right before the jewel step.
            if (s == kPreviewStep - 2) {
                EXPECT_EQ(editor().m_selectMode, 100) << "the last Next leads to the jewels";
            }
        }
        EXPECT_EQ(scene().name(), "S_Start");
        EXPECT_EQ(util_SaveData::g_TtrEnd, 1);
        // A newly built PrefStore reads the data directory, so this proves the flag was stored and
        // not merely set in memory.
        EXPECT_EQ(brastel::PrefStore(m_services->dataDir()).getInt(brastel::pref_keys::kTtrEnd, 0), 1);
        EXPECT_TRUE(brastel::recordFromLiveDesign().sameDesign(defaults)) << "the design is reset";
        ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
        EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[0].sameDesign(atSave));
        EXPECT_EQ(atSave.body1ID, 10000);
        EXPECT_EQ(atSave.bringRID, 90001);
        EXPECT_EQ(atSave.jitemCnt, 1);
    }
}

TEST_F(Tutorial, TheHighlightFollowsTheWindowWhenItChangesShape) {
    openMain();
    for (size_t at : {size_t(0), kJewelStep, kOpenSaveStep, kSaveStep}) {
        // The guard matters: at 0, `at - 1` would wrap to the largest size_t and walk through the
        // whole tutorial.
        if (at > 0) walkThrough(at - 1);
        ASSERT_EQ(step(), at);
        for (ui::IntSize screen : {ui::IntSize{1920, 1080}, ui::IntSize{720, 1600}, ui::IntSize{540, 960}}) {
            m_ctx.screen = screen;
            // Refits the scene that is already open, so the highlight has to be placed again
            // without a change of step.
            scene().fitScreen();
            expectPlaced(std::to_string(at) + " at " + std::to_string(screen.w) + "x" + std::to_string(screen.h));
        }
    }
}

// Guards against: a stray tap could put the tutorial's fixed picks on
// slots it was not showing, or dismiss the preview it was pointing into.
TEST_F(Tutorial, PressesOutsideTheHighlightChangeNothing) {
    openMain();
    for (size_t at : {size_t(0), size_t(1), kJewelStep, kPreviewStep, kPreviewStep + 1, kOpenSaveStep, kSaveStep,
                      kOpenLoadStep, size_t(42)}) {
        if (at > 0) walkThrough(at - 1);
        ASSERT_EQ(step(), at);
        // State is captured after the walk and before the stray taps, so the comparisons below see
        // only what the taps did.
        const saveItemInfo design = brastel::recordFromLiveDesign();
        const int32_t slot = editor().m_selectMode;
        const size_t saved = util_SaveData::g_saveItemInfoArr.size();
        const bool overlay = main().m_swBack->isVisible(), preview = main().m_prevBtnPanel->isVisible();
        tapEverywhereElse();
        SCOPED_TRACE(ed::ttrSteps()[at].highlight);
        ASSERT_EQ(scene().name(), "S_Main");
        EXPECT_EQ(step(), at);
        EXPECT_TRUE(brastel::recordFromLiveDesign().sameDesign(design));
        EXPECT_EQ(editor().m_selectMode, slot);
        EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), saved);
        EXPECT_EQ(main().m_swBack->isVisible(), overlay);
        EXPECT_EQ(main().m_prevBtnPanel->isVisible(), preview);
        EXPECT_EQ(message(), "");
    }
}

TEST_F(Tutorial, SkipEndsItAsTheLastStepDoes) {
    const saveItemInfo defaults = brastel::recordFromLiveDesign();
    for (size_t at : {size_t(0), size_t(20), kJewelStep + 1, kSaveStep, kOpenLoadStep}) {
        SCOPED_TRACE("skip at step " + std::to_string(at + 1));
        freshStore();
        openMain();
        if (at > 0) walkThrough(at - 1);
        ASSERT_EQ(step(), at);
        panel().m_ttrSkipBtn->press();
        runFor(1.0 / 60);
        EXPECT_EQ(scene().name(), "S_Start");
        EXPECT_EQ(util_SaveData::g_TtrEnd, 1);
        EXPECT_EQ(brastel::PrefStore(m_services->dataDir()).getInt(brastel::pref_keys::kTtrEnd, 0), 1);
        EXPECT_TRUE(brastel::recordFromLiveDesign().sameDesign(defaults));
        // Only the pass at step 41 has pressed the save. At step 40 the save is highlighted but
        // not yet pressed, so nothing is stored.
        EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), at > kSaveStep ? 1u : 0u);
    }
}

// Guards against: a tutorial left after its save and taken again saved its design again.
TEST_F(Tutorial, ASecondRunDoesNotSaveItsDesignTwice) {
    openMain();
    walkThrough(kSaveStep);
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
    // Left before its end: the flag is still 0 and the next main scene starts it again.
    m_director->request("S_Start");
    runFor(0.1);
    // The live design still carries the first run's picks; resetting it lets the second run begin
    // from the defaults.
    util_ItemInfo::resetData();
    openMain();
    ASSERT_EQ(step(), 0u);
    walkThrough(kSaveStep);
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
    EXPECT_FALSE(main().m_saveKakuninPanel->isVisible());
    EXPECT_EQ(step(), kOpenLoadStep);
    // On disk as well.
    util_SaveData::forgetFileState();
    // With the file state forgotten, the count below comes from a fresh load and not from the list
    // in memory.
    ASSERT_TRUE(util_SaveData::loadData());
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
}

TEST_F(Tutorial, AFullStoreSaysSoAndTheTutorialGoesOnToTheBrowser) {
    // Builds a record with one part changed, then resets the live design so that the tutorial
    // itself still starts from the defaults.
    const saveItemInfo other = [] {
        util_ItemInfo::armor(1).ID = 10005;
        saveItemInfo r = brastel::recordFromLiveDesign();
        util_ItemInfo::resetData();
        return r;
    }();
    util_SaveData::g_saveItemInfoArr.assign(util_SaveData::MAXSaveCnt, other);
    openMain();
    // Pressing step 39 moves straight to step 41 here, which ends the walk because 41 is greater
    // than 39.
    walkThrough(kOpenSaveStep);
    EXPECT_EQ(message(), "item full\nYou can save up to 90 items");
    EXPECT_EQ(step(), kOpenLoadStep) << "the save question never opened, so its step is passed over";
    // The message is over the tutorial and can be closed.
    auto* msg = scene().root().findAs<obj_msgPanel>("obj_msgPanel");
    EXPECT_GT(msg->siblingIndex(), panel().siblingIndex());
    ASSERT_TRUE(ui::checkTappable(scene().root(), *msg->find("hidePanl")).reachable());
    // The message has to be closed first: while it lies on top, the highlight could not pass the
    // reachability check in expectPlaced().
    tap("obj_msgPanel/hidePanl");
    expectPlaced("load after a full store");
}

} // namespace
