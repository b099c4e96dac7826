// The main scene controller: editing and preview modes, the whole figure's
// angle, size and mirroring, the preview counter and the checks before the
// network panels open.
#include <gtest/gtest.h>

#include <cmath>

#include "figure/jewel_item_panel.h"
#include "platform/util.h"
#include "scene_fixture.h"
#include "shared/select_item_panel.h"

namespace {

namespace ui = brastel::ui;

using MainScene = MainSceneTest;

// Walks one scene through the modes in a loop: editing, overlay, controls, controls hidden,
// controls again, editing. The same check runs at every stop, so a view left over from the
// previous mode fails just as a missing one does.
TEST_F(MainScene, ModesFollowTheStateTable) {
    openMain();
    ui::View* rect = main().m_armorPanelRect;
    struct Expect {
        bool editor, overlay, controls, hide2;
        ui::Vec3 position;
        float scale;
    };
    // Compares the whole row of the table, and the state's name goes into each message because the
    // same line runs for six different stops.
    auto check = [&](const Expect& e, const char* state) {
        EXPECT_EQ(shown("obj_selectPanel"), e.editor) << state;
        EXPECT_EQ(shown("m_swBack"), e.overlay) << state;
        EXPECT_EQ(shown("m_swBack2"), e.overlay) << state;
        EXPECT_EQ(shown("m_prevBtnPanel"), e.controls) << state;
        EXPECT_EQ(shown("m_hideBtn2"), e.hide2) << state;
        EXPECT_EQ(rect->position(), e.position) << state;
        EXPECT_FLOAT_EQ(rect->scale().x, e.scale) << state;
        EXPECT_FLOAT_EQ(rect->scale().y, e.scale) << state;
    };
    check({true, false, false, false, {0, 500, 0}, 0.75f}, "editing");
    // The zoom is set before preview starts to show when it counts. Editing stays at 0.75 and the
    // overlay at 1 whatever its value; 1.5 reaches the figure only after the overlay is dismissed.
    main().m_nowSacle = 1.5f;
    main().onPREVIEWBtn();
    check({false, true, false, false, {0, 0, 0}, 1}, "preview, overlay");
    EXPECT_TRUE(shown("m_swBackWord1"));
    EXPECT_FALSE(shown("m_swBackWord2"));
    EXPECT_FALSE(shown("m_swBack3")) << "the tutorial is not finished";
    EXPECT_TRUE(shown("m_Indicatorcc"));
    // Any tap on the overlay dismisses it.
    view("m_swBack")->onTap({});
    check({false, false, true, false, {0, 0, 0}, 1.5f}, "preview, controls");
    tap("m_hideBtn");
    check({false, false, false, true, {0, 0, 0}, 1.5f}, "preview, controls hidden");
    tap("m_hideBtn2");
    check({false, false, true, false, {0, 0, 0}, 1.5f}, "preview, controls again");
    tap("m_backPREVIEWBtn");
    check({true, false, false, false, {0, 500, 0}, 0.75f}, "editing again");
    EXPECT_FALSE(shown("m_Indicatorcc"));
}

// Entering through onPREVIEWBtn2 swaps the first caption for the second. The third view hangs on
// g_TtrEnd instead, so it shows together with the second caption here and stayed hidden in the
// test above.
TEST_F(MainScene, PreviewAfterALoadShowsTheSecondCaptionAndAfterTheTutorialTheThird) {
    util_SaveData::g_TtrEnd = 1;
    openMain();
    main().onPREVIEWBtn2();
    EXPECT_FALSE(shown("m_swBackWord1"));
    EXPECT_TRUE(shown("m_swBackWord2"));
    EXPECT_TRUE(shown("m_swBack3"));
}

// The walk goes to slot 100 because the editor shows the preview button only there.
TEST_F(MainScene, EnteringPreviewClearsTheJewelSelection) {
    openMain();
    while (editor().m_selectMode != 100) tap("m_nextBtn");
    editor().cells()[0]->onBtnPush();
    // Without a selected jewel to begin with, the check after the tap would pass without proving
    // anything, so the test stops here if the pick selected none.
    ASSERT_NE(figure().selectedJewel(), nullptr);
    tap("m_previewBtn");
    EXPECT_EQ(figure().selectedJewel(), nullptr);
    EXPECT_FALSE(shown("m_moveBtnPanel"));
}

// The limit is tested before a step is taken, so the last accepted step may land beyond it. The
// figures fit a step of 0.05: 25 taps take 1.0 to 2.25, and the 26th changes nothing.
TEST_F(MainScene, ZoomStopsOneStepPastItsLimits) {
    openMain();
    main().onPREVIEWBtn();
    // The overlay has to be dismissed first, since the panel with the zoom buttons is hidden while
    // it is up.
    main().onswBack();
    for (int i = 0; i < 25; ++i) tap("m_prevBtnPanel/m_zoomBtn");
    EXPECT_NEAR(main().m_nowSacle, 2.25f, 1e-4);
    tap("m_prevBtnPanel/m_zoomBtn");
    EXPECT_NEAR(main().m_nowSacle, 2.25f, 1e-4);
    EXPECT_NEAR(main().m_armorPanelRect->scale().x, 2.25f, 1e-4);
    // Zooming touches the x and y scale only; depth stays at 1.
    EXPECT_EQ(main().m_armorPanelRect->scale().z, 1);
    main().m_nowSacle = 1.0f;
    // Ten taps already bring 1.0 down to 0.5, so the last two of the twelve must be refused.
    for (int i = 0; i < 12; ++i) tap("m_prevBtnPanel/m_pannBtn");
    EXPECT_NEAR(main().m_nowSacle, 0.5f, 1e-4);
    EXPECT_NEAR(main().m_armorPanelRect->scale().y, 0.5f, 1e-4);
}

// Mirroring is a half turn about y, which would also flip the tilt, so the z angle changes sign to
// make up for it. At -50 the up direction is about (0.77, 0.64); at +50 it is (-0.77, 0.64), and
// the half turn brings x back to 0.77.
TEST_F(MainScene, MirroringKeepsTheTiltOnScreen) {
    openMain();
    main().onPREVIEWBtn();
    main().onswBack();
    for (int i = 0; i < 10; ++i) tap("m_ro1Btn");
    EXPECT_EQ(main().m_rotate, -50);
    ui::View* rect = main().m_armorPanelRect;
    EXPECT_EQ(rect->rotation(), (ui::Vec3{0, 0, -50}));
    // The figure's own "up" before mirroring.
    const ui::Affine2 before = rect->worldTransform();
    tap("m_hanntennBtn");
    EXPECT_EQ(rect->rotation(), (ui::Vec3{0, 180, 50}));
    const ui::Affine2 after = rect->worldTransform();
    // A negative determinant means the transform reverses handedness, which no plain rotation in
    // the plane can do.
    EXPECT_LT(after.determinant(), 0) << "mirrored";
    // The figure's vertical axis points the same way on screen: same tilt.
    const ui::Vec2 up0 = before.applyVector({0, 1}), up1 = after.applyVector({0, 1});
    EXPECT_NEAR(up0.x, up1.x, 1e-4);
    EXPECT_NEAR(up0.y, up1.y, 1e-4);
    tap("m_hanntennBtn");
    EXPECT_EQ(rect->rotation(), (ui::Vec3{0, 0, -50}));
    // Leaving preview keeps the angle.
    tap("m_backPREVIEWBtn");
    EXPECT_EQ(rect->rotation(), (ui::Vec3{0, 0, -50}));
}

// The saved count rises by one per return and stops at 8, while the prompt comes once, on the
// fifth. Return 4 gives no prompt and a count of 4, return 5 one prompt and 5, return 9 still one
// prompt and 8.
TEST_F(MainScene, ReturnsFromPreviewAreCounted) {
    openMain();
    int prompts = 0;
    main().m_showReviewPrompt = [&] { ++prompts; };
    brastel::PrefStore& prefs = m_services->prefs();
    for (int i = 1; i <= 10; ++i) {
        main().onPREVIEWBtn();
        main().onswBack();
        tap("m_backPREVIEWBtn");
        EXPECT_EQ(prompts, i >= 5 ? 1 : 0) << "return " << i;
        EXPECT_EQ(prefs.getInt("strKey_PreViewCnt"), std::min(i, 8)) << "return " << i;
    }
    // Reloading makes the next read come from what was stored, not from the value the loop left in
    // memory.
    m_services->reloadPrefs();
    EXPECT_EQ(m_services->prefs().getInt("strKey_PreViewCnt"), 8) << "the count is saved";
}

// The three hooks are replaced with counters, so each tap shows which way it was sent. A missing
// g_uuid is met first, then a server version that does not match, and only when both are in order
// does the browser open.
TEST_F(MainScene, NetworkEntriesCheckTheirPreconditions) {
    openMain();
    int browser = 0, upload = 0, version = 0;
    main().m_openNetworkPanel = [&] { ++browser; };
    main().m_openUploadPanel = [&] { ++upload; };
    main().m_openVersionPrompt = [&] { ++version; };
    EXPECT_TRUE(shown("m_cautionImg")) << "never opened the shared designs";

    tap("m_networkBtn");
    EXPECT_EQ(message(), "Server connection failure");
    tap("obj_msgPanel/hidePanl");
    tap("m_uploadBtn");
    EXPECT_EQ(message(), "Server connection failure");
    tap("obj_msgPanel/hidePanl");
    // Neither refused tap may reach a hook, not even the version prompt.
    EXPECT_EQ(browser + upload + version, 0);

    // With an id but a different version the tap leads to the version prompt, and the caution mark
    // stays because the shared designs were not opened.
    util_Net::g_uuid = "device-1";
    util_Net::DATA_versionChk_server = "var.2";
    tap("m_networkBtn");
    EXPECT_EQ(version, 1);
    EXPECT_TRUE(shown("m_cautionImg"));
    util_Net::DATA_versionChk_server = "var.1";
    tap("m_networkBtn");
    // A successful entry does four things together: it opens the browser, hides the caution mark,
    // raises g_netAccCnt and saves the fact under its own key.
    EXPECT_EQ(browser, 1);
    EXPECT_FALSE(shown("m_cautionImg"));
    EXPECT_EQ(util_Net::g_netAccCnt, 1);
    m_services->reloadPrefs();
    EXPECT_EQ(m_services->prefs().getInt("var_01_CautionShow"), 1);
}

TEST_F(MainScene, CautionStaysHiddenOnceTheSharedDesignsWereOpened) {
    // The count must be in place before the scene opens, as the mark is read straight afterwards
    // with no tap in between.
    util_Net::g_netAccCnt = 3;
    openMain();
    EXPECT_FALSE(shown("m_cautionImg"));
}

TEST_F(MainScene, UploadNeedsArmourOrJewelsAndAnHourSinceTheLast) {
    util_Net::g_uuid = "device-1";
    openMain();
    int upload = 0;
    main().m_openUploadPanel = [&] { ++upload; };
    // Chest plate and helmet do not count as armour for an upload.
    util_ItemInfo::armor(1).ID = 10001;
    util_ItemInfo::armor(12).ID = 80001;
    tap("m_uploadBtn");
    EXPECT_EQ(message(), "no armor data");
    tap("obj_msgPanel/hidePanl");

    // Slot 7 does count as armour, so from here on only the time since the last upload decides.
    util_ItemInfo::armor(7).ID = 60001;
    const int32_t now = util::GetUnixTimeNOW();
    struct {
        int32_t secondsAgo;
        bool opens;
        const char* clock;
    } cases[] = {{3597, false, "00:01"}, {0, false, "59:58"}, {1200, false, "39:58"}, {3598, true, nullptr}};
    for (const auto& c : cases) {
        m_services->prefs().setInt("var_01_UploadTime", now - c.secondsAgo);
        upload = 0;
        tap("m_uploadBtn");
        auto* wait = scene().root().findAs<obj_msgPanel>("m_uploadTimeKakuninPanel");
        EXPECT_EQ(upload, c.opens ? 1 : 0) << c.secondsAgo;
        EXPECT_EQ(wait->isVisible(), !c.opens) << c.secondsAgo;
        if (c.clock) {
            EXPECT_EQ(wait->text(), std::string("Please wait\nuntil the next upload\n") + c.clock);
        }
        // Closed after each case, so a panel still up from the one before cannot be taken for this
        // one's, above all in the last case, which expects none.
        wait->hidePanl();
    }
    // The stored time is still the last case's, 3598 seconds ago, so the wait does not stand in
    // the way. The chest plate and helmet are still worn but do not count, which leaves the jewel
    // as the only reason to let the upload through.
    util_ItemInfo::armor(7).ID = 0;
    figure().addJewel(100000, 1, 0.5f, {});
    upload = 0;
    tap("m_uploadBtn");
    EXPECT_EQ(upload, 1) << "a jewel alone is enough";
}

// The two sound buttons take turns, each showing the action it offers: the off button is visible
// while sound is on. Off is -80 dB on the master volume and on is 0 dB.
TEST_F(MainScene, ResetFaceAndSound) {
    openMain();
    EXPECT_TRUE(shown("m_soundOffBtn"));
    EXPECT_FALSE(shown("m_soundONBtn"));
    tap("m_soundOffBtn");
    EXPECT_EQ(m_audio.masterVolumeDb(), -80);
    EXPECT_TRUE(shown("m_soundONBtn"));
    tap("m_soundONBtn");
    EXPECT_EQ(m_audio.masterVolumeDb(), 0);
    EXPECT_FALSE(m_services->prefs().hasKey("strKeySound")) << "the main scene does not store the choice";

    tap("m_bodyColBtn");
    EXPECT_EQ(scene().name(), "S_Face");
    m_director->request("S_Main");
    runFor(0.2);
    // A part is put on so that the zero after the reset proves the design was cleared and not
    // merely empty all along.
    util_ItemInfo::armor(3).ID = 30001;
    tap("m_resetBtn");
    EXPECT_EQ(scene().name(), "S_Main") << "reset asks first";
    tap("m_resetKakuninPanel/doReset");
    runFor(0.1);
    EXPECT_EQ(scene().name(), "S_Start");
    EXPECT_EQ(util_ItemInfo::armor(3).ID, 0);
}

TEST_F(MainScene, LayoutFollowsTheScreenShape) {
    openMain();
    // The feet are taken as the point 1100 below the panel's origin, in world coordinates, and
    // measured before any resize to serve as the baseline.
    const float feet = [&] { return view("m_armorPanel")->localToWorld({0, -1100}).y; }();
    EXPECT_EQ(view("obj_selectPanel")->position().y, 0);
    // A taller phone: the editor keeps to the bottom edge, the menu to the
    // top, and the figure grows with its feet still just above the editor.
    m_director->screenResized({540, 1170});
    // The canvas is centred on zero, so height beyond 1920 is split evenly between top and bottom.
    // If the width stays at 1080, a 540 by 1170 screen shows 2340 units and the extra is 210.
    const float extra = (scene().visibleCanvas().y - 1920) / 2;
    ASSERT_GT(extra, 100);
    EXPECT_FLOAT_EQ(view("obj_selectPanel")->position().y, -extra);
    EXPECT_FLOAT_EQ(view("m_menuLeft")->position().y, extra);
    EXPECT_NEAR(view("m_armorPanel")->localToWorld({0, -1100}).y, feet - extra, 1);
    EXPECT_GT(view("m_figureStage")->scale().x, 0.72f);
    // A wide window: the menu columns move out to the sides.
    m_director->screenResized({900, 1000});
    EXPECT_GT(view("m_menuRight")->position().x, 456);
    // Going back to the first shape must give the first positions again, so offsets are worked out
    // afresh for each size and do not add up.
    m_director->screenResized({540, 960});
    EXPECT_EQ(view("obj_selectPanel")->position().y, 0);
    EXPECT_FLOAT_EQ(view("m_menuRight")->position().x, 456);  // in from the edge by the widest word under a button
}

// The hook goes in through m_mainPanels, ahead of openMain, because the scene decides on the
// tutorial while it opens; setting it afterwards would be too late. The second request installs
// the hook again, yet the count stays at 1 because g_TtrEnd is set.
TEST_F(MainScene, TutorialStartsUntilItIsFinished) {
    int started = 0;
    m_mainPanels.push_back([&started](go_Main& c, brastel::Scene&) { c.m_startTutorial = [&started] { ++started; }; });
    openMain();
    EXPECT_EQ(started, 1);
    util_SaveData::g_TtrEnd = 1;
    m_director->request("S_Main");
    runFor(0.2);
    EXPECT_EQ(started, 1);
}

} // namespace
