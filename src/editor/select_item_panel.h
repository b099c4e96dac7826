// One catalogue cell of a thumbnail strip: the part's thumbnail (mirrored for
// right-hand slots), the selection frame and, while the part is still locked
// behind the login bonus, the bonus mark in place of the frame.
#pragma once

#include <cstdint>
#include <functional>

#include "core/item_sort.h"
#include "platform/ui/image_view.h"

class obj_selectPanel;
class go_Face;

class pref_selectItemPanel : public brastel::ui::View {
public:
    static constexpr float kCellSide = 156;

    pref_selectItemPanel();
    const char* typeName() const override { return "ItemCell"; }

    brastel::ui::ImageView* m_itemImg = nullptr;
    brastel::ui::View* m_itemTransform = nullptr; // same view as m_itemImg: its transform
    brastel::ui::ImageView* m_wakuImg = nullptr;
    obj_selectPanel* m_obj_selectPanel = nullptr;
    go_Face* m_go_Face = nullptr;
    int32_t m_itemType = 0;
    int32_t m_itemID = 0;
    int32_t m_itemColortype = 1;
    float m_defaultscale = 1;
    int32_t m_itemIndex = 0;
    int32_t m_isBonusblock = 0;

    void setInfo(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType, obj_selectPanel* in_obj_selectPanel);
    void setInfo2(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType, go_Face* in_go_Face);
    void setInfoSub(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType);
    void onBtnPush();
    void setSelect(bool select);
    void offLock2();

    // The login bonus's hooks into the cell: the step at which a part is
    // granted (bonusItemChk) and the panel a locked cell opens. Unset, no
    // cell is locked.
    static inline std::function<int32_t(int32_t itemType, int32_t itemID)> s_bonusItemChk;
    static inline std::function<void()> s_openLoginBonusPanel;
    // The face editor's pick, for cells that belong to it.
    static inline std::function<void(go_Face*, int32_t itemID, int32_t itemType, int32_t colortype, float scale)>
        s_faceDoSelect;

    bool acceptsPointer() const override { return true; }
    void onTap(const brastel::ui::PointerEvent& e) override;
    void describe(nlohmann::json& out) const override;
};
