// One catalogue cell of a thumbnail strip: the part's thumbnail (mirrored for
// right-hand slots), drawn from its colour layers in the colours the slot
// holds now, the selection frame and, while the part is still locked behind
// the login bonus, the bonus mark in place of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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

// One layer of a part's thumbnail (util_ItemSort::thumbnailLayerPath) and
// where its colour comes from: a colour button of the slot (1 … 4, tinted as
// the figure tints the part's layer), the skin colour, or none (the layer is
// drawn as painted, like the pale body under a garment).
struct ThumbLayer {
    enum class From { Painted, Button, Skin };
    int file = 0;
    From from = From::Painted;
    int button = 0;
};

// The layers of the thumbnail of part `itemID` of slot `itemType`, bottom
// first; empty where the thumbnail is one picture (the empty part, jewels,
// pictures outside the catalogue).
std::vector<ThumbLayer> thumbLayers(int32_t itemType, int32_t itemID, int32_t colorType);

// The colour of colour button `button` (1 … 4) of the slot a strip shows.
using SlotColours = std::function<brastel::ui::Rgba(int button)>;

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
    // Tints the thumbnail's layers with the slot's colours and the skin.
    void showColours(const SlotColours& buttons, brastel::ui::Rgba skin);
    // The thumbnail's layer views, bottom first; empty while the cell shows
    // its thumbnail as one picture.
    const std::vector<brastel::ui::ImageView*>& layerViews() const { return m_layerViews; }

    bool acceptsPointer() const override { return true; }
    void onTap(const brastel::ui::PointerEvent& e) override;
    void describe(nlohmann::json& out) const override;

private:
    void buildLayers();

    std::vector<ThumbLayer> m_layers;
    std::vector<brastel::ui::ImageView*> m_layerViews;
    ItemPickHandler m_onPick;
    BonusLock m_lock;
    bool m_pickWhenLocked = false;
};

struct Color;

// Shows every cell of a strip in its slot's colours now: colour button k in
// the colour `colourOf(k)` finds (white where the slot has none), the skin
// in the live design's.
void showStripColours(const std::vector<pref_selectItemPanel*>& cells,
                      const std::function<const Color*(int button)>& colourOf);
