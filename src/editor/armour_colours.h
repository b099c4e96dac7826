// What each of an armour slot's three colours tints: the artwork draws a part
// as up to three pictures, the plate, its trim bands and its ornament
// (rivets, emblem, filigree), and colour k of the slot tints picture k. A part
// with fewer pictures folds the later ones into its last, so its last colour
// tints them too.
#pragma once

#include "core/item_info.h"

namespace brastel::editor {

struct ArmourColours {
    Color plate, trim, ornament;
};

// Gives the slot the three colours by role, whatever its part's colour type:
// a part picked later keeps the slot's colours, so it wears them too.
inline void paintArmour(ArmorSlot& slot, const ArmourColours& c) {
    slot.Color1 = c.plate;
    slot.Color2 = c.trim;
    slot.Color3 = c.ornament;
}

} // namespace brastel::editor
