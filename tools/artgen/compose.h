// Putting finished sprites together: tinted layers placed on a canvas, and
// the square thumbnail cut from a composed picture.
#pragma once

#include <vector>

#include "paint.h"

namespace artgen {

struct Rgb {
    double r, g, b;
    static Rgb of255(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
};

// The bounding box of the visible pixels (alpha above a small threshold);
// false when the picture is empty.
bool visibleBox(const Surface& s, int& x0, int& y0, int& x1, int& y1);

// The smallest picture with the same centre that still holds every pixel
// that is not fully transparent (plus `margin`), so a sprite centred on its
// pivot keeps its pivot but carries no empty border. Sizes stay even.
Surface cropAroundCentre(const Surface& picture, int margin = 4);

// A kThumbSize square showing the visible part of `picture`, scaled to fit
// with a margin, never enlarged beyond `maxZoom`.
Surface fitThumb(const Surface& picture, double maxZoom = 1.0);

// One picture of a stack of same-sized pictures drawn one over another,
// fitted as fitThumb fits the whole stack, so the thumbnails of the layers
// line up when drawn together.
Surface fitThumbLayer(const std::vector<Surface>& stack, size_t which, double maxZoom = 1.0);

// Paints `sprite` tinted by `tint` onto `cr` (already in figure units, y up) so
// that the sprite's centre pixel sits at (x, y), scaled by (sx, sy); a negative
// sx mirrors about the sprite's own vertical axis, as the right-hand views do.
void placeSprite(cairo_t* cr, const Surface& sprite, Rgb tint, double x, double y, double sx = 1, double sy = 1,
                 double rotateDeg = 0);

// Paints a layer image whose centre sits at (cx, cy) in figure units.
inline void placeLayer(cairo_t* cr, const Surface& sprite, Rgb tint, double cx, double cy) {
    placeSprite(cr, sprite, tint, cx, cy);
}

} // namespace artgen
