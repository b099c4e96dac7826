// Interface pictures drawn in their own files: the button icons and the
// scenery (title backdrop, logo, background patterns).
#pragma once

#include <string>

#include "core/ui_sprites.h"
#include "paint.h"

namespace artgen {

// A 128 x 128 icon for an interface name: white on transparent, or the
// name's initials in a ring when it has no drawing of its own; the app icon
// is in full colour.
Surface drawIcon(const std::string& path);

Surface drawTitleBack(); // 1080 x 1920, full colour
Surface drawTitleLogo(); // 900 x 300, full colour

// Background pattern n (1 … kBackCount) of the background panel.
inline constexpr int kBackCount = brastel::ui_sprites::kBackPatternCount;
Surface drawBack(int n);
// The transparency backdrop: a light grey checkerboard, as image editors show
// an empty background.
Surface drawToumei();
Surface drawChecker();

} // namespace artgen
