/*
 * Builds the full picture list by letting each drawing module append in turn.
 */
#include "sprites.h"

namespace artgen {

std::vector<Sprite> allSprites() {
    std::vector<Sprite> out;
    addBodySprites(out);
    addFaceSprites(out);
    addArmorSprites(out);
    addJewelSprites(out);
    addUiSprites(out);
    return out;
}

} // namespace artgen
