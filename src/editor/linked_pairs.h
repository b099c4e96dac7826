// Left and right linked: which armour slots form a pair, and the mirror
// image of one side that its partner takes while the pair is linked. Pure
// over the live design, so tests need no scene.
#pragma once

#include <cstdint>
#include <set>

#include "core/item_info.h"

namespace brastel::editor {

// The other side of a paired slot (shoulder 3 <-> 4, upper arm 5 <-> 6,
// elbow 7 <-> 8, forearm 9 <-> 10, held item 13 <-> 14); 0 for every other code.
int32_t partnerOf(int32_t code);

// `side` as its partner wears it: the same part, colours, sizes and height,
// the position across the figure's centre line (x = 0) and the angle turned
// the other way. The right-hand slot draws the left-hand artwork mirrored,
// so this is the exact mirror image on screen.
ArmorSlot mirrored(const ArmorSlot& side);

// The partner of `code` becomes the mirror image of `code` in the live
// design. Returns false (nothing changed) for a slot without a partner.
bool mirrorToPartner(int32_t code);

// Which pairs are linked, each known by its left-hand code. Off for every
// pair until linked.
class LinkedPairs {
public:
    bool linked(int32_t code) const;
    // Links or unlinks the pair of `code` (either side); no change for a
    // slot without a partner.
    void setLinked(int32_t code, bool on);

private:
    std::set<int32_t> m_leftCodes;
};

} // namespace brastel::editor
