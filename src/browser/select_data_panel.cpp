/*
 * Shows the saved list in pages of four cells and runs loading, exporting and deleting from it. A
 * cell's press only records the choice, in m_load_saveItemInfo or m_delIndex, and opens a
 * confirmation; the confirmation's buttons then act on what was recorded. openPanl works out the
 * page total from the list and hands over to setItem, which fills the cells for m_pageCnt. Turning
 * a page calls setItem alone, so the total stays as openPanl left it, and a change to the list
 * needs openPanl again.
 */
#include "browser/select_data_panel.h"

#include <nlohmann/json.hpp>

#include <functional>

#include "core/msg_panel.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "platform/i18n.h"
#include "platform/ui/image_view.h"
#include "platform/util.h"
#include "storage/save_data.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
using UiVec2 = brastel::ui::Vec2;
namespace look = brastel::widget_look;

namespace {

constexpr float kSheetW = 1020, kSheetH = 1720;
// Cell centres: two rows of two, filled left to right, top to bottom.
constexpr UiVec2 kCellPos[obj_selectDataPanel::SHOW_ITEM_CNT_MAX] = {
    {-247, 335}, {247, 335}, {-247, -335}, {247, -335}};
// Heights from the sheet's centre, up being positive: its edges lie at 860 and -860, so the header
// sits 70 below the top and the page buttons 90 above the bottom.
constexpr float kHeaderY = 790, kFooterY = -770;

// Signed, so that it compares cleanly with page and index values that can fall below zero.
int32_t savedCount() { return int32_t(util_SaveData::g_saveItemInfoArr.size()); }

} // namespace

obj_selectDataPanel::obj_selectDataPanel(std::string name) : View(std::move(name)) {
    brastel::widgets::addDimBackdrop(*this);
    auto* sheet = emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kSheet);
    sheet->setSize(kSheetW, kSheetH);

    auto* title = emplace<TextView>("m_titleText", "Saved designs", 62, look::kInk);
    title->setBold(true);
    title->setPosition(0, kHeaderY);
    // Clear of the "More" button (from -495 to -295) and of the close
    // button, on both sides of the centre: a longer title is drawn smaller.
    title->setSize(2 * (295 - 15), 100);
    m_countText = emplace<TextView>("m_countText", "", 34, look::kSoftInk);
    m_countText->setPosition(0, kHeaderY - 75);
    auto* close = emplace<ButtonView>("hidePanl", UiVec2{110, 110});
    // The sheet's right edge is at 510, which puts the button's centre at 425 and its sides at 370
    // and 480.
    close->setPosition(kSheetW / 2 - 85, kHeaderY);
    close->setBackground(brastel::ui_sprites::kRoundButton, look::kAccent);
    close->setIcon("ui/close", look::kWhiteInk, {64, 64});
    close->onPress = [this] { hidePanl(); };

    // The cells are made once and refilled for each page. Deleting hands on an index into the
    // list, loading the record itself.
    for (int k = 0; k < SHOW_ITEM_CNT_MAX; ++k) {
        auto* cell = emplace<pref_loadItemPanel>("cell_" + std::to_string(k));
        cell->m_onLoad = [this](const saveItemInfo& record) { selectItem(record); };
        cell->m_onDelete = [this](int32_t index) { delItem(index); };
        cell->setPosition(kCellPos[k].x, kCellPos[k].y);
        m_pref_loadItemPanelArr[size_t(k)] = cell;
    }

    m_nodataText = emplace<TextView>("m_nodataText",
                                     "No saved designs yet\n\nPress Save in the editor to keep\n"
                                     "the design you are working on.\nIt will appear here.",
                                     46, look::kSoftInk);
    m_nodataText->setPosition(0, 60);
    // A faded save mark above the words, part of the same view.
    auto* mark = m_nodataText->emplace<ImageView>("m_nodataMark", "ui/save", look::kQuiet);
    mark->setSize(220, 220);
    mark->setPosition(0, 300);
    m_nodataText->hide();

    auto pageButton = [this](const char* buttonName, float x, const char* icon, std::function<void()> press) {
        auto* button = emplace<ButtonView>(buttonName, UiVec2{200, 110});
        button->setPosition(x, kFooterY);
        button->setBackground(brastel::ui_sprites::kButtonBack, look::kAccent);
        button->setIcon(icon, look::kWhiteInk, {72, 72});
        button->onPress = std::move(press);
        return button;
    };
    m_leftBtn = pageButton("onLeft", -300, "ui/page_prev", [this] { onLeft(); });
    m_pageText = emplace<TextView>("m_pageText", "1 / 0", 54, look::kInk);
    m_pageText->setBold(true);
    m_pageText->setPosition(0, kFooterY);
    m_rightBtn = pageButton("onRight", 300, "ui/page_next", [this] { onRight(); });

    m_delKakuninPanel = emplace<DesignConfirmPanel>(
        "m_delKakuninPanel", ConfirmPanelLook{N_("Delete this design?"), "", N_("Delete"), "delItem2", "hideKakuninn",
                                              AcceptStyle::Destructive, true});
    m_delKakuninPanel->onAccept = [this] { delItem2(); };
    m_delKakuninPanel->onCancel = [this] { hideKakuninn(); };
    m_loadDataKakuninnPanel = emplace<DesignConfirmPanel>(
        "m_loadDataKakuninnPanel",
        ConfirmPanelLook{N_("Load this design?"),
                         N_("It replaces the design you are\nediting. Save that one first\nif you want to keep it."),
                         N_("Load"), "selectItem2", "selectItemClose", AcceptStyle::Normal, true});
    m_loadDataKakuninnPanel->onAccept = [this] { selectItem2(); };
    m_loadDataKakuninnPanel->onCancel = [this] { selectItemClose(); };
    // Below its two answers the card offers the design it shows as a file.
    if (auto* card = m_loadDataKakuninnPanel->find("m_back")) {
        // The card grows downwards only: 150 taller with its centre 75 lower leaves the top edge
        // in place and opens room at the bottom for the export button.
        const float grow = 150;
        card->setSize(card->size().x, card->size().y + grow);
        card->setPosition(card->position().x, card->position().y - grow / 2);
    }
    auto* exportBtn = m_loadDataKakuninnPanel->emplace<ButtonView>("onExportDesign", UiVec2{710, 100});
    exportBtn->setPosition(0, -350);
    exportBtn->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    exportBtn->setLabel("Export design\xE2\x80\xA6", 42, look::kInk);
    exportBtn->onPress = [this] { onExportDesign(); };
    setVisible(false);
}

