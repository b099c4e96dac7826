/*
 * Lists the designs found in set-aside files as cells to tick, and recovers the ticked ones.
 * openPanl() keeps the files in m_files and builds a cell for each design; a cell knows its design
 * only by indices into m_files, so the two are always replaced and cleared together. Each tick
 * runs updateChosen(), and doRecover() turns the ticks into index lists for recoverDesigns(), then
 * passes the outcome to the owner.
 */
#include "browser/recover_panel.h"

#include <ctime>

#include "core/ui_sprites.h"
#include "platform/i18n.h"
#include "platform/ui/image_view.h"
#include "storage/save_data.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
using UiVec2 = brastel::ui::Vec2;
namespace look = brastel::widget_look;
namespace ui = brastel::ui;

namespace {

// Positions count from the sheet's centre. Two columns need 2 * 440 + 30 + 2 * 20 = 950 of the
// list's 960, so wider cells or spacing need a wider list. The list ends at -25 - 620 = -645,
// above the recover button's top at -710.
constexpr float kSheetW = 1020, kSheetH = 1720;
constexpr float kHeaderY = 790, kFooterY = -770;
constexpr float kListW = 960, kListH = 1240, kListY = -25;

// "23 Dec 2026 10:20" of a set-aside stamp, which is local wall time already.
std::string stampText(int64_t at) {
    // gmtime_r splits the stamp without a time zone shift; localtime_r would apply the local
    // offset a second time.
    const std::time_t t = std::time_t(at);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char out[64];
    // TRANSLATORS: a date and time as strftime writes it; %b is the month's
    // English abbreviation, so another language writes the month as a number
    // (%m), in the order its readers expect.
    if (std::strftime(out, sizeof out, brastel::tr("%d %b %Y %H:%M"), &parts) == 0)
        std::strftime(out, sizeof out, "%d %b %Y %H:%M", &parts);
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified, so the
    // English pattern then fills it again; that needs only 18 bytes, such as "23 Dec 2026 10:20"
    // and its end.
    return out;
}

// Sets a cell's badge only: a design marked as saved can still be ticked. It goes through the
// whole saved list for each cell, once when the panel opens.
bool alreadySaved(const saveItemInfo& design) {
    for (const saveItemInfo& saved : util_SaveData::g_saveItemInfoArr) {
        if (saved.sameDesign(design)) return true;
    }
    return false;
}

} // namespace

obj_recoverPanel::obj_recoverPanel(std::string name) : View(std::move(name)) {
    brastel::widgets::addDimBackdrop(*this);
    emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kSheet)->setSize(kSheetW, kSheetH);

    auto* title = emplace<TextView>("m_titleText", "Recover set-aside designs", 48, look::kInk);
    title->setBold(true);
    title->setPosition(-60, kHeaderY);
    m_whereText = emplace<TextView>("m_whereText",
                                    "Designs still readable in damaged copies of your\n"
                                    "save file. Tap the ones to bring back.",
                                    32, look::kSoftInk);
    m_whereText->setPosition(0, kHeaderY - 95);
    auto* close = emplace<ButtonView>("hidePanl", UiVec2{110, 110});
    close->setPosition(kSheetW / 2 - 85, kHeaderY);
    close->setBackground(brastel::ui_sprites::kRoundButton, look::kAccent);
    close->setIcon("ui/close", look::kWhiteInk, {64, 64});
    close->onPress = [this] { hidePanl(); };

    m_scroll = emplace<ui::ScrollView>("m_scroll", UiVec2{kListW, kListH}, ui::ScrollAxis::Vertical);
    m_scroll->setPosition(0, kListY);
    auto grid = std::make_unique<ui::GridView>("m_grid");
    grid->setConstraint(ui::GridConstraint::FixedColumnCount, 2);
    grid->setCellSize({pref_recoverItemPanel::kWidth, pref_recoverItemPanel::kHeight});
    grid->setSpacing({30, 30});
    grid->setPadding(20);
    // The scroll view takes over the grid and `grid` is empty from here on, so later code reaches
    // it through m_grid.
    m_grid = m_scroll->setContent(std::move(grid));

    m_nodataText = emplace<TextView>("m_nodataText",
                                     "Nothing set aside can still be read.\n\nEvery design you saved is in\n"
                                     "your list of saved designs.",
                                     44, look::kSoftInk);
    m_nodataText->setPosition(0, 80);
    m_nodataText->hide();

    m_chosenText = emplace<TextView>("m_chosenText", "", 36, look::kSoftInk);
    m_chosenText->setPosition(-250, kFooterY);
    m_recoverBtn = emplace<ButtonView>("doRecover", UiVec2{460, 120});
    m_recoverBtn->setPosition(230, kFooterY);
    m_recoverBtn->setBackground(brastel::ui_sprites::kButtonBack, look::kAccent);
    m_recoverBtn->setLabel("Recover chosen", 42, look::kWhiteInk)->setBold(true);
    m_recoverBtn->onPress = [this] { doRecover(); };
    setVisible(false);
}

