#include "net/network_cell.h"

#include <nlohmann/json.hpp>

#include "browser/thumbnail_stage.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "platform/ui/image_view.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
using UiVec2 = brastel::ui::Vec2;
namespace look = brastel::widget_look;

namespace {
constexpr float kStageW = 440, kStageH = 470, kStageY = 55;
constexpr float kBarY = -pref_networkPanel::kHeight / 2 + 50;
constexpr brastel::ui::Rgba kLike{0.86f, 0.30f, 0.42f, 1};
} // namespace

pref_networkPanel::pref_networkPanel(std::string name) : RecordCell(std::move(name)) {
    setSize(kWidth, kHeight);
    emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCell)->setSize(kWidth, kHeight);
    m_obj_armorPanel = brastel::browser::addThumbnailStage(*this, {kStageW, kStageH}, kStageY);

    // Over the whole figure, so a tap anywhere on it asks to load the design.
    auto* select = emplace<ButtonView>("onSelectSW", UiVec2{kStageW, kStageH});
    select->setPosition(0, kStageY);
    select->onPress = [this] { onSelectSW(); };

    // The bottom bar: likes on the left, downloads in the middle, report on
    // the right. The heart is the like control while the design may still be
    // liked, and a plain mark once it was.
    m_likedMark = emplace<ImageView>("m_likedMark", "ui/like", kLike);
    m_likedMark->setSize(60, 60);
    m_likedMark->setPosition(-kWidth / 2 + 75, kBarY);
    m_goodBtn = emplace<ButtonView>("m_goodBtn", UiVec2{96, 84});
    m_goodBtn->setPosition(-kWidth / 2 + 75, kBarY);
    m_goodBtn->setBackground(brastel::ui_sprites::kButtonBack, kLike);
    m_goodBtn->setIcon("ui/like", look::kWhiteInk, {56, 56});
    m_goodBtn->onPress = [this] { onGood(); };
    m_goodCnt = emplace<TextView>("m_goodCnt", "0", 40, look::kInk);
    m_goodCnt->setBold(true);
    m_goodCnt->setAlign(brastel::ui::TextAlign::Left);
    m_goodCnt->setSize(110, 60);
    m_goodCnt->setPosition(-kWidth / 2 + 180, kBarY);

    auto* dlMark = emplace<ImageView>("m_dlMark", "ui/download", look::kAccent);
    dlMark->setSize(56, 56);
    dlMark->setPosition(30, kBarY);
    m_dlCnt = emplace<TextView>("m_dlCnt", "0", 40, look::kInk);
    m_dlCnt->setBold(true);
    m_dlCnt->setAlign(brastel::ui::TextAlign::Left);
    m_dlCnt->setSize(110, 60);
    m_dlCnt->setPosition(120, kBarY);

    auto* report = emplace<ButtonView>("onTuuhou", UiVec2{84, 84});
    report->setPosition(kWidth / 2 - 70, kBarY);
    report->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    report->setIcon("ui/report", look::kDanger, {54, 54});
    report->onPress = [this] { onTuuhou(); };

    // The design's page on the web, for a chat or a post: the top corner,
    // clear of the figure's head.
    auto* link = emplace<ButtonView>("onCopyLink", UiVec2{84, 84});
    link->setPosition(kWidth / 2 - 58, kHeight / 2 - 58);
    link->setBackground(brastel::ui_sprites::kRoundButton, look::kAccent);
    link->setIcon("ui/link", look::kWhiteInk, {50, 50});
    link->setTooltip("Copy link");
    link->onPress = [this] { onCopyLink(); };
    setVisible(false);
}

void pref_networkPanel::showItem(int32_t index, const saveItemInfo& record) {
    showRecord(index, record);
    m_goodCnt->setText(std::to_string(record.goodCnt));
    m_dlCnt->setText(std::to_string(record.dlcnt));
    m_goodBtn->setVisible(record.chkGood == 0);
}

void pref_networkPanel::hidePanl() { clearRecord(); }

void pref_networkPanel::onSelectSW() {
    if (m_onSelect) m_onSelect(m_saveItemInfo);
}

void pref_networkPanel::onGood() {
    // Shown as counted at once; the record keeps the server's count. The sum
    // is taken in 64 bits so a count at the top of its range cannot wrap.
    m_goodCnt->setText(std::to_string(int64_t(m_saveItemInfo.goodCnt) + 1));
    m_goodBtn->hide();
    if (m_onGood) m_onGood(m_saveItemInfo);
}

void pref_networkPanel::undoGood() {
    m_goodCnt->setText(std::to_string(m_saveItemInfo.goodCnt));
    m_goodBtn->setVisible(m_saveItemInfo.chkGood == 0);
}

void pref_networkPanel::onTuuhou() {
    if (m_onTuuhou) m_onTuuhou(m_saveItemInfo);
}

void pref_networkPanel::setReported(bool reported) {
    if (ButtonView* report = findAs<ButtonView>("onTuuhou")) report->setVisible(!reported);
}

void pref_networkPanel::onCopyLink() {
    if (m_onCopyLink) m_onCopyLink(m_saveItemInfo);
}

void pref_networkPanel::describe(nlohmann::json& out) const {
    RecordCell::describe(out);
    out["infoNo"] = m_saveItemInfo.infoNo;
    out["goodCnt"] = m_saveItemInfo.goodCnt;
    out["dlcnt"] = m_saveItemInfo.dlcnt;
    out["chkGood"] = m_saveItemInfo.chkGood;
}
