// The editors' round colour button with its frame, shared by the part
// editor and the face editor so the two read as one tool (their step buttons
// are a widgets::StepBar).
#pragma once

#include <string>

#include "core/ui_sprites.h"
#include "platform/ui/button_view.h"
#include "widgets/editor_look.h"

namespace brastel::editor_look {

// Colour button k (1-based): the frame "m_colorBtnWakuK" behind a round
// button "m_colorBtnK" holding the colour swatch "m_img_colorBtnK", at `at`.
struct ColourButton {
    ui::ButtonView* button;
    ui::ImageView* swatch;
    ui::View* frame;
};
inline ColourButton colourButton(ui::View& parent, int k, ui::Vec2 at) {
    const std::string n = std::to_string(k);
    auto* waku = parent.emplace<ui::ImageView>("m_colorBtnWaku" + n, ui_sprites::kRoundButton, kAccentTint);
    waku->setSize(122, 122);
    waku->setPosition(at.x, at.y);
    auto* btn = parent.emplace<ui::ButtonView>("m_colorBtn" + n, ui::Vec2{104, 104});
    btn->setBackground(ui_sprites::kRoundButton, ui::Rgba{0.08f, 0.08f, 0.1f, 1})->setSize(104, 104);
    btn->setPosition(at.x, at.y);
    auto* swatch = btn->emplace<ui::ImageView>("m_img_colorBtn" + n, ui_sprites::kRoundButton);
    swatch->setSize(82, 82);
    return {btn, swatch, waku};
}

} // namespace brastel::editor_look
