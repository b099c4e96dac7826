// Colours written as web-style hex text: "#RRGGBB", as the picker's hex
// field shows them and the recent-colour list keeps them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"

namespace brastel::ui {

// "#RRGGBB", "RRGGBB", "#RGB" or "RGB", in either case, with spaces around
// allowed (a pasted line); alpha 1. Anything else, the empty text included,
// is nullopt.
std::optional<Rgba> parseHexColor(std::string_view text);

// "#RRGGBB" in upper case; each channel rounded to the nearest of 0..255
// after clamping to 0..1.
std::string formatHexColor(Rgba colour);

} // namespace brastel::ui
