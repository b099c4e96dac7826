/*
 * Builds a modal question from a look description and reports the answer through two callbacks.
 * Both the backdrop and the cancel button lead to onCancel, and the accept button leads to
 * onAccept. Neither answer hides the panel, so that is left to whoever set the callbacks.
 */
#include "browser/confirm_panel.h"

#include "core/figure_layout.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "browser/browser_look.h"
#include "browser/clip_view.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
namespace look = brastel::browser_look;

ConfirmPanel::ConfirmPanel(std::string name, const ConfirmPanelLook& l) : View(std::move(name)) {
    // Large enough to cover the canvas at any screen shape.
    setSize(6000, 6000);
    setBlocksInput(true);
    // A tap on the dim backdrop, outside the card, answers as Cancel does.
    auto* dim = emplace<ButtonView>("m_dimCancel", brastel::ui::Vec2{6000, 6000});
    dim->setBackground(brastel::ui_sprites::kWhite, look::kDim)->setSize(6000, 6000);
    dim->onPress = [this] {
        if (onCancel) onCancel();
    };
    // With a figure the card grows upwards around a stage for it; the
    // message and the buttons keep their places.
    const float figureH = l.showsDesign ? 380 : 0;
    auto* card = emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCard);
    // Growing by figureH and moving up by half of it keeps the bottom edge at -320: the card spans
    // -320 to 320 without a figure and -320 to 700 with one.
    card->setSize(900, 640 + figureH);
    card->setPosition(0, figureH / 2);
    // Taps on the card itself change nothing.
    card->setBlocksInput(true);

    m_title = emplace<TextView>("m_title", l.title, 60, look::kInk);
    m_title->setBold(true);
    m_title->setPosition(0, 215 + figureH);
    if (l.showsDesign) {
        namespace layout = brastel::figure_layout;
        auto* stage = emplace<ClipView>("m_stage", brastel::ui::Vec2{300, 360});
        // With figureH at 380 the stage is centred at 350 and spans 170 to 530, between the
        // message below and the title at 595.
        stage->setPosition(0, 160 + figureH / 2);
        stage->emplace<ImageView>("m_stageBack", brastel::ui_sprites::kPanelBack, look::kStage)->setSize(300, 360);
        // The body frame is scaled to 340 units, which leaves 10 above and below it in the
        // 360-high stage.
        const float scale = 340.0f / float(layout::kBodyFrame.height);
        m_figure = stage->emplace<obj_armorPanel>(PanelRole::Thumbnail, nullptr, "thumbnail");
        m_figure->setScale(scale, scale, 1);
        // The frame's centre is scaled too, so this shift brings it to the middle of the stage.
        m_figure->setPosition(0, -layout::kBodyFrame.centreY * scale);
    }
    m_message = emplace<TextView>("m_message", l.message, 42, look::kSoftInk);
    m_message->setSize(800, 200);
    m_message->setPosition(0, 40);

    m_cancelBtn = emplace<ButtonView>(l.cancelName, brastel::ui::Vec2{330, 120});
    m_cancelBtn->setPosition(-190, -200);
    m_cancelBtn->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    m_cancelBtn->setLabel("Cancel", 46, look::kInk);
    m_cancelBtn->onPress = [this] {
        if (onCancel) onCancel();
    };

    m_acceptBtn = emplace<ButtonView>(l.acceptName, brastel::ui::Vec2{330, 120});
    m_acceptBtn->setPosition(190, -200);
    m_acceptBtn->setBackground(brastel::ui_sprites::kButtonBack,
                               l.style == AcceptStyle::Destructive ? look::kDanger : look::kAccent);
    m_acceptBtn->setLabel(l.acceptLabel, 46)->setBold(true);
    m_acceptBtn->onPress = [this] {
        if (onAccept) onAccept();
    };
    setVisible(false);
}

// Does nothing on a panel made without showsDesign.
void ConfirmPanel::showDesign(const saveItemInfo& record) {
    if (m_figure) m_figure->setSaveData(record);
}

// Showing the panel again does not bring the design back, so each new question needs its own
// showDesign() call.
void ConfirmPanel::onVisibilityChanged(bool visible) {
    if (!visible && m_figure) m_figure->setSaveData(saveItemInfo{});
}
