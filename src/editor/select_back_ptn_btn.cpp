/*
 * Builds a pattern button from stacked images and passes its ID to the callback when pressed. The
 * transparent choice gets a checkerboard and a word; any other ID gets a tintable colour layer
 * with the pattern over it.
 */
#include "editor/select_back_ptn_btn.h"

#include <string>

#include "core/ui_sprites.h"
#include "widgets/editor_look.h"

namespace ui = brastel::ui;
namespace sprites = brastel::ui_sprites;

pref_selectBackPtnBtn::pref_selectBackPtnBtn(int32_t itemID, std::function<void(int32_t)> onSelect)
    : ButtonView("ptn_" + std::to_string(itemID), {kWidth, kHeight}), m_itemID(itemID),
      m_obj_colorPanel(std::move(onSelect)) {
    // The frame is added first, at full size, so it lies behind; the smaller images on top leave
    // its edge showing.
    const float inset = 10;
    m_wakuImg = emplace<ui::ImageView>("m_wakuImg", sprites::kWhite, brastel::editor_look::kAccentTint);
    m_wakuImg->setSize(kWidth, kHeight);
    m_wakuImg->hide();
    // This branch leaves m_colourImg null, which is how showColours recognises the transparent
    // choice.
    if (itemID == sprites::kTransparentBack) {
        m_patternImg = emplace<ui::ImageView>("m_patternImg", sprites::kChecker);
        m_patternImg->setSize(kWidth - inset, kHeight - inset);
        auto* word = emplace<ui::TextView>("m_word", "clear", 34, ui::Rgba{0.25f, 0.22f, 0.32f, 1});
        word->setBold(true);
    } else {
        m_colourImg = emplace<ui::ImageView>("m_colourImg", sprites::kWhite);
        m_colourImg->setSize(kWidth - inset, kHeight - inset);
        m_patternImg = emplace<ui::ImageView>("m_patternImg", sprites::backPatternPath(itemID));
        m_patternImg->setSize(kWidth - inset, kHeight - inset);
    }
    onPress = [this] { onBtn(m_itemID); };
}

void pref_selectBackPtnBtn::onBtn(int32_t itemID) {
    // Calling an empty std::function would throw, so a button without a callback ignores the
    // press.
    if (m_obj_colorPanel) m_obj_colorPanel(itemID);
}

void pref_selectBackPtnBtn::showColours(ui::Rgba colour, ui::Rgba patternColour) {
    if (!m_colourImg) return; // the checkerboard keeps its own look
    m_colourImg->setTint(colour);
    m_patternImg->setTint(patternColour);
}

// The frame's visibility is the only record of the choice; it starts hidden, so a new button is
// not chosen.
void pref_selectBackPtnBtn::setChosen(bool chosen) { m_wakuImg->setVisible(chosen); }
bool pref_selectBackPtnBtn::chosen() const { return m_wakuImg->isVisible(); }
