// The background panel: colours the main scene's two background layers (a
// plain colour and a pattern over it) with one colour picker each, and
// chooses the pattern or a transparent background from a row of pattern
// buttons. The choice belongs to the scene, not to the design: it is neither
// saved nor uploaded, and a new main scene starts opaque again.
#pragma once

#include <cstdint>
#include <vector>

#include "core/scene.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/image_view.h"

class pref_selectBackPtnBtn;

class obj_backColorPanel : public brastel::ui::View {
public:
    static constexpr int32_t kTransparentID = 110000;

    // The layers go under `layers` (the scene's background, behind the
    // figure); `toumeiImg` is the scene's transparency backdrop, shown in
    // their place while the background is transparent.
    obj_backColorPanel(brastel::ui::View& layers, brastel::ui::View* toumeiImg);
    const char* typeName() const override { return "BackColorPanel"; }

    // The colour layer (its tint is the first picker's colour) and the
    // pattern layer (the chosen pattern, tinted with the second's).
    brastel::ui::ImageView* m_backImg = nullptr;
    brastel::ui::ImageView* m_backImg2 = nullptr;
    brastel::ui::View* m_obj_backImg = nullptr;
    brastel::ui::View* m_obj_backImg2 = nullptr;
    brastel::ui::ColorPicker* m_colorPicker = nullptr;
    brastel::ui::ColorPicker* m_colorPicker2 = nullptr;
    // True while the transparent background is chosen.
    bool m_istoumei = false;

    void openPanel();
    void hidePanel();
    void doColorPick();
    void doColorPick2();
    void doSelectItem(int32_t itemID);

    // The pattern now on the pattern layer (kept while transparent).
    int32_t patternID() const { return m_patternID; }
    const std::vector<pref_selectBackPtnBtn*>& buttons() const { return m_buttons; }

private:
    void build();
    void start();
    void markChosen(int32_t itemID);
    void paintButtons();

    brastel::ui::View* m_toumeiImg;
    std::vector<pref_selectBackPtnBtn*> m_buttons;
    int32_t m_patternID = 0;
    bool m_started = false;
};
