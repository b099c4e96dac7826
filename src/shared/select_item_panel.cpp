/*
 * Implements the item cell of a selection strip: it binds an item's data, draws its thumbnail from
 * tinted layers and turns a tap into a pick. Both setup calls end in setInfoSub, which fills the
 * item fields before buildLayers reads them. New layers start untinted, so showColours has to run
 * after each setup. One frame image serves as selection mark and as lock mark, and m_isBonusblock
 * tells which of the two it is showing.
 */
#include "shared/select_item_panel.h"

#include <string>

#include <nlohmann/json.hpp>

#include "core/color_rgba.h"
#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/ui_sprites.h"
#include "platform/util.h"
#include "shared/util_login_bonus.h"

namespace ui = brastel::ui;

pref_selectItemPanel::pref_selectItemPanel() : View("cell") {
    setSize(kCellSide, kCellSide);
    auto* back = emplace<ui::ImageView>("m_back", brastel::ui_sprites::kCellBack, ui::Rgba{0.93f, 0.91f, 0.96f, 1});
    back->setSize(kCellSide, kCellSide);
    m_itemImg = emplace<ui::ImageView>("m_itemImg");
    m_itemImg->setSize(kCellSide - 20, kCellSide - 20);
    m_itemTransform = m_itemImg;
    // Added last so that the frame is drawn over the picture.
    m_wakuImg = emplace<ui::ImageView>("m_wakuImg", "rectselect");
    m_wakuImg->setSize(kCellSide, kCellSide);
    m_wakuImg->hide();
}

void pref_selectItemPanel::setInfo(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType,
                                   ItemPickHandler onPick, BonusLock lock) {
    m_onPick = std::move(onPick);
    m_lock = std::move(lock);
    m_pickWhenLocked = false;
    setInfoSub(in_itemSortStr, index, itemType);
}

void pref_selectItemPanel::setInfo2(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType,
                                    ItemPickHandler onPick, BonusLock lock) {
    m_onPick = std::move(onPick);
    m_lock = std::move(lock);
    // The lock mark still appears on a locked cell, but its taps go to onPick instead of
    // onLockedTap.
    m_pickWhenLocked = true;
    setInfoSub(in_itemSortStr, index, itemType);
}

void pref_selectItemPanel::setInfoSub(const itemSortStr& in_itemSortStr, int32_t index, int32_t itemType) {
    m_itemID = in_itemSortStr.itemID;
    m_itemType = itemType;
    m_itemColortype = in_itemSortStr.ctype;
    m_defaultscale = in_itemSortStr.dScale;
    m_itemIndex = index;
    m_isBonusblock = in_itemSortStr.isBonusItem;
    setName("item_" + std::to_string(m_itemID));
    m_itemImg->setSprite(util_ItemSort::thumbnailPath(itemType, m_itemID));
    buildLayers();
    // The half turn about y mirrors the picture left to right; the layers are children of
    // m_itemImg and turn with it.
    if (ItemType::isRightHand(itemType)) m_itemTransform->setRotation(0, 180, 0);
    // A bonus item stays locked while the login count is below its grant step: with step 3, a
    // count of 2 locks it and 3 clears the flag. Without a grantStep function the step is 0.
    if (m_isBonusblock > 0) {
        const int32_t step = m_lock.grantStep ? m_lock.grantStep(itemType, m_itemID) : 0;
        if (util_loginBonus::g_loginBonus_cnt < step) {
            m_wakuImg->setSprite("iconbonus");
            m_wakuImg->show();
        } else {
            m_isBonusblock = 0;
        }
    }
}

// The list runs from the bottom layer to the top one. Armor with colorType 2 gives files 1 and 2,
// tinted by buttons 1 and 2. An empty list means the cell shows its one-picture thumbnail.
std::vector<ThumbLayer> thumbLayers(int32_t itemType, int32_t itemID, int32_t colorType) {
    using From = ThumbLayer::From;
    std::vector<ThumbLayer> out;
    if (ItemType::isArmor(itemType)) {
        if (itemID == 0) return out; // the empty part's "none" mark
        for (int k = 1; k <= colorType; ++k) out.push_back({k, From::Button, k});
    } else if (itemType == ItemType::hair2) {
        // Back hair lies behind the body.
        out = {{1, From::Button, 1}, {2, From::Painted, 0}};
    } else if (ItemType::isLayer(itemType)) {
        out = {{0, From::Painted, 0}, {1, From::Button, 1}};
    } else if (itemType == ItemType::mouth) {
        // The mouth's first two layers take the lip colours crossed, as the
        // figure and the face close-up draw them.
        out = {{0, From::Skin, 0}, {1, From::Button, 2}, {2, From::Button, 1}, {3, From::Button, 3}};
    } else if (itemType == ItemType::eye) {
        out = {{0, From::Skin, 0}};
        for (int k = 1; k <= 4; ++k) out.push_back({k, From::Button, k});
    } else if (itemType == ItemType::eyeB) {
        out = {{0, From::Skin, 0}, {1, From::Button, 1}};
    }
    return out;
}

