// The scene table wires each scene's panels explicitly: the app's list builds
// the save panels, a panel from a file of its own joins by one more entry,
// and scenes built from different lists share nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/scene_table.h"
#include "core/scene_director.h"
#include "core/scene_fakes.h"
#include "extra_panel.h"
#include "platform/services.h"
#include "storage/save_data.h"

namespace brastel {
namespace {

class SceneTable : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::path(::testing::TempDir()) /
                ("scene_table_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_dir);
        m_services = std::make_unique<ScopedServices>(m_dir);
        util_SaveData::g_TtrEnd = 0;
        ui::setSpriteLoader(&m_fakes.sprites);
        m_fakes.fill(m_ctx);
        m_ctx.scheduler = &m_scheduler;
        m_ctx.clock = &m_services->clock();
        m_ctx.services = &services();
    }
    void TearDown() override {
        m_director.reset();
        ui::setSpriteLoader(nullptr);
        util_SaveData::g_TtrEnd = 0;
        m_services.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Loads the main scene built from `panels` and runs its start handler.
    Scene& openMain(editor::MainPanels panels) {
        m_registry = SceneRegistry();
        registerScenes(m_registry, std::move(panels));
        m_director = std::make_unique<SceneDirector>(m_ctx, m_registry);
        EXPECT_TRUE(m_director->request("S_Main"));
        EXPECT_TRUE(m_director->applyPending());
        return *m_director->current();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<ScopedServices> m_services;
    ui::Scheduler m_scheduler;
    SceneFakes m_fakes;
    SceneContext m_ctx;
    SceneRegistry m_registry;
    std::unique_ptr<SceneDirector> m_director;
};

TEST_F(SceneTable, TheAppsListBuildsTheSavePanels) {
    Scene& s = openMain(mainScenePanels());
    EXPECT_NE(s.root().find("obj_selectDataPanel"), nullptr);
    EXPECT_NE(s.root().find("m_saveKakuninPanel"), nullptr);
    EXPECT_EQ(s.root().find("m_extraPanel"), nullptr);
}

TEST_F(SceneTable, APanelInItsOwnFileJoinsByOneLineOfTheList) {
    editor::MainPanels panels = mainScenePanels();
    panels.push_back(testing::addExtraPanel);
    Scene& s = openMain(panels);
    ui::View* extra = s.root().find("m_extraPanel");
    ASSERT_NE(extra, nullptr);
    // Its hook is wired: the first start opens it.
    EXPECT_TRUE(extra->shownInHierarchy());
    EXPECT_NE(s.root().find("obj_selectDataPanel"), nullptr);

    // The next scene built from the app's own list does not inherit it.
    Scene& plain = openMain(mainScenePanels());
    EXPECT_EQ(plain.root().find("m_extraPanel"), nullptr);
}

} // namespace
} // namespace brastel
