// "Recover set-aside designs": every design that can still be read from the
// save files the store set aside, whether their check matches or not, each
// as a small figure the user ticks; the ticked ones go to free places after
// the saved designs.
#pragma once

#include <functional>
#include <vector>

#include "browser/design_file_actions.h"
#include "browser/recover_item_panel.h"
#include "platform/ui/button_view.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_view.h"
#include "storage/set_aside_files.h"

class obj_recoverPanel : public brastel::ui::View {
public:
    // Hidden until opened.
    explicit obj_recoverPanel(std::string name = "obj_recoverPanel");
    const char* typeName() const override { return "RecoverPanel"; }

    // Reads the set-aside files again and lists their designs, none ticked.
    void openPanl();
    void hidePanl();
    // Recovers the ticked designs and tells the owner what happened.
    void doRecover();

    // What a recovery did, for the owner to show (and to refresh its list).
    std::function<void(const brastel::DesignFileOutcome&)> m_onRecovered;

    const std::vector<brastel::SetAsideFile>& files() const { return m_files; }
    std::vector<pref_recoverItemPanel*> cells() const { return m_cells; }

    brastel::ui::TextView* m_nodataText = nullptr;
    brastel::ui::TextView* m_chosenText = nullptr;
    brastel::ui::ButtonView* m_recoverBtn = nullptr;

private:
    void clearCells();
    void updateChosen();

    std::vector<brastel::SetAsideFile> m_files;
    std::vector<pref_recoverItemPanel*> m_cells;
    brastel::ui::ScrollView* m_scroll = nullptr;
    brastel::ui::GridView* m_grid = nullptr;
    brastel::ui::TextView* m_whereText = nullptr;
};
