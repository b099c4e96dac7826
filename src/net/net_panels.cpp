#include "net/net_panels.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/busy_indicator.h"
#include "core/msg_panel.h"
#include "net/network_panel.h"
#include "net/share_panel.h"
#include "net/util_net.h"
#include "net/version_prompt.h"
#include "platform/i18n.h"

namespace brastel::net {

namespace {
constexpr const char* kConnectFailure = N_("Failure to\nconnect to servers");

// A design link waiting for the main scene, and the shared-design browser
// of the main scene while it exists (its owner expires with the scene).
struct LinkInbox {
    std::optional<std::string> pending;
    obj_networkPanel* browser = nullptr;
    ui::Owner browserOwner;
};
LinkInbox& inbox() {
    static LinkInbox box;
    return box;
}
} // namespace

void openDesignLink(std::string link) {
    LinkInbox& box = inbox();
    if (box.browser && !box.browserOwner.expired()) box.browser->openLink(link);
    else box.pending = std::move(link);
}

void forgetDesignLink() { inbox() = {}; }

void addNetworkPanels(MainSceneHost& c, Scene& scene) {
    ui::View& root = scene.root();
    SceneContext& context = scene.context();
    const MainSceneHost::Views views = c.views();
    // Below the busy indicator and the message panels, so a wait turns and a
    // failure is said over the panel that caused it.
    size_t at = c.indexBelowMessages();
    for (ui::View* v : {static_cast<ui::View*>(scene.busyIndicator()), views.busyMark})
        if (v && v->parent() == &root) at = std::min(at, v->siblingIndex());

    auto* browser = root.add(std::make_unique<obj_networkPanel>(context));
    browser->setSiblingIndex(at++);
    browser->m_Indicator = scene.busyIndicator();
    browser->m_obj_msgPanel = views.messages;
    browser->m_obj_armorPanel = views.figure;
    browser->m_go_Main_onPREVIEWBtn2 = [&c] { c.onPREVIEWBtn2(); };

    auto* upload = root.add(std::make_unique<obj_sharePanel>(context));
    upload->setSiblingIndex(at++);
    upload->m_Indicator = scene.busyIndicator();
    upload->m_obj_msgPanel = views.messages;

    auto* prompt = root.add(std::make_unique<newVarAppPael>());
    prompt->setSiblingIndex(at++);

    c.m_openNetworkPanel = [browser] { browser->openPanl(); };
    inbox().browser = browser;
    inbox().browserOwner = browser->owner();
    // A link given at start (or handed over before the editor showed) opens
    // once the scene has started.
    context.scheduler->nextFrame(browser->owner(), [browser] {
        if (auto link = std::exchange(inbox().pending, std::nullopt)) browser->openLink(*link);
    });
    c.m_openUploadPanel = [upload] { upload->openPanl(); };
    c.m_openVersionPrompt = [prompt] { prompt->openPanl(); };

    // A registered device whose registration got no answer in this process
    // has no version tag: that says nothing about its version, so the entry
    // registers again and then decides, instead of asking for an update.
    auto registering = std::make_shared<bool>(false);
    c.m_registerAgain = [&c, &context, registering](std::function<void()> retry) {
        if (util_Net::g_registrationAnswered || !util_Net::DATA_versionChk_server.empty()) return false;
        if (*registering) return true;
        *registering = true;
        if (BusyIndicator* busy = c.scene().busyIndicator()) busy->show();
        auto done = [&c, registering, retry = std::move(retry)](int64_t, int32_t) {
            *registering = false;
            if (BusyIndicator* busy = c.scene().busyIndicator()) busy->hide();
            if (util_Net::g_registrationAnswered)
                retry();
            else if (obj_msgPanel* messages = c.views().messages)
                messages->openPanl(kConnectFailure);
        };
        context.scheduler->start(c.owner(), util_Net::PostUUData(context, std::move(done)));
        return true;
    };
}

} // namespace brastel::net
