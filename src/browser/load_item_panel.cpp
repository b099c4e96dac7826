/*
 * Builds one cell and passes its presses on to the owner's callbacks; it neither loads nor deletes
 * anything itself. showItem() writes the number and leaves the rest to RecordCell, which stores
 * the record and index that onSelect() and onDelItem() hand out later.
 */
#include "browser/load_item_panel.h"

#include <nlohmann/json.hpp>

#include "browser/thumbnail_stage.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "platform/i18n.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
using UiVec2 = brastel::ui::Vec2;
namespace look = brastel::widget_look;

namespace {
// The stage the small figure stands on, in cell units.
constexpr float kStageW = 440, kStageH = 500, kStageY = 40;
} // namespace

pref_loadItemPanel::pref_loadItemPanel(std::string name) : RecordCell(std::move(name)) {
    setSize(kWidth, kHeight);
    auto* back = emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCell);
    back->setSize(kWidth, kHeight);
    m_obj_armorPanel = brastel::browser::addThumbnailStage(*this, {kStageW, kStageH}, kStageY);

    // Above the figure, so a tap anywhere on it loads the design and never
    // reaches the thumbnail's jewels.
    auto* tapArea = emplace<View>("m_tapArea");
    // Covers exactly the stage, so it must change along with it. The stage ends at 40 - 250 = -210
    // and the load button begins at -268 + 42 = -226, so the two do not overlap.
    tapArea->setSize(kStageW, kStageH);
    tapArea->setPosition(0, kStageY);
    tapArea->tapHandler = [this](View&, const brastel::ui::PointerEvent&) { onSelect(); };

    m_numberText = emplace<TextView>("m_numberText", "", 34, look::kSoftInk);
    m_numberText->setBold(true);
    m_numberText->setPosition(-kStageW / 2 + 70, kStageY + kStageH / 2 - 32);

    auto* load = emplace<ButtonView>("onSelect", UiVec2{300, 84});
    load->setPosition(-70, -kHeight / 2 + 52);
    load->setBackground(brastel::ui_sprites::kButtonBack, look::kAccent);
    load->setLabel("Load", 42)->setBold(true);
    load->onPress = [this] { onSelect(); };

    auto* del = emplace<ButtonView>("onDelItem", UiVec2{110, 84});
    del->setPosition(kWidth / 2 - 80, -kHeight / 2 + 52);
    del->setBackground(brastel::ui_sprites::kButtonBack, look::kDanger);
    del->setIcon("ui/delete", look::kWhiteInk, {60, 60});
    del->onPress = [this] { onDelItem(); };
    setVisible(false);
}

// The number counts from 1, so index 0 shows as "No. 1"; m_onDelete still gets the index counted
// from 0.
void pref_loadItemPanel::showItem(int32_t index, const saveItemInfo& record) {
    m_numberText->setText(brastel::fill(brastel::tr("No. {1}"), {std::to_string(index + 1)}));
    showRecord(index, record);
}

// Only the figure is emptied: m_index and m_saveItemInfo keep their last values, and describe()
// goes on reporting them.
void pref_loadItemPanel::hideItem() {
    clearRecord();
}

// The handler gets a reference to the cell's own record, so showing another design in this cell
// during the call changes what it refers to.
void pref_loadItemPanel::onSelect() {
    if (m_onLoad) m_onLoad(m_saveItemInfo);
}

void pref_loadItemPanel::onDelItem() {
    if (m_onDelete) m_onDelete(m_index);
}

void pref_loadItemPanel::describe(nlohmann::json& out) const {
    RecordCell::describe(out);
    out["jitemCnt"] = m_saveItemInfo.jitemCnt;
}
