// Interface pictures: button icons (white, the app tints them), panels and
// cells, the title logo and backdrop, background patterns, the catalogue
// cell frames, the login-bonus pictures and the transparent picture.
#include <cmath>
#include <map>
#include <string>

#include "compose.h"
#include "core/ui_sprites.h"
#include "ui_art.h"
#include "motifs.h"
#include "sprites.h"

namespace artgen {
namespace {

namespace ui = brastel::ui_sprites;

// ---------------------------------------------------------------- flat shapes

Surface drawButton() {
    // The button is drawn in greys between 0.8 and 1, so a multiplied tint keeps its hue and the
    // gradient survives as shading.
    Surface s(256, 96);
    Pen cr(s);
    roundedRect(cr, 2, 2, 252, 92, 30);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 96);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.95, 0.95, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.8, 0.8, 0.8);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The gloss strip is a capsule, its radius of 17 being half its height. At its lower edge it
    // lifts the grey from about 0.96 to 0.975, so the effect is slight.
    roundedRect(cr, 10, 6, 236, 34, 17);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    return s;
}

Surface drawRound() {
    Surface s(128, 128);
    Pen cr(s);
    // The small inner circle sits up and to the left, which puts the highlight there. The outer
    // circle equals the disc drawn below, so the darkest stop falls exactly on the rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(52, 44, 6, 64, 64, 62);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.8, 0.94, 0.94, 0.94);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.82, 0.82);
    cairo_arc(cr, 64, 64, 62, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    return s;
}

Surface drawPanel() {
    Surface s(512, 512);
    Pen cr(s);
    // A soft shadow edge, then the panel face.
    for (int i = 12; i >= 1; --i) {
        roundedRect(cr, 12 - i, 14 - i, 488 + 2 * i, 488 + 2 * i, 40 + i);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.025);
        cairo_fill(cr);
    }
    roundedRect(cr, 12, 12, 488, 488, 40);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The path is kept for the border, which is centred on the edge and so covers 2 of the face
    // and 2 of the shadow.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.75, 0.75, 0.75, 1);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return s;
}

Surface drawCell() {
    Surface s(192, 192);
    Pen cr(s);
    // The inset of 4 leaves room for the outer half of the border, 1.5, which would otherwise be
    // cut off at the picture's edge.
    roundedRect(cr, 4, 4, 184, 184, 22);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 192);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.86, 0.86, 0.86);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, 1);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return s;
}

Surface drawWhite() {
    Surface s(8, 8);
    Pen cr(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    return s;
}

// ---------------------------------------------------------------- cell frames

Surface drawRectSelect() {
    // The selected cell: a bright gold frame with a soft glow, open in the middle.
    Surface s(192, 192);
    Pen cr(s);
    // The glow is six strokes on one path, from 24 down to 9 wide. They overlap most near the
    // path, reaching about 39 percent there, and fade outwards and inwards. Nothing is filled,
    // which is what keeps the middle open.
    for (int i = 6; i >= 1; --i) {
        roundedRect(cr, 6, 6, 180, 180, 22);
        cairo_set_source_rgba(cr, 1, 0.85, 0.3, 0.08);
        cairo_set_line_width(cr, 6 + i * 3);
        cairo_stroke(cr);
    }
    roundedRect(cr, 6, 6, 180, 180, 22);
    cairo_set_source_rgb(cr, 1, 0.84, 0.25);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // A narrow pale line on the same path lies along the centre of the gold stroke as a highlight.
    roundedRect(cr, 6, 6, 180, 180, 22);
    cairo_set_source_rgb(cr, 1, 0.97, 0.8);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return s;
}

Surface drawIconBonus() {
    // A locked bonus cell: a dimmed face, a ribbon frame and a padlock badge.
    Surface s(192, 192);
    Pen cr(s);
    roundedRect(cr, 6, 6, 180, 180, 22);
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.12, 0.45);
    // The face is only 45 percent opaque, so whatever lies under the cell still shows through.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.9, 0.3, 0.45);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // Ribbon corner.
    cairo_move_to(cr, 120, 6);
    cairo_line_to(cr, 150, 6);
    cairo_line_to(cr, 186, 42);
    cairo_line_to(cr, 186, 72);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.95, 0.75, 0.2);
    cairo_fill(cr);
    // Padlock.
    cairo_arc(cr, 96, 84, 24, M_PI, 2 * M_PI);
    cairo_line_to(cr, 120, 100);
    cairo_move_to(cr, 72, 100);
    cairo_line_to(cr, 72, 84);
    cairo_set_source_rgb(cr, 0.95, 0.95, 1);
    cairo_set_line_width(cr, 11);
    cairo_stroke(cr);
    roundedRect(cr, 58, 96, 76, 58, 10);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 96, 0, 154);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.88, 0.4);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.6, 0.12);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.45, 0.3, 0.05);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The keyhole's circle and slot share one fill and so merge into a single shape.
    cairo_arc(cr, 96, 118, 8, 0, 2 * M_PI);
    cairo_rectangle(cr, 93, 118, 6, 20);
    cairo_set_source_rgb(cr, 0.35, 0.22, 0.04);
    cairo_fill(cr);
    return s;
}

