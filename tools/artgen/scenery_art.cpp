// Scenery: the title backdrop and logo and the background patterns.
#include <cmath>
#include <tuple>

#include "motifs.h"
#include "ui_art.h"

namespace artgen {
namespace {

// Paints the full-screen title backdrop, the title logo and the tiling patterns with cairo,
// returning a new Surface from each drawing function. Pictures are built back to front, so the
// order of the fills decides what hides what. The castle is a helper that adds one silhouette to
// the backdrop between two ranges of hills. The checkerboard and the numbered patterns share one
// canvas size, and the patterns stay white or near transparent so that colour can come from
// elsewhere. The scattered stars, snow and soft circles take their positions from generators
// constructed with a fixed name.
void castle(cairo_t* cr, double x, double base, double scale, double shade) {
    cairo_save(cr);
    // From here the origin is the middle of the castle's foot, so heights are negative y and scale
    // grows the castle upwards from its base line.
    cairo_translate(cr, x, base);
    cairo_scale(cr, scale, scale);
    cairo_new_path(cr);
    auto tower = [&](double cx, double w, double h) {
        cairo_rectangle(cr, cx - w / 2, -h, w, h);
        // Three battlements, a fifth of the width each, with gaps of the same size. For w = 70
        // they are 14 wide and start 0, 28 and 56 from the left, so the last one ends flush with
        // the tower at 70.
        for (int i = 0; i < 3; ++i) cairo_rectangle(cr, cx - w / 2 + i * w / 2.5, -h - 18, w / 5, 18);
    };
    tower(-150, 70, 260);
    tower(150, 70, 260);
    tower(0, 90, 360);
    cairo_rectangle(cr, -150, -170, 300, 170);
    // Seven wall battlements run from -140 to 146, just inside the wall's -150 to 150.
    for (int i = 0; i < 7; ++i) cairo_rectangle(cr, -140 + i * 44, -188, 22, 18);
    // Spires.
    for (auto [cx, h, w] : {std::tuple{-150.0, 260.0, 44.0}, {150.0, 260.0, 44.0}, {0.0, 360.0, 56.0}}) {
        // w is a half width here, unlike in tower: 44 either side of a tower 70 wide leaves eaves
        // of 9 on both sides.
        cairo_move_to(cr, cx - w, -h - 18);
        cairo_line_to(cr, cx, -h - 130);
        cairo_line_to(cr, cx + w, -h - 18);
        cairo_close_path(cr);
    }
    cairo_set_source_rgb(cr, 0.05 * shade, 0.06 * shade, 0.16 * shade);
    // Towers, wall and spires are all wound the same way, so under cairo's default winding rule
    // this single fill merges the overlaps into one silhouette instead of cutting holes.
    cairo_fill(cr);
    // Lit windows.
    for (auto [wx, wy] : {std::pair{-150.0, -200.0}, {150.0, -200.0}, {0.0, -300.0}, {0.0, -230.0}, {-60.0, -110.0}, {60.0, -110.0}}) {
        // A radius of 8 is half the width of 16, which makes the ends fully round. The y values
        // are window tops, measured up from the base.
        roundedRect(cr, wx - 8, wy, 16, 28, 8);
        cairo_set_source_rgb(cr, 1.0, 0.82, 0.45);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace

Surface drawTitleBack() {
    const int w = 1080, h = 1920;
    Surface s(w, h);
    Pen cr(s);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.07, 0.2);
    cairo_pattern_add_color_stop_rgb(sky, 0.5, 0.16, 0.2, 0.46);
    cairo_pattern_add_color_stop_rgb(sky, 0.75, 0.56, 0.4, 0.55);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.66, 0.45);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to the pattern once it is the source, so ours can be
    // dropped straight after use.
    cairo_pattern_destroy(sky);
    Rng rng("ui/title_back");
    for (int i = 0; i < 220; ++i) {
        double x = rng.uniform(0, w), y = rng.uniform(0, h * 0.6), r = rng.uniform(0.8, 3.2);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        // Stars fade towards the horizon. The divisor is 0.7 h while y stops at 0.6 h, so the
        // factor falls from 1 to about 0.14 and never reaches zero or below.
        cairo_set_source_rgba(cr, 1, 1, 0.95, rng.uniform(0.3, 0.95) * (1 - y / (h * 0.7)));
        cairo_fill(cr);
    }
    // Moon with a glow.
    cairo_pattern_t* glow = cairo_pattern_create_radial(800, 360, 40, 800, 360, 300);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.8, 0.5);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.95, 0.8, 0);
    cairo_set_source(cr, glow);
    // Painting the whole canvas is harmless: beyond radius 300 the gradient keeps its last stop,
    // which is fully transparent.
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, 800, 360, 80, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 0.97, 0.88);
    cairo_fill(cr);
    // Rays of light from below the horizon.
    for (int i = 0; i < 9; ++i) {
        // Nine rays fan around straight up: i = 4 is vertical and the outermost lean 0.64 radians.
        // Each is 0.08 wide against a step of 0.16, so gaps and rays are equal.
        double a = -M_PI / 2 + (i - 4) * 0.16;
        cairo_move_to(cr, w / 2.0, h * 0.86);
        // The length of 2200 must carry even the most slanted edge past the top: 2200 * cos(0.68)
        // is about 1711, and the rays start 1651 below it.
        cairo_line_to(cr, w / 2.0 + std::cos(a - 0.04) * 2200, h * 0.86 + std::sin(a - 0.04) * 2200);
        cairo_line_to(cr, w / 2.0 + std::cos(a + 0.04) * 2200, h * 0.86 + std::sin(a + 0.04) * 2200);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.035);
        cairo_fill(cr);
    }
    // Far hills, the castle, near hills.
    cairo_move_to(cr, 0, h * 0.8);
    // Two sines of different wavelength keep the crest irregular, within 70 of its mean. 1080 is a
    // multiple of 40, so the last vertex lands on the right edge; a step that does not divide w
    // would leave a slanted gap there.
    for (int x = 0; x <= w; x += 40) cairo_line_to(cr, x, h * 0.78 + std::sin(x * 0.008) * 50 + std::sin(x * 0.021) * 20);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.2, 0.18, 0.34);
    cairo_fill(cr);
    // The base line at 1574 lies well below the far crest, which is near 1433 at the centre, so
    // the castle stands in front of that range.
    castle(cr, w * 0.5, h * 0.82, 1.2, 1.0);
    // The near hills come last and also cover the point at y = 1651 where the rays meet, as their
    // crest is about 1635 there.
    cairo_move_to(cr, 0, h * 0.88);
    for (int x = 0; x <= w; x += 40) cairo_line_to(cr, x, h * 0.87 + std::sin(x * 0.006 + 1) * 40);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.06, 0.06, 0.14);
    cairo_fill(cr);
    return s;
}

