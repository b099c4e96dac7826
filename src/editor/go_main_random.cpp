// The main scene's randomize: a new knight from the catalogue, drawn from the
// scene's random source so a scripted run gives the same knights every time.
#include "editor/design_history.h"
#include "editor/go_main.h"
#include "editor/randomize.h"
#include "editor/select_panel.h"
#include "editor/slot_lock_button.h"
#include "platform/util.h"

void go_Main::onRandom() {
    util::showAppXLog("onRandom");
    auto& history = brastel::editor::DesignHistory::instance();
    // A change still pending stays its own step, so one undo takes back
    // exactly the randomize.
    history.record();
    util_ItemInfo::restore(
        brastel::editor::randomizeDesign(util_ItemInfo::snapshot(), m_randomLocks, context().random));
    history.record();
    showReplacedDesign();
}

void go_Main::onLock() {
    util::showAppXLog("onLock");
    const int32_t slot = m_obj_selectPanel->m_selectMode;
    if (!brastel::editor::randomizes(slot)) return;
    m_randomLocks.toggle(slot);
    m_obj_selectPanel->m_lockBtn->refresh();
}

void brastel::editor::addRandomButton(go_Main& c, Scene&) {
    c.addMenuButton(go_Main::MenuColumn::Left, "onRandom", "ui/dice", "random", [&c] { c.onRandom(); });
}
