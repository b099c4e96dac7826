// The main scene's linked left and right: a chain beside the slot title of
// every paired slot. While a pair is linked, the part editor's picks, colours
// and steps on one side are mirrored onto the other, so the pair stays
// symmetric; links last as long as the scene.
#include "core/ui_sprites.h"
#include "editor/design_history.h"
#include "editor/go_main.h"
#include "editor/linked_pairs.h"
#include "editor/select_panel.h"
#include "figure/armor_panel.h"
#include "platform/i18n.h"
#include "platform/util.h"
#include "widgets/editor_look.h"

namespace ui = brastel::ui;
using namespace brastel::editor_look;

namespace {

// Right of the slot title, clear of its longest paired name ("Right upper
// arm") and of Next; the space left of the title is the padlock's.
constexpr float kChainOffsetX = 234;
constexpr float kChainSide = 84;
constexpr ui::Rgba kUnlinkedTint{kButtonTint.r, kButtonTint.g, kButtonTint.b, 0.55f};
constexpr ui::Rgba kUnlinkedIcon{1, 1, 1, 0.6f};

} // namespace

void go_Main::onLink() {
    const int32_t code = m_obj_selectPanel->m_selectMode;
    if (!brastel::editor::partnerOf(code)) return;
    util::showAppXLog("onLink");
    if (m_linkedPairs.linked(code)) {
        // Both sides keep what they wear; they merely go their own ways again.
        m_linkedPairs.setLinked(code, false);
    } else {
        // The side shown is the one the user is looking at, so the partner
        // takes its mirror image: one undo step, a pending change its own.
        auto& history = brastel::editor::DesignHistory::instance();
        history.record();
        m_linkedPairs.setLinked(code, true);
        brastel::editor::mirrorToPartner(code);
        m_obj_armorPanel->showPanel();
        history.record();
    }
    showLinkState();
}

void go_Main::showLinkState() {
    if (!m_linkBtn) return;
    const int32_t code = m_obj_selectPanel->m_selectMode;
    m_linkBtn->setVisible(brastel::editor::partnerOf(code) != 0);
    const bool linked = m_linkedPairs.linked(code);
    m_linkBtn->setBackground(brastel::ui_sprites::kRoundButton, linked ? kAccentTint : kUnlinkedTint);
    m_linkBtn->setIcon(linked ? "ui/link" : "ui/link_off", linked ? kInk : kUnlinkedIcon, {56, 56});
    m_linkBtn->setTooltip(linked ? N_("left and right linked") : N_("link left and right"));
}

void brastel::editor::addLinkButton(go_Main& c, Scene&) {
    obj_selectPanel& editor = *c.m_obj_selectPanel;
    const ui::Vec3 title = editor.m_slotTitle->position();
    c.m_linkBtn = editor.emplace<ui::ButtonView>("onLink", ui::Vec2{kChainSide, kChainSide});
    c.m_linkBtn->setPosition(title.x + kChainOffsetX, title.y);
    c.m_linkBtn->onPress = [&c] { c.onLink(); };
    c.m_linkBtn->hide();
    editor.m_onSlotShown = [&c](int32_t) { c.showLinkState(); };
    editor.m_onPartEdited = [&c](int32_t code) {
        return c.m_linkedPairs.linked(code) && mirrorToPartner(code);
    };
}
