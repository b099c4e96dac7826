// A confirmation about one design (save, load, delete, share, report): the
// question card with the design drawn as a small figure above the message.
#pragma once

#include <string>

#include "widgets/confirm_panel.h"
#include "wire/save_item_info.h"

class obj_armorPanel;

class DesignConfirmPanel : public ConfirmPanel {
public:
    // Hidden until shown; `look` gets its room for the design whatever its
    // showsDesign says.
    DesignConfirmPanel(std::string name, ConfirmPanelLook look);

    // Draws the design the question is about.
    void showDesign(const saveItemInfo& record);

    obj_armorPanel* m_figure = nullptr;

protected:
    // Hiding empties the figure, so its artwork can be released.
    void onVisibilityChanged(bool visible) override;
};
