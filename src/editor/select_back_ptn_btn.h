// One button of the background panel's pattern row: the pattern drawn over
// the current colours (or the checkerboard of the transparent choice), a
// frame while it is the chosen one, and its pattern ID, which a press hands
// to the panel.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/button_view.h"

class pref_selectBackPtnBtn : public brastel::ui::ButtonView {
public:
    static constexpr float kWidth = 104, kHeight = 150;

    // `onSelect` is the panel's doSelectItem (the button's obj_colorPanel).
    pref_selectBackPtnBtn(int32_t itemID, std::function<void(int32_t)> onSelect);
    const char* typeName() const override { return "BackPatternButton"; }

    int32_t itemID() const { return m_itemID; }
    void onBtn(int32_t itemID);

    // Shows the two layers' colours, as the background would take them.
    void showColours(brastel::ui::Rgba colour, brastel::ui::Rgba patternColour);
    void setChosen(bool chosen);
    bool chosen() const;

private:
    int32_t m_itemID;
    std::function<void(int32_t)> m_obj_colorPanel;
    brastel::ui::ImageView* m_colourImg = nullptr;
    brastel::ui::ImageView* m_patternImg = nullptr;
    brastel::ui::ImageView* m_wakuImg = nullptr;
};
