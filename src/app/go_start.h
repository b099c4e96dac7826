// The title scene "S_Start": the start-up of the process-wide stores in
// their fixed order, the device registration, the sound setting, the
// tutorial's automatic advance and the start button.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/scene.h"
#include "platform/i18n.h"
#include "platform/ui/scheduler.h"

namespace brastel {
class BusyIndicator;
class LanguagePanel;
}

// The device registration as the title scene uses it. The network layer
// installs it at start-up; until then it is empty and the title scene skips
// the registration step.
struct DeviceRegistration {
    // Whether the device holds an identity (> 0), and that identity.
    std::function<int()> isInit;
    std::function<std::string()> getUUID;
    // The registration task; it calls `completion(retStatus, retCode)` once.
    std::function<brastel::ui::Task(std::function<void(int64_t, int32_t)> completion)> PostUUData;

    bool installed() const { return isInit && getUUID && PostUUData; }
    static DeviceRegistration& current();
};

class go_Start : public brastel::SceneController {
public:
    static constexpr double kTutorialAdvanceDelay = 0.1; // seconds
    static constexpr const char* kDataLoadFailure = N_("Data load failure");
    static constexpr const char* kConnectFailure = "Failure to\nconnect to servers";

    explicit go_Start(brastel::Scene& scene);

    // The scene's start-up sequence.
    void start() override;

    void onStart();
    // The tutorial once more: its flag back to "not completed", then start.
    void onTtrRestart();
    void onSoundOn();
    void onSoundOff();
    // The language card, and a language chosen on it: stored, then the
    // title is built again in it.
    void onLanguage();
    void chooseLanguage(std::string_view code);
    void endPostUUData(int64_t retStatus, int32_t retCode);
    // The links to other apps' store pages and to the help page.
    void onAppLing();
    void onAppLing2();
    void onAppLing3();
    void onHlp();

    // Views the controller switches, bound by the layout.
    brastel::ui::View* m_soundONBtn = nullptr;
    brastel::ui::View* m_soundOffBtn = nullptr;
    brastel::BusyIndicator* m_indecator = nullptr;
    brastel::LanguagePanel* m_languagePanel = nullptr;

private:
    brastel::Scene& m_scene;
};

namespace brastel {
// Builds "S_Start": layout, controller, message panel and busy indicator.
std::unique_ptr<Scene> buildTitleScene(SceneContext& context);
} // namespace brastel
