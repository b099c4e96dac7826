// The editors' shared button looks: the labelled step button and the round
// colour button with its frame, so the part editor and the face editor read
// as one tool.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/ui_sprites.h"
#include "editor/editor_look.h"
#include "platform/ui/button_view.h"

namespace brastel::editor_look {

// A step button: an icon with a short word under it, 120 high and at least
// 120 wide; wider where its word needs it at the smallest readable size.
inline ui::ButtonView* stepButton(ui::View& parent, const char* name, const char* icon, const char* word,
                                  std::function<void()> press) {
    const float w = std::max(120.0f, ui::TextView({}, word, kSmallLabel).size().x + 14);
    auto* b = parent.emplace<ui::ButtonView>(name, ui::Vec2{w, 120});
    b->setBackground(ui_sprites::kButtonBack, kButtonTint)->setSize(w, 120);
    b->setIcon(icon, kWhite, {60, 60})->setPosition(0, 16);
    b->setLabel(word, kSmallLabel, kWhite)->setPosition(0, -38);
    b->onPress = std::move(press);
    return b;
}

// Places buttons of different widths side by side in one row centred on
// x = 0, `gap` apart.
inline void layoutButtonRow(const std::vector<ui::ButtonView*>& row, float y, float gap = 8) {
    float total = 0;
    for (const ui::ButtonView* b : row) total += b->size().x;
    total += gap * float(row.empty() ? 0 : row.size() - 1);
    float x = -total / 2;
    for (ui::ButtonView* b : row) {
        b->setPosition(x + b->size().x / 2, y);
        x += b->size().x + gap;
    }
}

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
