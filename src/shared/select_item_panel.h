// One catalogue cell of a thumbnail strip: the part's thumbnail (mirrored for
// right-hand slots), the selection frame and, while the part is still locked
// behind the login bonus, the bonus mark in place of the frame.
#pragma once

#include <cstdint>
#include <functional>

#include "core/item_sort.h"
#include "platform/ui/image_view.h"

// What a tap on a catalogue cell picks, handed to the cell's owner.
struct ItemPick {
    int32_t itemID = 0;
    int32_t itemType = 0;
    int32_t colorType = 1;
    float defaultScale = 1;
};
using ItemPickHandler = std::function<void(const ItemPick&)>;

// The login bonus's seam into the cells: the login step at which a part is
// granted, and what a tap on a part still locked opens (the login bonus
// panel). Unset, no cell is locked.
struct BonusLock {
    std::function<int32_t(int32_t itemType, int32_t itemID)> grantStep;
    std::function<void()> onLockedTap;
};

class pref_selectItemPanel : public brastel::ui::View {
public:
    static constexpr float kCellSide = 156;

    pref_selectItemPanel();
    const char* typeName() const override { return "ItemCell"; }

    brastel::ui::ImageView* m_itemImg = nullptr;
    brastel::ui::View* m_itemTransform = nullptr; // same view as m_itemImg: its transform
    brastel::ui::ImageView* m_wakuImg = nullptr;
    int32_t m_itemType = 0;
    int32_t m_itemID = 0;
    int32_t m_itemColortype = 1;
    float m_defaultscale = 1;
    int32_t m_itemIndex = 0;
    int32_t m_isBonusblock = 0;

    // A cell of the part editor: a tap picks, unless the part is still locked
    // behind the login bonus, when it calls lock.onLockedTap instead.
    void setInfo(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType, ItemPickHandler onPick,
                 BonusLock lock = {});
    // A cell of the face editor: a tap always picks.
    void setInfo2(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType, ItemPickHandler onPick,
                  BonusLock lock = {});
    void setInfoSub(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType);
    void onBtnPush();
    void setSelect(bool select);
    void offLock2();

    bool acceptsPointer() const override { return true; }
    void onTap(const brastel::ui::PointerEvent& e) override;
    void describe(nlohmann::json& out) const override;

private:
    ItemPickHandler m_onPick;
    BonusLock m_lock;
    bool m_pickWhenLocked = false;
};
