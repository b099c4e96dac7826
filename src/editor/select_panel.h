// The part editor: walks the slots one at a time, shows the slot's catalogue
// as a strip of thumbnails, up to three colour buttons tied to one colour
// picker, and the size, move and turn buttons that suit the slot. Every
// action writes the live design and redraws the figure panel.
#pragma once

#include "platform/ui/sprite.h"

#include <cstdint>
#include <functional>
#include <memory>

#include "editor/editor_sheet.h"
#include "editor/part_steps.h"
#include "platform/ui/button_view.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/scheduler.h"
#include "platform/ui/scroll_view.h"
#include "shared/select_item_panel.h"

namespace brastel::widgets {
class StepBar;
}

class obj_armorPanel;
class obj_msgPanel;
class pref_selectItemPanel;
class SlotLockButton;

class obj_selectPanel : public brastel::ui::View {
public:
    // The scene's artwork loader (SceneContext::sprites), told to let go of
    // artwork no longer shown; unset, nothing is released.
    brastel::ui::SpriteLoader* m_sprites = nullptr;
    // The figure it redraws and the message panel it reports to belong to
    // the scene and outlive the editor.
    obj_selectPanel(obj_armorPanel* armorPanel, obj_msgPanel* msgPanel, brastel::ui::Scheduler* scheduler);
    ~obj_selectPanel() override;
    const char* typeName() const override { return "SelectPanel"; }

    static constexpr float SCALE_MAX = brastel::editor::SCALE_MAX;
    static constexpr float SCALE_MIN = brastel::editor::SCALE_MIN;
    static constexpr float POSY_MAX = brastel::editor::POSY_MAX, POSY_MIN = brastel::editor::POSY_MIN;
    static constexpr float POSX_MAX = brastel::editor::POSX_MAX, POSX_MIN = brastel::editor::POSX_MIN;

    // The login bonus's lock on catalogue cells, handed to every cell the
    // strip builds (see BonusLock); unset, no cell is locked.
    BonusLock m_bonusLock;

    int32_t m_selectMode = 200;
    int32_t m_ColorMode = 1;
    int32_t m_nowColorMode = 1;

    // The scene start: strip for slot 200, its part re-applied, the picker
    // connected 0.1 s later.
    void start();
    void StartSub();

    void showPanel();
    void hidePanel();
    // Shapes the editor's backdrop for a sheet under the figure or a column
    // card beside it.
    void setPlace(brastel::editor_look::EditorPlace place);
    void setViewItem();
    void delViewItem();
    void doSelect(int32_t itemID, int32_t itemType, int32_t itemColortype, float defaultscale);
    void offSelectWaku();
    void setColorBtn();
    void setBtnColor();
    void onColorBtn1();
    void onColorBtn2();
    void onColorBtn3();
    // After a design was loaded into the live design: the shown slot's
    // strip mark and colour buttons again.
    void refreshSlot();
    // A jewel was selected on the figure.
    void showJewelColour(const structJewel& jewel);
    void doColorPick();
    void onNextBtn();
    void onBackBtn();
    // Shows slot `code` of the walk as Next and Back do (the main scene's
    // return from the face scene).
    void walkTo(int32_t code);

    void onzoomBtn();
    void onpannBtn();
    void onzoomBtnH();
    void onpannBtnH();
    void onzoomBtnW();
    void onpannBtnW();
    void onupBtn();
    void ondownBtn();
    void onLeftBtn();
    void onRightBtn();
    void lRoBtn();
    void rRoBtn();
    void LRBtn();
    void ondelBtnPush();
    void onSyoukyo();
    void onSyoukyo2();

    // What the main scene does for the editor's own buttons.
    std::function<void()> m_onPreview;
    std::function<void()> m_onFace;
    // A user's pick, colour or step has just been written to armour slot
    // `code`; true when the hook changed the design too (a linked partner),
    // so the figure is drawn with both. Unset, nothing more happens.
    std::function<bool(int32_t code)> m_onPartEdited;
    // The walk has just shown slot `code` with its title.
    std::function<void(int32_t code)> m_onSlotShown;

    brastel::ui::ColorPicker* colorPicker() const { return m_colorPicker; }
    brastel::ui::GridView* strip() const { return m_grid; }
    std::vector<pref_selectItemPanel*> cells() const;

    brastel::ui::ButtonView *m_backBtn = nullptr, *m_nextBtn = nullptr, *m_previewBtn = nullptr;
    brastel::ui::ButtonView* m_colorBtn[3] = {};
    brastel::ui::View* m_area = nullptr;
    brastel::ui::ImageView* m_img_colorBtn[3] = {};
    brastel::ui::View* m_colorBtnWaku[3] = {};
    brastel::ui::ButtonView* m_syoukyoBtn = nullptr;  // enters erase mode
    brastel::ui::ButtonView* m_syoukyoBtn2 = nullptr; // leaves it
    brastel::ui::View* m_moveBtnPanelbtnPanel = nullptr;
    brastel::ui::ButtonView* m_bodyColBtn = nullptr;
    brastel::ui::View* m_Indicatorcc = nullptr;
    brastel::ui::View* m_moveBtnPanel = nullptr;
    brastel::ui::TextView* m_slotTitle = nullptr;
    // The shown slot's lock against the dice; the scene gives it the locks.
    SlotLockButton* m_lockBtn = nullptr;
    brastel::ui::TextView* m_jewelCount = nullptr;

    // The stage mark under the figure; it lives in the figure's area, so the
    // scene hands it over.
    void setIndicator(brastel::ui::View* indicator) { m_Indicatorcc = indicator; }
    void setMessagePanel(obj_msgPanel* panel) { m_msgPanel = panel; }

private:
    void build();
    void step(brastel::editor::Step s);
    bool partEdited(int32_t code);
    void showControlsGroup();
    void setStepButtonsVisible(bool visible);
    void layoutStepButtons();
    void scrollToSelected();
    void updateSlotTitle(int32_t code);
    void chooseColourButton(int32_t k);
    void showChosenColour();
    void showSlotColours();

    obj_armorPanel* m_armorPanel;
    obj_msgPanel* m_msgPanel;
    brastel::ui::Scheduler* m_scheduler;
    brastel::ui::ColorPicker* m_colorPicker = nullptr;
    brastel::ui::ScrollView* m_scroll = nullptr;
    brastel::ui::GridView* m_grid = nullptr;
    std::unique_ptr<brastel::widgets::StepBar> m_stepBar;
};
