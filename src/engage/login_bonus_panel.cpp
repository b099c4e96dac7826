/*
 * Shows the bonus parts and, on opening, either grants the next one or counts down to it. The
 * progress lives in util_loginBonus as a count of granted steps and the time of the last grant,
 * shared with the rest of the program. The constructor reads the count to decide which cells start
 * locked, so saved progress has to be loaded before the panel is built. After that openPanl does
 * the work: it compares the clock with the last grant, changes and saves the progress, unlocks
 * cells and refreshes the check marks before showing the panel.
 */
#include "engage/login_bonus_panel.h"

#include <cstdio>

#include "core/ui_sprites.h"
#include "engage/engage_look.h"
#include "platform/i18n.h"
#include "platform/log.h"
#include "platform/util.h"
#include "shared/select_item_panel.h"
#include "widgets/modal_backdrop.h"

namespace ui = brastel::ui;
namespace look = brastel::engage_look;
namespace sprites = brastel::ui_sprites;

namespace {

// The card and where its parts sit, in canvas units from its centre.
constexpr ui::Vec2 kCardSize{920, 1440};
constexpr float kTitleY = 630;
constexpr float kPictureY = 385;
constexpr float kPictureSide = 340;
constexpr float kTextY = 120;
// One entry per row of four cells, indexed by i / 4, so more than eight steps would need another
// entry here.
constexpr float kCellRowY[] = {-100, -335};
constexpr float kCellPitch = 196;
constexpr float kCellScale = 0.95f;
constexpr float kCloseY = -610;
constexpr ui::Rgba kLockedPicture{1, 1, 1, 0.3f};

} // namespace

obj_loginBonusPanel::obj_loginBonusPanel(std::function<int64_t()> now)
    : View("obj_loginBonusPanel"), m_now(std::move(now)) {
    brastel::widgets::addDimBackdrop(*this);
    auto* card = emplace<ui::ImageView>("m_back", sprites::kPanelBack, look::kCard);
    card->setSize(kCardSize.x, kCardSize.y);

    auto* title = emplace<ui::TextView>("m_title", "Login bonus", 62, look::kInk);
    title->setBold(true);
    title->setPosition(0, kTitleY);
    auto* wait = emplace<ui::ImageView>("m_waitImg", sprites::kRoundButton, look::kStage);
    wait->setSize(kPictureSide * 0.8f, kPictureSide * 0.8f);
    // The gift shares its centre with the part's picture, and openPanl shows it only while that
    // picture is the blank sprite.
    wait->setPosition(0, kPictureY);
    wait->emplace<ui::ImageView>("", "ui/bonus", look::kGold)->setSize(150, 150);
    wait->hide();
    m_waitImg = wait;
    m_itemImg = emplace<ui::ImageView>("m_itemImg", sprites::kToumei);
    m_itemImg->setSize(kPictureSide, kPictureSide);
    m_itemImg->setPosition(0, kPictureY);

    m_expText = emplace<ui::TextView>("m_expText", "", 46, look::kInk);
    m_expText->setSize(820, 170);
    m_expText->setPosition(0, kTextY);

    // The eight parts, four to a row, each with its day under it and a
    // check mark on its corner once granted.
    auto* cells = emplace<ui::View>("m_pref_selectItemPanelArr");
    auto* checks = emplace<ui::View>("m_chkArr");
    for (int32_t i = 0; i < util_loginBonus::BONUSCNT; ++i) {
        const int32_t step = i + 1;
        // The columns lie evenly about the centre at -294, -98, 98 and 294. For i = 5 the column
        // is 1 and the row is 1, which gives x = -98 and y = -335.
        const float x = (float(i % 4) - 1.5f) * kCellPitch;
        const float y = kCellRowY[i / 4];
        const int32_t type = util_loginBonus::getBitemType(step);
        const int32_t id = util_loginBonus::getBitemID(step);

        // A catalogue cell of the bonus part, with the step's own picture (the
        // parts have no catalogue thumbnail), locked until its step. It picks
        // nothing: a tap inside the open panel has nothing to open.
        auto* cell = cells->add(std::make_unique<pref_selectItemPanel>());
        cell->setName("item_" + std::to_string(id));
        cell->m_itemID = id;
        cell->m_itemType = type;
        cell->m_itemIndex = i;
        cell->m_itemImg->setSprite(util_loginBonus::picturePath(type, id));
        // Steps count from one and the counter holds how many are granted: with a count of 3,
        // steps 1 to 3 are open and steps 4 to 8 are locked.
        if (util_loginBonus::g_loginBonus_cnt < step) {
            cell->m_isBonusblock = 1;
            cell->m_wakuImg->setSprite("iconbonus");
            cell->m_wakuImg->show();
            // Only a faint hint of what is coming shows through the lock.
            cell->m_itemImg->setTint(kLockedPicture);
        }
        cell->setPosition(x, y);
        cell->setScale(kCellScale, kCellScale, 1);
        m_pref_selectItemPanelArr[size_t(i)] = cell;

        auto* day = cells->emplace<ui::TextView>("m_day" + std::to_string(step),
                                                 brastel::fill(brastel::tr("Day {1}"), {std::to_string(step)}), 34,
                                                 look::kSoftInk);
        day->setPosition(x, y - 102);

        auto* mark = checks->emplace<ui::ImageView>("chk_" + std::to_string(step), sprites::kRoundButton, look::kCheck);
        mark->setSize(64, 64);
        mark->setPosition(x + 58, y + 58);
        mark->emplace<ui::ImageView>("", "ui/ok", look::kWhite)->setSize(44, 44);
        // Marks start hidden even for steps already granted; showChecks sets them at each opening.
        mark->hide();
        m_chkArr[size_t(i)] = mark;
    }

    auto* close = emplace<ui::ButtonView>("hidePanl", ui::Vec2{320, 116});
    close->setPosition(0, kCloseY);
    close->setBackground(sprites::kButtonBack, look::kAccent);
    close->setLabel("OK", 48)->setBold(true);
    close->onPress = [this] { hidePanl(); };
    setVisible(false);
}