void pref_selectItemPanel::buildLayers() {
    // The old layers stay in the tree until the pending destroys are applied; clearing the list
    // keeps showColours from touching them after that.
    for (ui::ImageView* v : m_layerViews) v->destroyLater();
    m_layerViews.clear();
    // An earlier build may have left the thumbnail at alpha 0, and it must show again if this
    // build ends without layers.
    m_itemImg->setTint({1, 1, 1, 1});
    m_layers = thumbLayers(m_itemType, m_itemID, m_itemColortype);
    for (const ThumbLayer& l : m_layers) {
        auto* v = m_itemImg->emplace<ui::ImageView>("m_itemLayer" + std::to_string(l.file),
                                                    util_ItemSort::thumbnailLayerPath(m_itemType, m_itemID, l.file));
        v->setSize(m_itemImg->size().x, m_itemImg->size().y);
        m_layerViews.push_back(v);
        // One missing layer drops them all, and both lists are emptied because showColours pairs
        // them by index.
        if (!v->hasArtwork()) {
            // An asset folder without the layers: the painted thumbnail.
            for (ui::ImageView* made : m_layerViews) made->destroyLater();
            m_layerViews.clear();
            m_layers.clear();
            return;
        }
    }
    // The layers draw the part; the one-picture thumbnail under them (its
    // colours are the artwork's, not the slot's) is kept but not drawn.
    if (!m_layerViews.empty()) m_itemImg->setTint({1, 1, 1, 0});
}

void pref_selectItemPanel::showColours(const SlotColours& buttons, ui::Rgba skin) {
    for (size_t i = 0; i < m_layerViews.size(); ++i) {
        const ThumbLayer& l = m_layers[i];
        ui::Rgba tint{1, 1, 1, 1};
        // Painted layers, and button layers when no colour function is given, stay white, which
        // leaves the artwork's own colours unchanged.
        if (l.from == ThumbLayer::From::Button && buttons) tint = buttons(l.button);
        if (l.from == ThumbLayer::From::Skin) tint = skin;
        // Whatever alpha the slot or skin colour carries, the thumbnail layer is drawn opaque.
        tint.a = 1;
        m_layerViews[i]->setTint(tint);
    }
}

void showStripColours(const std::vector<pref_selectItemPanel*>& cells,
                      const std::function<const Color*(int button)>& colourOf) {
    // A button without a colour (null) tints white. The reference capture holds because the
    // function is used only during this call.
    const SlotColours buttons = [&colourOf](int k) {
        const Color* c = colourOf(k);
        return c ? brastel::toRgba(*c) : ui::Rgba{1, 1, 1, 1};
    };
    const ui::Rgba skin = brastel::toRgba(util_ItemInfo::face(ItemType::skin).Color1);
    for (pref_selectItemPanel* c : cells) c->showColours(buttons, skin);
}

void pref_selectItemPanel::onBtnPush() {
    const ItemPick pick{m_itemID, m_itemType, m_itemColortype, m_defaultscale};
    // Tested before the lock, so cells set up by setInfo2 report the pick whether locked or not.
    if (m_pickWhenLocked) {
        if (m_onPick) m_onPick(pick);
        return;
    }
    if (m_isBonusblock > 0) {
        if (m_lock.onLockedTap) m_lock.onLockedTap();
        return;
    }
    if (m_onPick) m_onPick(pick);
    util::showAppXLog("zzzzzzzzzzzzzzzzz onBtnPush  m_itemID" + std::to_string(m_itemID));
}

void pref_selectItemPanel::setSelect(bool select) {
    // On a locked cell the frame is the lock mark, which a selection change must not hide.
    if (m_isBonusblock > 0) return;
    m_wakuImg->setVisible(select);
}

// Puts the selection sprite back, so the next setSelect(true) shows the right mark, and clears the
// flag so that taps pick the item.
void pref_selectItemPanel::offLock2() {
    m_wakuImg->setSprite("rectselect");
    m_wakuImg->hide();
    m_isBonusblock = 0;
}

void pref_selectItemPanel::onTap(const ui::PointerEvent& /*e*/) { onBtnPush(); }

void pref_selectItemPanel::describe(nlohmann::json& out) const {
    out["itemID"] = m_itemID;
    out["itemType"] = m_itemType;
    // A visible frame alone could be the lock mark, so the flag must be 0 as well.
    out["selected"] = m_wakuImg->isVisible() && m_isBonusblock == 0;
    out["bonus"] = m_isBonusblock;
}
