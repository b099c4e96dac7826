// The saved-design browser's "More" card: recovering set-aside designs and
// designs as files (export, import, back up, restore). Each row is a button
// named after its handler; what it does is the owner's, through the hooks.
#pragma once

#include <functional>

#include "browser/design_file_actions.h"
#include "platform/ui/button_view.h"

class obj_storeMenuPanel : public brastel::ui::View {
public:
    // Hidden until opened.
    explicit obj_storeMenuPanel(std::string name = "obj_storeMenuPanel");
    const char* typeName() const override { return "StoreMenuPanel"; }

    void openPanl();
    void hidePanl();

    // "Recover set-aside designs" (onRecover).
    std::function<void()> m_onRecover;
    // Whether the store holds set-aside designs, asked at each opening: only
    // then is recovering the card's first, bold action; otherwise it is a
    // plain row at the bottom. Unset: nothing is set aside.
    std::function<bool()> m_hasSetAside;
    // The file rows (onExportDesign, onImportDesign, onBackup, onRestore).
    std::function<void(brastel::DesignFileAction)> m_onFileAction;

    // Adds a row under the others (e.g. opening a design from a picture),
    // named after its handler. The card grows to hold it.
    brastel::ui::ButtonView* addRow(const std::string& handlerName, const std::string& label,
                                    std::function<void()> press);

private:
    void placeRows();
    void styleRow(brastel::ui::ButtonView& row, bool first);
    std::vector<brastel::ui::ButtonView*> m_rows;
    brastel::ui::ButtonView* m_recoverRow = nullptr;
    bool m_setAside = false;
    brastel::ui::View* m_card = nullptr;
    brastel::ui::View* m_title = nullptr;
    brastel::ui::View* m_close = nullptr;
};
