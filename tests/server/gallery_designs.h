// Designs for the gallery's tests: the default figure dressed in parts
// picked from the catalogue by number, in colours from a small palette, so
// that every design differs and looks like one a user would make.
#pragma once

#include <array>

#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "storage/design_record.h"

namespace brastel::testing {

inline saveItemInfo sampleDesign(int n, int jewels = 0) {
    static constexpr std::array<Color, 8> kPalette = {{{0.16f, 0.17f, 0.22f, 1}, {0.80f, 0.66f, 0.22f, 1},
                                                       {0.62f, 0.12f, 0.16f, 1}, {0.18f, 0.32f, 0.62f, 1},
                                                       {0.78f, 0.80f, 0.86f, 1}, {0.20f, 0.48f, 0.30f, 1},
                                                       {0.48f, 0.26f, 0.60f, 1}, {0.90f, 0.52f, 0.20f, 1}}};
    auto colour = [](int k) { return kPalette[size_t(k) % kPalette.size()]; };
    util_ItemInfo::resetData();
    for (int code : ItemType::kArmorDrawOrder) {
        const auto table = util_ItemSort::tableFor(code);
        if (table.empty()) continue;
        // Pairs wear the same part on both sides.
        const int side = ItemType::isPaired(code) ? (code - 1) / 2 : code;
        const itemSortStr& part = table[size_t(n * 7 + side * 3) % table.size()];
        ArmorSlot& slot = util_ItemInfo::armor(code);
        slot.ID = part.itemID;
        slot.colorType = part.ctype;
        slot.Color1 = colour(n);
        slot.Color2 = colour(n + 3);
        slot.Color3 = colour(n + 1);
    }
    for (int code : {202, 203}) {
        const auto table = util_ItemSort::tableFor(code);
        if (!table.empty()) util_ItemInfo::layer(code).ImgID = table[size_t(n) % table.size()].itemID;
        util_ItemInfo::layer(code).color = colour(n + 5);
    }
    const auto gems = util_ItemSort::tableFor(100);
    util_ItemInfo::g_listJewel.clear();
    for (int j = 0; j < jewels && !gems.empty(); ++j) {
        structJewel gem;
        gem.itemID = gems[size_t(n + j * 5) % gems.size()].itemID;
        gem.pos = {float(-300 + 120 * (j % 6)), float(200 - 140 * (j / 6))};
        gem.scale = 0.8f;
        gem.itemColor1 = colour(n + j + 2);
        gem.itemAddID = j + 1;
        util_ItemInfo::g_listJewel.push_back(gem);
    }
    saveItemInfo record = recordFromLiveDesign();
    util_ItemInfo::resetData();
    util_ItemInfo::g_listJewel.clear();
    return record;
}

} // namespace brastel::testing