Surface drawTitleLogo() {
    const int w = 900, h = 300;
    Surface s(w, h);
    Pen cr(s);
    const char* text = "Brastel";
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 176);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    // Subtracting the bearings turns the wanted ink box into a pen position. With height 130 and
    // y_bearing -128, y is 150 - 65 + 128 = 213, so the ink spans 85 to 215 around the middle at
    // 150. The extra 30 shifts the word right to leave room for the sword.
    const double x = (w - ext.width) / 2 - ext.x_bearing + 30, y = h / 2.0 - ext.height / 2 - ext.y_bearing;
    // A sword behind the first letter: shaded blade, gold guard and grip, a gem pommel.
    cairo_save(cr);
    cairo_translate(cr, 118, 150);
    cairo_rotate(cr, -0.35);
    cairo_move_to(cr, -15, 56);
    cairo_line_to(cr, -15, -104);
    cairo_line_to(cr, 0, -136);
    cairo_line_to(cr, 15, -104);
    cairo_line_to(cr, 15, 56);
    cairo_close_path(cr);
    // The gradient runs across the blade in its own rotated coordinates, so the shading turns with
    // it. The close stops at 0.45 and 0.55 make the ridge look sharp.
    cairo_pattern_t* steel = cairo_pattern_create_linear(-15, 0, 15, 0);
    cairo_pattern_add_color_stop_rgb(steel, 0, 0.62, 0.66, 0.76);
    cairo_pattern_add_color_stop_rgb(steel, 0.45, 0.97, 0.98, 1.0);
    cairo_pattern_add_color_stop_rgb(steel, 0.55, 0.78, 0.82, 0.9);
    cairo_pattern_add_color_stop_rgb(steel, 1, 0.5, 0.54, 0.64);
    cairo_set_source(cr, steel);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(steel);
    cairo_set_source_rgb(cr, 0.1, 0.08, 0.2);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // The guard starts at 52, over the blade's end at 56, and the grip starts at 70, inside the
    // guard. These overlaps hide the joins.
    roundedRect(cr, -62, 52, 124, 20, 9);
    roundedRect(cr, -10, 70, 20, 44, 6);
    cairo_set_source_rgb(cr, 0.86, 0.66, 0.22);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.1, 0.08, 0.2);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_arc(cr, 0, 124, 13, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.85, 0.2, 0.3);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.1, 0.08, 0.2);
    // The line width of 5 is still set from the guard's outline.
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.1, 0.08, 0.2);
    cairo_set_line_width(cr, 22);
    // The outline goes on before the gold. The fill then covers its inner half, leaving 11 of the
    // 22 visible outside the letters without thinning them; round joins stop spikes at sharp
    // corners.
    cairo_stroke_preserve(cr);
    // The gradient spans the ink from its top to the baseline, so it follows the measured font
    // rather than fixed positions.
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, y + ext.y_bearing, 0, y);
    cairo_pattern_add_color_stop_rgb(gold, 0, 1, 0.95, 0.7);
    cairo_pattern_add_color_stop_rgb(gold, 0.45, 0.96, 0.76, 0.28);
    cairo_pattern_add_color_stop_rgb(gold, 0.55, 0.78, 0.52, 0.12);
    cairo_pattern_add_color_stop_rgb(gold, 1, 0.98, 0.82, 0.4);
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    return s;
}

