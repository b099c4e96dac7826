// The live design's colours (Color, four floats) as the view toolkit's tints
// (ui::Rgba) and back; both are plain 0..1 channels, so nothing is lost.
#pragma once

#include "core/item_info.h"
#include "platform/ui/geometry.h"

namespace brastel {

inline ui::Rgba toRgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline Color fromRgba(const ui::Rgba& c) { return {c.r, c.g, c.b, c.a}; }

} // namespace brastel
