/*
 * Draws ornaments in white and greys, leaving colour to a later tint. drawMotif moves and turns
 * the context, then each case builds paths around the origin with y pointing up, measured as
 * fractions of the size. Most shapes end in solid, which shades the current path, outlines it and
 * leaves no path behind, so the next shape starts fresh. The variant picks counts and proportions
 * through remainders and is expected not to be negative. Some shapes reach a little past half the
 * size, so callers should leave room around them.
 */
#include "motifs.h"

#include <cmath>

namespace artgen {
namespace {

// The light spot is up and to the left of the origin, and the grey darkens to 0.52 at 1.05 r;
// anything farther out keeps that last grey. The gradient is centred on the current origin rather
// than on the path, so it matters which transform is active when this is called.
void shadeRadial(cairo_t* cr, double r, double lift = 1.0) {
    cairo_pattern_t* p = cairo_pattern_create_radial(-r * 0.3, r * 0.35, r * 0.05, 0, 0, r * 1.05);
    cairo_pattern_add_color_stop_rgb(p, 0, lift, lift, lift);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.86 * lift, 0.86 * lift, 0.86 * lift);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.52, 0.52, 0.52);
    cairo_set_source(cr, p);
    // The path has to survive the fill because outline strokes it next.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void outline(cairo_t* cr, double w) {
    cairo_set_source_rgb(cr, 0.22, 0.22, 0.22);
    cairo_set_line_width(cr, w);
    // Round joins stop sharp corners, such as star tips, from growing long spikes.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Fill the current path with shading and outline it.
void solid(cairo_t* cr, double r) {
    shadeRadial(cr, r);
    // A radius of 50 gets an outline 3 wide; at 20 the product is only 1.2, so the minimum of 1.5
    // applies.
    outline(cr, std::max(1.5, r * 0.06));
}

// Strokes everything in the current path, so it must be called with no unfinished path, or that
// would be stroked in this grey too.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double w, double grey, double a = 1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_source_rgba(cr, grey, grey, grey, a);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Faceted gem: an outline of n corners with facet lines to a table.
void faceted(cairo_t* cr, double rx, double ry, int corners, double rot) {
    cairo_new_path(cr);
    // rot is the angle of the first corner. With 4 corners, a quarter turn stands the shape on a
    // tip, and an eighth turn gives it a flat base.
    for (int i = 0; i < corners; ++i) {
        double a = rot + i * 2 * M_PI / corners;
        double x = rx * std::cos(a), y = ry * std::sin(a);
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
    solid(cr, std::max(rx, ry));
    // Table and facets.
    for (int i = 0; i < corners; ++i) {
        double a = rot + i * 2 * M_PI / corners;
        double b = rot + (i + 1) * 2 * M_PI / corners;
        // The sine is brought to the range 0 to 1, so the facet grey runs from 0.62 to 1 and
        // changes gradually around the stone.
        double g = 0.62 + 0.38 * (0.5 + 0.5 * std::sin(a * 1.0 + 2.2));
        // Each facet is a four-sided piece between an outer edge and the same edge at half size.
        // At 0.75 opacity the radial shading still shows through.
        cairo_move_to(cr, rx * std::cos(a), ry * std::sin(a));
        cairo_line_to(cr, rx * std::cos(b), ry * std::sin(b));
        cairo_line_to(cr, rx * 0.5 * std::cos(b), ry * 0.5 * std::sin(b));
        cairo_line_to(cr, rx * 0.5 * std::cos(a), ry * 0.5 * std::sin(a));
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, g, g, g, 0.75);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.6);
        cairo_set_line_width(cr, std::max(0.8, rx * 0.025));
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    for (int i = 0; i < corners; ++i) {
        double a = rot + i * 2 * M_PI / corners;
        double x = rx * 0.5 * std::cos(a), y = ry * 0.5 * std::sin(a);
        i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_close_path(cr);
    // The table is filled last so that it covers the inner ends of the facet lines.
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
    cairo_fill(cr);
    // Sparkle.
    cairo_arc(cr, -rx * 0.28, ry * 0.3, std::max(rx, ry) * 0.09, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

// The tip is at -0.5 s and the notch between the lobes at 0.25 s. The last two curves mirror the
// first two, so a change on one side needs the same on the other.
void heartPath(cairo_t* cr, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, 0, -s * 0.5);
    cairo_curve_to(cr, -s * 0.2, -s * 0.3, -s * 0.55, -s * 0.05, -s * 0.5, s * 0.2);
    cairo_curve_to(cr, -s * 0.45, s * 0.48, -s * 0.1, s * 0.5, 0, s * 0.25);
    cairo_curve_to(cr, s * 0.1, s * 0.5, s * 0.45, s * 0.48, s * 0.5, s * 0.2);
    cairo_curve_to(cr, s * 0.55, -s * 0.05, s * 0.2, -s * 0.3, 0, -s * 0.5);
    cairo_close_path(cr);
}

// Needs at least 2 feathers, because the position along the wing is divided by feathers - 1. The
// loop runs backwards, so the topmost feather is painted last and overlaps those below it.
void wing(cairo_t* cr, double s, double side, int feathers) {
    // One wing spreading to `side` (+1 right), root at the origin.
    for (int i = feathers - 1; i >= 0; --i) {
        double t = i / double(feathers - 1);
        // The longest feather is at t = 0.3 with 0.9 s; the top one has 0.735 s and the lowest
        // 0.515 s.
        double len = s * (0.35 + 0.55 * (1 - std::abs(t - 0.3)));
        double ang = 0.9 - t * 1.3; // from up-out to down-out
        // Only x is multiplied by side, so the two wings are exact mirrors in shape.
        double ex = side * std::cos(ang) * len, ey = std::sin(ang) * len + s * 0.05;
        cairo_new_path(cr);
        cairo_move_to(cr, side * s * 0.04, s * 0.06 - t * s * 0.1);
        cairo_curve_to(cr, side * len * 0.3, ey * 0.5 + s * 0.1, ex - side * s * 0.05, ey + s * 0.06, ex, ey);
        cairo_curve_to(cr, ex - side * s * 0.02, ey - s * 0.08, side * len * 0.3, ey * 0.4 - s * 0.04, side * s * 0.04,
                       -t * s * 0.1 - s * 0.02);
        cairo_close_path(cr);
        // Each feather is finished on its own, so its outline stays visible where it overlaps the
        // previous one.
        solid(cr, s * 0.5);
    }
}

} // namespace

// The rotation is in radians. Save and restore bracket the whole drawing, so the caller gets back
// its transform, clip, fill rule and line settings whatever a case changes.
void drawMotif(cairo_t* cr, Motif m, double x, double y, double size, int variant, double rotation) {
    const double s = size;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rotation);
    // cairo_save does not cover the path, so anything the caller left there would otherwise become
    // part of the motif.
    cairo_new_path(cr);
    switch (m) {
    case Motif::Cross: {
        const double w = s * (variant % 2 ? 0.16 : 0.22);
        if (variant % 3 == 2) {
            // Cross patée: flared arms.
            for (int i = 0; i < 4; ++i) {
                cairo_save(cr);
                // Points are transformed as they are added, so each arm keeps its direction after
                // the restore and all four end up in one path.
                cairo_rotate(cr, i * M_PI / 2);
                cairo_move_to(cr, 0, 0);
                cairo_line_to(cr, -s * 0.08, s * 0.1);
                cairo_line_to(cr, -s * 0.22, s * 0.5);
                cairo_curve_to(cr, -s * 0.1, s * 0.44, s * 0.1, s * 0.44, s * 0.22, s * 0.5);
                cairo_line_to(cr, s * 0.08, s * 0.1);
                cairo_close_path(cr);
                cairo_restore(cr);
            }
        } else {
            cairo_rectangle(cr, -w / 2, -s / 2, w, s);
            cairo_rectangle(cr, -s * 0.36, s * 0.12 - w / 2, s * 0.72, w);
        }
        // The upright and the crossbar overlap; the winding rule fills that area, where even-odd
        // would leave a hole.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        solid(cr, s * 0.5);
        break;
    }
    case Motif::Star:
        // The variant gives 4 to 8 points, and the smaller star on top uses the same count so that
        // their points line up.
        star(cr, 0, 0, s * 0.5, s * (variant % 2 ? 0.26 : 0.2), 4 + variant % 5);
        solid(cr, s * 0.5);
        star(cr, 0, 0, s * 0.22, s * 0.09, 4 + variant % 5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_fill(cr);
        break;
    case Motif::Sun: {
        const int rays = 8 + 4 * (variant % 3);
        star(cr, 0, 0, s * 0.5, s * 0.3, rays);
        solid(cr, s * 0.5);
        cairo_arc(cr, 0, 0, s * 0.26, 0, 2 * M_PI);
        solid(cr, s * 0.26);
        break;
    }
    case Motif::Fleur: {
        // Three petals over a band.
        cairo_move_to(cr, 0, s * 0.5);
        cairo_curve_to(cr, s * 0.18, s * 0.3, s * 0.14, s * 0.05, 0, -s * 0.1);
        cairo_curve_to(cr, -s * 0.14, s * 0.05, -s * 0.18, s * 0.3, 0, s * 0.5);
        cairo_close_path(cr);
        for (double side : {-1.0, 1.0}) {
            cairo_move_to(cr, side * s * 0.04, -s * 0.02);
            cairo_curve_to(cr, side * s * 0.2, s * 0.3, side * s * 0.52, s * 0.22, side * s * 0.42, s * 0.02);
            cairo_curve_to(cr, side * s * 0.38, -s * 0.12, side * s * 0.2, -s * 0.12, side * s * 0.1, -s * 0.05);
            cairo_close_path(cr);
        }
        cairo_move_to(cr, -s * 0.08, -s * 0.1);
        cairo_curve_to(cr, -s * 0.1, -s * 0.3, -s * 0.2, -s * 0.42, -s * 0.14, -s * 0.5);
        cairo_line_to(cr, s * 0.14, -s * 0.5);
        cairo_curve_to(cr, s * 0.2, -s * 0.42, s * 0.1, -s * 0.3, s * 0.08, -s * 0.1);
        cairo_close_path(cr);
        solid(cr, s * 0.5);
        // The band spans -0.16 s to -0.06 s and is painted last, hiding the joint at -0.1 s where
        // the middle petal meets the stem.
        roundedRect(cr, -s * 0.24, -s * 0.16, s * 0.48, s * 0.1, s * 0.03);
        solid(cr, s * 0.3);
        break;
    }
    case Motif::Gem: {
        static constexpr int kCorners[] = {8, 6, 4, 10, 12};
        const int c = kCorners[variant % 5];
        const double squash = variant % 2 ? 0.72 : 1.0;
        // Variant 0 is a regular octagon and variant 1 a hexagon flattened to 0.72. Four corners
        // ignore the flattening and stand on a tip, 1.2 times as tall as wide.
        faceted(cr, s * 0.5, s * 0.5 * (c == 4 ? 1.2 : squash), c, c == 4 ? M_PI / 2 : M_PI / c);
        break;
    }
    case Motif::Crest: {
        // A heater shield with a chevron.
        cairo_move_to(cr, -s * 0.4, s * 0.5);
        cairo_line_to(cr, s * 0.4, s * 0.5);
        cairo_curve_to(cr, s * 0.42, 0, s * 0.3, -s * 0.3, 0, -s * 0.5);
        cairo_curve_to(cr, -s * 0.3, -s * 0.3, -s * 0.42, 0, -s * 0.4, s * 0.5);
        cairo_close_path(cr);
        solid(cr, s * 0.5);
        // Odd variants carry the chevron 0.2 s higher.
        cairo_move_to(cr, -s * 0.36, -s * 0.02 + (variant % 2) * s * 0.2);
        cairo_line_to(cr, 0, s * 0.26 + (variant % 2) * s * 0.2);
        cairo_line_to(cr, s * 0.36, -s * 0.02 + (variant % 2) * s * 0.2);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_set_line_width(cr, s * 0.1);
        cairo_stroke(cr);
        // The nested call draws a five-pointed star, since variant 1 gives 4 + 1. It goes only one
        // level deep because the star case does not call drawMotif.
        if (variant % 3 == 1) drawMotif(cr, Motif::Star, 0, -s * 0.15, s * 0.3, 1);
        break;
    }
    case Motif::Wings:
        // The longest feather is 0.9 of 0.55 s, so just under half the size. The disc that follows
        // covers the roots of both wings.
        wing(cr, s * 0.55, -1, 5 + variant % 3);
        wing(cr, s * 0.55, 1, 5 + variant % 3);
        cairo_arc(cr, 0, 0, s * 0.1, 0, 2 * M_PI);
        solid(cr, s * 0.1);
        break;
    case Motif::Rune: {
        cairo_arc(cr, 0, 0, s * 0.5, 0, 2 * M_PI);
        solid(cr, s * 0.5);
        cairo_arc(cr, 0, 0, s * 0.4, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.7);
        cairo_set_line_width(cr, s * 0.03);
        cairo_stroke(cr);
        // A glyph of straight strokes picked by the variant.
        const double g = s * 0.26;
        // The low five bits choose which strokes join the upright. Variant 0 gives 4329, whose low
        // bits are 9, so strokes 1 and 8 form an arrowhead at the top.
        const int bits = 0x5a3 * (variant + 3) + variant * 977;
        line(cr, 0, -g, 0, g, s * 0.07, 0.28);
        if (bits & 1) line(cr, 0, g, g * 0.7, g * 0.4, s * 0.07, 0.28);
        if (bits & 2) line(cr, 0, g * 0.2, -g * 0.7, -g * 0.3, s * 0.07, 0.28);
        if (bits & 4) line(cr, 0, -g * 0.1, g * 0.7, -g * 0.6, s * 0.07, 0.28);
        if (bits & 8) line(cr, 0, g, -g * 0.7, g * 0.4, s * 0.07, 0.28);
        if (bits & 16) line(cr, -g * 0.6, 0, g * 0.6, 0, s * 0.07, 0.28);
        break;
    }
    case Motif::Heart:
        heartPath(cr, s);
        solid(cr, s * 0.5);
        cairo_save(cr);
        cairo_scale(cr, 0.5, 0.5);
        // The scale halves this shift too, so the highlight is a heart of size 0.2 s centred at
        // (-0.125 s, 0.1 s).
        cairo_translate(cr, -s * 0.25, s * 0.2);
        heartPath(cr, s * 0.4);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
        cairo_fill(cr);
        break;
    case Motif::Flower: {
        const int petals = 5 + variant % 3;
        for (int i = 0; i < petals; ++i) {
            cairo_save(cr);
            cairo_rotate(cr, i * 2 * M_PI / petals);
            ellipse(cr, 0, s * 0.27, s * 0.15, s * 0.25);
            cairo_restore(cr);
            // Called after the restore, so that all petals are lit from the same side; inside the
            // rotation the light spot would turn with each petal.
            solid(cr, s * 0.45);
        }
        cairo_arc(cr, 0, 0, s * 0.14, 0, 2 * M_PI);
        solid(cr, s * 0.14);
        break;
    }
    case Motif::Crescent:
        // The disc with an offset disc taken out of it.
        cairo_arc(cr, 0, 0, s * 0.5, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, s * 0.2, s * 0.12, s * 0.4, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_save(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        // The offset disc sticks out of the large one, reaching about 0.63 s from the origin, and
        // the clip lets that part through as well. Filling only the large disc leaves it empty
        // apart from the outline's width.
        cairo_clip(cr);
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, s * 0.5, 0, 2 * M_PI);
        solid(cr, s * 0.5);
        cairo_restore(cr);
        break;
    case Motif::Diamond:
        faceted(cr, s * 0.36, s * 0.5, 4, M_PI / 2);
        break;
    case Motif::Stud:
        cairo_arc(cr, 0, 0, s * 0.5, 0, 2 * M_PI);
        solid(cr, s * 0.5);
        cairo_arc(cr, -s * 0.15, s * 0.15, s * 0.12, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
        break;
    case Motif::Pyramid: {
        const int sides = 4 + (variant % 2) * 2;
        faceted(cr, s * 0.5, s * 0.5, sides, M_PI / sides);
        break;
    }
    case Motif::Drop:
        cairo_move_to(cr, 0, s * 0.5);
        cairo_curve_to(cr, s * 0.1, s * 0.2, s * 0.36, -s * 0.05, s * 0.34, -s * 0.22);
        // Going negative from 0 to pi takes the arc around the bottom, which makes the round end
        // of the drop; cairo_arc would pass over the top.
        cairo_arc_negative(cr, 0, -s * 0.2, s * 0.34, 0, M_PI);
        cairo_curve_to(cr, -s * 0.36, -s * 0.05, -s * 0.1, s * 0.2, 0, s * 0.5);
        cairo_close_path(cr);
        solid(cr, s * 0.45);
        break;
    case Motif::Leaf:
        cairo_move_to(cr, 0, s * 0.5);
        cairo_curve_to(cr, s * 0.4, s * 0.2, s * 0.3, -s * 0.3, 0, -s * 0.5);
        cairo_curve_to(cr, -s * 0.3, -s * 0.3, -s * 0.4, s * 0.2, 0, s * 0.5);
        cairo_close_path(cr);
        solid(cr, s * 0.45);
        line(cr, 0, s * 0.45, 0, -s * 0.5, s * 0.03, 0.35, 0.7);
        for (int i = 0; i < 4; ++i) {
            double yy = s * (0.3 - i * 0.18);
            // Each vein starts 0.08 s lower on the midrib and rises outwards.
            line(cr, 0, yy - s * 0.08, s * 0.18, yy, s * 0.02, 0.35, 0.6);
            line(cr, 0, yy - s * 0.08, -s * 0.18, yy, s * 0.02, 0.35, 0.6);
        }
        break;
    case Motif::Feather:
        // This tilt adds to the caller's rotation, and the restore at the end undoes it.
        cairo_rotate(cr, -0.3);
        cairo_move_to(cr, 0, s * 0.5);
        cairo_curve_to(cr, s * 0.22, s * 0.3, s * 0.2, -s * 0.2, s * 0.02, -s * 0.45);
        cairo_line_to(cr, -s * 0.02, -s * 0.45);
        cairo_curve_to(cr, -s * 0.2, -s * 0.2, -s * 0.2, s * 0.3, 0, s * 0.5);
        cairo_close_path(cr);
        solid(cr, s * 0.4);
        line(cr, 0, s * 0.5, 0, -s * 0.55, s * 0.03, 0.4);
        for (int i = 0; i < 7; ++i) {
            double yy = s * (0.35 - i * 0.11);
            double side = (i % 2) ? 1 : -1;
            line(cr, 0, yy - s * 0.06, side * s * 0.15, yy, s * 0.015, 0.45, 0.6);
        }
        break;
    case Motif::Chain: {
        // Links seen alternately face-on (rings) and edge-on (bars).
        const int links = 3 + variant % 2;
        const double step = s * 0.26;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < links; ++i) {
                // The first pass takes odd links, the bars, and the second even ones, the rings,
                // so the rings lie over the ends of the bars. Three links give one bar at 0 and
                // rings at -0.26 s and 0.26 s.
                if (i % 2 != (pass == 0 ? 1 : 0)) continue;
                const double yy = (i - (links - 1) / 2.0) * step;
                cairo_new_path(cr);
                if (i % 2) {
                    roundedRect(cr, -s * 0.05, yy - s * 0.19, s * 0.1, s * 0.38, s * 0.05);
                } else {
                    ellipse(cr, 0, yy, s * 0.17, s * 0.2);
                    ellipse(cr, 0, yy, s * 0.085, s * 0.115);
                    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                }
                solid(cr, s * 0.2);
                // The even-odd rule hollows out the ring; it is put back so that it does not carry
                // over to later shapes.
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            }
        }
        break;
    }
    case Motif::Crown: {
        // This counts the dips. The outline starts on a peak and every dip is followed by another,
        // so 3 dips make 4 peaks, and every second dip is 0.1 s shallower.
        const int points = 3 + variant % 3;
        cairo_move_to(cr, -s * 0.45, -s * 0.3);
        cairo_line_to(cr, -s * 0.5, s * 0.3);
        for (int i = 0; i < points; ++i) {
            double x0 = -s * 0.5 + (i + 0.5) * s / points;
            double x1 = -s * 0.5 + (i + 1) * s / points;
            cairo_line_to(cr, x0, s * 0.05 + (i % 2 ? 0.1 : 0.0) * s);
            cairo_line_to(cr, x1, s * 0.32);
        }
        cairo_line_to(cr, s * 0.45, -s * 0.3);
        cairo_close_path(cr);
        solid(cr, s * 0.5);
        cairo_rectangle(cr, -s * 0.45, -s * 0.3, s * 0.9, s * 0.14);
        solid(cr, s * 0.3);
        for (int i = -1; i <= 1; ++i) {
            cairo_arc(cr, i * s * 0.25, -s * 0.23, s * 0.05, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill(cr);
        }
        break;
    }
    case Motif::Snowflake: {
        // A dark pass, then a thinner light one over it.
        struct Pass {
            double spoke, branch, spokeWidth, branchWidth, shade;
        };
        // The light strokes are thinner and shorter, so a dark rim of 0.02 s remains along the
        // spokes and 0.04 s at their rounded tips.
        for (Pass p : {Pass{0.48, 0.14, 0.09, 0.07, 0.3}, Pass{0.46, 0.13, 0.05, 0.035, 0.95}}) {
            for (int i = 0; i < 6; ++i) {
                double a = i * M_PI / 3;
                double cx = std::cos(a), sy = std::sin(a);
                line(cr, 0, 0, cx * s * p.spoke, sy * s * p.spoke, s * p.spokeWidth, p.shade);
                // Both passes fork at 0.28 s from the centre, so the light branches lie exactly
                // along the dark ones.
                for (double turn : {0.8, -0.8}) {
                    line(cr, cx * s * 0.28, sy * s * 0.28, cx * s * 0.28 + std::cos(a + turn) * s * p.branch,
                         sy * s * 0.28 + std::sin(a + turn) * s * p.branch, s * p.branchWidth, p.shade);
                }
            }
        }
        break;
    }
    case Motif::Bolt:
        cairo_move_to(cr, s * 0.1, s * 0.5);
        cairo_line_to(cr, -s * 0.28, -s * 0.02);
        cairo_line_to(cr, -s * 0.02, -s * 0.02);
        cairo_line_to(cr, -s * 0.14, -s * 0.5);
        cairo_line_to(cr, s * 0.3, s * 0.08);
        cairo_line_to(cr, s * 0.04, s * 0.08);
        cairo_close_path(cr);
        solid(cr, s * 0.5);
        break;
    case Motif::Spiral: {
        cairo_arc(cr, 0, 0, s * 0.5, 0, 2 * M_PI);
        solid(cr, s * 0.5);
        // Sixty short straight pieces approximate 2.1 turns, with the radius growing evenly from 0
        // to 0.42 s.
        for (int i = 0; i <= 60; ++i) {
            double t = i / 60.0;
            double a = t * 4.2 * M_PI;
            double r = s * 0.42 * t;
            i ? cairo_line_to(cr, r * std::cos(a), r * std::sin(a)) : cairo_move_to(cr, 0, 0);
        }
        cairo_set_source_rgb(cr, 0.32, 0.32, 0.32);
        cairo_set_line_width(cr, s * 0.06);
        cairo_stroke(cr);
        break;
    }
    case Motif::Skull:
        ellipse(cr, 0, s * 0.08, s * 0.4, s * 0.38);
        roundedRect(cr, -s * 0.22, -s * 0.45, s * 0.44, s * 0.3, s * 0.06);
        solid(cr, s * 0.45);
        // The eye sockets and the nose are gathered in one path and filled by a single call.
        ellipse(cr, -s * 0.15, s * 0.05, s * 0.11, s * 0.12);
        ellipse(cr, s * 0.15, s * 0.05, s * 0.11, s * 0.12);
        cairo_move_to(cr, 0, -s * 0.06);
        cairo_line_to(cr, -s * 0.05, -s * 0.15);
        cairo_line_to(cr, s * 0.05, -s * 0.15);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
        cairo_fill(cr);
        for (int i = -1; i <= 1; ++i) line(cr, i * s * 0.09, -s * 0.27, i * s * 0.09, -s * 0.42, s * 0.03, 0.3);
        break;
    case Motif::Laurel:
        // Two branches of leaves curving up from a tie at the bottom.
        for (double side : {-1.0, 1.0}) {
            for (int i = 0; i < 8; ++i) {
                // The leaves go from -78 to 62 degrees in steps of 20, which leaves the wreath
                // open at the top.
                const double a = (-78 + i * 20) * M_PI / 180;
                const double px = side * std::cos(a) * s * 0.36, py = std::sin(a) * s * 0.36;
                cairo_save(cr);
                cairo_translate(cr, px, py);
                cairo_rotate(cr, side * (a - 0.35));
                ellipse(cr, side * s * 0.06, 0, s * 0.13, s * 0.065);
                cairo_restore(cr);
                // The gradient is centred on the wreath and ends at about 0.16 s, while the leaves
                // lie farther out, so they take its last grey, 0.52, evenly.
                solid(cr, s * 0.15);
            }
        }
        cairo_arc(cr, 0, -s * 0.36, s * 0.06, 0, 2 * M_PI);
        solid(cr, s * 0.06);
        break;
    // Not a shape: it draws nothing, and the context is still restored below.
    case Motif::Count:
        break;
    }
    cairo_restore(cr);
}

} // namespace artgen
