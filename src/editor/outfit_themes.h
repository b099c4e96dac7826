// Outfit themes: named sets of armour colours that recolour the whole knight
// at once. Pure over a design snapshot, so the main scene can apply one as a
// single undo step and tests can check it without a scene.
#pragma once

#include <span>
#include <string_view>

#include "core/item_info.h"

namespace brastel::editor {

struct OutfitTheme {
    std::string_view name;  // lower case, for view names: "theme_<name>"
    std::string_view label; // what the panel shows
    Color plate;
    Color plate2;   // the second shade, on the shoulders, elbows and waist
    Color trim;     // the trim bands
    Color ornament; // rivets, emblems, filigree
    Color cloth;    // the inner garments under the armour
};

// Every theme, in the order the panel shows them.
std::span<const OutfitTheme> outfitThemes();
// The theme of that name, or nullptr.
const OutfitTheme* findOutfitTheme(std::string_view name);

// Whether the slot's plate takes the theme's second shade.
bool wearsSecondShade(int code);

// `design` with every armour slot (1..14, empty ones too, so a part picked
// later wears the theme) given the theme's plate, trim and ornament, and the
// inner garments its cloth. Parts, sizes, positions, jewels, the hair and the
// face stay as they are.
DesignSnapshot applyTheme(const DesignSnapshot& design, const OutfitTheme& theme);

} // namespace brastel::editor
