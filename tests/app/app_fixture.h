// A headless app in the test process: a temp data directory with a fake
// clock, the software renderer on a surface, silent audio, and the driver.
// Process-wide state is reset before each test, as in a fresh process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>

#include "app/app_shell.h"
#include "app/go_start.h"
#include "app/headless_driver.h"
#include "app/process_state.h"
#include "core/item_info.h"
#include "core/msg_panel.h"
#include "core/pref_keys.h"
#include "core/settings.h"
#include "net/util_net.h"
#include "platform/services.h"
#include "shared/util_login_bonus.h"
#include "storage/save_data.h"

namespace brastel::testing {

using brastel::resetProcessState;

class HeadlessApp : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("brastel-app-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        resetProcessState();
        // Sharing off unless a test starts a server and names it.
        appSettings().DATA_HOSTURL.clear();
        services = std::make_unique<ScopedServices>(root / "data");
        // A user who has been through the tutorial, so the main scene takes
        // every tap; tests of a first start set the flag to 0.
        prefs().setInt(pref_keys::kTtrEnd, 2);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        closeApp();
        SDL_Quit();
        services.reset();
        resetProcessState();
        std::filesystem::remove_all(root);
    }

    // Starts the app on the title scene with the preferences written so far
    // (without artwork unless `assets` is given).
    void launch(ui::IntSize size = {540, 960}, std::filesystem::path assets = {}) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        shell = std::make_unique<AppShell>(renderer, nullptr, assets.empty() ? root / "no-assets" : assets, audio,
                                           brastel::services());
        ASSERT_TRUE(shell->start());
        driver = std::make_unique<HeadlessDriver>(*shell, services->clock());
    }

    // Ends the running app and frees its drawing surface; the data folder
    // and the process state stay.
    void closeApp() {
        driver.reset();
        shell.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        renderer = nullptr;
        surface = nullptr;
    }
    // A fresh start of the app on the same data directory (a restart keeps
    // process-wide state; call resetProcessState() for a new process).
    void relaunch(ui::IntSize size = {540, 960}) {
        closeApp();
        launch(size);
    }

    // Back to the title the way the main scene's reset does it, without
    // depending on the main scene's layout.
    void backToTitle() {
        ASSERT_EQ(sceneName(), "S_Main");
        util_ItemInfo::resetData();
        shell->context().requestScene("S_Start");
        driver->frames(1);
        ASSERT_EQ(sceneName(), "S_Start");
    }

    // Runs lines, failing the test on the first that does not pass.
    void run(std::initializer_list<const char*> lines) {
        for (const char* l : lines) {
            const auto r = driver->run(l);
            ASSERT_EQ(r.status, HeadlessDriver::Status::Ok) << l << ": " << r.message;
        }
    }
    HeadlessDriver::Result attempt(const char* line) { return driver->run(line); }

    // The main scene's first start of the day opens the login-bonus panel
    // over the editor; tests about something else close it as a user would.
    void dismissLoginBonus() {
        std::string error;
        ui::View* panel = driver->resolve("obj_loginBonusPanel", &error);
        if (panel && panel->shownInHierarchy()) run({"tap obj_loginBonusPanel/hidePanl"});
    }

    std::string sceneName() const { return shell->scene() ? shell->scene()->name() : ""; }
    ui::View* view(const char* name) const {
        std::string error;
        return driver->resolve(name, &error);
    }
    obj_msgPanel* msgPanel() const { return shell->scene()->msgPanel(); }
    PrefStore& prefs() { return services->prefs(); }
    // The preferences as a restarted app would read them from disk.
    PrefStore prefsOnDisk() { return PrefStore(services->dataDir()); }

    std::filesystem::path root;
    std::unique_ptr<ScopedServices> services;
    ui::NullAudio audio;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<HeadlessDriver> driver;
};

} // namespace brastel::testing