// m_cells holds plain pointers to the grid's children, so it must be emptied whenever they are
// destroyed.
void obj_recoverPanel::clearCells() {
    m_grid->destroyChildren();
    m_cells.clear();
}

void obj_recoverPanel::openPanl() {
    // Old cells go first, as their indices belong to the files that the next line replaces.
    clearCells();
    m_files = util_SaveData::setAsideFiles();
    size_t index = 0;
    for (size_t f = 0; f < m_files.size(); ++f) {
        const brastel::SetAsideFile& file = m_files[f];
        const std::string when = stampText(file.setAsideAt);
        for (size_t d = 0; d < file.content.designs.size(); ++d) {
            // `index` runs on across the files to keep the view names unique, while the caption's
            // number starts again in each file. With two designs in the first file, the second
            // file's first design is cell_2 and reads "No. 1".
            auto* cell = m_grid->add(std::make_unique<pref_recoverItemPanel>("cell_" + std::to_string(index++)));
            cell->m_onChanged = [this] { updateChosen(); };
            cell->showItem(f, d, file.content.designs[d], when + "\n" + brastel::fill(brastel::tr("No. {1}"), {std::to_string(d + 1)}),
                           alreadySaved(file.content.designs[d]));
            m_cells.push_back(cell);
        }
    }
    // The grid is laid out before the scroll position is set, so that the position applies to the
    // new cells.
    m_grid->layout();
    m_scroll->setScrollFraction(0);
    m_nodataText->setVisible(m_cells.empty());
    // Needed even with nothing ticked: showItem() clears a cell's tick without calling
    // m_onChanged, so the count and the button would keep their state from the last opening.
    updateChosen();
    show();
    bringToFront();
}

void obj_recoverPanel::hidePanl() {
    hide();
    clearCells();
    m_files.clear();
}

void obj_recoverPanel::updateChosen() {
    size_t chosen = 0;
    // chosen() is a bool, so each ticked cell adds 1.
    for (const pref_recoverItemPanel* cell : m_cells) chosen += cell->chosen();
    m_chosenText->setText(m_cells.empty() ? std::string()
                                          : brastel::fill(brastel::tr("{1} of {2} chosen"),
                                                          {std::to_string(chosen), std::to_string(m_cells.size())}));
    // With no tick the button cannot be pressed, which also covers an empty list.
    m_recoverBtn->setInteractable(chosen > 0);
}

void obj_recoverPanel::doRecover() {
    // One list per file, empty ones included, because recoverDesigns() pairs the lists with the
    // files by position. Ticks on the first and third design of the second of two files give {{},
    // {0, 2}}.
    std::vector<std::vector<size_t>> chosen(m_files.size());
    for (const pref_recoverItemPanel* cell : m_cells) {
        if (cell->chosen()) chosen[cell->m_file].push_back(cell->m_design);
    }
    const brastel::DesignFileOutcome outcome = brastel::recoverDesigns(m_files, chosen);
    // Comes after the recovery, since hidePanl() empties m_files and destroys the cells. On
    // failure the panel stays open with its ticks, so the user can try again.
    if (outcome.ok) hidePanl();
    // Called for failures too; the outcome owns its message, so it outlives the cleared panel.
    if (m_onRecovered) m_onRecovered(outcome);
}
