// Button icons, drawn in image space (y down) on a 128 x 128 canvas.
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "motifs.h"
#include "ui_art.h"

namespace artgen {
namespace {

// Turns an interface name into a 128 x 128 picture. drawIcon sends the app icon's name to its own
// painter, looks other names up in a table of small drawing functions, and falls back to lettering
// when the lookup finds nothing. The table entries are built from a few white pen helpers and from
// shapes that several icons share through an angle or a flag. The one cairo context carries
// colour, line width, transform and current path from step to step, so each shape is painted
// before the next begins, and transforms, clips and operators are wrapped in save and restore.
constexpr int kIcon = 128;

// Sets the pen without painting. Shapes that are filled and outlined call it directly, because
// stroke() would consume the path before the fill. The settings stay on the context until
// something changes them.
void pen(cairo_t* cr, double w = 11) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}
// cairo_stroke clears the path, so the next shape starts with no current point. Without that, a
// following cairo_arc would first draw a joining line from the old point to the start of the arc.
void stroke(cairo_t* cr, double w = 11) {
    pen(cr, w);
    cairo_stroke(cr);
}
// Sets its own colour, so it doesn't depend on a pen() call before it. It clears the path too: a
// shape that needs an outline as well must use cairo_fill_preserve instead.
void fill(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}
// Strokes whatever path is pending along with its own line, so finish any earlier shape before
// calling it.
void seg(cairo_t* cr, double x0, double y0, double x1, double y1, double w = 11) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    stroke(cr, w);
}
// Drawn pointing right around the origin, then turned. With y down, positive angles turn clockwise
// on screen, so pi / 2 points down and -pi / 2 points up. With the default length of 70 the tip
// lies 35 from the centre and the barbs start at 9, 26 units to either side of the shaft.
void arrow(cairo_t* cr, double angle, double len = 70) {
    // An arrow through the centre pointing along `angle` (0 = right).
    cairo_save(cr);
    cairo_translate(cr, 64, 64);
    cairo_rotate(cr, angle);
    seg(cr, -len / 2, 0, len / 2, 0);
    cairo_move_to(cr, len / 2 - 26, -26);
    cairo_line_to(cr, len / 2, 0);
    cairo_line_to(cr, len / 2 - 26, 26);
    stroke(cr);
    cairo_restore(cr);
}
// dx is applied before the rotation, so it shifts the chevron along the screen's x axis whichever
// way it points. A pair with different dx values makes a double chevron.
void chevron(cairo_t* cr, double angle, double dx = 0) {
    cairo_save(cr);
    cairo_translate(cr, 64 + dx, 64);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -14, -30);
    cairo_line_to(cr, 16, 0);
    cairo_line_to(cr, -14, 30);
    stroke(cr, 13);
    cairo_restore(cr);
}
void triangle(cairo_t* cr, double angle) {
    cairo_save(cr);
    cairo_translate(cr, 64, 64);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 34, 0);
    cairo_line_to(cr, -22, -34);
    cairo_line_to(cr, -22, 34);
    cairo_close_path(cr);
    // Fill and outline use the same path. The 8 wide outline with round joins adds 4 units on each
    // side and softens the corners.
    pen(cr, 8);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}
