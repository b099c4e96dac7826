/*
 * Lays out a card with four store buttons and a close button over a dim backdrop, then shows or
 * hides it on request. One table drives the buttons: each press goes through a member pointer to
 * its own handler, which logs its name and opens its link through the stored context. The panel
 * starts hidden, and which buttons appear is fixed in the constructor, while openLink tests the
 * address again at the press.
 */
#include "engage/game_panel.h"

#include "core/scene.h"
#include "core/ui_sprites.h"
#include "engage/engage_look.h"
#include "engage/outbound_links.h"
#include "platform/i18n.h"
#include "platform/ui/text_view.h"
#include "platform/util.h"
#include "widgets/modal_backdrop.h"

namespace ui = brastel::ui;
namespace look = brastel::engage_look;
namespace sprites = brastel::ui_sprites;
using brastel::engage::Link;

// Only a reference to the context is kept, so it must live as long as the panel.
obj_gamePanel::obj_gamePanel(const brastel::SceneContext& context) : View("obj_gamePanel"), m_context(context) {
    brastel::widgets::addDimBackdrop(*this);
    emplace<ui::ImageView>("m_back", sprites::kPanelBack, look::kCard)->setSize(900, 1160);
    auto* title = emplace<ui::TextView>("m_title", "More games", 62, look::kInk);
    title->setBold(true);
    title->setPosition(0, 480);
    emplace<ui::TextView>("m_note", "Our other apps, in the store", 38, look::kSoftInk)->setPosition(0, 395);

    struct Row {
        const char* name;
        const char* label;
        Link link;
        void (obj_gamePanel::*handler)();
    };
    static constexpr Row kRows[] = {
        {"onAppLing", N_("Game 1"), Link::GameApp1, &obj_gamePanel::onAppLing},
        {"onAppLing2", N_("Game 2"), Link::GameApp2, &obj_gamePanel::onAppLing2},
        {"onAppLing3", N_("Game 3"), Link::GameApp3, &obj_gamePanel::onAppLing3},
        {"onAppLing4", N_("Game 4"), Link::GameApp4, &obj_gamePanel::onAppLing4},
    };
    float y = 245;
    for (const Row& r : kRows) {
        auto* b = emplace<ui::ButtonView>(r.name, ui::Vec2{700, 140});
        b->setBackground(sprites::kButtonBack, look::kQuiet)->setSize(700, 140);
        b->setIcon("ui/store", look::kAccent, {76, 76})->setPosition(-270, 0);
        b->setLabel(r.label, 48, look::kInk)->setBold(true);
        auto handler = r.handler;
        // The member pointer is captured by value, and the raw `this` holds because the button is
        // a child of this panel.
        b->onPress = [this, handler] { (this->*handler)(); };
        b->setPosition(0, y);
        brastel::engage::showIfOpenable(*b, r.link);
        // The rows fall at y = 245, 75, -95 and -265. A hidden button still uses up its step, so
        // it leaves a gap rather than moving the later ones up.
        y -= 170;
    }

    auto* close = emplace<ui::ButtonView>("hidePanel", ui::Vec2{320, 116});
    close->setPosition(0, -470);
    close->setBackground(sprites::kButtonBack, look::kAccent);
    close->setLabel("Close", 48)->setBold(true);
    close->onPress = [this] { hidePanel(); };
    setVisible(false);
}

void obj_gamePanel::openPanel() {
    show();
    bringToFront();
}

void obj_gamePanel::hidePanel() { hide(); }

// The menu and the title screen use this handler name as well, but for other links; here it means
// the first of the panel's own four.
void obj_gamePanel::onAppLing() {
    util::showAppXLog("onAppLing");
    brastel::engage::openLink(m_context, Link::GameApp1);
}
void obj_gamePanel::onAppLing2() {
    util::showAppXLog("onAppLing2");
    brastel::engage::openLink(m_context, Link::GameApp2);
}
void obj_gamePanel::onAppLing3() {
    util::showAppXLog("onAppLing3");
    brastel::engage::openLink(m_context, Link::GameApp3);
}
void obj_gamePanel::onAppLing4() {
    util::showAppXLog("onAppLing4");
    brastel::engage::openLink(m_context, Link::GameApp4);
}
