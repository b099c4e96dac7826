/*
 * Measures the drawn part of a picture by scanning its alpha, then uses that box to crop sprites
 * or to scale them into square thumbnails. Both thumbnail functions end in the same fitting step
 * and differ only in whose box they hand it: the picture's own, or that of the whole stack merged.
 * Sprites are placed separately, by tinting a copy and painting it through a chain of transforms
 * whose order matters.
 */
#include "compose.h"

#include <algorithm>
#include <cmath>

#include "sprites.h"

namespace artgen {

bool visibleBox(const Surface& s, int& x0, int& y0, int& x1, int& y1) {
    cairo_surface_flush(s.get());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    // An inverted box to start with, so the first hit sets all four edges. The edges are
    // inclusive, and on an empty picture they stay inverted, so test the result before using them.
    x0 = s.width();
    y0 = s.height();
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < s.height(); ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < s.width(); ++x) {
            if ((row[x] >> 24) > 8) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    return x1 >= 0;
}

Surface cropAroundCentre(const Surface& picture, int margin) {
    cairo_surface_flush(picture.get());
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    const int w = picture.width(), h = picture.height();
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // Any alpha above zero counts here, unlike in visibleBox, so faint soft edges are not
            // cut off.
            if (row[x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) return Surface(4, 4);
    // Half sizes measured from the centre, which sits at (w / 2, h / 2).
    const int halfW = std::min(w / 2, std::max(w / 2 - x0, x1 + 1 - w / 2) + margin);
    // The larger side wins, which keeps the centre fixed. With h = 240 and rows 30 to 199 in use,
    // max(90, 80) + 4 gives 94, so the result is 188 high and source row 120 lands on row 94.
    const int halfH = std::min(h / 2, std::max(h / 2 - y0, y1 + 1 - h / 2) + margin);
    Surface out(2 * halfW, 2 * halfH);
    Pen cr(out);
    cairo_set_source_surface(cr, picture.get(), -(w / 2 - halfW), -(h / 2 - halfH));
    cairo_paint(cr);
    return out;
}

namespace {

// `picture` in a thumbnail, scaled and centred by the box (x0, y0)-(x1, y1).
Surface fitByBox(const Surface& picture, int x0, int y0, int x1, int y1, double maxZoom) {
    Surface out(kThumbSize, kThumbSize);
    const double w = x1 - x0 + 1, h = y1 - y0 + 1;
    const double room = kThumbSize * 0.86;
    // The tighter direction decides, so proportions are kept; 0.86 leaves about 7% free on either
    // side.
    const double zoom = std::min({room / w, room / h, maxZoom});
    Pen cr(out);
    cairo_translate(cr, kThumbSize / 2.0, kThumbSize / 2.0);
    cairo_scale(cr, zoom, zoom);
    // Cairo applies the last transform first: the box centre moves to the origin, is scaled there,
    // then goes to the middle of the thumbnail.
    cairo_translate(cr, -(x0 + w / 2.0), -(y0 + h / 2.0));
    cairo_set_source_surface(cr, picture.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    return out;
}

} // namespace

Surface fitThumb(const Surface& picture, double maxZoom) {
    int x0, y0, x1, y1;
    if (!visibleBox(picture, x0, y0, x1, y1)) return Surface(kThumbSize, kThumbSize);
    return fitByBox(picture, x0, y0, x1, y1, maxZoom);
}

Surface fitThumbLayer(const std::vector<Surface>& stack, size_t which, double maxZoom) {
    // Must come before stack.front(), which needs a non-empty stack.
    if (stack.empty() || which >= stack.size()) return Surface(kThumbSize, kThumbSize);
    Surface whole(stack.front().width(), stack.front().height());
    {
        Pen cr(whole);
        for (const Surface& s : stack) {
            cairo_set_source_surface(cr, s.get(), 0, 0);
            cairo_paint(cr);
        }
    }
    int x0, y0, x1, y1;
    if (!visibleBox(whole, x0, y0, x1, y1)) return Surface(kThumbSize, kThumbSize);
    return fitByBox(stack[which], x0, y0, x1, y1, maxZoom);
}

void placeSprite(cairo_t* cr, const Surface& sprite, Rgb tint, double x, double y, double sx, double sy,
                 double rotateDeg) {
    Surface t = tinted(sprite, tint.r, tint.g, tint.b);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Rotation is set before the scale, so sx and sy stretch along the sprite's own axes, even
    // when it is turned.
    cairo_rotate(cr, rotateDeg * M_PI / 180.0);
    cairo_scale(cr, sx, sy);
    // Back to image orientation (y down) around the sprite's centre pixel.
    cairo_scale(cr, 1, -1);
    cairo_translate(cr, -sprite.width() / 2.0, -sprite.height() / 2.0);
    cairo_set_source_surface(cr, t.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace artgen
