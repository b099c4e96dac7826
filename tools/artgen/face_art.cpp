// Face parts: mouths, eyes and eyebrows, each centred on its pivot, and
// their thumbnails on a round patch of skin.
#include <cmath>

#include "body_art.h"
#include "compose.h"
#include "core/item_codes.h"
#include "core/item_sort.h"
#include "sprites.h"

namespace artgen {

// Face parts. Every canvas is centred on the part's pivot.
Surface drawMouth(int32_t id, int subImage) {
    // Builds one layer of the mouth per call: 1 is the inside with teeth, 2 the lips, and other
    // values give the gloss. The layers share the same measurements, so they line up when painted
    // over each other at one position.
    Surface s(160, 120);
    Pen cr(s);
    figureFrame(cr, 160, 120);
    const int v = id - 400000; // 0 open smile, 1 wide grin, 2 closed lips
    const double w = v == 1 ? 46 : 38;
    // Zero marks closed lips: layer 1 then stays blank, layer 2 gets no cut-out, and its groove is
    // drawn 3 wide instead of 1.5.
    const double open = v == 0 ? 12 : v == 1 ? 20 : 0;
    const double smile = v == 1 ? 10 : 6;
    auto opening = [&](cairo_t* c) {
        cairo_move_to(c, -w + 6, 2);
        // First the upper edge from left to right, then the lower edge back. Both start and end at
        // y = 2, so the corners of the mouth are sharp.
        cairo_curve_to(c, -w / 2, 2 - smile * 0.3, w / 2, 2 - smile * 0.3, w - 6, 2);
        cairo_curve_to(c, w / 2, -open - smile, -w / 2, -open - smile, -w + 6, 2);
        cairo_close_path(c);
    };
    if (subImage == 1) {
        // Teeth over a dark mouth inside (the tint is near white by default).
        if (open <= 0) return s;
        cairo_new_path(cr);
        opening(cr);
        cairo_set_source_rgb(cr, 0.28, 0.2, 0.2);
        // The path is kept so that the same outline can become the clip, which stops the teeth
        // from spilling over the lips.
        cairo_fill_preserve(cr);
        cairo_clip(cr);
        // The band is 10 high and drops with a wider mouth: from -9.4 to 0.6 for open 12, and from
        // -13 to -3 for open 20.
        cairo_rectangle(cr, -w, -4 - open * 0.45, 2 * w, 10);
        cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
        cairo_fill(cr);
        return s;
    }
    if (subImage == 2) {
        // Lips, with the opening cut out.
        auto lips = [&](cairo_t* c) {
            cairo_move_to(c, -w, 4);
            cairo_curve_to(c, -w / 2, 16, -12, 18, 0, 12);
            cairo_curve_to(c, 12, 18, w / 2, 16, w, 4);
            cairo_curve_to(c, w / 2, -open - smile - 18, -w / 2, -open - smile - 18, -w, 4);
            cairo_close_path(c);
            // The opening joins the lips as a second contour of the same path. Under the even-odd
            // rule the area inside both contours is left unpainted, whichever way each one runs.
            if (open > 0) opening(c);
            cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
        };
        fillCloth(cr, lips, 0, 20, 0, -open - 20, 1.5);
        groove(cr, [&](cairo_t* c) {
            cairo_move_to(c, -w + 4, 3);
            cairo_curve_to(c, -w / 2, 1 - smile * 0.3, w / 2, 1 - smile * 0.3, w - 4, 3);
        }, open > 0 ? 1.5 : 3, 0.6);
        return s;
    }
    // Gloss in the middle of the lower lip (between the opening's lower edge
    // and the lip's lower edge, both Bézier curves through their midpoints).
    const double lowerLipMid = -0.75 * (open + smile) - 6.75;
    cairo_new_path(cr);
    // For v 0, open + smile is 18, which puts the gloss at y = -20.25. At mid-mouth the opening's
    // lower edge is at -13 and the lip's lower edge at -26.
    ellipse(cr, -8, lowerLipMid, 10, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
    return s;
}

// Returns one of four layers meant to be stacked in order: the white, the ring, the iris, then the
// pupil with lashes. Each has its own tint, so the catch light is painted in layer 1 and cut out
// of the interior of the later ones, which keeps their tints off it.
Surface drawEye(int32_t id, int subImage) {
    // The left eye (outer corner to the left); the right one is its mirror.
    Surface s(140, 110);
    Pen cr(s);
    figureFrame(cr, 140, 110);
    const int v = id - 410000; // 0 almond, 1 round, 2 narrow and sharp, 3 large
    const double w = v == 3 ? 40 : v == 2 ? 38 : 34;
    const double hUp = v == 1 ? 24 : v == 2 ? 15 : v == 3 ? 27 : 19;
    const double hDn = v == 1 ? 20 : v == 2 ? 10 : v == 3 ? 22 : 14;
    const double tilt = v == 2 ? 7 : 2; // the outer corner sits a little higher
    const double ir = v == 3 ? 19 : v == 1 ? 17 : 15;
    const double ix = 2, iy = 0;
    // The light is 5 in radius and about 9.2 from the iris centre, so it reaches 14.2 and stays
    // inside even the smallest iris, which is 15.
    const XY hl{ix + 6, iy + 7};
    auto white = [&](cairo_t* c) {
        cairo_move_to(c, -w, tilt);
        cairo_curve_to(c, -w * 0.6, hUp + tilt * 0.6, w * 0.5, hUp + 2, w, 0);
        cairo_curve_to(c, w * 0.5, -hDn, -w * 0.6, -hDn + tilt * 0.5, -w, tilt);
        cairo_close_path(c);
    };
    auto hole = [&](cairo_t* c) {
        // The rectangle covers the whole canvas and the circle runs the opposite way, so under the
        // default winding rule they cancel to zero inside the circle. An ordinary cairo_arc here
        // would leave no hole.
        cairo_rectangle(c, -70, -55, 140, 110);
        // Without a new sub-path, a straight line would tie the rectangle's corner to the circle.
        cairo_new_sub_path(c);
        cairo_arc_negative(c, hl.x, hl.y, 5, 2 * M_PI, 0);
        cairo_close_path(c);
    };
    if (subImage == 1) {
        // White of the eye with a top-lid shadow, and the catch light that
        // shows through the holes of the layers above.
        cairo_new_path(cr);
        white(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, hUp, 0, -hDn);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.72, 0.72, 0.74);
        cairo_pattern_add_color_stop_rgb(p, 0.45, 0.98, 0.98, 0.98);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.9, 0.9);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_arc(cr, hl.x, hl.y, 5, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        return s;
    }
    cairo_new_path(cr);
    white(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    hole(cr);
    // Clips intersect, so drawing is now limited to the eye shape minus the catch light.
    cairo_clip(cr);
    if (subImage == 2) {
        // A soft ring around the iris.
        cairo_arc(cr, ix, iy, ir + 3, 0, 2 * M_PI);
        // This is a full disc of radius ir + 3. The iris layer covers its middle, leaving a rim 3
        // wide.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_fill(cr);
        return s;
    }
    if (subImage == 3) {
        cairo_pattern_t* p = cairo_pattern_create_radial(ix, iy, 2, ix, iy, ir);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.7, 0.7, 0.7);
        cairo_pattern_add_color_stop_rgb(p, 0.6, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.55, 0.55);
        cairo_arc(cr, ix, iy, ir, 0, 2 * M_PI);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // Twelve spokes, 30 degrees apart, run from 0.4 to 0.92 of the iris radius. They are
        // collected in one path and stroked together.
        for (int i = 0; i < 12; ++i) {
            double a = i * M_PI / 6;
            cairo_move_to(cr, ix + std::cos(a) * ir * 0.4, iy + std::sin(a) * ir * 0.4);
            cairo_line_to(cr, ix + std::cos(a) * ir * 0.92, iy + std::sin(a) * ir * 0.92);
        }
        cairo_set_source_rgba(cr, 0.4, 0.4, 0.4, 0.5);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        return s;
    }
    // Pupil, then the lash line along the upper lid (outside the white's clip).
    cairo_arc(cr, ix, iy, ir * 0.45, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    // The lashes lie above and beyond the eye shape, so the clip has to go before they are drawn.
    cairo_reset_clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, -w - 4, tilt + 2);
    // This follows the upper lid's curve with its control points raised by 2, so it must change
    // along with the one in white.
    cairo_curve_to(cr, -w * 0.6, hUp + tilt * 0.6 + 2, w * 0.5, hUp + 4, w + 2, 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, v == 3 ? 6 : 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // Outer lash flick and a fine lower lid.
    cairo_move_to(cr, -w - 3, tilt + 2);
    cairo_line_to(cr, -w - 12, tilt + 10);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_move_to(cr, -w * 0.7, -hDn * 0.7);
    cairo_curve_to(cr, -w * 0.3, -hDn - 1, w * 0.4, -hDn, w * 0.8, -hDn * 0.4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    return s;
}

// Unlike the other face pictures, the brow is not drawn around its pivot but well above it, so the
// empty lower half of the canvas is part of the placement.
Surface drawEyebrow(int32_t id) {
    Surface s(140, 160);
    Pen cr(s);
    figureFrame(cr, 140, 160);
    const int v = id - 420000; // 0 soft arch, 1 straight and thick, 2 high arch
    // The high arch has the tallest control point, at 48 + 14 + 4.8 = 66.8, which still fits the
    // 80 units above the centre.
    const double y = 42 + (v == 2 ? 6 : 0);
    const double thick = v == 1 ? 12 : 8;
    const double arch = v == 2 ? 14 : v == 1 ? 2 : 8;
    cairo_new_path(cr);
    cairo_move_to(cr, -44, y - 6);
    cairo_curve_to(cr, -24, y + arch + thick * 0.5, 10, y + arch + thick * 0.6, 34, y + thick * 0.8);
    cairo_curve_to(cr, 36, y + thick * 0.2, 36, y - thick * 0.3, 33, y - thick * 0.4);
    // The lower edge returns to the starting point, so the left end tapers to a tip while the
    // right end keeps its thickness.
    cairo_curve_to(cr, 10, y + arch - thick * 0.4, -24, y + arch - thick * 0.6, -44, y - 6);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(-44, 0, 36, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.85, 0.85, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.9, 0.9, 0.9, 0.9);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    return s;
}

namespace {

// A face part's thumbnail on a round patch of skin, as a stack of pictures
// of the same size: the patch, then the part's layers in drawing order,
// each tinted by the matching entry of `tints` (the patch by `skin`).
std::vector<Surface> faceThumbStack(int code, int32_t id, Rgb skin, const Rgb* tints) {
    const int layers = code == ItemType::mouth ? 3 : code == ItemType::eye ? 4 : 1;
    std::vector<Surface> stack;
    for (int i = 0; i <= layers; ++i) stack.emplace_back(200, 200);
    {
        Pen cr(stack[0]);
        figureFrame(cr, 200, 200);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 92, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, skin.r, skin.g, skin.b);
        cairo_fill(cr);
    }
    for (int k = 1; k <= layers; ++k) {
        Pen cr(stack[size_t(k)]);
        figureFrame(cr, 200, 200);
        if (code == ItemType::mouth) placeSprite(cr, drawMouth(id, k), tints[k - 1], 0, 0, 1.6, 1.6);
        else if (code == ItemType::eye) placeSprite(cr, drawEye(id, k), tints[k - 1], 0, 0, 1.6, 1.6);
        else placeSprite(cr, drawEyebrow(id), tints[0], 0, -70, 1.6, 1.6);
    }
    return stack;
}

constexpr double kFaceThumbZoom = 0.8;

Surface faceThumb(int code, int32_t id) {
    // The mouth's first two layers take the lip colours crossed, as the
    // figure draws them.
    const Rgb lips[3] = {tints::kLip2, tints::kLip1, tints::kLip3};
    const Rgb brow[1] = {tints::kBrow};
    const Rgb* t = code == ItemType::mouth ? lips : code == ItemType::eye ? tints::kEye : brow;
    std::vector<Surface> stack = faceThumbStack(code, id, Rgb{0.8, 0.62, 0.55}, t);
    Surface pic(200, 200);
    {
        Pen cr(pic);
        for (const Surface& s : stack) {
            cairo_set_source_surface(cr, s.get(), 0, 0);
            cairo_paint(cr);
        }
    }
    return fitThumb(pic, kFaceThumbZoom);
}

// The thumbnail's layer `layer` untinted (0 the skin patch), which the
// strip tints with the design's colours.
Surface faceThumbLayer(int code, int32_t id, int layer) {
    const Rgb white[4] = {Rgb{1, 1, 1}, Rgb{1, 1, 1}, Rgb{1, 1, 1}, Rgb{1, 1, 1}};
    return fitThumbLayer(faceThumbStack(code, id, white[0], white), size_t(layer), kFaceThumbZoom);
}

void addFaceThumbnail(std::vector<Sprite>& out, int code, int32_t id, int layers) {
    out.push_back({util_ItemSort::thumbnailPath(code, id), [code, id] { return faceThumb(code, id); }});
    for (int k = 0; k <= layers; ++k)
        out.push_back({util_ItemSort::thumbnailLayerPath(code, id, k), [code, id, k] { return faceThumbLayer(code, id, k); }});
}

} // namespace

void addFaceSprites(std::vector<Sprite>& out) {
    // Transparent pictures for identifier 0, which an all-zero record asks for.
    for (int k = 1; k <= 3; ++k) out.push_back({util_ItemSort::mouthPath(0, k), [] { return Surface(4, 4); }});
    for (int k = 1; k <= 4; ++k) out.push_back({util_ItemSort::eyePath(0, k), [] { return Surface(4, 4); }});
    out.push_back({util_ItemSort::eyebrowPath(0), [] { return Surface(4, 4); }});
    for (const itemSortStr& e : util_ItemSort::tableFor(ItemType::mouth)) {
        const int32_t id = e.itemID;
        for (int k = 1; k <= 3; ++k) out.push_back({util_ItemSort::mouthPath(id, k), [id, k] { return drawMouth(id, k); }});
        addFaceThumbnail(out, ItemType::mouth, id, 3);
    }
    for (const itemSortStr& e : util_ItemSort::tableFor(ItemType::eye)) {
        const int32_t id = e.itemID;
        for (int k = 1; k <= 4; ++k) out.push_back({util_ItemSort::eyePath(id, k), [id, k] { return drawEye(id, k); }});
        addFaceThumbnail(out, ItemType::eye, id, 4);
    }
    for (const itemSortStr& e : util_ItemSort::tableFor(ItemType::eyeB)) {
        const int32_t id = e.itemID;
        out.push_back({util_ItemSort::eyebrowPath(id), [id] { return drawEyebrow(id); }});
        addFaceThumbnail(out, ItemType::eyeB, id, 1);
    }
}

} // namespace artgen
