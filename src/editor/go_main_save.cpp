// Saving and loading in the main scene: the save confirmation, the limit of
// saved designs, and the saved-design browser. Both panels are added to the
// scene's layout here, just below its message panels, so a message about a
// failed save or delete shows over them.
#include <string>

#include "browser/design_confirm_panel.h"
#include "widgets/confirm_panel.h"
#include "browser/select_data_panel.h"
#include "core/msg_panel.h"
#include "core/ui_sprites.h"
#include "editor/go_main.h"
#include "platform/i18n.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "platform/util.h"
#include "storage/design_record.h"
#include "storage/save_data.h"

namespace ui = brastel::ui;

namespace {

constexpr const char* kItemFull = N_("item full\nYou can save up to 90 items");
// Saving is the one moment a design can be lost without the user noticing,
// so a failed write is always said.
constexpr const char* kSaveFailed = "Save failed";

std::string saveQuestion() {
    const size_t after = util_SaveData::g_saveItemInfoArr.size() + 1;
    return brastel::fill(brastel::tr("It joins your saved designs:\n{1} of {2} places will be used."),
                         {std::to_string(after), std::to_string(util_SaveData::MAXSaveCnt)});
}

} // namespace

void brastel::editor::addSavePanels(go_Main& c, brastel::Scene& scene) {
    brastel::ui::View& root = scene.root();
    const size_t at = c.indexBelowMessages();

    auto browser = std::make_unique<obj_selectDataPanel>();
    browser->m_sprites = scene.context().sprites;
    browser->m_obj_armorPanel = c.m_obj_armorPanel;
    browser->m_obj_msgPanel = c.m_obj_msgPanel;
    browser->m_go_Main_onPREVIEWBtn2 = [&c] { c.onPREVIEWBtn2(); };
    c.m_obj_selectDataPanel = root.add(std::move(browser));
    c.m_obj_selectDataPanel->setSiblingIndex(at);

    auto confirm = std::make_unique<DesignConfirmPanel>(
        "m_saveKakuninPanel",
        ConfirmPanelLook{N_("Save this design?"), "", N_("Save"), "doSave", "hideSave", AcceptStyle::Normal, true});
    confirm->onAccept = [&c] { c.doSave(); };
    confirm->onCancel = [&c] { c.hideSave(); };
    c.m_saveKakuninPanel = root.add(std::move(confirm));
    c.m_saveKakuninPanel->setSiblingIndex(at + 1);

    auto reset = std::make_unique<ConfirmPanel>(
        "m_resetKakuninPanel", ConfirmPanelLook{N_("Start a new design?"), N_("The current one is not saved."), N_("Start new"),
                                                "doReset", "cancelReset", AcceptStyle::Destructive, false});
    reset->onAccept = [&c] { c.doReset(); };
    reset->onCancel = [&c] { c.cancelReset(); };
    c.m_resetKakuninPanel = root.add(std::move(reset));
    c.m_resetKakuninPanel->setSiblingIndex(at + 2);

    // Over the figure, clear of the menu and the editor at any shape; it
    // takes no taps, so the user can go on at once.
    auto* note = root.emplace<ui::View>("m_savedNote");
    note->emplace<ui::ImageView>("m_savedNoteBack", brastel::ui_sprites::kPanelBack, ui::Rgba{0.10f, 0.09f, 0.14f, 0.9f})
        ->setSize(300, 110);
    note->emplace<ui::TextView>("m_savedNoteText", "Saved", 52, ui::Rgba{1, 1, 1, 1})->setBold(true);
    note->setPosition(0, 300);
    note->hide();
    c.m_savedNote = note;
}

void go_Main::onSave() {
    util::showAppXLog("onSave");
    if (util_SaveData::g_saveItemInfoArr.size() >= size_t(util_SaveData::MAXSaveCnt)) {
        m_obj_msgPanel->openPanl(kItemFull);
        return;
    }
    if (auto* confirm = dynamic_cast<DesignConfirmPanel*>(m_saveKakuninPanel)) {
        confirm->setMessage(saveQuestion());
        confirm->showDesign(brastel::recordFromLiveDesign());
        confirm->show();
    }
}

void go_Main::hideSave() {
    util::showAppXLog("hideSave");
    if (m_saveKakuninPanel) m_saveKakuninPanel->hide();
}

void go_Main::doSave() {
    util::showAppXLog("doSave");
    if (m_saveKakuninPanel) m_saveKakuninPanel->hide();
    if (util_SaveData::g_saveItemInfoArr.size() >= size_t(util_SaveData::MAXSaveCnt)) {
        m_obj_msgPanel->openPanl(kItemFull);
        return;
    }
    // The store removes the new record again when the write fails, so the
    // list in memory still matches the files.
    if (!util_SaveData::doSaveData()) {
        m_obj_msgPanel->openPanl(kSaveFailed);
        return;
    }
    showSavedNote();
}

void go_Main::showSavedNote() {
    if (!m_savedNote) return;
    m_savedNote->show();
    // Only the latest save's timer hides it: an earlier one finds the note
    // shown again and must not cut the new note short.
    const int shownAt = ++m_savedNoteCount;
    context().scheduler->after(kSavedNoteSeconds, m_savedNote->owner(), [this, shownAt] {
        if (shownAt == m_savedNoteCount) m_savedNote->hide();
    });
}

void go_Main::onLoad() {
    util::showAppXLog("onLoad");
    if (m_obj_selectDataPanel) m_obj_selectDataPanel->openPanl();
}
