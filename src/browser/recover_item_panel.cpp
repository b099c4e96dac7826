#include "browser/recover_item_panel.h"

#include <nlohmann/json.hpp>

#include "browser/thumbnail_stage.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "platform/ui/button_view.h"
#include "platform/ui/image_view.h"
#include "widgets/widget_look.h"

using brastel::ui::ImageView;
using brastel::ui::TextView;
using UiVec2 = brastel::ui::Vec2;
namespace look = brastel::widget_look;

namespace {
constexpr float kStageW = 400, kStageH = 440, kStageY = 50;
} // namespace

pref_recoverItemPanel::pref_recoverItemPanel(std::string name) : View(std::move(name)) {
    setSize(kWidth, kHeight);
    // The frame shows through around the card when the cell is chosen.
    m_frame = emplace<ImageView>("m_frame", brastel::ui_sprites::kPanelBack, look::kAccent);
    m_frame->setSize(kWidth, kHeight);
    m_frame->hide();
    emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCell)->setSize(kWidth - 16, kHeight - 16);
    m_figure = brastel::browser::addThumbnailStage(*this, {kStageW, kStageH}, kStageY);

    // A pill over the top of the stage, clear of the figure's feet.
    m_savedBadge = emplace<View>("m_savedBadge");
    // From 5 inside the stage's left edge to short of the tick at its right.
    m_savedBadge->setPosition(-55, kStageY + kStageH / 2 - 36);
    m_savedBadge->emplace<ImageView>("m_savedPill", brastel::ui_sprites::kButtonBack, look::kSoftInk)->setSize(280, 50);
    auto* saved = m_savedBadge->emplace<TextView>("m_savedText", "already saved", 34, look::kWhiteInk);
    saved->setBold(true);
    saved->setSize(250, 50);
    m_captionText = emplace<TextView>("m_captionText", "", 34, look::kSoftInk);
    m_captionText->setPosition(0, -kHeight / 2 + 62);

    // A tick in a round badge in the stage's upper right corner.
    m_tick = emplace<ImageView>("m_tick", brastel::ui_sprites::kRoundButton, look::kAccent);
    m_tick->setSize(96, 96);
    m_tick->setPosition(kStageW / 2 - 60, kStageY + kStageH / 2 - 60);
    m_tick->emplace<ImageView>("m_tickIcon", "ui/ok", look::kWhiteInk)->setSize(64, 64);
    m_tick->hide();

    // Above the figure, so a tap anywhere on the cell reaches the cell.
    // A button without artwork: inside the list's scroll window a drag from
    // it still scrolls, and a tap ticks.
    auto* tapArea = emplace<brastel::ui::ButtonView>("onChoose", UiVec2{kWidth, kHeight});
    tapArea->onPress = [this] { onChoose(); };
    setVisible(false);
}

void pref_recoverItemPanel::showItem(size_t file, size_t design, const saveItemInfo& record,
                                     const std::string& caption, bool alreadySaved) {
    m_file = file;
    m_design = design;
    m_figure->setSaveData(record);
    m_captionText->setText(caption);
    m_savedBadge->setVisible(alreadySaved);
    setChosen(false);
    show();
}

void pref_recoverItemPanel::setChosen(bool chosen) {
    m_chosen = chosen;
    m_tick->setVisible(chosen);
    m_frame->setVisible(chosen);
}

void pref_recoverItemPanel::onChoose() {
    setChosen(!m_chosen);
    if (m_onChanged) m_onChanged();
}

void pref_recoverItemPanel::describe(nlohmann::json& out) const {
    View::describe(out);
    out["file"] = m_file;
    out["design"] = m_design;
    out["chosen"] = m_chosen;
}
