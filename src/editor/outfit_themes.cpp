/*
 * Holds a fixed table of colour sets and paints a design with one of them. A caller lists the
 * table or looks an entry up by name, then hands that entry to applyTheme, which returns a
 * recoloured copy. The table is constant and lives as long as the program, so the spans and
 * pointers given out stay valid and nobody frees them.
 */
#include "editor/outfit_themes.h"

#include <array>

#include "core/item_codes.h"
#include "editor/armour_colours.h"
#include "platform/i18n.h"

namespace brastel::editor {
namespace {

constexpr Color rgb(int r, int g, int b) { return Color::rgb255(r, g, b); }

// Plates in the theme's metal or enamel, the second shade a step darker (or,
// on dark plates, lighter) so the joints read apart from the body; trim and
// ornament contrast with the plate, and the cloth is a deep shade that keeps
// the armour in front.
constexpr std::array kThemes = {
    OutfitTheme{"steel", N_("Steel"), rgb(176, 182, 192), rgb(136, 143, 154), rgb(64, 68, 78), rgb(228, 230, 236),
                rgb(44, 46, 56)},
    OutfitTheme{"gold", N_("Gold"), rgb(218, 174, 74), rgb(186, 140, 50), rgb(124, 30, 38), rgb(252, 232, 164),
                rgb(72, 22, 28)},
    OutfitTheme{"crimson", N_("Crimson"), rgb(156, 28, 38), rgb(116, 20, 28), rgb(214, 172, 80), rgb(244, 226, 176),
                rgb(42, 20, 24)},
    OutfitTheme{"forest", N_("Forest"), rgb(56, 104, 62), rgb(40, 78, 46), rgb(150, 106, 58), rgb(226, 200, 116),
                rgb(48, 38, 28)},
    OutfitTheme{"night", N_("Night"), rgb(36, 40, 60), rgb(54, 58, 84), rgb(156, 164, 186), rgb(124, 154, 244),
                rgb(20, 20, 32)},
    OutfitTheme{"ivory", N_("Ivory"), rgb(238, 230, 208), rgb(214, 202, 174), rgb(198, 158, 72), rgb(54, 90, 164),
                rgb(66, 76, 118)},
    OutfitTheme{"bronze", N_("Bronze"), rgb(174, 112, 58), rgb(142, 88, 44), rgb(72, 46, 26), rgb(90, 172, 152),
                rgb(60, 40, 28)},
    OutfitTheme{"frost", N_("Frost"), rgb(200, 224, 242), rgb(162, 198, 226), rgb(244, 249, 255), rgb(50, 106, 180),
                rgb(36, 60, 98)},
    OutfitTheme{"royal", N_("Royal"), rgb(42, 64, 154), rgb(32, 48, 120), rgb(224, 180, 74), rgb(246, 242, 232),
                rgb(98, 24, 42)},
    OutfitTheme{"ember", N_("Ember"), rgb(56, 50, 50), rgb(78, 68, 66), rgb(222, 98, 32), rgb(255, 198, 72),
                rgb(40, 24, 20)},
};

} // namespace

std::span<const OutfitTheme> outfitThemes() { return kThemes; }

// The match is exact and case-sensitive, so "Steel" finds nothing while "steel" does.
const OutfitTheme* findOutfitTheme(std::string_view name) {
    for (const OutfitTheme& t : kThemes)
        if (t.name == name) return &t;
    return nullptr;
}

// Both sides of each pair are listed, so left and right match. Down an arm the shades alternate:
// shoulder second, upper arm first, elbow second, forearm first.
bool wearsSecondShade(int code) {
    return code == ItemType::shoulderL || code == ItemType::shoulderR || code == ItemType::elbowL ||
           code == ItemType::elbowR || code == ItemType::body2;
}

DesignSnapshot applyTheme(const DesignSnapshot& design, const OutfitTheme& theme) {
    DesignSnapshot d = design;
    // The armour codes run without gaps from body1 to bringR and index the array directly.
    for (int code = ItemType::body1; code <= ItemType::bringR; ++code)
        paintArmour(d.armor[size_t(code)],
                    {wearsSecondShade(code) ? theme.plate2 : theme.plate, theme.trim, theme.ornament});
    // Layers are indexed from inn1, unlike armour. Only the two garments are named here, so the
    // hair layers keep their colour.
    for (int code : {ItemType::inn1, ItemType::inn2}) d.layers[size_t(code - ItemType::inn1)].color = theme.cloth;
    return d;
}

} // namespace brastel::editor