// ---------------------------------------------------------------- login-bonus pictures

// Full-colour pictures of sword fittings: blades, hilts (grips) and pommels.
enum class Fitting { Blade, Hilt, Pommel };

// The plate goes straight onto the result, but the fitting is drawn on a second surface, tinted
// there and then laid over the plate. Drawing both on one surface would let the tint recolour the
// plate as well.
Surface drawBonus(Fitting kind, int variant) {
    const int size = 256;
    Surface s(size, size);
    Pen cr(s);
    // A round plate behind the picture.
    cairo_pattern_t* bg = cairo_pattern_create_radial(128, 110, 10, 128, 128, 124);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.35, 0.45, 0.85);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.1, 0.12, 0.35);
    cairo_arc(cr, 128, 128, 120, 0, 2 * M_PI);
    cairo_set_source(cr, bg);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(bg);
    cairo_set_source_rgb(cr, 0.95, 0.78, 0.3);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    Surface grey(size, size);
    {
        // The inner scope ends this Pen's life before tintInPlace works on the surface.
        Pen g(grey);
        figureFrame(g, size, size);
        if (kind == Fitting::Blade) {
            cairo_rotate(g, -M_PI / 4);
            // A half width: variants 0 to 3 give blades 32, 40, 48 and 56 wide. The shading points
            // passed to fillMetal use the same w, so the light spans the full blade.
            const double w = 16 + variant * 4;
            fillMetal(g, [=](cairo_t* c) {
                cairo_move_to(c, -w, -90);
                if (variant % 2) {
                    // Odd variants get a jagged left edge while the right stays straight. For
                    // variant 1, w is 20 and x alternates between -26 and -16, from y = -60 to y =
                    // 60.
                    for (int i = 1; i <= 5; ++i) cairo_line_to(c, -w + (i % 2 ? -6 : 4), -90 + i * 30);
                }
                cairo_line_to(c, -w * 0.9, 70);
                cairo_line_to(c, 0, 110);
                cairo_line_to(c, w * 0.9, 70);
                cairo_line_to(c, w, -90);
                cairo_close_path(c);
            }, {-w, 0}, {w, 0}, {0.55, 0.9, 1.0});
            groove(g, [](cairo_t* c) {
                cairo_move_to(c, 0, -86);
                cairo_line_to(c, 0, 60);
            }, 4, 0.4);
        } else if (kind == Fitting::Hilt) {
            // A wrapped grip between a guard plate and an end cap.
            cairo_rotate(g, -M_PI / 4);
            fillMetal(g, [](cairo_t* c) { roundedRect(c, -20, -70, 40, 130, 12); }, {-20, 0}, {20, 0});
            for (int i = 0; i < 6; ++i)
                fillMetal(g, [=](cairo_t* c) {
                    // The wrapping is six slanted strips 20 apart and 8 thick, 2 wider than the
                    // grip on both sides so that they seem to go round it. The last one ends at
                    // 58, just short of the grip's end at 60.
                    cairo_move_to(c, -22, -62 + i * 20);
                    cairo_line_to(c, 22, -50 + i * 20);
                    cairo_line_to(c, 22, -42 + i * 20);
                    cairo_line_to(c, -22, -54 + i * 20);
                    cairo_close_path(c);
                }, {-22, 0}, {22, 0}, {0.5, 0.8, 1.0}, 1.5);
            // Guard and cap are drawn after the grip to cover its two ends. The guard's half width
            // is 44, or 54 for variant 1.
            fillMetal(g, [=](cairo_t* c) { ellipse(c, 0, 64, 44 + variant * 10, 14); }, {0, 78}, {0, 50});
            fillMetal(g, [](cairo_t* c) { ellipse(c, 0, -74, 26, 10); }, {0, -64}, {0, -84});
        } else {
            drawMotif(g, variant ? Motif::Sun : Motif::Gem, 0, 0, 150, variant + 1);
        }
    }
    // One tint per kind: pale steel for blades, brown for hilts and gold for pommels.
    Rgb tint = kind == Fitting::Blade ? Rgb::of255(225, 232, 245) : kind == Fitting::Hilt ? Rgb::of255(150, 90, 50) : Rgb::of255(240, 196, 80);
    tintInPlace(grey, tint.r, tint.g, tint.b);
    cairo_set_source_surface(cr, grey.get(), 0, 0);
    cairo_paint(cr);
    return s;
}

} // namespace