void curvedArrow(cairo_t* cr, bool clockwise) {
    cairo_save(cr);
    // Mirrors x to 128 - x about the canvas centre, which reverses the turning direction, so only
    // the clockwise shape needs coordinates.
    if (!clockwise) {
        cairo_translate(cr, 128, 0);
        cairo_scale(cr, -1, 1);
    }
    // Increasing angles run clockwise on screen: the arc starts just past the left side, goes over
    // the top and ends at the lower right, a sweep of 1.2 pi or 216 degrees.
    cairo_arc(cr, 64, 68, 36, M_PI * 1.05, M_PI * 2.25);
    stroke(cr);
    // The arrow head hangs on the arc's end point, so this angle must equal the end angle above.
    // At 2.25 pi the point is about (89.5, 93.5), and both barbs are offsets from it.
    const double a = M_PI * 2.25;
    const double x = 64 + 36 * std::cos(a), y = 68 + 36 * std::sin(a);
    cairo_move_to(cr, x + 22, y - 12);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x - 14, y - 22);
    stroke(cr);
    cairo_restore(cr);
}
// A hooked arrow: back (undo) points left, forward (redo) mirrors it.
void hookArrow(cairo_t* cr, bool forward) {
    cairo_save(cr);
    if (forward) {
        cairo_translate(cr, 128, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_move_to(cr, 30, 46);
    cairo_line_to(cr, 78, 46);
    // The arc starts at (78, 46), where the line above ends, and finishes at (78, 98), so the
    // straight parts meet it without a kink. Moving either line means changing the centre or the
    // radius of 26 as well.
    cairo_arc(cr, 78, 72, 26, -M_PI / 2, M_PI / 2);
    cairo_line_to(cr, 46, 98);
    stroke(cr);
    cairo_move_to(cr, 50, 24);
    cairo_line_to(cr, 28, 46);
    cairo_line_to(cr, 50, 68);
    stroke(cr);
    cairo_restore(cr);
}
// Two chain links on the diagonal: joined (a linked pair), or pulled apart
// with the break marked between them (unlinked).
void chain(cairo_t* cr, bool broken) {
    cairo_save(cr);
    cairo_translate(cr, 64, 64);
    cairo_rotate(cr, -M_PI / 4);
    // The gap is split evenly about the centre. Broken, the links run from -65 to -7 and from 7 to
    // 65; joined, from -49 to 9 and from -9 to 49, which gives an overlap of 18.
    const double gap = broken ? 14 : -18; // the links overlap when joined
    const double len = 58, high = 34;
    // A corner radius of half the height turns the rectangle into a capsule with round ends.
    roundedRect(cr, -gap / 2 - len, -high / 2, len, high, high / 2);
    stroke(cr, 10);
    roundedRect(cr, gap / 2, -high / 2, len, high, high / 2);
    stroke(cr, 10);
    cairo_restore(cr);
    // The sparks use canvas coordinates, so they come after the restore has undone the rotation.
    if (!broken) return;
    // Short sparks across the gap, off the chain's line.
    seg(cr, 40, 40, 30, 30, 7);
    seg(cr, 88, 88, 98, 98, 7);
}
// The horizontal bar is drawn in both cases and plus only adds the upright. The handle starts at
// (76, 76), just outside the lens, whose edge on that diagonal is at about 75.2.
void magnifier(cairo_t* cr, bool plus) {
    cairo_arc(cr, 54, 54, 30, 0, 2 * M_PI);
    stroke(cr);
    seg(cr, 76, 76, 104, 104, 14);
    seg(cr, 40, 54, 68, 54, 9);
    if (plus) seg(cr, 54, 40, 54, 68, 9);
}
// Two mirrored curves form the lids, reaching y 37 and y 91 at the middle, which leaves room for
// the pupil from 47 to 81. The outline is stroked before the pupil's arc starts, so no line joins
// them.
void eye(cairo_t* cr) {
    cairo_move_to(cr, 14, 64);
    cairo_curve_to(cr, 40, 28, 88, 28, 114, 64);
    cairo_curve_to(cr, 88, 100, 40, 100, 14, 64);
    cairo_close_path(cr);
    stroke(cr, 9);
    cairo_arc(cr, 64, 64, 17, 0, 2 * M_PI);
    fill(cr);
}
// Stays within the left half apart from the outline's 3 units, leaving the right half to the
// caller for sound waves or a cross.
void speaker(cairo_t* cr) {
    cairo_move_to(cr, 18, 50);
    cairo_line_to(cr, 40, 50);
    cairo_line_to(cr, 64, 28);
    cairo_line_to(cr, 64, 100);
    cairo_line_to(cr, 40, 78);
    cairo_line_to(cr, 18, 78);
    cairo_close_path(cr);
    pen(cr, 6);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}
// Starts and ends at the bottom point. The right half mirrors the left about x = 64, so paired x
// values add up to 128, such as 20 and 108; change both together to keep the heart even.
void heart(cairo_t* cr) {
    cairo_move_to(cr, 64, 106);
    cairo_curve_to(cr, 20, 76, 10, 50, 24, 34);
    cairo_curve_to(cr, 38, 18, 58, 24, 64, 42);
    cairo_curve_to(cr, 70, 24, 90, 18, 104, 34);
    cairo_curve_to(cr, 118, 50, 108, 76, 64, 106);
    cairo_close_path(cr);
    fill(cr);
}
// The arrow is 64 long and runs between y 32 and y 96 in either direction, so the downward tip
// just reaches the tray's floor at 106 with its 11 wide stroke.
void trayArrow(cairo_t* cr, bool upwards) {
    cairo_move_to(cr, 20, 78);
    cairo_line_to(cr, 20, 106);
    cairo_line_to(cr, 108, 106);
    cairo_line_to(cr, 108, 78);
    stroke(cr);
    arrow(cr, upwards ? -M_PI / 2 : M_PI / 2, 64);
}

// A padlock: a filled body with a keyhole cut out, under a shackle that is
// closed into the body or, open, lifted with its free leg clear of the body.
void padlock(cairo_t* cr, bool open) {
    // Moves only the arch, not the foot of the left leg at y 60, so the fixed leg grows longer.
    // Lifted by 14, the arch tops out at y 10, or 4 with half the stroke, still inside the canvas.
    const double lift = open ? 14 : 0;
    cairo_move_to(cr, 44, 60);
    cairo_line_to(cr, 44, 44 - lift);
    cairo_arc(cr, 64, 44 - lift, 20, M_PI, 2 * M_PI);
    // The open leg stops at y 42, and its round cap reaches 48, 8 short of the body's top at 56.
    // The closed leg runs to 60, and its end is hidden because the body is painted afterwards.
    cairo_line_to(cr, 84, open ? 42 : 60);
    stroke(cr, 12);
    roundedRect(cr, 26, 56, 76, 58, 12);
    fill(cr);
    // The keyhole is cut through, so the tinted button shows in it.
    cairo_save(cr);
    // CLEAR removes what is already painted, so the keyhole has to come after the body. The
    // surrounding save and restore bring the normal operator back for later drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_arc(cr, 64, 78, 9, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, 60, 80);
    cairo_line_to(cr, 68, 80);
    cairo_line_to(cr, 71, 100);
    cairo_line_to(cr, 57, 100);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- The outfit-theme shield: a heater shield split down the middle, the
// menu's white icon and the panel's four layers, each shaded as armour so
// its tint reads as the theme's plate, second plate, ornament or trim.
void shieldPath(cairo_t* cr) {
    cairo_move_to(cr, 22, 16);
    cairo_line_to(cr, 106, 16);
    cairo_line_to(cr, 106, 58);
    cairo_curve_to(cr, 106, 88, 88, 106, 64, 118);
    cairo_curve_to(cr, 40, 106, 22, 88, 22, 58);
    cairo_close_path(cr);
}

// Selects what themeShield paints. Each value is drawn to a surface of its own through a separate
// table entry, and all share one set of coordinates, so the pictures line up when stacked.
enum class ShieldLayer { Icon, Plate, Plate2, Ornament, Trim };

void themeShield(cairo_t* cr, ShieldLayer layer) {
    switch (layer) {
    case ShieldLayer::Icon:
        // Two colours in white: the left half filled, the right one open.
        cairo_save(cr);
        shieldPath(cr);
        // Clipping consumes the path, which is why the shield is built again for the outline. The
        // restore comes before that stroke; otherwise the clip would cut away the outer half of
        // the 9 wide line.
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 0, 64, 128);
        fill(cr);
        cairo_restore(cr);
        shieldPath(cr);
        stroke(cr, 9);
        break;
    case ShieldLayer::Plate:
        fillMetal(cr, shieldPath, 22, 16, 106, 118, {}, 0);
        break;
    case ShieldLayer::Plate2:
        cairo_save(cr);
        // Clips to x 64 and beyond, then paints the whole shield with the same arguments as Plate,
        // so the shading of the half matches the full plate beneath it.
        cairo_rectangle(cr, 64, 0, 64, 128);
        cairo_clip(cr);
        fillMetal(cr, shieldPath, 22, 16, 106, 118, {}, 0);
        cairo_restore(cr);
        break;
    case ShieldLayer::Ornament:
        cairo_save(cr);
        cairo_translate(cr, 64, 60);
        // Makes y grow upwards for drawMotif, unlike the rest of the drawing here. The origin is
        // moved first, so the flip turns about (64, 60) and not about the canvas's top edge.
        cairo_scale(cr, 1, -1);
        drawMotif(cr, Motif::Fleur, 0, 0, 56);
        cairo_restore(cr);
        break;
    case ShieldLayer::Trim:
        edgeBand(cr, shieldPath, 9, 22, 16, 106, 118);
        // The centre bar is 6 wide from x 61, which puts its middle on the split at 64. It runs
        // from y 20 to y 114, just short of the shield's top and tip.
        fillMetal(cr, [](cairo_t* c) { cairo_rectangle(c, 61, 20, 6, 94); }, 61, 0, 67, 0, {}, 1);
        break;
    }
}

using IconFn = void (*)(cairo_t*);
// Built on the first call and kept for the rest of the program, so references and iterators into
// it stay valid. IconFn is a plain function pointer, so the lambdas can't capture anything;
// variants pass constants to a shared helper instead. A name listed twice compiles, but only one
// of its drawings is kept.
const std::map<std::string, IconFn>& iconTable() {
    static const std::map<std::string, IconFn> kTable = {
        {"ui/next", [](cairo_t* c) { arrow(c, 0); }},
        {"ui/back", [](cairo_t* c) { arrow(c, M_PI); }},
        {"ui/ok", [](cairo_t* c) { cairo_move_to(c, 22, 66); cairo_line_to(c, 52, 96); cairo_line_to(c, 108, 34); stroke(c, 14); }},
        {"ui/cancel", [](cairo_t* c) { seg(c, 30, 30, 98, 98, 14); seg(c, 98, 30, 30, 98, 14); }},
        {"ui/close", [](cairo_t* c) { cairo_arc(c, 64, 64, 50, 0, 2 * M_PI); stroke(c, 9); seg(c, 44, 44, 84, 84); seg(c, 84, 44, 44, 84); }},
        {"ui/save", [](cairo_t* c) {
             roundedRect(c, 20, 20, 88, 88, 12); stroke(c, 9);
             cairo_rectangle(c, 38, 22, 46, 26); fill(c);
             cairo_rectangle(c, 36, 68, 56, 34); stroke(c, 7);
         }},
        {"ui/load", [](cairo_t* c) {
             cairo_move_to(c, 14, 34); cairo_line_to(c, 48, 34); cairo_line_to(c, 58, 44); cairo_line_to(c, 110, 44);
             cairo_line_to(c, 110, 100); cairo_line_to(c, 14, 100); cairo_close_path(c); stroke(c, 9);
             seg(c, 14, 60, 110, 60, 7);
         }},
        {"ui/delete", [](cairo_t* c) {
             seg(c, 22, 34, 106, 34, 9); seg(c, 50, 22, 78, 22, 9);
             cairo_move_to(c, 32, 40); cairo_line_to(c, 38, 108); cairo_line_to(c, 90, 108); cairo_line_to(c, 96, 40); stroke(c, 9);
             seg(c, 54, 54, 54, 92, 7); seg(c, 74, 54, 74, 92, 7);
         }},
        {"ui/reset", [](cairo_t* c) { curvedArrow(c, false); }},
        {"ui/face", [](cairo_t* c) {
             cairo_arc(c, 64, 64, 48, 0, 2 * M_PI); stroke(c, 9);
             // Each eye is filled before the next arc begins, or cairo would connect the two
             // circles with a line.
             cairo_arc(c, 46, 54, 7, 0, 2 * M_PI); fill(c); cairo_arc(c, 82, 54, 7, 0, 2 * M_PI); fill(c);
             // With y down, angles between 0 and pi lie below the centre, so this arc curves into
             // a smile.
             cairo_arc(c, 64, 66, 26, 0.2 * M_PI, 0.8 * M_PI); stroke(c, 8);
         }},
        {"ui/preview", [](cairo_t* c) { eye(c); }},
        {"ui/edit", [](cairo_t* c) {
             cairo_move_to(c, 28, 100); cairo_line_to(c, 34, 78); cairo_line_to(c, 86, 26); cairo_line_to(c, 102, 42);
             cairo_line_to(c, 50, 94); cairo_close_path(c); stroke(c, 8); seg(c, 76, 36, 92, 52, 7);
         }},
        {"ui/sound_on", [](cairo_t* c) {
             speaker(c);
             cairo_arc(c, 66, 64, 22, -0.3 * M_PI, 0.3 * M_PI); stroke(c, 8);
             cairo_arc(c, 66, 64, 40, -0.3 * M_PI, 0.3 * M_PI); stroke(c, 8);
         }},
        {"ui/sound_off", [](cairo_t* c) { speaker(c); seg(c, 80, 48, 108, 80, 9); seg(c, 108, 48, 80, 80, 9); }},
        {"ui/network", [](cairo_t* c) {
             cairo_arc(c, 64, 64, 46, 0, 2 * M_PI); stroke(c, 8);
             ellipse(c, 64, 64, 20, 46); stroke(c, 6);
             // The short parallels end just inside the ring: at y 40 the circle spans about 24.8
             // to 103.2, and the line runs from 26 to 102.
             seg(c, 18, 64, 110, 64, 6); seg(c, 26, 40, 102, 40, 5); seg(c, 26, 88, 102, 88, 5);
         }},
        {"ui/upload", [](cairo_t* c) { trayArrow(c, true); }},
        {"ui/download", [](cairo_t* c) { trayArrow(c, false); }},
        {"ui/like", [](cairo_t* c) { heart(c); }},
        {"ui/report", [](cairo_t* c) {
             seg(c, 30, 18, 30, 110, 9);
             cairo_move_to(c, 34, 22); cairo_curve_to(c, 60, 10, 76, 36, 104, 24); cairo_line_to(c, 104, 70);
             cairo_curve_to(c, 76, 82, 60, 56, 34, 68); cairo_close_path(c); fill(c);
         }},
        {"ui/share", [](cairo_t* c) {
             seg(c, 40, 64, 88, 34, 7); seg(c, 40, 64, 88, 94, 7);
             // The first element names std::pair so that the list's type can be deduced; the bare
             // braces after it convert to that type. The discs go on after the lines and cover
             // their ends.
             for (auto [x, y] : {std::pair{40, 64}, {88, 34}, {88, 94}}) { cairo_arc(c, x, y, 15, 0, 2 * M_PI); fill(c); }
         }},
        {"ui/camera", [](cairo_t* c) {
             roundedRect(c, 14, 38, 100, 70, 12); stroke(c, 8);
             cairo_rectangle(c, 42, 26, 40, 14); fill(c);
             cairo_arc(c, 64, 72, 20, 0, 2 * M_PI); stroke(c, 8);
         }},
        {"ui/help", [](cairo_t* c) {
             // The hook ends at about (77, 64), and cairo_line_to carries on from there to the
             // stem's foot, so the two form one stroke with a round join.
             cairo_arc(c, 64, 46, 22, M_PI, 2.3 * M_PI); cairo_line_to(c, 64, 80); stroke(c, 12);
             cairo_arc(c, 64, 102, 8, 0, 2 * M_PI); fill(c);
         }},
        {"ui/news", [](cairo_t* c) {
             roundedRect(c, 18, 22, 92, 84, 8); stroke(c, 8);
             cairo_rectangle(c, 32, 36, 30, 26); fill(c);
             // Rows at 40 and 56 start at x 72 to clear the picture block, which ends at 62. Those
             // at 74 and 90 lie below it and use the full width from 32.
             for (int y : {40, 56, 74, 90}) seg(c, y < 70 ? 72 : 32, y, 96, y, 6);
         }},
        {"ui/store", [](cairo_t* c) {
             cairo_move_to(c, 22, 44); cairo_line_to(c, 106, 44); cairo_line_to(c, 98, 108); cairo_line_to(c, 30, 108);
             cairo_close_path(c); stroke(c, 8);
             cairo_arc(c, 64, 44, 20, M_PI, 2 * M_PI); stroke(c, 8);
         }},
        {"ui/apps", [](cairo_t* c) {
             // Tiles 36 wide at 22 and 70 leave a gap of 12 between them and a margin of 22 on
             // each side.
             for (int y : {22, 70})
                 for (int x : {22, 70}) {
                     roundedRect(c, x, y, 36, 36, 9);
                     fill(c);
                 }
         }},
        {"ui/bonus", [](cairo_t* c) {
             cairo_rectangle(c, 20, 50, 88, 56); stroke(c, 8); cairo_rectangle(c, 14, 36, 100, 18); fill(c);
             seg(c, 64, 36, 64, 106, 10);
             // Each bow loop is a single curve that starts and ends at the knot (64, 36), with its
             // control points pulling it up and outwards.
             cairo_move_to(c, 64, 36); cairo_curve_to(c, 40, 6, 24, 30, 64, 36); stroke(c, 6);
             cairo_move_to(c, 64, 36); cairo_curve_to(c, 88, 6, 104, 30, 64, 36); stroke(c, 6);
         }},
        {"ui/plus", [](cairo_t* c) { seg(c, 64, 24, 64, 104, 14); seg(c, 24, 64, 104, 64, 14); }},
        {"ui/minus", [](cairo_t* c) { seg(c, 24, 64, 104, 64, 14); }},
        {"ui/up", [](cairo_t* c) { triangle(c, -M_PI / 2); }},
        {"ui/down", [](cairo_t* c) { triangle(c, M_PI / 2); }},
        {"ui/left", [](cairo_t* c) { triangle(c, M_PI); }},
        {"ui/right", [](cairo_t* c) { triangle(c, 0); }},
        {"ui/undo", [](cairo_t* c) { hookArrow(c, false); }},
        {"ui/redo", [](cairo_t* c) { hookArrow(c, true); }},
        // A die showing five: an outlined rounded square with its pips.
        {"ui/dice", [](cairo_t* c) {
             roundedRect(c, 18, 18, 92, 92, 18); stroke(c, 9);
             for (auto [x, y] : {std::pair{42, 42}, {86, 42}, {64, 64}, {42, 86}, {86, 86}}) {
                 cairo_arc(c, x, y, 9, 0, 2 * M_PI); fill(c);
             }
         }},
        // The dice's locks: closed keeps a slot, open lets the dice change it.
        {"ui/lock", [](cairo_t* c) { padlock(c, false); }},
        {"ui/lock_open", [](cairo_t* c) { padlock(c, true); }},
        {"ui/theme", [](cairo_t* c) { themeShield(c, ShieldLayer::Icon); }},
        {"ui/theme_plate", [](cairo_t* c) { themeShield(c, ShieldLayer::Plate); }},
        {"ui/theme_plate2", [](cairo_t* c) { themeShield(c, ShieldLayer::Plate2); }},
        {"ui/theme_ornament", [](cairo_t* c) { themeShield(c, ShieldLayer::Ornament); }},
        {"ui/theme_trim", [](cairo_t* c) { themeShield(c, ShieldLayer::Trim); }},
        {"ui/rotate_left", [](cairo_t* c) { curvedArrow(c, false); }},
        {"ui/rotate_right", [](cairo_t* c) { curvedArrow(c, true); }},
        {"ui/zoom_in", [](cairo_t* c) { magnifier(c, true); }},
        {"ui/zoom_out", [](cairo_t* c) { magnifier(c, false); }},
        {"ui/mirror", [](cairo_t* c) {
             // The pen's round caps lengthen each dash of 8 by 3 at both ends, so about 14 is
             // drawn and 4 stays open. The dash pattern is context state and has to be switched
             // off again, or the outlined triangle below would be dashed too.
             static const double kDash[] = {8, 10}; cairo_set_dash(c, kDash, 2, 0); seg(c, 64, 14, 64, 114, 6); cairo_set_dash(c, nullptr, 0, 0);
             cairo_move_to(c, 52, 30); cairo_line_to(c, 52, 98); cairo_line_to(c, 14, 98); cairo_close_path(c); fill(c);
             cairo_move_to(c, 76, 30); cairo_line_to(c, 76, 98); cairo_line_to(c, 114, 98); cairo_close_path(c); stroke(c, 7);
         }},
        {"ui/link", [](cairo_t* c) { chain(c, false); }},
        {"ui/link_off", [](cairo_t* c) { chain(c, true); }},
        {"ui/hide", [](cairo_t* c) { eye(c); seg(c, 22, 106, 106, 22, 10); }},
        // The open eye: bring the hidden controls back into view.
        {"ui/show", [](cairo_t* c) { eye(c); }},
        {"ui/color", [](cairo_t* c) {
             cairo_move_to(c, 64, 16); cairo_curve_to(c, 10, 16, 6, 96, 52, 110); cairo_curve_to(c, 72, 116, 66, 90, 80, 86);
             cairo_curve_to(c, 100, 82, 118, 84, 116, 60); cairo_curve_to(c, 114, 32, 92, 16, 64, 16); cairo_close_path(c);
             stroke(c, 8);
             for (auto [x, y] : {std::pair{40, 52}, {62, 36}, {88, 44}, {38, 80}}) { cairo_arc(c, x, y, 9, 0, 2 * M_PI); fill(c); }
         }},
        {"ui/jewel", [](cairo_t* c) {
             cairo_move_to(c, 36, 28); cairo_line_to(c, 92, 28); cairo_line_to(c, 114, 52); cairo_line_to(c, 64, 108);
             cairo_line_to(c, 14, 52); cairo_close_path(c); stroke(c, 8);
             seg(c, 14, 52, 114, 52, 6); seg(c, 48, 52, 64, 104, 5); seg(c, 80, 52, 64, 104, 5);
         }},
        {"ui/erase", [](cairo_t* c) {
             cairo_move_to(c, 20, 80); cairo_line_to(c, 70, 30); cairo_line_to(c, 106, 66); cairo_line_to(c, 70, 102);
             cairo_line_to(c, 42, 102); cairo_close_path(c); stroke(c, 8);
             // Both ends lie on the eraser's long sides: x + y is 100 along one and 172 along the
             // other. Keep that if the outline moves, so the dividing line still meets the edges.
             cairo_move_to(c, 46, 54); cairo_line_to(c, 82, 90); stroke(c, 7); seg(c, 60, 112, 110, 112, 6);
         }},
        // A dropper: a squeeze bulb on a slanted glass tube, and a drop.
        {"ui/eyedropper", [](cairo_t* c) {
             cairo_arc(c, 96, 32, 16, 0, 2 * M_PI); fill(c);
             seg(c, 78, 50, 32, 96, 16);
             seg(c, 70, 34, 94, 58, 10);
             cairo_move_to(c, 24, 110); cairo_curve_to(c, 14, 122, 34, 122, 24, 110); cairo_close_path(c);
             cairo_arc(c, 22, 114, 7, 0, 2 * M_PI); fill(c);
         }},
        {"ui/caution", [](cairo_t* c) {
             cairo_move_to(c, 64, 14); cairo_line_to(c, 116, 108); cairo_line_to(c, 12, 108); cairo_close_path(c); stroke(c, 9);
             seg(c, 64, 46, 64, 78, 12); cairo_arc(c, 64, 94, 7, 0, 2 * M_PI); fill(c);
         }},
        {"ui/busy", [](cairo_t* c) {
             // Eight spokes 45 degrees apart, starting at the right and going clockwise. Opacity
             // rises from 0.25 at i = 0 to 1 at i = 7, so each spoke is stroked separately with
             // its own colour; stroke() would reset it to opaque white.
             for (int i = 0; i < 8; ++i) {
                 double a = i * M_PI / 4;
                 cairo_set_source_rgba(c, 1, 1, 1, 0.25 + 0.75 * i / 7.0);
                 cairo_set_line_width(c, 11);
                 cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
                 cairo_move_to(c, 64 + std::cos(a) * 26, 64 + std::sin(a) * 26);
                 cairo_line_to(c, 64 + std::cos(a) * 46, 64 + std::sin(a) * 46);
                 cairo_stroke(c);
             }
         }},
        {"ui/page_prev", [](cairo_t* c) { chevron(c, M_PI, -12); chevron(c, M_PI, 16); }},
        {"ui/page_next", [](cairo_t* c) { chevron(c, 0, -16); chevron(c, 0, 12); }},
    };
    return kTable;
}

// A name without a drawing of its own: its initials in a ring, so the
// button is still recognisable and nothing is missing.
void fallbackIcon(cairo_t* cr, const std::string& path) {
    // Up to two initials, one per word of the name after the last '/'. A
    // fixed buffer rather than a growing string keeps this free of copies.
    char initials[3] = {'?', 0, 0};
    // Stops at 2, so the last byte of the buffer stays zero and ends the string. A name with no
    // usable character keeps the '?'.
    size_t count = 0;
    bool start = true;
    // Without a '/', rfind returns npos, and adding 1 wraps it to 0, so the whole name is read. A
    // name such as "ui/big_red_box" gives "BR": a separator arms the next letter, and the third
    // word is never reached.
    for (size_t i = path.rfind('/') + 1; i < path.size() && count < 2; ++i) {
        const char ch = path[i];
        if (ch == '_' || ch == '-' || ch == ' ') {
            start = true;
        } else if (start) {
            // The cast to unsigned char is required, because std::toupper is undefined for
            // negative values other than EOF and char may be signed.
            initials[count++] = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            start = false;
        }
    }
    cairo_arc(cr, 64, 64, 50, 0, 2 * M_PI);
    stroke(cr, 8);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, count > 1 ? 42 : 54);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, initials, &ext);
    // Centres the visible ink, not the advance box, by subtracting the bearings. With a height of
    // 30 and a y bearing of -30 the baseline lands at 64 - 15 + 30 = 79. The text takes its white
    // from the ring's stroke.
    cairo_move_to(cr, 64 - ext.width / 2 - ext.x_bearing, 64 - ext.height / 2 - ext.y_bearing);
    cairo_show_text(cr, initials);
}