void obj_selectDataPanel::hideCells() {
    for (pref_loadItemPanel* cell : m_pref_loadItemPanelArr) cell->hideItem();
}

void obj_selectDataPanel::openPanl() {
    if (m_sprites) m_sprites->releaseUnused();
    hideCells();
    const int32_t count = savedCount();
    // Rounds up, so a part-filled page counts: 8 designs give 2 pages, 9 give 3, none gives 0.
    m_ttlPageCnt = count / SHOW_ITEM_CNT_MAX + (count % SHOW_ITEM_CNT_MAX != 0 ? 1 : 0);
    // The list may have shrunk since the last opening: on page 3 with 8 designs left, the page
    // becomes 2. An empty list leaves the page number alone, since page 0 would make setItem start
    // at index -4.
    if (m_ttlPageCnt != 0 && m_pageCnt > m_ttlPageCnt) m_pageCnt = m_ttlPageCnt;
    setItem();
    m_nodataText->setVisible(count == 0);
    show();
    bringToFront();
}

void obj_selectDataPanel::hidePanl() {
    hide();
    hideCells();
    // Comes after hideCells, so the cells are already emptied when unused artwork is released.
    if (m_sprites) m_sprites->releaseUnused();
}

void obj_selectDataPanel::setItem() {
    hideCells();
    const auto& list = util_SaveData::g_saveItemInfoArr;
    const int32_t count = savedCount();
    size_t used = 0;
    for (int k = 0; k < SHOW_ITEM_CNT_MAX; ++k) {
        // Place in the whole list, not on the page: page 2, second cell gives (2 - 1) * 4 + 1 = 5.
        // The cell is given this index because delItem looks the design up by it.
        const int32_t index = (m_pageCnt - 1) * SHOW_ITEM_CNT_MAX + k;
        // A short last page leaves its remaining cells hidden, as hideCells set them above.
        if (index < 0 || index >= count) continue;
        m_pref_loadItemPanelArr[used++]->showItem(index, list[size_t(index)]);
    }
    m_nodataText->setVisible(used == 0);
    m_pageText->setText(std::to_string(m_pageCnt) + " / " + std::to_string(m_ttlPageCnt));
    m_countText->setText(count == 0 ? std::string()
                                    : brastel::fill(brastel::tr("{1} of {2} places used"),
                                                    {std::to_string(count), std::to_string(util_SaveData::MAXSaveCnt)}));
    // With a single page or none both buttons stay hidden. Otherwise the first page lacks the left
    // one and the last page the right one.
    m_leftBtn->hide();
    m_rightBtn->hide();
    if (m_ttlPageCnt >= 2) {
        m_leftBtn->setVisible(m_pageCnt != 1);
        m_rightBtn->setVisible(m_pageCnt < m_ttlPageCnt);
    }
}