namespace {
constexpr int kBackW = 720, kBackH = 1280;
} // namespace

Surface drawToumei() {
    // Every pixel transparent: whatever is drawn behind it shows.
    return Surface(8, 8);
}

Surface drawChecker() {
    Surface s(kBackW, kBackH);
    Pen cr(s);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.97);
    cairo_paint(cr);
    constexpr int kSquare = 40;
    // Odd rows start one square in. All the darker squares go into one path and are filled once
    // over the light ground.
    for (int y = 0; y < kBackH; y += kSquare)
        for (int x = (y / kSquare) % 2 ? kSquare : 0; x < kBackW; x += 2 * kSquare) cairo_rectangle(cr, x, y, kSquare, kSquare);
    cairo_set_source_rgb(cr, 0.80, 0.80, 0.83);
    cairo_fill(cr);
    return s;
}

Surface drawBack(int n) {
    // White shapes on transparency: the pattern layer's tint colours them
    // over the colour layer.
    Surface s(kBackW, kBackH);
    Pen cr(s);
    // Default source for the cases below; some replace it. Shapes gathered into one path and
    // filled once keep an even 0.55 where they overlap, whereas separate fills would build up.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    switch (n) {
    case 1: // diagonal stripes
        // Stripes lean 1280 to the left on their way down, so they must start far beyond the right
        // edge: the one at i = 1920 meets the bottom between 640 and 680.
        for (int i = -kBackH; i < kBackW + kBackH; i += 80) {
            cairo_move_to(cr, i, 0);
            cairo_line_to(cr, i + 40, 0);
            cairo_line_to(cr, i + 40 - kBackH, kBackH);
            cairo_line_to(cr, i - kBackH, kBackH);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        break;
    case 2: // polka dots
        for (int y = 0; y <= kBackH; y += 80)
            for (int x = (y / 80) % 2 ? 40 : 0; x <= kBackW; x += 80) {
                // Without a new sub-path cairo would join each dot to the previous one with a
                // line. The inclusive bounds place half dots along the edges.
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, 18, 0, 2 * M_PI);
            }
        cairo_fill(cr);
        break;
    case 3: // checks
        for (int y = 0; y < kBackH; y += 80)
            for (int x = (y / 80) % 2 ? 80 : 0; x < kBackW; x += 160) cairo_rectangle(cr, x, y, 80, 80);
        cairo_fill(cr);
        break;
    case 4: // diamonds (harlequin)
        for (int y = 0; y <= kBackH + 60; y += 120)
            for (int x = 0; x <= kBackW + 45; x += 90) {
                // Diamonds are 90 by 120, the same as the grid steps, so neighbours in a row touch
                // at their side points. The extra row at y = 1320 fills the strip below 1260.
                const double cx = x + ((y / 120) % 2 ? 45 : 0);
                cairo_move_to(cr, cx, y - 60);
                cairo_line_to(cr, cx + 45, y);
                cairo_line_to(cr, cx, y + 60);
                cairo_line_to(cr, cx - 45, y);
                cairo_close_path(cr);
            }
        cairo_fill(cr);
        break;
    case 5: { // stars
        Rng rng("back/stars");
        for (int i = 0; i < 90; ++i) star(cr, rng.uniform(0, kBackW), rng.uniform(0, kBackH), rng.uniform(10, 30), 0, 5);
        cairo_new_path(cr);
        for (int i = 0; i < 90; ++i) {
            // r is drawn into a variable because two arguments of star depend on the same value.
            double x = rng.uniform(0, kBackW), y = rng.uniform(0, kBackH), r = rng.uniform(10, 30);
            star(cr, x, y, r, r * 0.42, 5, rng.uniform(0, 1));
        }
        cairo_fill(cr);
        break;
    }
    case 6: { // vertical gradient
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kBackH);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        break;
    }
    case 7: // brick
        for (int y = 0; y < kBackH; y += 60)
            for (int x = (y / 60) % 2 ? -60 : 0; x < kBackW; x += 120) roundedRect(cr, x + 4, y + 4, 112, 52, 4);
        cairo_fill(cr);
        break;
    case 8: // fish scales
        for (int y = kBackH + 40; y >= -40; y -= 40)
            for (int x = (y / 40) % 2 ? 40 : 0; x <= kBackW + 40; x += 80) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, 40, M_PI, 2 * M_PI);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
                cairo_set_line_width(cr, 3);
                // Only the arc is outlined, since a stroke does not close the path as a fill does.
                cairo_stroke(cr);
            }
        break;
    case 9: // waves
        cairo_set_line_width(cr, 14);
        for (int y = 0; y < kBackH + 60; y += 60) {
            cairo_move_to(cr, 0, y);
            // One wave is 180 long, so four whole waves fit the width.
            for (int x = 0; x <= kBackW; x += 10) cairo_line_to(cr, x, y + std::sin(x * 2 * M_PI / 180.0) * 16);
        }
        cairo_stroke(cr);
        break;
    case 10: // tartan
        for (int x = 0; x < kBackW; x += 120) cairo_rectangle(cr, x, 0, 40, kBackH);
        for (int y = 0; y < kBackH; y += 120) cairo_rectangle(cr, 0, y, kBackW, 40);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        // These thin lines are a second fill, so they do add up: over a broad band the alpha
        // becomes 0.35 + 0.55 * 0.65, about 0.71.
        for (int x = 70; x < kBackW; x += 120) cairo_rectangle(cr, x, 0, 6, kBackH);
        for (int y = 70; y < kBackH; y += 120) cairo_rectangle(cr, 0, y, kBackW, 6);
        cairo_fill(cr);
        break;
    case 11: // hearts
        for (int y = 40; y < kBackH + 60; y += 110)
            for (int x = (y / 110) % 2 ? 60 : 0; x < kBackW + 60; x += 120) {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                // The flip comes after the translation so that the motif mirrors about its own
                // centre, not about the top of the canvas.
                cairo_scale(cr, 1, -1);
                drawMotif(cr, Motif::Heart, 0, 0, 60);
                cairo_restore(cr);
            }
        break;
    case 12: // radial sunburst
        for (int i = 0; i < 36; i += 2) {
            // Sectors are 10 degrees wide and every second one is drawn, giving 18 rays. The reach
            // of 2000 easily passes the corners, about 734 from the centre.
            double a0 = i * M_PI / 18, a1 = (i + 1) * M_PI / 18;
            cairo_move_to(cr, kBackW / 2.0, kBackH / 2.0);
            cairo_line_to(cr, kBackW / 2.0 + std::cos(a0) * 2000, kBackH / 2.0 + std::sin(a0) * 2000);
            cairo_line_to(cr, kBackW / 2.0 + std::cos(a1) * 2000, kBackH / 2.0 + std::sin(a1) * 2000);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        break;
    case 13: // hexagons
        for (int row = 0; row * 52 < kBackH + 60; ++row)
            for (int col = 0; col * 90 < kBackW + 90; ++col) {
                double cx = col * 90 + (row % 2 ? 45 : 0), cy = row * 52;
                // With no current point, the first line_to below acts as a move_to, so hexagons
                // are not linked together.
                cairo_new_sub_path(cr);
                for (int k = 0; k < 6; ++k) {
                    double a = k * M_PI / 3;
                    cairo_line_to(cr, cx + std::cos(a) * 26, cy + std::sin(a) * 26);
                }
                cairo_close_path(cr);
            }
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        break;
    case 14: { // fleurs in a lattice
        cairo_set_line_width(cr, 4);
        // Lines run both ways from the top edge. Starting at -1280 supplies those that lean right
        // into the lower left corner, and going on towards 2000 those that lean left into the
        // lower right.
        for (int i = -kBackH; i < kBackW + kBackH; i += 120) {
            cairo_move_to(cr, i, 0);
            cairo_line_to(cr, i + kBackH, kBackH);
            cairo_move_to(cr, i, 0);
            cairo_line_to(cr, i - kBackH, kBackH);
        }
        cairo_stroke(cr);
        for (int y = 60; y < kBackH; y += 120)
            for (int x = 0; x <= kBackW; x += 120) {
                cairo_save(cr);
                cairo_translate(cr, x + ((y / 120) % 2 ? 0 : 60), y);
                cairo_scale(cr, 1, -1);
                drawMotif(cr, Motif::Fleur, 0, 0, 56);
                cairo_restore(cr);
            }
        break;
    }
    case 15: { // snow
        Rng rng("back/snow");
        for (int i = 0; i < 60; ++i) drawMotif(cr, Motif::Snowflake, rng.uniform(0, kBackW), rng.uniform(0, kBackH), rng.uniform(24, 60), 0, rng.uniform(0, 1));
        break;
    }
    default: { // soft clouds / bokeh
        Rng rng("back/bokeh");
        for (int i = 0; i < 70; ++i) {
            cairo_arc(cr, rng.uniform(0, kBackW), rng.uniform(0, kBackH), rng.uniform(20, 90), 0, 2 * M_PI);
            // Circles are filled singly so that overlaps grow brighter: two at 0.3 give 0.51.
            cairo_set_source_rgba(cr, 1, 1, 1, rng.uniform(0.12, 0.35));
            cairo_fill(cr);
        }
        break;
    }
    }
    return s;
}


} // namespace artgen
