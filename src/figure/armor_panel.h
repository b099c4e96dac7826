// The figure panel: one fixed set of views per slot, given artwork, colour and
// placement from the live design by showPanel, plus the jewel layer with its
// selection, step buttons and drag. The main scene's panel also owns the jewel
// count text and the jewel controls.
#pragma once

#include "platform/ui/sprite.h"

#include <cstdint>
#include <functional>

#include "core/color_rgba.h"
#include "core/item_info.h"
#include "figure/face_views.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scheduler.h"
#include "platform/ui/text_view.h"
#include "wire/save_item_info.h"

class pref_jewelItemPanel;
struct JewelCellHooks;

// Whether a figure panel draws the live design of the main scene or a record.
enum class PanelRole { Main, Thumbnail };

class obj_armorPanel : public brastel::ui::View {
public:
    // The scene's artwork loader (SceneContext::sprites), told to let go of
    // artwork no longer shown; unset, nothing is released.
    brastel::ui::SpriteLoader* m_sprites = nullptr;
    // The process-wide jewel counter: every jewel created takes its value as
    // its identity and increments it, so identity 0 never names a jewel.
    static constexpr int32_t kFirstAddItemID = 1;
    static inline int32_t m_addItemID = kFirstAddItemID;

    // `scheduler` runs the delayed redraw after a jewel is deleted; the main
    // panel needs one, a thumbnail may pass nullptr.
    obj_armorPanel(PanelRole role, brastel::ui::Scheduler* scheduler, std::string name = "m_armorPanel");
    ~obj_armorPanel() override;

    const bool m_isMain;

    // Draws the live design, then rebuilds the jewel layer from the live list.
    void showPanel();
    // Loads a record into the live design and redraws it.
    void showPanel2(const saveItemInfo& record);
    // Draws a record without touching the live design.
    void setSaveData(const saveItemInfo& record);

    // The main scene resets the whole figure's angle through this before a
    // record is loaded (the controller lives above this layer).
    std::function<void()> m_go_Main_onActionRo0;
    // Shows a message to the user (the main scene's message panel).
    std::function<void(const std::string&)> m_showMessage;
    // Told after showPanel2 loaded a record into the live design (the editor
    // refreshes the slot it shows).
    std::function<void()> m_onRecordLoaded;
    // Told when a jewel becomes the selected one (the editor shows its colour).
    std::function<void(const structJewel&)> m_onJewelSelected;

    // ---- jewels
    int32_t addJewel(int32_t itemID, int32_t itemColortype, float defaultscale, Color in_Color);
    // The colour of the part a new jewel lands on: the chest plate, else the
    // inner garments.
    Color colourUnderNewJewel() const;
    void setJW();
    // What its jewels report back to this panel.
    JewelCellHooks jewelHooks();
    void delAllJW();
    void updateCnt();
    void setSelect(pref_jewelItemPanel* view);
    void setCurrenJWItem(int32_t itemAddID);
    void offWaku();
    void jewelInfoChg(int32_t index, float rotate, float sacle, Vec2 pos, Color in_color, int32_t itemAddID);
    void onDellItem(int32_t index, pref_jewelItemPanel* view);

    // Buttons of the jewel controls; each acts on the selected jewel.
    void onzoomBtn();
    void onpannBtn();
    void onupBtn();
    void ondownBtn();
    void onLeftBtn();
    void onRightBtn();
    void onLRoBtn();
    void onRRoBtn();
    void onDelBtn();
    void onDellBtn();
    void doColor(Color in_Color);

    // The main panel's count text and jewel controls live in the editor area;
    // the scene builds them (makeJewelControls) and hands them over here.
    void setJewelViews(brastel::ui::View* moveBtnPanel, brastel::ui::TextView* cntText);
    brastel::ui::ViewPtr makeJewelControls();

    // The strip below the delete line, shown while a jewel is dragged and in
    // the editor's erase mode, so the user sees where a drop removes a jewel.
    void showDeleteZone(bool show);
    void setEraseMode(bool on);
    bool deleteZoneShown() const;

    pref_jewelItemPanel* selectedJewel() const { return m_pref_jewelItemPanelSelect; }
    brastel::ui::View* jewelLayer() const { return m_jewelBasePanel; }
    brastel::ui::View* moveBtnPanel() const { return m_moveBtnPanel; }

    // The last jewel scale: a new jewel of the same part starts at the size
    // the user last gave one.
    bool m_PreisPreSelect = false;
    int32_t m_PreItemID = 0;
    float m_Prescale = 0;

    void describe(nlohmann::json& out) const override;

private:
    struct ArmorViews {
        brastel::ui::View* place = nullptr;
        brastel::ui::ImageView* img[3] = {};
        // Shows part `id` of slot `code`: the first sub-image always, the
        // others as `colorType` asks, each with its tint.
        void showPart(int code, int32_t id, int32_t colorType, const brastel::ui::Rgba (&tints)[3]);
    };
    void build();
    void drawArmor(int code);
    void forgetLastScale();

    brastel::ui::Scheduler* m_scheduler;
    brastel::ui::ImageView* m_bodyBase = nullptr;
    brastel::ui::ImageView* m_layers[4] = {};
    FaceViews m_face;
    ArmorViews m_armor[15];
    brastel::ui::View* m_jewelBasePanel = nullptr;
    brastel::ui::View* m_deleteZone = nullptr;
    bool m_eraseMode = false;
    pref_jewelItemPanel* m_pref_jewelItemPanelSelect = nullptr;
    brastel::ui::View* m_moveBtnPanel = nullptr;
    brastel::ui::TextView* m_cntText = nullptr;
};

namespace brastel {
// The jewel counter's place in the process-state table.
void addJewelCounterState(ProcessStateTable& table);
} // namespace brastel
