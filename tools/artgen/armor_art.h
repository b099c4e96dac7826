// Armour parts of the slots 1-14: every identifier of every table as its
// plate, trim and ornament sub-images, centred on the slot's pivot, and the
// coloured thumbnails of the editor's strip.
#pragma once

#include <cstdint>

#include "paint.h"

namespace artgen {

// Sub-image k (1 plate, 2 trim, 3 ornament) of a part, for the left-hand slot
// of a pair (the right-hand view mirrors it). The empty part 0 is transparent.
Surface drawArmorPart(int code, int32_t id, int subImage);

// The part shown for a slot in the fully armoured preview.
int32_t previewPart(int code);

} // namespace artgen
