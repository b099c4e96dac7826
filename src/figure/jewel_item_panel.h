// One placed jewel on a figure panel: its picture, its selection frame, the
// step operations behind the jewel buttons and the drag that moves it.
#pragma once

#include <functional>

#include "core/item_info.h"
#include "platform/ui/image_view.h"

class pref_jewelItemPanel;

// What a jewel reports to the figure panel that shows it. Only the main
// figure's jewels can be picked up (`pickable`); thumbnails only show them.
struct JewelCellHooks {
    bool pickable = false;
    std::function<void(pref_jewelItemPanel&)> onPick;   // a tap selects it
    std::function<void(pref_jewelItemPanel&)> onChange; // placement or tint changed
    std::function<void(pref_jewelItemPanel&)> onDelete; // dropped on the delete zone
    std::function<void(bool dragging)> onDrag;          // a drag began (true) or ended
};

class pref_jewelItemPanel : public brastel::ui::View {
public:
    pref_jewelItemPanel();
    const char* typeName() const override { return "Jewel"; }

    structJewel m_structJewel;
    int32_t m_setIndex = 0;
    float m_nowSacle = 1;
    float m_rotate = 0;
    brastel::ui::ImageView* m_itemImg = nullptr;
    brastel::ui::View* m_waku = nullptr;
    brastel::ui::Vec3 prevPos, prevPos3;

    void showObj(JewelCellHooks hooks, const structJewel& entry, int32_t index);
    void setWaku(bool setFlg);

    // Steps; each reports the jewel's state to its panel afterwards.
    void zoom();
    void pann();
    void up();
    void down();
    void left();
    void right();
    void turnLeft();
    void turnRight();
    void doColor(Color in_Color);
    void doDel();
    // Tells the panel the current placement and tint.
    void report();

    // The jewel's own position in the jewel layer.
    Vec2 localPos() const { return {position().x, position().y}; }

    brastel::ui::Vec2 size() const override;
    // Only the jewels of the main figure can be picked up; thumbnails show them.
    bool acceptsPointer() const override;
    bool handlesDrag() const override { return acceptsPointer(); }
    void onTap(const brastel::ui::PointerEvent& e) override;
    void onDragBegin(const brastel::ui::PointerEvent& e) override;
    void onDrag(const brastel::ui::PointerEvent& e) override;
    void onDragEnd(const brastel::ui::PointerEvent& e) override;
    void describe(nlohmann::json& out) const override;

private:
    JewelCellHooks m_hooks;
    void moveUnderPointer(brastel::ui::Vec2 canvas);
    void scaleStep(float next);
    void moveStep(float dx, float dy);
};