// The app's own icon, in full colour: a helmeted knight's shield.
void appIcon(cairo_t* cr, int size) {
    // Coordinates below are on a 128 grid and scaled to size. The scale isn't undone, so the
    // caller's context stays scaled afterwards.
    const double s = size / 128.0;
    cairo_scale(cr, s, s);
    roundedRect(cr, 4, 4, 120, 120, 26);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 128);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.26, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.05, 0.08, 0.25);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference once the pattern is set as source; this releases the one
    // from creation.
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_translate(cr, 64, 66);
    cairo_scale(cr, 1, -1);
    drawMotif(cr, Motif::Crest, 0, 0, 92, 1);
    cairo_restore(cr);
    // Gold over the grey shield shape.
    cairo_save(cr);
    // Multiplying keeps the light and dark of what lies beneath: under this gold an opaque grey of
    // 0.5 becomes about 0.48, 0.39, 0.15.
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    roundedRect(cr, 4, 4, 120, 120, 26);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.95, 0.78, 0.3);
    cairo_mask_surface(cr, cairo_get_target(cr), 0, 0);
    cairo_restore(cr);
}

} // namespace

// Names must match exactly, including case and the "ui/" prefix. An unknown name is no error, so a
// misspelt one shows up as lettering in a ring.
Surface drawIcon(const std::string& path) {
    Surface s(kIcon, kIcon);
    Pen cr(s);
    // Tested before the table because appIcon also takes a size, which IconFn has no room for.
    if (path == "ui/app_icon") {
        appIcon(cr, kIcon);
        return s;
    }
    auto it = iconTable().find(path);
    if (it != iconTable().end())
        it->second(cr);
    else
        fallbackIcon(cr, path);
    return s;
}

} // namespace artgen
