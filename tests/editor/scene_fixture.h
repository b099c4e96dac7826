// A main scene driven in-process: fake artwork, simulated time, a temp data
// directory, and the title and face scenes as empty stand-ins so that scene
// changes can be observed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/process_state.h"
#include "core/msg_panel.h"
#include "core/scene_director.h"
#include "core/scene_fakes.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "figure/armor_panel.h"
#include "net/util_net.h"
#include "platform/services.h"
#include "platform/ui/button_view.h"
#include "platform/ui/sprite.h"
#include "storage/save_data.h"

class MainSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::path(::testing::TempDir()) /
                (std::string("editor_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(m_dir);
        m_services = std::make_unique<brastel::ScopedServices>(m_dir);
        brastel::resetProcessState();
        util_Net::DATA_versionChk_server = "var.1"; // the server's tag matches
        brastel::ui::setSpriteLoader(&m_loader);
        m_fakes.fill(m_ctx);
        m_ctx.scheduler = &m_scheduler;
        m_ctx.sprites = &m_loader;
        m_ctx.audio = &m_audio;
        m_ctx.clock = &m_services->clock();
        m_ctx.services = &brastel::services();
        // Read when the scene is built, so a test may add a panel first.
        m_registry.add("S_Main",
                       [this](brastel::SceneContext& c) { return brastel::editor::buildMainScene(c, m_mainPanels); });
        auto empty = [](const char* name) {
            return [name](brastel::SceneContext& c) { return std::make_unique<brastel::Scene>(name, c); };
        };
        m_registry.add("S_Start", empty("S_Start"));
        m_registry.add("S_Face", empty("S_Face"));
        m_director = std::make_unique<brastel::SceneDirector>(m_ctx, m_registry);
    }

    void TearDown() override {
        m_director.reset();
        brastel::ui::setSpriteLoader(nullptr);
        brastel::resetProcessState();
        m_services.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Loads the main scene and lets its delayed start work run.
    void openMain() {
        m_director->request("S_Main");
        m_director->applyPending();
        runFor(0.2);
    }

    // Simulated frames of 1/60 s: timers, destruction, scene changes.
    void runFor(double seconds) {
        const int frames = std::max(1, int(seconds * 60 + 0.5));
        for (int i = 0; i < frames; ++i) {
            m_time += 1.0 / 60;
            m_scheduler.beginFrame(m_time);
            m_scheduler.runDue();
            brastel::ui::applyPendingDestroys();
            m_director->applyPending();
        }
    }

    brastel::Scene& scene() const { return *m_director->current(); }
    go_Main& main() const { return *scene().controllerAs<go_Main>(); }
    obj_selectPanel& editor() const { return *main().m_obj_selectPanel; }
    obj_armorPanel& figure() const { return *main().m_obj_armorPanel; }
    brastel::ui::View* view(const std::string& path) const { return scene().root().find(path); }
    bool shown(const std::string& path) const {
        brastel::ui::View* v = view(path);
        return v && v->shownInHierarchy();
    }

    // Presses a button the way a user can: only while it is on screen.
    void tap(const std::string& path) {
        auto* b = scene().root().findAs<brastel::ui::ButtonView>(path);
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->shownInHierarchy()) << path << " is not on screen";
        b->press();
        runFor(1.0 / 60);
    }

    std::string message() const {
        auto* m = scene().root().findAs<obj_msgPanel>("obj_msgPanel");
        return m && m->isVisible() ? m->text() : std::string();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<brastel::ScopedServices> m_services;
    brastel::ui::Scheduler m_scheduler;
    brastel::ui::FakeSpriteLoader m_loader;
    brastel::ui::NullAudio m_audio;
    brastel::SceneFakes m_fakes; // network, capture, share sheet, links, clipboard
    brastel::SceneContext m_ctx;
    brastel::SceneRegistry m_registry;
    // The editor's own panels; the app's whole list is the scene table's.
    brastel::editor::MainPanels m_mainPanels{brastel::editor::addSavePanels};
    std::unique_ptr<brastel::SceneDirector> m_director;
    double m_time = 0;
};
