/*
 * Builds the confirmation card once, in the constructor, and leaves it hidden. The owner sets the
 * callbacks, gives the large figure a design and shows the panel. Both buttons and the backdrop
 * only call those callbacks: nothing here loads the design or hides the panel, so that is left to
 * the owner.
 */
#include "net/download_confirm_panel.h"

#include "core/figure_layout.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "widgets/clip_view.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
namespace look = brastel::widget_look;
namespace layout = brastel::figure_layout;

namespace {
constexpr float kCardW = 920, kCardH = 1500;
constexpr float kStageW = 640, kStageH = 860, kStageY = 190;
} // namespace

DownloadConfirmPanel::DownloadConfirmPanel() : View("m_dlDataKakuninnPanel") {
    // A tap on the dim backdrop, outside the card, answers as Cancel does;
    // taps on the card itself change nothing.
    brastel::widgets::addDimCancel(*this, [this] {
        // Looked up at the moment of the tap, so the callback may be assigned after construction,
        // and an unset one is ignored.
        if (onCancel) onCancel();
    });
    auto* card = emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCard);
    card->setSize(kCardW, kCardH);
    card->setBlocksInput(true);
    auto* title = emplace<TextView>("m_title", "Load this design?", 60, look::kInk);
    title->setBold(true);
    title->setPosition(0, kCardH / 2 - 90);
    title->setSize(kCardW - 80, 100);

    auto* stage = emplace<ClipView>("m_stage", brastel::ui::Vec2{kStageW, kStageH});
    stage->setPosition(0, kStageY);
    stage->emplace<ImageView>("m_stageBack", brastel::ui_sprites::kPanelBack, look::kStage)->setSize(kStageW, kStageH);
    // Fits the body frame's height into 830 of the stage's 860 units, leaving 15 free above and
    // below.
    const float scale = (kStageH - 30) / float(layout::kBodyFrame.height);
    m_obj_armorPanelNW = stage->emplace<obj_armorPanel>(PanelRole::Thumbnail, nullptr, "m_obj_armorPanelNW");
    m_obj_armorPanelNW->setScale(scale, scale, 1);
    // Brings the frame's centre, not the figure's origin, to the middle of the stage. The offset
    // is in stage units, hence the factor: a centreY of -100 at scale 0.5 gives y = 50.
    m_obj_armorPanelNW->setPosition(0, -layout::kBodyFrame.centreY * scale);

    auto* message = emplace<TextView>(
        "m_message", "It replaces the design you are editing.\nSave that one first if you want to keep it.", 38,
        look::kSoftInk);
    // Lies between the stage's lower edge at 190 - 430 = -240 and the buttons' upper edge at -640
    // + 60 = -580; the box covers -455 to -285.
    message->setPosition(0, -370);
    // A box inside the card's margins: a longer translation is drawn
    // smaller or on more lines instead of reaching the card's edges.
    message->setSize(kCardW - 80, 170);

    auto* cancel = emplace<ButtonView>("hidedlDataKakuninnPanel", brastel::ui::Vec2{330, 120});
    // With widths of 330 centred at -190 and 190, the two buttons end at -25 and 25, a gap of 50.
    cancel->setPosition(-190, -kCardH / 2 + 110);
    cancel->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    cancel->setLabel("Cancel", 46, look::kInk);
    cancel->onPress = [this] {
        if (onCancel) onCancel();
    };
    auto* load = emplace<ButtonView>("selectItem2", brastel::ui::Vec2{330, 120});
    load->setPosition(190, -kCardH / 2 + 110);
    load->setBackground(brastel::ui_sprites::kButtonBack, look::kAccent);
    load->setLabel("Load", 46)->setBold(true);
    load->onPress = [this] {
        if (onLoad) onLoad();
    };
    setVisible(false);
}

void DownloadConfirmPanel::onVisibilityChanged(bool visible) {
    // An empty record replaces the design on each hide, so the owner has to set the design again
    // for the next showing. The null test covers a hide before the figure has been created.
    if (!visible && m_obj_armorPanelNW) m_obj_armorPanelNW->setSaveData(saveItemInfo{});
}
