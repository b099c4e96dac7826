// The main scene's randomize: a new knight from the catalogue, drawn from the
// scene's random source so a scripted run gives the same knights every time.
#include "editor/design_history.h"
#include "editor/go_main.h"
#include "editor/linked_pairs.h"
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
    keepLinkedPairsMirrored();
    history.record();
    showReplacedDesign();
}

// A linked pair with one side locked follows the locked side, so a throw
// never leaves a linked pair lopsided.
void go_Main::keepLinkedPairsMirrored() {
    for (int32_t code = 1; code <= 14; ++code) {
        const int32_t partner = brastel::editor::partnerOf(code);
        if (partner < code || !m_linkedPairs.linked(code) || m_randomLocks.locked(code) == m_randomLocks.locked(partner)) continue;
        brastel::editor::mirrorToPartner(m_randomLocks.locked(code) ? code : partner);
    }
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
