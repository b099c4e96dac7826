/*
 * Builds a dim sheet, a paper panel, a text and one button once, then stays hidden; opening swaps
 * the text, shows the view and brings it forward, and the button's handler hides it again, so one
 * instance serves message after message.
 */
#include "core/msg_panel.h"

#include "core/palette.h"
#include "core/ui_sprites.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;

namespace palette = brastel::palette;

obj_msgPanel::obj_msgPanel(std::string name) : View(std::move(name)) {
    // Large enough to cover the canvas at any screen shape.
    setSize(6000, 6000);
    setBlocksInput(true);
    auto* dim = emplace<ImageView>("", brastel::ui_sprites::kWhite, palette::kDim);
    dim->setSize(6000, 6000);
    auto* panel = emplace<ImageView>("m_msgBack", brastel::ui_sprites::kPanelBack, palette::kPaper);
    panel->setSize(860, 560);
    m_msgText = emplace<TextView>("m_msgText", "", 52, palette::kInk);
    m_msgText->setSize(760, 300);
    m_msgText->setPosition(0, 70);
    m_closeBtn = emplace<ButtonView>("hidePanl", brastel::ui::Vec2{300, 110});
    m_closeBtn->setPosition(0, -170);
    m_closeBtn->setBackground(brastel::ui_sprites::kButtonBack, palette::kViolet);
    m_closeBtn->setLabel("OK", 48);
    m_closeBtn->onPress = [this] { hidePanl(); };
    // Comes last in the constructor, so a finished panel stays out of sight until openPanl()
    // supplies its text.
    setVisible(false);
}

void obj_msgPanel::openPanl(std::string msgText) {
    m_msgText->setText(std::move(msgText));
    show();
    bringToFront();
}

void obj_msgPanel::hidePanl() { hide(); }
