#include "engage/version_prompt_links.h"

#include "core/ui_sprites.h"
#include "engage/outbound_links.h"
#include "net/version_prompt.h"
#include "platform/util.h"
#include "widgets/widget_look.h"

namespace brastel::engage {

void goShop(newVarAppPael& prompt, const SceneContext& context) {
    util::showAppXLog("goShop");
    prompt.hidePanl();
    openLink(context, Link::VersionStore);
}

void goNews(newVarAppPael& prompt, const SceneContext& context) {
    util::showAppXLog("goNews");
    prompt.hidePanl();
    openLink(context, Link::News);
}

void addVersionPromptLinks(MainSceneHost& /*host*/, Scene& scene) {
    auto* prompt = scene.root().findAs<newVarAppPael>("newVarAppPael");
    if (!prompt || !prompt->m_linkRow) return;
    namespace look = widget_look;
    const SceneContext& context = scene.context();
    struct Entry {
        const char* name;
        const char* icon;
        const char* label;
        Link link;
        void (*handler)(newVarAppPael&, const SceneContext&);
        float x;
    };
    // The row holds two buttons of 330 × 120 side by side.
    const Entry entries[] = {
        {"goShop", "ui/store", N_("Update"), Link::VersionStore, &goShop, -175},
        {"goNews", "ui/news", N_("News"), Link::News, &goNews, 175},
    };
    for (const Entry& e : entries) {
        auto* b = prompt->m_linkRow->emplace<ui::ButtonView>(e.name, ui::Vec2{330, 120});
        b->setBackground(ui_sprites::kButtonBack, e.link == Link::VersionStore ? look::kAccent : look::kQuiet);
        const ui::Rgba ink = e.link == Link::VersionStore ? look::kWhiteInk : look::kInk;
        b->setIcon(e.icon, ink, {60, 60})->setPosition(-95, 0);
        // The word's box is centred where the word is and reaches from the
        // icon's edge as far to the other side, so a longer word of another
        // language shrinks beside the icon instead of over it.
        ui::TextView* label = b->setLabel(e.label, 44, ink);
        label->setPosition(30, 0);
        label->setSize(2 * (30 - (-95 + 30)), 120);
        b->setPosition(e.x, 0);
        auto handler = e.handler;
        b->onPress = [prompt, &context, handler] { handler(*prompt, context); };
        showIfOpenable(*b, e.link);
    }
}

} // namespace brastel::engage
