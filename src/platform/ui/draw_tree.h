// The walk that draws a view tree through a RenderBackend, and the mapping of
// the reference canvas onto the screen.
#pragma once

#include "platform/ui/render_backend.h"
#include "platform/ui/view.h"

namespace brastel::ui {

// The reference canvas every layout is made for: 1080 × 1920 units, origin
// at the centre, y up.
inline constexpr Vec2 kReferenceCanvas{1080, 1920};

// How the canvas is scaled onto a screen of `screen` pixels. `match` blends
// between fitting the reference width (0) and the reference height (1), on a
// logarithmic scale so 0.5 is the geometric mean of the two fits.
struct CanvasScaler {
    Vec2 reference = kReferenceCanvas;
    float match = 0;

    float scaleFor(IntSize screen) const;
    // Canvas units to screen pixels (y down, canvas centre at screen centre).
    Affine2 canvasToScreen(IntSize screen) const;
    // Screen pixels to canvas units.
    Vec2 screenToCanvas(IntSize screen, Vec2 pixel) const { return canvasToScreen(screen).inverse().apply(pixel); }
    // The part of the canvas the screen shows, in canvas units.
    Vec2 visibleCanvas(IntSize screen) const;
};

// Draws `root` and its shown descendants in order (later siblings on top).
void drawTree(const View& root, RenderBackend& backend, const Affine2& canvasToTarget);

} // namespace brastel::ui