void addUiSprites(std::vector<Sprite>& out) {
    for (std::string_view name : ui::kIcons) {
        std::string path(name);
        // The closure runs later and possibly on another thread, so it owns a copy of the path
        // rather than referring to the loop's variable.
        out.push_back({path, [path] { return drawIcon(path); }});
    }
    out.push_back({std::string(ui::kButtonBack), drawButton});
    out.push_back({std::string(ui::kRoundButton), drawRound});
    out.push_back({std::string(ui::kPanelBack), drawPanel});
    out.push_back({std::string(ui::kCellBack), drawCell});
    out.push_back({std::string(ui::kTitleLogo), drawTitleLogo});
    out.push_back({std::string(ui::kTitleBack), drawTitleBack});
    out.push_back({std::string(ui::kWhite), drawWhite});
    // Background patterns: 110000 is the transparent choice and has no picture.
    for (int n = 0; n < kBackCount; ++n) {
        // n counts from zero for the resource number, but drawBack counts from 1, so the first
        // path pairs with drawBack(1). The two must stay in step or pictures land under the wrong
        // names.
        out.push_back({ui::backPatternPath(ui::kFirstBackPattern + n), [n] { return drawBack(n + 1); }});
    }
    out.push_back({"rectselect", drawRectSelect});
    out.push_back({"iconbonus", drawIconBonus});
    out.push_back({std::string(ui::kToumei), drawToumei});
    out.push_back({std::string(ui::kChecker), drawChecker});
    // The eight login-bonus pictures, one per step of the bonus sequence.
    struct Bonus {
        const char* path;
        Fitting kind;
        int variant;
    };
    static constexpr Bonus kBonus[] = {
        {"sw/bladeSq/12000", Fitting::Blade, 0},  {"sw/bladeSq/12001", Fitting::Blade, 1},
        {"sw/bladeSq/12002", Fitting::Blade, 2},  {"sw/bladeSq/12003", Fitting::Blade, 3},
        {"sw/tukaSq/32000", Fitting::Hilt, 0},    {"sw/tukaSq/32001", Fitting::Hilt, 1},
        {"sw/kashiraSq/42000", Fitting::Pommel, 0}, {"sw/kashiraSq/42001", Fitting::Pommel, 1},
    };
    // Capturing b copies the whole entry although b is a reference, so the closure holds its own
    // kind and variant.
    for (const Bonus& b : kBonus) out.push_back({b.path, [b] { return drawBonus(b.kind, b.variant); }});
}

} // namespace artgen
