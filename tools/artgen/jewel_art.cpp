// Jewels: 201 decorations drawn white and light grey for tinting, sized by
// their default scale so that each reads well where it is first placed.
#include <cmath>

#include "compose.h"
#include "core/item_codes.h"
#include "core/item_sort.h"
#include "motifs.h"
#include "sprites.h"

namespace artgen {
namespace {

struct JewelLook {
    Motif motif;
    int variant;
    int size; // motif size in pixels at scale 1
};

JewelLook lookOf(int index, float dScale) {
    // Kinds by default scale: small studs and gems, mid-size stars and
    // flowers, large crests and chains, and the biggest wings and laurels.
    static constexpr Motif kSmall[] = {Motif::Gem,     Motif::Stud,  Motif::Heart,  Motif::Star,   Motif::Rune,
                                       Motif::Diamond, Motif::Pyramid, Motif::Drop, Motif::Flower, Motif::Cross,
                                       Motif::Crescent, Motif::Snowflake};
    static constexpr Motif kMid[] = {Motif::Star,  Motif::Flower, Motif::Crest, Motif::Sun,  Motif::Fleur,
                                     Motif::Leaf,  Motif::Crown,  Motif::Spiral, Motif::Bolt, Motif::Skull};
    static constexpr Motif kLarge[] = {Motif::Cross, Motif::Crest, Motif::Chain, Motif::Feather, Motif::Gem,  Motif::Fleur,
                                       Motif::Sun,   Motif::Laurel, Motif::Wings, Motif::Crown,  Motif::Rune, Motif::Leaf};
    static constexpr Motif kHuge[] = {Motif::Wings, Motif::Laurel, Motif::Feather, Motif::Crest, Motif::Sun, Motif::Chain};
    const int spread = index * 5 + index / 7;
    if (dScale <= 0.55f) return {kSmall[spread % 12], index, 136};
    if (dScale < 0.95f) return {kMid[spread % 10], index, 160};
    if (dScale < 1.35f) return {kLarge[spread % 12], index, 176};
    return {kHuge[spread % 6], index, 216};
}

Surface drawJewel(int index, float dScale) {
    const JewelLook look = lookOf(index, dScale);
    // Drawn with room to spare (some motifs reach past their nominal size),
    // then cut to the visible part around the centre.
    const int room = look.size * 3 / 2;
    Surface s(room, room);
    {
        Pen cr(s);
        figureFrame(cr, room, room);
        drawMotif(cr, look.motif, 0, 0, look.size, look.variant);
    }
    return cropAroundCentre(s);
}

Surface jewelThumb(int index, float dScale) {
    // Each thumbnail in a gem colour of its own, so the strip reads at a glance.
    static const Rgb kColours[] = {Rgb::of255(230, 70, 80),  Rgb::of255(80, 140, 240), Rgb::of255(70, 200, 120),
                                   Rgb::of255(240, 200, 70), Rgb::of255(180, 110, 230), Rgb::of255(80, 210, 220),
                                   Rgb::of255(245, 150, 60), Rgb::of255(230, 230, 240)};
    const Rgb c = kColours[index % 8];
    Surface pic = tinted(drawJewel(index, dScale), c.r, c.g, c.b);
    return fitThumb(pic, 1.2);
}

} // namespace

void addJewelSprites(std::vector<Sprite>& out) {
    int index = 0;
    for (const itemSortStr& e : util_ItemSort::tableFor(ItemType::jewel)) {
        const float sc = e.dScale;
        const int i = index++;
        out.push_back({util_ItemSort::jewelPath(e.itemID), [i, sc] { return drawJewel(i, sc); }});
        out.push_back({util_ItemSort::thumbnailPath(ItemType::jewel, e.itemID), [i, sc] { return jewelThumb(i, sc); }});
    }
}

} // namespace artgen
