// The load confirmation of the shared-design browser: the design large on a
// stage of its own, so the user sees what replaces the editor's design, with
// a load and a cancel control.
#pragma once

#include <functional>

#include "platform/ui/button_view.h"
#include "wire/save_item_info.h"

class obj_armorPanel;

class DownloadConfirmPanel : public brastel::ui::View {
public:
    // Hidden until shown; named "m_dlDataKakuninnPanel".
    DownloadConfirmPanel();
    const char* typeName() const override { return "DownloadConfirmPanel"; }

    std::function<void()> onLoad;   // "selectItem2"
    std::function<void()> onCancel; // "hidedlDataKakuninnPanel"

    obj_armorPanel* m_obj_armorPanelNW = nullptr; // the large figure

protected:
    // Hiding empties the figure, so its artwork can be released.
    void onVisibilityChanged(bool visible) override;
};