void obj_selectDataPanel::onLeft() {
    if (m_pageCnt <= 1) return;
    --m_pageCnt;
    setItem();
}

void obj_selectDataPanel::onRight() {
    if (m_pageCnt >= m_ttlPageCnt) return;
    ++m_pageCnt;
    setItem();
}

// Only asks; delItem2 does the deleting once the user accepts. The index is kept zero-based in
// m_delIndex, while the message counts from 1, so index 4 is shown as No. 5.
void obj_selectDataPanel::delItem(int32_t index) {
    m_delIndex = index;
    m_delKakuninPanel->setMessage(brastel::fill(
        brastel::tr("Saved design No. {1} will be removed\nfrom this device.\nThis cannot be undone."),
        {std::to_string(index + 1)}));
    const auto& list = util_SaveData::g_saveItemInfoArr;
    if (index >= 0 && size_t(index) < list.size()) m_delKakuninPanel->showDesign(list[size_t(index)]);
    m_delKakuninPanel->show();
    m_delKakuninPanel->bringToFront();
}

void obj_selectDataPanel::hideKakuninn() { m_delKakuninPanel->hide(); }

void obj_selectDataPanel::delItem2() {
    m_delKakuninPanel->hide();
    auto& list = util_SaveData::g_saveItemInfoArr;
    // An index the list no longer holds (nothing asked, or a stale cell)
    // deletes nothing.
    if (m_delIndex < 0 || size_t(m_delIndex) >= list.size()) return;
    // Taken before the erase, because saveData has to run on the shortened list and may fail, and
    // the removed design must then return to its old place.
    const std::vector<saveItemInfo> copy = list;
    list.erase(list.begin() + m_delIndex);
    if (util_SaveData::saveData()) {
        m_delIndex = -1;
        // Later designs have moved down by one, so the cells' indexes are out of date and must be
        // set again. This also steps back from a page that is now gone: deleting the only design
        // on page 2 leads to page 1.
        openPanl();
        return;
    }
    // The files on disk still hold the design, so the list must too.
    list = copy;
    // The cells were not redrawn after the erase, so they still match the restored list.
    if (m_obj_msgPanel) m_obj_msgPanel->openPanl("Save failed");
}

void obj_selectDataPanel::selectItem(const saveItemInfo& record) {
    // A copy of its own, so selectItem2 and onExportDesign work on the design that was confirmed
    // without looking it up in the list again.
    m_load_saveItemInfo = record;
    // Checked at each opening, since the owner can set the hook only after the constructor has
    // run.
    if (View* exportBtn = m_loadDataKakuninnPanel->find("onExportDesign")) exportBtn->setVisible(bool(m_onExportDesign));
    m_loadDataKakuninnPanel->showDesign(record);
    m_loadDataKakuninnPanel->show();
    m_loadDataKakuninnPanel->bringToFront();
}

void obj_selectDataPanel::selectItemClose() { m_loadDataKakuninnPanel->hide(); }

void obj_selectDataPanel::selectItem2() {
    util::showAppXLog("selectItem2 ");
    m_loadDataKakuninnPanel->hide();
    hide();
    // The design goes into the figure panel before the switch to preview mode, so the preview
    // starts with the loaded design.
    if (m_obj_armorPanel) m_obj_armorPanel->showPanel2(m_load_saveItemInfo);
    if (m_go_Main_onPREVIEWBtn2) m_go_Main_onPREVIEWBtn2();
}

// Closes the confirmation but not the browser, which stays open behind whatever the owner shows
// for the export.
void obj_selectDataPanel::onExportDesign() {
    util::showAppXLog("onExportDesign");
    m_loadDataKakuninnPanel->hide();
    if (m_onExportDesign) m_onExportDesign(m_load_saveItemInfo);
}

void obj_selectDataPanel::describe(nlohmann::json& out) const {
    View::describe(out);
    out["pageCnt"] = m_pageCnt;
    out["ttlPageCnt"] = m_ttlPageCnt;
    // -1 until a deletion is first asked for, and again after one has succeeded.
    out["delIndex"] = m_delIndex;
}
