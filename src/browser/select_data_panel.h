// The saved-design browser of the main scene: the saved designs four at a
// time, each drawn as a small figure in a cell, with page buttons, and from a
// cell loading the design into the editor or deleting it, each after a
// confirmation.
#pragma once

#include "platform/ui/sprite.h"

#include <array>
#include <cstdint>
#include <functional>

#include "browser/design_confirm_panel.h"
#include "browser/load_item_panel.h"
#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"
#include "wire/save_item_info.h"

class obj_armorPanel;
class obj_msgPanel;

class obj_selectDataPanel : public brastel::ui::View {
public:
    // The scene's artwork loader (SceneContext::sprites), told to let go of
    // artwork no longer shown; unset, nothing is released.
    brastel::ui::SpriteLoader* m_sprites = nullptr;
    static constexpr int SHOW_ITEM_CNT_MAX = 4;

    // Hidden until opened. The scene wires the main figure panel, the message
    // panel and the preview switch of its controller afterwards.
    explicit obj_selectDataPanel(std::string name = "obj_selectDataPanel");
    const char* typeName() const override { return "SelectDataPanel"; }

    std::array<pref_loadItemPanel*, SHOW_ITEM_CNT_MAX> m_pref_loadItemPanelArr{};
    obj_armorPanel* m_obj_armorPanel = nullptr; // the main figure panel
    obj_msgPanel* m_obj_msgPanel = nullptr;
    // The main scene controller's onPREVIEWBtn2 (preview mode after a load);
    // the controller lives in the editor layer above this one.
    std::function<void()> m_go_Main_onPREVIEWBtn2;
    // The load confirmation's "Export design…" (onExportDesign): writes the
    // saved design it shows, not the one being edited, to a file the owner
    // asks for. Unset, the button is hidden.
    std::function<void(const saveItemInfo&)> m_onExportDesign;

    DesignConfirmPanel* m_delKakuninPanel = nullptr;
    DesignConfirmPanel* m_loadDataKakuninnPanel = nullptr;
    brastel::ui::TextView* m_nodataText = nullptr;
    brastel::ui::ButtonView* m_leftBtn = nullptr;
    brastel::ui::ButtonView* m_rightBtn = nullptr;
    brastel::ui::TextView* m_pageText = nullptr;
    // How many of the store's places are used, under the title.
    brastel::ui::TextView* m_countText = nullptr;

    int32_t m_pageCnt = 1; // current page, 1-based
    int32_t m_ttlPageCnt = 0;
    int32_t m_delIndex = -1;
    saveItemInfo m_load_saveItemInfo;

    void openPanl();
    void hidePanl();
    void setItem();
    void onLeft();
    void onRight();

    void delItem(int32_t index);
    void hideKakuninn();
    void delItem2();

    void selectItem(const saveItemInfo& record);
    void selectItemClose();
    void selectItem2();
    void onExportDesign();

    void describe(nlohmann::json& out) const override;

private:
    void hideCells();
};
