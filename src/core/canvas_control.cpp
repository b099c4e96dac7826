/*
 * Chooses height matching for wide screens and can print the screen size.
 */
#include "core/canvas_control.h"

#include <string>

namespace brastel {

bool CanvasControl::isWide(ui::IntSize screen) {
    if (screen.h <= 0) return false;
    // Strictly greater: 1080 x 1920 gives exactly 0.5625 and is not wide.
    return static_cast<double>(screen.w) / static_cast<double>(screen.h) > kTallestWide;
}

void CanvasControl::apply(ui::CanvasScaler& scaler, ui::IntSize screen, ui::TextView* debugText) {
    const bool wide = isWide(screen);
    if (wide) scaler.match = 1;
    if (debugText)
        debugText->setText(std::to_string(screen.w) + " : " + std::to_string(screen.h) + (wide ? " ipad" : ""));
}

} // namespace brastel
