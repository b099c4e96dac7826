// The main scene rebuilt after the face scene: on the user's slot and
// mirroring, unless the walk-through starts again, which needs the first slot.
#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace {

using FaceReturn = MainSceneTest;

TEST_F(FaceReturn, SlotAndMirroringComeBackUnlessTheTutorialRestarts) {
    struct Case {
        const char* name;
        int32_t ttrEnd;
        int32_t slotAfter;
        int tutorialStarts;
    } cases[] = {
        {"tutorial done", 2, 202, 0},
        {"tutorial running", 0, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int started = 0;
        m_mainPanels = {brastel::editor::addSavePanels,
                        [&started](go_Main& m, brastel::Scene&) { m.m_startTutorial = [&started] { ++started; }; }};
        util_SaveData::g_TtrEnd = c.ttrEnd;
        openMain();
        started = 0;
        tap("m_nextBtn");
        tap("m_nextBtn");
        main().onActionHanntenn();
        tap("m_bodyColBtn");
        ASSERT_EQ(scene().name(), "S_Face");
        m_director->request("S_Main");
        runFor(0.2);
        EXPECT_EQ(editor().m_selectMode, c.slotAfter);
        EXPECT_EQ(main().m_hantennVal, -1);
        EXPECT_EQ(started, c.tutorialStarts);
        // The place is used once: a later main scene starts afresh.
        m_director->request("S_Main");
        runFor(0.2);
        EXPECT_EQ(editor().m_selectMode, 200);
        EXPECT_EQ(main().m_hantennVal, 1);
    }
}

} // namespace
