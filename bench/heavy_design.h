// The heaviest design the editor can make, for the benchmarks: every armour
// slot filled with a part of the most colours (colour type 3) and 60 jewels
// spread over the figure, each turned its own way.
#pragma once

#include "core/item_info.h"
#include "core/item_sort.h"
#include "figure/armor_panel.h"

namespace brastel::bench {

inline void fillDesign(obj_armorPanel& panel) {
    util_ItemInfo::resetData();
    for (int code : ItemType::kArmorDrawOrder) {
        const auto table = util_ItemSort::tableFor(code);
        const itemSortStr* best = &table[1];
        for (const itemSortStr& e : table) {
            if (e.ctype > best->ctype) best = &e;
        }
        ArmorSlot& s = util_ItemInfo::armor(code);
        s.ID = best->itemID;
        s.colorType = 3;
    }
    const auto jewels = util_ItemSort::tableFor(ItemType::jewel);
    for (int i = 0; i < util_ItemInfo::MAXItemCnt; ++i) {
        panel.addJewel(jewels[size_t(i)].itemID, 1, jewels[size_t(i)].dScale, Color::rgb255(200, 40, 60));
        util_ItemInfo::g_listJewel.back().pos = {-500.0f + float(i % 10) * 100, 700.0f - float(i / 10) * 260};
        util_ItemInfo::g_listJewel.back().rotate = float(i * 15 % 360);
    }
}

} // namespace brastel::bench
