/*
 * Runs a one-tap mode in which an oversized view covers the editor and turns the next tap into a
 * colour for the picker that asked for it. serve ties a picker's eyedropper button to openPanl,
 * which remembers that picker and shows the view; onTap ends the mode, reads the drawn figure at
 * the tapped point and hands the colour back. addPickerTools sets one such panel up for the main
 * editor's pickers.
 */
#include "editor/eyedropper_panel.h"

#include "core/ui_sprites.h"
#include "editor/back_color_panel.h"
#include "editor/figure_colour.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "platform/i18n.h"
#include "platform/log.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "platform/util.h"
#include "widgets/editor_look.h"

namespace ui = brastel::ui;
namespace sprites = brastel::ui_sprites;
using namespace brastel::editor_look;

namespace {
// Over the top of the editor, just below the figure's feet.
constexpr float kEyedropperBarY = -200;
} // namespace

obj_eyedropperPanel::obj_eyedropperPanel(brastel::Scene& scene, FigureLayers figure, float barY, std::string hint)
    : View("obj_eyedropperPanel"), m_scene(scene), m_figure(std::move(figure)) {
    // Every tap lands here while the mode lasts, wherever it is.
    setSize(6000, 6000);
    auto* bar = emplace<ui::ImageView>("m_eyedropperBar", sprites::kButtonBack, kBarTint);
    bar->setSize(1040, 130);
    bar->setPosition(0, barY);
    // A tap on the hint itself is no tap beside the figure.
    bar->setBlocksInput(true);
    auto* icon = emplace<ui::ImageView>("m_eyedropperIcon", "ui/eyedropper", kAccentTint);
    icon->setSize(70, 70);
    icon->setPosition(-455, barY);
    auto* hintText = emplace<ui::TextView>("m_eyedropperHint", std::move(hint), 38, kWhite);
    hintText->setPosition(-110, barY);
    m_cancelBtn = emplace<ui::ButtonView>("hideEyedropper", ui::Vec2{220, 96});
    m_cancelBtn->setBackground(sprites::kButtonBack, kNavTint)->setSize(220, 96);
    m_cancelBtn->setLabel("Cancel", 40, kWhite);
    m_cancelBtn->setPosition(395, barY);
    m_cancelBtn->onPress = [this] { hideEyedropper(); };
    hide();
}

void obj_eyedropperPanel::serve(ui::ColorPicker& picker) {
    picker.setRecentColours(m_scene.context().recentColours);
    ui::ButtonView* b = picker.eyedropperButton();
    // The size is read before the background goes on and set again after it, so the button keeps
    // the size the picker gave it. The icon takes 80% of the shorter side.
    const ui::Vec2 size = b->size();
    b->setBackground(sprites::kButtonBack, kButtonTint)->setSize(size);
    const float side = std::min(size.x, size.y) * 0.8f;
    b->setIcon("ui/eyedropper", kWhite, {side, side});
    b->setTooltip("pick a colour from the figure");
    // The callback holds this panel and the picker by address, so the panel must still exist
    // whenever the picker's button can be pressed.
    picker.setEyedropper([this, &picker] { openPanl(picker); });
}

void obj_eyedropperPanel::openPanl(ui::ColorPicker& picker) {
    util::showAppXLog("onEyedropper");
    m_picker = &picker;
    // The picker's owner token tells onTap whether the picker was destroyed while the mode was
    // open; m_picker alone would then dangle.
    m_pickerAlive = picker.owner();
    show();
    bringToFront();
}

void obj_eyedropperPanel::hideEyedropper() {
    m_picker = nullptr;
    m_pickerAlive = {};
    hide();
}

void obj_eyedropperPanel::onTap(const ui::PointerEvent& e) {
    // Resolved before hideEyedropper, which clears both fields. If the picker is gone, the tap
    // still ends the mode but picks nothing.
    ui::ColorPicker* picker = m_pickerAlive.expired() ? nullptr : m_picker;
    hideEyedropper();
    if (!picker || !m_scene.context().capture) return;
    std::string error;
    const std::optional<ui::Rgba> colour = brastel::editor::figureColourAt(
        *m_scene.context().capture, m_figure(), m_scene.scaler(), m_scene.context().screen, e.position, &error);
    // A tap beside the figure gives no colour and no error, so only a picture that could not be
    // drawn is logged.
    if (!error.empty()) brastel::logWarning("eyedropper: " + error);
    if (colour) picker->pickAsUser(*colour);
}

void brastel::editor::addPickerTools(go_Main& c, Scene& scene) {
    ui::View& root = scene.root();
    const size_t at = c.indexBelowMessages();
    ui::View* stage = c.m_figureStage;
    // The figure on its stage, jewels included, without the background.
    auto* panel = root.add(std::make_unique<obj_eyedropperPanel>(
        scene, [stage] { return std::vector<const ui::View*>{stage}; }, kEyedropperBarY,
        N_("Tap the figure to take its colour")));
    panel->setSiblingIndex(at);
    // Either panel may be absent. The background panel's two pickers share this one eyedropper,
    // and m_picker records which of them opened it.
    if (c.m_obj_selectPanel) panel->serve(*c.m_obj_selectPanel->colorPicker());
    if (c.m_obj_backColorPanel) {
        panel->serve(*c.m_obj_backColorPanel->m_colorPicker);
        panel->serve(*c.m_obj_backColorPanel->m_colorPicker2);
    }
}