// Splits the remaining seconds into parts: 3725 left reads 1:02:05. Hours are neither padded nor
// wrapped into days, so a long wait simply shows a larger number. The elapsed time must not exceed
// g_bonusTarm, or the parts turn negative; openPanl calls this only below kGrantAfter, so that
// threshold must not be raised past g_bonusTarm.
std::string obj_loginBonusPanel::waitText(int64_t elapsed) {
    const int64_t r = int64_t(util_loginBonus::g_bonusTarm) - elapsed;
    const int64_t hours = r / 3600, minutes = (r % 3600) / 60, seconds = r % 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds));
    return brastel::fill(brastel::tr(kWaitText), {buf});
}

void obj_loginBonusPanel::openPanl() {
    util::showAppXLog("obj_loginBonusPanel openPanl");
    // Without a clock callback the time counts as 0.
    const int64_t t = m_now ? m_now() : 0;
    const int64_t d = util_loginBonus::sinceLastGrant(t);
    // This test comes before the grant so that the counter can never be raised past BONUSCNT,
    // which would run the loops below off the end of the cell array. The last part's picture stays
    // on show.
    if (util_loginBonus::g_loginBonus_cnt >= util_loginBonus::BONUSCNT) {
        // Every part is granted: nothing is left to count down to.
        m_expText->setText(kGrantText);
        m_itemImg->setSprite(util_loginBonus::picturePath(util_loginBonus::getBitemType(util_loginBonus::BONUSCNT),
                                                          util_loginBonus::getBitemID(util_loginBonus::BONUSCNT)));
    } else if (d >= util_loginBonus::kGrantAfter) {
        m_expText->setText(kGrantText);
        // The counter is raised first, so step is the number of the part just granted: a count of
        // 2 becomes 3, whose cell has index 2.
        const int32_t step = ++util_loginBonus::g_loginBonus_cnt;
        m_itemImg->setSprite(
            util_loginBonus::picturePath(util_loginBonus::getBitemType(step), util_loginBonus::getBitemID(step)));
        // The next wait runs from this opening, not from the moment the grant fell due. One
        // opening therefore grants a single step, however many days have passed.
        util_loginBonus::g_loginBonus_time = static_cast<int32_t>(t);
        // A failed write keeps the grant for this run; the next start then
        // grants the step again rather than losing it.
        if (!util_loginBonus::saveData()) brastel::logWarning("cannot write the login bonus to the preferences");
        // All granted cells are gone through, not just the new one, so earlier ones get the same
        // calls again. The white tint undoes the faint one the constructor gave to locked
        // pictures.
        for (int32_t i = 0; i < util_loginBonus::g_loginBonus_cnt; ++i) {
            m_pref_selectItemPanelArr[size_t(i)]->offLock2();
            m_pref_selectItemPanelArr[size_t(i)]->m_itemImg->setTint(look::kWhite);
        }
    } else {
        m_expText->setText(waitText(d));
        m_itemImg->setSprite(sprites::kToumei);
    }
    // The blank sprite doubles as the sign that there is no part to show. Each branch above must
    // therefore set the picture, or the one from the previous opening would remain and decide
    // whether the gift appears.
    m_waitImg->setVisible(m_itemImg->spritePath() == sprites::kToumei);
    // This has to follow the grant, as it reads the raised counter.
    showChecks();
    show();
    bringToFront();
}

void obj_loginBonusPanel::showChecks() {
    // The index counts from zero, so a count of 3 shows marks 0 to 2 and hides the rest.
    for (int32_t i = 0; i < util_loginBonus::BONUSCNT; ++i)
        m_chkArr[size_t(i)]->setVisible(i < util_loginBonus::g_loginBonus_cnt);
}

void obj_loginBonusPanel::hidePanl() { hide(); }
