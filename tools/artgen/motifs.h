// Small emblems shared by armour ornaments and jewels: crosses, stars,
// fleurs, gems, wings, runes… each drawn light grey with shading so a tint
// colours it, centred on a point.
#pragma once

#include "paint.h"

namespace artgen {

enum class Motif {
    Cross,
    Star,
    Sun,
    Fleur,
    Gem,
    Crest,
    Wings,
    Rune,
    Heart,
    Flower,
    Crescent,
    Diamond,
    Stud,
    Pyramid,
    Drop,
    Leaf,
    Feather,
    Chain,
    Crown,
    Snowflake,
    Bolt,
    Spiral,
    Skull,
    Laurel,
    Count
};

// Draws the motif of overall size `size` (about its height) centred at
// (x, y) in the current user space. `variant` picks details (points of a
// star, the glyph of a rune, the cut of a gem).
void drawMotif(cairo_t* cr, Motif m, double x, double y, double size, int variant = 0, double rotation = 0);

} // namespace artgen
