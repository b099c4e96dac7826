// The main scene's undo and redo: the history puts a whole design back, and
// the figure and the part editor are then rebuilt from it as after a load.
#include "editor/design_history.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "figure/armor_panel.h"
#include "platform/util.h"

// Shows a design that replaced the live one as a whole: the figure with its
// jewels, and the current slot's strip, marks and colour buttons.
void go_Main::showReplacedDesign() {
    obj_armorPanel& figure = *m_obj_armorPanel;
    obj_selectPanel& editor = *m_obj_selectPanel;
    // Clearing the jewel layer also empties the live list, so keep it aside.
    std::vector<structJewel> jewels = util_ItemInfo::g_listJewel;
    figure.delAllJW();
    util_ItemInfo::g_listJewel = std::move(jewels);
    figure.showPanel();
    figure.updateCnt();
    if (editor.shownInHierarchy()) editor.walkTo(editor.m_selectMode);
    // Re-showing the slot may tidy the design (a part re-applied); that is
    // part of the step just taken, not a new one.
    brastel::editor::DesignHistory::instance().rebase();
}

void go_Main::onUndo() {
    util::showAppXLog("onUndo");
    if (brastel::editor::DesignHistory::instance().undo()) showReplacedDesign();
}

void go_Main::onRedo() {
    util::showAppXLog("onRedo");
    if (brastel::editor::DesignHistory::instance().redo()) showReplacedDesign();
}

void brastel::editor::addHistoryButtons(go_Main& c, Scene&) {
    c.addMenuButton(go_Main::MenuColumn::Right, "onUndo", "ui/undo", "undo", [&c] { c.onUndo(); });
    c.addMenuButton(go_Main::MenuColumn::Right, "onRedo", "ui/redo", "redo", [&c] { c.onRedo(); });
}

void brastel::editor::addEditorState(ProcessStateTable& table) {
    table.add("go_Main", go_Main::resetState);
    table.add("DesignHistory", DesignHistory::resetState);
}
