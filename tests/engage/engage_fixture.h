// The headless app with helpers for the engagement scenes: the clock set to
// an exact second at the moment the main scene starts, the main scene's
// controller, the login bonus panel, and the links the app opened.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "core/settings.h"
#include "editor/go_main.h"
#include "engage/login_bonus_panel.h"
#include "shared/util_login_bonus.h"

namespace brastel::testing {

class EngageApp : public HeadlessApp {
protected:
    // The wall-clock second the scenes start at: a midnight, so whole days
    // from it stay midnights.
    static constexpr int64_t kStart = 1767225600;

    void SetUp() override {
        HeadlessApp::SetUp();
        m_settings = appSettings();
        prefs().setInt("strKeyTtrEnd", 2); // no tutorial over the main scene
    }
    void TearDown() override {
        appSettings() = m_settings;
        HeadlessApp::TearDown();
    }

    int64_t clock() { return services->clock().localUnixSeconds(); }
    // Moves the wall clock to `t` as advance-clock does, far enough from the
    // next whole simulated second that the frames up to the next check do
    // not move it again.
    void setClock(int64_t t) {
        while (frameInSecond() >= 50) driver->frames(1);
        run({("advance-clock " + std::to_string(t - clock())).c_str()});
    }
    // From wherever the app is, into the main scene at wall-clock time `t`.
    void enterMainAt(int64_t t) {
        if (sceneName() == "S_Main") backToTitle();
        setClock(t);
        run({"tap onStart", "expect-scene S_Main"});
    }
    // A fresh process on the same data directory, on the title scene.
    void restartProcess() {
        ASSERT_TRUE(prefs().save());
        brastel::resetProcessState();
        services->reloadPrefs();
        relaunch();
    }

    go_Main& main() { return *shell->scene()->controllerAs<go_Main>(); }
    bool bonusShown() { return view("obj_loginBonusPanel")->shownInHierarchy(); }
    std::string bonusText() { return *viewText(*view("obj_loginBonusPanel/m_expText")); }
    int checksShown() {
        int n = 0;
        for (int step = 1; step <= util_loginBonus::BONUSCNT; ++step)
            n += view(("obj_loginBonusPanel/m_chkArr/chk_" + std::to_string(step)).c_str())->shownInHierarchy();
        return n;
    }
    std::vector<std::string> openedLinks() {
        return nlohmann::json::parse(driver->stateJson())["openedLinks"].get<std::vector<std::string>>();
    }

private:
    int frameInSecond() { return int(std::lround(driver->simulatedSeconds() * 60)) % 60; }
    AppSettings m_settings;
};

} // namespace brastel::testing
