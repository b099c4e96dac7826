/*
 * Draws the tintable pictures of the bare body, the two inner garments and the hair, builds
 * thumbnails from them and queues them all as sprites. addBodySprites stores a path and a closure
 * per picture, so nothing is painted until a closure is called. The draw functions set a layer
 * frame, fill shapes in figure units from back to front, then add soft lines that stick only to
 * paint already there, so the order of the calls decides what shows. Body and garments share one
 * frame and hair has another; thumbnails redraw the layers and place them by those frames'
 * centres. The identifier selects a variant number, and hair also takes random numbers seeded from
 * its own path.
 */
#include "body_art.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "anatomy.h"
#include "core/figure_layout.h"
#include "core/item_codes.h"
#include "core/item_sort.h"
#include "sprites.h"

namespace artgen {
namespace {

namespace A = anatomy;
using brastel::figure_layout::kBodyFrame;
using brastel::figure_layout::kHairFrame;

Surface layerCanvas(const brastel::figure_layout::LayerFrame& f) { return Surface(f.width, f.height); }

void layerFrame(cairo_t* cr, const brastel::figure_layout::LayerFrame& f) {
    figureFrame(cr, f.width, f.height, f.centreX, f.centreY);
}

// Skin shading across a limb from a to b: lit from the upper left.
void fillLimb(cairo_t* cr, const PathFn& shape, A::Pt a, A::Pt b, double r, double lo = 0.74) {
    // a and b only aim the shading: their midpoint centres the gradient, their direction turns it
    // and r is its half-length. They need not be joints, but they must differ, as equal points
    // give a zero length to divide by.
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::hypot(dx, dy);
    double nx = -dy / len, ny = dx / len;
    // Of the two perpendiculars the one pointing left is used, so the light falls left of the
    // middle. For a limb from (0, 100) down to (0, 0), dy is -100 and nx comes out as 1; it is
    // flipped to -1, and the gradient runs from x = -r to x = r.
    if (nx > 0) {
        nx = -nx;
        ny = -ny;
    }
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(mx + nx * r, my + ny * r, mx - nx * r, my - ny * r);
    // With lo at 0.74 the left edge is 0.80, the band at 0.3 is full white and the right edge is
    // 0.74. Past r the end greys simply continue, because Cairo pads linear gradients by default,
    // so a shape wider than r gets flat margins.
    cairo_pattern_add_color_stop_rgb(p, 0.0, lo + 0.06, lo + 0.06, lo + 0.06);
    cairo_pattern_add_color_stop_rgb(p, 0.3, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.6, 0.96, 0.96, 0.96);
    cairo_pattern_add_color_stop_rgb(p, 1.0, lo, lo, lo);
    cairo_set_source(cr, p);
    // The path is kept here because the stroke below outlines the same shape. The pattern can be
    // released straight away, since the context holds its own reference to it.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.42, 0.42, 0.42);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// One side's limb shapes (side = +1 right, -1 left), grown by `g` units for
// cloth that sits on the skin.
void upperArm(cairo_t* cr, double side, double g) {
    // side multiplies x alone, so one set of right-hand joints serves both sides, and g goes into
    // the radii alone, so grown cloth keeps the same joints as the skin beneath it.
    capsule(cr, side * A::kShoulder.x, A::kShoulder.y, A::kUpperArmR + g, side * A::kElbow.x, A::kElbow.y,
            A::kElbowR + g);
}
void forearm(cairo_t* cr, double side, double g) {
    capsule(cr, side * A::kElbow.x, A::kElbow.y, A::kElbowR + g, side * A::kWrist.x, A::kWrist.y, A::kWristR + g);
}
void thigh(cairo_t* cr, double side, double g) {
    capsule(cr, side * A::kHip.x, A::kHip.y, A::kThighR + g, side * A::kKnee.x, A::kKnee.y, A::kKneeR + g);
}
void shin(cairo_t* cr, double side, double g) {
    // One smooth outline from the knee down past the calf to the ankle.
    const double kx = A::kKnee.x, ky = A::kKnee.y, kr = A::kKneeR + g;
    const double ax = A::kAnkle.x, ay = A::kAnkle.y, ar = A::kAnkleR + g;
    // The points go round in order: top of the knee, down the outer side, round the ankle and up
    // the inner side. The first one lies a full radius above the knee joint, so the thigh, which
    // the callers draw afterwards, overlaps the shin instead of just touching it.
    std::vector<XY> pts = {{kx, ky + kr},
                           {kx + kr, ky - 10},
                           {kx + kr + 3, ky - 80},
                           {(kx + kr + ax + ar) / 2 + 4, (ky + ay) / 2 - 20},
                           {ax + ar + 2, ay + 60},
                           {ax + ar, ay},
                           {ax, ay - ar},
                           {ax - ar, ay},
                           {ax - ar - 1, ay + 70},
                           {(kx - kr + ax - ar) / 2 - 3, (ky + ay) / 2 - 10},
                           {kx - kr - 2, ky - 80},
                           {kx - kr, ky - 10}};
    // Negating x also reverses the direction in which the points run, which makes no difference to
    // filling a single closed outline.
    for (XY& p : pts) p.x *= side;
    smoothClosed(cr, pts);
}
void foot(cairo_t* cr, double side) {
    cairo_save(cr);
    // The centre is raised by 32, the same figure as the ellipse's second size, which puts the
    // sole at about kFootBottom; the small tilt hardly changes that. Change the two together.
    cairo_translate(cr, side * (A::kAnkle.x + 22), A::kFootBottom + 32);
    cairo_rotate(cr, side * 0.08);
    ellipse(cr, 0, 0, 68, 32);
    cairo_restore(cr);
}
void hand(cairo_t* cr, double side) {
    // The angle is that of the mirrored forearm. Adding a quarter turn brings the ellipse's own y
    // axis, its 62 size, onto the line from elbow to wrist, so the hand follows the arm if the
    // joints are moved.
    const double ang = std::atan2(A::kWrist.y - A::kElbow.y, side * (A::kWrist.x - A::kElbow.x));
    cairo_save(cr);
    cairo_translate(cr, side * A::kHand.x, A::kHand.y);
    cairo_rotate(cr, ang + M_PI / 2);
    ellipse(cr, 0, 0, 38, 62);
    cairo_restore(cr);
}
void thumb(cairo_t* cr, double side) {
    cairo_save(cr);
    cairo_translate(cr, side * (A::kHand.x - 30), A::kHand.y + 4);
    cairo_rotate(cr, side * 0.35);
    ellipse(cr, 0, 0, 15, 32);
    cairo_restore(cr);
}

std::vector<XY> torsoOutline(double g) {
    // Only the right half is listed, from the neck down to the crotch, and mirroredShape supplies
    // the left. The first and last points have x = 0 so that the halves meet on the axis;
    // headShape follows the same rule. g raises the top, widens the flanks and lowers the crotch,
    // so cloth with a larger g covers the skin on every side.
    return {{0, A::kShoulderTopY + 6 + g},
            {A::kNeckHalf + 10, A::kShoulderTopY + g},
            {150, A::kShoulderTopY - 22 + g},
            {A::kShoulder.x + 24 + g, A::kShoulder.y + 40},
            {A::kChestHalf + 4 + g, A::kChestY},
            {A::kChestHalf - 12 + g, 40},
            {A::kWaistHalf + g, A::kWaistY},
            {A::kHipHalf + g, A::kHipY},
            {A::kHipHalf - 20 + g, A::kCrotchY + 30},
            {60, A::kCrotchY - 6 - g},
            {0, A::kCrotchY - 14 - g}};
}
void torso(cairo_t* cr, double g) { mirroredShape(cr, torsoOutline(g)); }

void headShape(cairo_t* cr) {
    mirroredShape(cr, {{0, A::kHead.y + A::kHeadRy},
                       {82, A::kHead.y + 140},
                       {A::kHeadRx - 4, A::kHead.y + 60},
                       {A::kHeadRx, A::kHead.y - 10},
                       {112, A::kHead.y - 86},
                       {70, A::kHead.y - 138},
                       {0, A::kHead.y - A::kHeadRy}});
}

void fillTorso(cairo_t* cr, double g, double lo) {
    cairo_save(cr);
    cairo_new_path(cr);
    torso(cr, g);
    // The gradient is level and spans the chest, whatever the width of the outline at waist or
    // hip. With lo at 0.76 the left edge is 0.76 and the right edge 0.72, which keeps the light on
    // the same side as in fillLimb.
    cairo_pattern_t* p = cairo_pattern_create_linear(-A::kChestHalf - g, 0, A::kChestHalf + g, 0);
    cairo_pattern_add_color_stop_rgb(p, 0.0, lo, lo, lo);
    cairo_pattern_add_color_stop_rgb(p, 0.3, 0.99, 0.99, 0.99);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.78, 0.92, 0.92, 0.92);
    cairo_pattern_add_color_stop_rgb(p, 1.0, lo - 0.04, lo - 0.04, lo - 0.04);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.42, 0.42, 0.42);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A shading line that stays on what is already drawn (never on the empty
// canvas around it).
void softLine(cairo_t* cr, const PathFn& line, double width, double alpha) {
    cairo_save(cr);
    // ATOP keeps the alpha of what lies below, so a line must come after the fill it shades.
    // Callers rely on this to draw lines longer than the cloth without testing where it ends.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    groove(cr, line, width, alpha);
    cairo_restore(cr);
}

} // namespace

Surface drawBodyBase() {
    Surface s = layerCanvas(kBodyFrame);
    Pen cr(s);
    layerFrame(cr, kBodyFrame);
    // Each leg is built upwards, foot, shin, thigh, so every part hides the top edge and outline
    // of the one below it. The knee line comes last because the thigh would paint over it.
    for (double side : {-1.0, 1.0}) {
        fillLimb(cr, [&](cairo_t* c) { foot(c, side); }, {side * 60, -1070}, {side * 180, -1080}, 32);
        fillLimb(cr, [&](cairo_t* c) { shin(c, side, 0); }, {side * A::kKnee.x, A::kKnee.y},
                 {side * A::kAnkle.x, A::kAnkle.y}, 62);
        fillLimb(cr, [&](cairo_t* c) { thigh(c, side, 0); }, {side * A::kHip.x, A::kHip.y},
                 {side * A::kKnee.x, A::kKnee.y}, A::kThighR);
        // Knee cap.
        softLine(cr, [&](cairo_t* c) { cairo_arc(c, side * A::kKnee.x, A::kKnee.y + 4, 30, M_PI * 1.1, M_PI * 1.9); },
                 4, 0.18);
    }
    // The upper arms go in before the torso, which then covers their inner ends, while the
    // forearms and hands follow the torso so that they stay in front wherever they cross it.
    for (double side : {-1.0, 1.0}) {
        fillLimb(cr, [&](cairo_t* c) { upperArm(c, side, 0); }, {side * A::kShoulder.x, A::kShoulder.y},
                 {side * A::kElbow.x, A::kElbow.y}, A::kUpperArmR);
        // Deltoid: a rounded cap over the shoulder joint, half under the torso.
        fillLimb(cr, [&](cairo_t* c) {
            capsule(c, side * (A::kShoulder.x - 10), A::kShoulder.y + 30, 58, side * (A::kShoulder.x + 70), A::kShoulder.y - 40, 50);
        }, {side * (A::kShoulder.x - 10), A::kShoulder.y + 30}, {side * (A::kShoulder.x + 70), A::kShoulder.y - 40}, 58);
    }
    // Everything drawn up to here is overlapped by the torso, and the chest lines below need it in
    // place, since they would leave no mark on an empty canvas.
    fillTorso(cr, 0, 0.76);
    // Collarbones, chest and navel: soft lines only, the tint keeps them subtle.
    for (double side : {-1.0, 1.0}) {
        softLine(cr, [&](cairo_t* c) {
            cairo_move_to(c, side * 40, 360);
            cairo_curve_to(c, side * 90, 350, side * 130, 360, side * 170, 350);
        }, 5, 0.16);
        softLine(cr, [&](cairo_t* c) {
            cairo_move_to(c, side * 20, 230);
            cairo_curve_to(c, side * 60, 160, side * 130, 165, side * 160, 215);
        }, 6, 0.15);
    }
    softLine(cr, [](cairo_t* c) { cairo_arc(c, 0, -170, 7, 0, 2 * M_PI); }, 4, 0.25);
    softLine(cr, [](cairo_t* c) {
        cairo_move_to(c, 0, 120);
        cairo_line_to(c, 0, -120);
    }, 5, 0.08);
    for (double side : {-1.0, 1.0}) {
        fillLimb(cr, [&](cairo_t* c) { forearm(c, side, 0); }, {side * A::kElbow.x, A::kElbow.y},
                 {side * A::kWrist.x, A::kWrist.y}, A::kElbowR);
        // The thumb precedes the hand so that the palm covers its root and only the outer part
        // shows.
        fillLimb(cr, [&](cairo_t* c) { thumb(c, side); }, {side * A::kHand.x, A::kHand.y},
                 {side * A::kHand.x, A::kHand.y - 40}, 14);
        fillLimb(cr, [&](cairo_t* c) { hand(c, side); }, {side * A::kWrist.x, A::kWrist.y},
                 {side * A::kHand.x, A::kHand.y - 60}, 40);
        // Knuckle and finger lines.
        for (int f = -1; f <= 1; ++f) {
            softLine(cr, [&](cairo_t* c) {
                // For f = -1, 0 and 1 the lines start at offsets -10, 2 and 14 from the hand's
                // centre and end at -5, 8 and 21, so they fan out slightly towards the fingertips.
                cairo_move_to(c, side * (A::kHand.x + 2 + f * 12), A::kHand.y - 24);
                cairo_line_to(c, side * (A::kHand.x + 8 + f * 13), A::kHand.y - 54);
            }, 2.5, 0.2);
        }
    }
    // Neck.
    fillLimb(cr, [](cairo_t* c) {
        // The rectangle runs 20 units beyond kNeckTop, and the head is filled later, over that
        // end. The two points passed with it are close together because only their upright
        // direction and their midpoint matter to the shading.
        roundedRect(c, -A::kNeckHalf, A::kNeckBottom, 2 * A::kNeckHalf, A::kNeckTop - A::kNeckBottom + 20, 18);
    }, {0, 400}, {0, 380}, A::kNeckHalf, 0.7);
    // Ears, then the head.
    for (double side : {-1.0, 1.0}) {
        // The ears are filled before the head, which hides their inner halves and leaves just the
        // rims showing.
        fillLimb(cr, [&](cairo_t* c) { ellipse(c, side * (A::kHeadRx - 2), A::kHead.y - 8, 24, 40); },
                 {side * 100, 580}, {side * 150, 580}, 24);
    }
    fillLimb(cr, headShape, {0, A::kHead.y + 100}, {0, A::kHead.y - 100}, A::kHeadRx, 0.8);
    // A soft cheek and jaw shade, and the nose.
    softLine(cr, [](cairo_t* c) {
        cairo_move_to(c, -8, 586);
        cairo_curve_to(c, -14, 560, -18, 552, -6, 546);
    }, 5, 0.22);
    softLine(cr, [](cairo_t* c) {
        cairo_move_to(c, -20, 548);
        cairo_curve_to(c, -8, 540, 8, 540, 20, 548);
    }, 4, 0.14);
    return s;
}

Surface drawInnerGarment(int code, int32_t id) {
    // Garment 1 dresses the legs and hips, garment 2 the torso and arms.
    Surface s = layerCanvas(kBodyFrame);
    Pen cr(s);
    layerFrame(cr, kBodyFrame);
    // The last three digits are the variant, and a set thousands digit moves it up by 6. An
    // identifier ending in 0002 gives 2, and one ending in 1001 gives 1 + 6 = 7. Numbers without a
    // case of their own fall through to the plain shape.
    const int variant = id % 1000 + (id % 10000 >= 1000 ? 6 : 0);
    if (code == ItemType::inn1) {
        // Lower garment: 0 full leggings, 1 knee breeches, 2 shorts, 3 leggings
        // with knee pads, 4 wide trousers, 5 striped tights, 6 bodysuit, 7 tasset skirt.
        const double legEnd = variant == 1 ? A::kKnee.y - 60 : variant == 2 ? A::kHip.y - 140 : A::kAnkle.y - 10;
        const double grow = variant == 4 ? 14 : 4;
        for (double side : {-1.0, 1.0}) {
            cairo_save(cr);
            // The whole leg is drawn for every length and the clip removes what lies below legEnd,
            // so breeches and shorts get a straight hem without outlines of their own. The save
            // and restore keep the clip from reaching the hip section.
            cairo_rectangle(cr, -400, legEnd, 800, 1000);
            cairo_clip(cr);
            fillCloth(cr, [&](cairo_t* c) { thigh(c, side, grow); }, side * (A::kHip.x - 90), 0, side * (A::kHip.x + 90), 0);
            fillCloth(cr, [&](cairo_t* c) { shin(c, side, grow); }, side * (A::kKnee.x - 70), 0, side * (A::kKnee.x + 70), 0);
            cairo_restore(cr);
        }
        // The same torso outline serves both cuts: the clip ends at the shoulder line for the
        // bodysuit and 60 above the waist otherwise. The rectangle starts at -600, so its height
        // of top + 600 puts the upper edge exactly at top.
        const double top = variant == 6 ? A::kShoulderTopY : A::kWaistY + 60;
        cairo_save(cr);
        cairo_rectangle(cr, -400, -600, 800, top + 600);
        cairo_clip(cr);
        fillCloth(cr, [](cairo_t* c) { torso(c, 4); }, -A::kHipHalf, 0, A::kHipHalf, 0);
        cairo_restore(cr);
        if (variant == 6) {
            for (double side : {-1.0, 1.0})
                fillCloth(cr, [&](cairo_t* c) { upperArm(c, side, 5); }, side * 150, 300, side * 250, 200);
        }
        // Waistband and seams.
        softLine(cr, [&](cairo_t* c) {
            cairo_move_to(c, -A::kWaistHalf - 10, top - 14);
            cairo_curve_to(c, -40, top - 24, 40, top - 24, A::kWaistHalf + 10, top - 14);
        }, 6, 0.3);
        for (double side : {-1.0, 1.0}) {
            softLine(cr, [&](cairo_t* c) {
                // The seam's control points are the same for every length. On shorts the curve can
                // swing below the hem, and softLine drops whatever finds no cloth there.
                cairo_move_to(c, side * (A::kHip.x + 70), A::kHip.y + 40);
                cairo_curve_to(c, side * (A::kHip.x + 60), -600, side * (A::kKnee.x + 52), -760,
                               side * (A::kKnee.x + 40), std::max(legEnd + 20, -1000.0));
            }, 3, 0.22);
            if (variant == 3) {
                fillMetal(cr, [&](cairo_t* c) { ellipse(c, side * A::kKnee.x, A::kKnee.y, 52, 60); },
                          side * A::kKnee.x - 52, 0, side * A::kKnee.x + 52, 0);
            }
            if (variant == 5) {
                // Stripes step down by 48 and stop more than 30 above the hem, so that a 14 wide
                // stripe is not cut through by it.
                for (double y = A::kHip.y - 60; y > legEnd + 30; y -= 48)
                    softLine(cr, [&](cairo_t* c) {
                        cairo_move_to(c, side * 20, y);
                        cairo_line_to(c, side * 185, y - 10);
                    }, 14, 0.2);
            }
            // Folds at the knee.
            softLine(cr, [&](cairo_t* c) {
                // These folds are drawn for all variants without a check; where the leg ends above
                // the knee there is nothing to draw on and they leave no trace.
                cairo_move_to(c, side * (A::kKnee.x - 40), A::kKnee.y - 30);
                cairo_curve_to(c, side * A::kKnee.x, A::kKnee.y - 46, side * (A::kKnee.x + 20), A::kKnee.y - 40,
                               side * (A::kKnee.x + 44), A::kKnee.y - 20);
            }, 3, 0.2);
        }
        if (variant == 7) {
            // A short cloth skirt of panels over the hips.
            for (int i = -3; i <= 3; ++i) {
                // Panels are 68 wide at the waist and spaced 58 apart, so neighbours overlap by
                // 10. At the bottom the spacing grows to 72.5 and the width to 76, which still
                // leaves 3.5 of overlap; a larger flare than 1.25 would soon open gaps.
                double x = i * 58;
                fillCloth(cr, [&](cairo_t* c) {
                    cairo_move_to(c, x - 34, A::kWaistY + 20);
                    cairo_line_to(c, x + 34, A::kWaistY + 20);
                    cairo_line_to(c, x * 1.25 + 38, A::kCrotchY - 120);
                    cairo_line_to(c, x * 1.25 - 38, A::kCrotchY - 120);
                    cairo_close_path(c);
                }, x - 40, 0, x + 40, 0);
            }
        }
    } else {
        // Upper garment: sleeve length and neckline by variant.
        static constexpr double kSleeve[8] = {0.0, 0.5, 1.0, 2.0, 2.0, 0.25, 1.0, 2.0};
        // Sleeve length counts arm segments: 0.5 ends halfway down the upper arm, 1 at the elbow
        // and 2 at the wrist. The index wraps at 8, but the hem and quilting tests below use the
        // unwrapped variant, so variant 8 is sleeveless like variant 0 and yet has the high
        // collar, as 8 % 3 is 2.
        const double sleeve = kSleeve[variant % 8];
        const double hem = variant == 4 ? A::kCrotchY - 90 : variant == 7 ? A::kHipY : A::kWaistY - 80;
        for (double side : {-1.0, 1.0}) {
            // Without sleeves the shoulder caps at the end of the loop are skipped as well, for
            // both sides.
            if (sleeve <= 0) break;
            auto along = [&](A::Pt a, A::Pt b, double t) { return A::Pt{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
            // The length is split between the two segments: 2.0 gives t = 1 here and 2.0 - 1 = 1
            // for the forearm, while 0.25 gives a quarter of the upper arm and no forearm piece.
            A::Pt end1 = along(A::kShoulder, A::kElbow, std::min(1.0, sleeve));
            fillCloth(cr, [&](cairo_t* c) {
                capsule(c, side * A::kShoulder.x, A::kShoulder.y, A::kUpperArmR + 8, side * end1.x, end1.y, A::kElbowR + 8);
            }, side * 150, 320, side * 260, 220);
            if (sleeve > 1) {
                A::Pt end2 = along(A::kElbow, A::kWrist, std::min(1.0, sleeve - 1));
                fillCloth(cr, [&](cairo_t* c) {
                    capsule(c, side * A::kElbow.x, A::kElbow.y, A::kElbowR + 7, side * end2.x, end2.y, A::kWristR + 8);
                }, side * 400, 0, side * 520, 40);
            }
            // This cap follows the deltoid of the bare body with radii 8 larger, so the skin's
            // shoulder stays covered. The torso cloth is filled after it and hides the inner end.
            fillCloth(cr, [&](cairo_t* c) {
                capsule(c, side * (A::kShoulder.x - 10), A::kShoulder.y + 30, 66, side * (A::kShoulder.x + 70),
                        A::kShoulder.y - 40, 58);
            }, side * 150, 0, side * 290, 0);
        }
        cairo_save(cr);
        // The clip keeps what lies above the hem, the reverse use of one torso outline for jackets
        // of different lengths. It is lifted again before the neckline is cut.
        cairo_rectangle(cr, -400, hem, 800, 1000);
        cairo_clip(cr);
        cairo_new_path(cr);
        // Neckline: a round, a V or a high collar.
        const int neck = variant % 3;
        fillCloth(cr, [&](cairo_t* c) { torso(c, 6); }, -A::kChestHalf, 0, A::kChestHalf, 0);
        cairo_restore(cr);
        // Neckline: a round or a V opening cut out of the cloth.
        if (neck != 2) {
            cairo_save(cr);
            // CLEAR makes the pixels transparent instead of painting them, so the body placed
            // beneath shows through the opening. That works because this surface holds nothing but
            // the garment, and it has to follow the torso fill, which would otherwise close the
            // hole again.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_new_path(cr);
            if (neck == 0) {
                ellipse(cr, 0, A::kShoulderTopY + 4, 62, 34);
            } else {
                cairo_move_to(cr, -62, A::kShoulderTopY + 40);
                cairo_line_to(cr, 0, A::kShoulderTopY - 90);
                cairo_line_to(cr, 62, A::kShoulderTopY + 40);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
            cairo_restore(cr);
            softLine(cr, [&](cairo_t* c) {
                if (neck == 0) {
                    // The negative arc runs from -0.15 down to about -2.99 radians, through the
                    // lowest point, so the line follows the front of the neckline and stays off
                    // the back.
                    cairo_arc_negative(c, 0, A::kShoulderTopY + 4, 62, -0.15, M_PI + 0.15);
                } else {
                    cairo_move_to(c, -58, A::kShoulderTopY + 2);
                    cairo_line_to(c, 0, A::kShoulderTopY - 86);
                    cairo_line_to(c, 58, A::kShoulderTopY + 2);
                }
            }, 5, 0.3);
        }
        if (neck == 2) {
            fillCloth(cr, [](cairo_t* c) { roundedRect(c, -A::kNeckHalf - 6, A::kShoulderTopY - 10, 2 * A::kNeckHalf + 12, 60, 14); },
                      -60, 0, 60, 0);
        }
        // Folds and the hem line.
        for (double side : {-1.0, 1.0}) {
            softLine(cr, [&](cairo_t* c) {
                cairo_move_to(c, side * 150, 240);
                cairo_curve_to(c, side * 100, 120, side * 120, 0, side * 90, hem + 40);
            }, 3, 0.16);
        }
        softLine(cr, [&](cairo_t* c) {
            cairo_move_to(c, -A::kHipHalf, hem + 10);
            cairo_line_to(c, A::kHipHalf, hem + 10);
        }, 5, 0.25);
        if (variant == 6 || variant == 7) {
            // Quilted gambeson stitching.
            cairo_save(cr);
            // The stitching is clipped to the torso outline, with the same growth of 6 as the
            // cloth. softLine alone would not be enough, since the lines reach x = 220 either way
            // and would also mark the sleeves.
            cairo_new_path(cr);
            torso(cr, 6);
            cairo_clip(cr);
            for (double y = 330; y > hem; y -= 44)
                softLine(cr, [&](cairo_t* c) {
                    cairo_move_to(c, -220, y);
                    cairo_line_to(c, 220, y);
                }, 3, 0.22);
            for (double x = -180; x <= 180; x += 60)
                softLine(cr, [&](cairo_t* c) {
                    cairo_move_to(c, x, 340);
                    cairo_line_to(c, x, hem);
                }, 2, 0.16);
            cairo_restore(cr);
        }
    }
    return s;
}

namespace {

// Front hair (code 202): the crown and the fringe over the forehead, kept
// above the eyebrows. Back hair (203): the mass behind the head and shoulders.
void frontHair(cairo_t* cr, int variant, Rng& rng) {
    const double hy = A::kHead.y;
    // Lowest point of the fringe: above the eyebrows; a short crop sits higher.
    const double fringeY = variant == 4 ? hy + 116 : hy + 78 + (variant % 3) * 8;
    // The outline asks rng for new numbers every time it is called, and it is called for the cloth
    // and again for the sheen's clip. Adding, removing or reordering calls shifts all the random
    // numbers that follow and so changes the strands too.
    auto crown = [&](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, -A::kHeadRx - 14, hy - 20);
        cairo_curve_to(c, -A::kHeadRx - 26, hy + 130, -80, hy + A::kHeadRy + 36, 0, hy + A::kHeadRy + 34);
        cairo_curve_to(c, 80, hy + A::kHeadRy + 36, A::kHeadRx + 26, hy + 130, A::kHeadRx + 14, hy - 20);
        // Fringe edge from right to left, shaped by the variant.
        const int locks = variant == 3 ? 2 : variant == 4 ? 8 : 3 + variant % 4; // 2: a centre parting
        double prevX = A::kHeadRx + 14;
        cairo_line_to(c, A::kHeadRx - 6, hy + 40);
        for (int i = 0; i < locks; ++i) {
            // The fringe is divided evenly between the locks, right to left. On the last pass the
            // whole width has been taken off and x1 equals -kHeadRx + 6, the x where the closing
            // line below begins, so the two must be changed together.
            double x1 = A::kHeadRx - 6 - (i + 1) * (2 * A::kHeadRx - 12) / locks;
            double tipX = (prevX + x1) / 2 + rng.uniform(-8, 8);
            // Tips hang up to 16 below fringeY, except from variant 7 upwards, where they are
            // level and no random number is taken.
            double tipY = fringeY - (variant >= 7 ? 0 : rng.uniform(0, 16));
            double upY = fringeY + 44 + rng.uniform(0, 18);
            if (variant == 8) {
                // Swept to one side.
                tipX -= 24;
                // The lift shrinks towards the left: variant 8 has 3 locks, raised by 18, 12 and
                // 6, which gives the edge its slant.
                tipY += (locks - i) * 6;
            }
            cairo_curve_to(c, prevX - 10, upY - 10, tipX + 10, tipY + 20, tipX, tipY);
            cairo_curve_to(c, tipX - 6, tipY + 24, x1 + 14, upY, x1, upY);
            prevX = x1;
        }
        cairo_line_to(c, -A::kHeadRx + 6, hy + 40);
        cairo_close_path(c);
    };
    fillCloth(cr, crown, -A::kHeadRx, hy + 200, A::kHeadRx, hy + 40, 2.5);
    // Strands.
    for (int i = 0; i < 9; ++i) {
        double x = -100 + i * 25 + rng.uniform(-6, 6);
        softLine(cr, [&](cairo_t* c) {
            cairo_move_to(c, x * 0.3, hy + A::kHeadRy + 20);
            cairo_curve_to(c, x * 0.8, hy + 150, x, hy + 120, x * 1.05, fringeY + 30);
        }, 3, 0.18);
    }
    // Sheen.
    cairo_save(cr);
    cairo_new_path(cr);
    crown(cr);
    // Clipping holds the thick highlight inside the hair and also empties the current path, so the
    // arc below starts afresh with no line joining it to the crown.
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 16);
    cairo_arc(cr, 0, hy + 20, 150, M_PI * 0.3, M_PI * 0.62);
    cairo_stroke(cr);
    cairo_restore(cr);
    if (variant == 2 || variant == 9) {
        // Side locks framing the face.
        for (double side : {-1.0, 1.0})
            fillCloth(cr, [&](cairo_t* c) {
                // Both locks are drawn over the finished crown and sheen, so their upper ends hide
                // the fringe's corners at the temples.
                cairo_move_to(c, side * (A::kHeadRx + 10), hy + 60);
                cairo_curve_to(c, side * (A::kHeadRx + 24), hy - 40, side * (A::kHeadRx + 6), hy - 130,
                               side * (A::kHeadRx - 20), hy - 170);
                cairo_curve_to(c, side * (A::kHeadRx - 20), hy - 100, side * (A::kHeadRx - 18), hy - 20,
                               side * (A::kHeadRx - 30), hy + 50);
                cairo_close_path(c);
            }, side * 100, 0, side * 150, 0);
    }
    if (variant == 7) {
        // Spiky crest.
        for (int i = -2; i <= 2; ++i)
            fillCloth(cr, [&](cairo_t* c) {
                // Bases are 68 wide and 45 apart, so the spikes overlap into one crest. The tips
                // stand 60 apart and fan outwards, with heights of 90 in the middle, then 70 and
                // 50.
                cairo_move_to(c, i * 45 - 34, hy + A::kHeadRy + 10);
                cairo_line_to(c, i * 60, hy + A::kHeadRy + 90 - std::abs(i) * 20);
                cairo_line_to(c, i * 45 + 34, hy + A::kHeadRy + 10);
                cairo_close_path(c);
            }, i * 45 - 34, 0, i * 45 + 34, 0);
    }
}

void backHair(cairo_t* cr, int variant, Rng& rng) {
    const double hy = A::kHead.y;
    static constexpr double kLength[9] = {480, 380, 260, 160, 440, 300, 200, 470, 180};
    // Despite the table's name this is the y of the lower edge, so a smaller number means longer
    // hair: 480 ends highest and 160 lowest. The index wraps, so variant 9 has the edge of variant
    // 0.
    const double bottom = kLength[variant % 9];
    const double spread = 150 + (variant % 3) * 16;
    auto mass = [&](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, 0, hy + A::kHeadRy + 40);
        cairo_curve_to(c, 110, hy + A::kHeadRy + 40, spread + 10, hy + 100, spread, hy - 40);
        cairo_curve_to(c, spread - 4, hy - 160, spread + 6, bottom + 60, spread - 20, bottom);
        // Wavy lower edge.
        const int waves = 4 + variant % 3;
        for (int i = 0; i < waves; ++i) {
            // x0 is the middle of a wave and x1 its end. For variant 0 the spread is 150 with 4
            // waves, so the edge starts at 130 and the ends fall at 65, 0, -65 and -130, the
            // mirror of the start, from where the left side climbs back.
            double x0 = spread - 20 - (i + 0.5) * (2 * spread - 40) / waves;
            double x1 = spread - 20 - (i + 1) * (2 * spread - 40) / waves;
            cairo_curve_to(c, x0 + 20, bottom - 30 - rng.uniform(0, 20), x0 - 20, bottom - 30, x1, bottom + rng.uniform(-6, 10));
        }
        cairo_curve_to(c, -spread - 6, bottom + 60, -spread + 4, hy - 160, -spread, hy - 40);
        cairo_curve_to(c, -spread - 10, hy + 100, -110, hy + A::kHeadRy + 40, 0, hy + A::kHeadRy + 40);
        cairo_close_path(c);
    };
    fillCloth(cr, mass, -spread, 0, spread, 0, 2.5);
    for (int i = 0; i < 11; ++i) {
        double x = -spread + 20 + i * (2 * spread - 40) / 10.0;
        softLine(cr, [&](cairo_t* c) {
            cairo_move_to(c, x * 0.5, hy + 140);
            cairo_curve_to(c, x * 1.05, hy - 20, x * 0.9, (hy + bottom) / 2, x, bottom + 30);
        }, 3, 0.16);
    }
    if (variant == 4 || variant == 8) {
        // Ponytail or bun.
        if (variant == 4) {
            // The tail is laid over the mass and comes down to y = 160, far below the edge at 440
            // that the table gives this variant.
            fillCloth(cr, [&](cairo_t* c) {
                cairo_move_to(c, -30, hy + 120);
                cairo_curve_to(c, -120, hy - 20, -60, 300, -20, 160);
                cairo_curve_to(c, 40, 300, 90, hy - 20, 30, hy + 120);
                cairo_close_path(c);
            }, -80, 0, 80, 0);
        } else {
            fillCloth(cr, [&](cairo_t* c) { ellipse(c, 0, hy + A::kHeadRy + 40, 78, 64); }, -78, 0, 78, 0);
        }
    }
}

} // namespace

Surface drawHair(int code, int32_t id) {
    Surface s = layerCanvas(kHairFrame);
    Pen cr(s);
    layerFrame(cr, kHairFrame);
    // The generator is local and seeded from this layer's path, so the look does not depend on
    // which sprites were drawn before, and the thumbnail's own call starts from the same seed as
    // the full picture.
    Rng rng(util_ItemSort::layerPath(code, id));
    // The second range starts at 7 here, not at 6 as for garments: an identifier ending in 1001
    // becomes variant 8, the swept fringe or the bun.
    const int variant = id % 1000 + (id % 10000 >= 1000 ? 7 : 0);
    if (code == ItemType::hair1)
        frontHair(cr, variant, rng);
    else
        backHair(cr, variant, rng);
    return s;
}

namespace {

// Thumbnail of a garment or hair layer: the layer over a pale body, cut to
// the part of the figure it dresses, as a stack of three pictures of the
// same size: what lies under the layer (the body; for front hair the back
// hair too), the layer itself untinted, and what lies over it (the body,
// for back hair). The thumbnail tints the layer with `tint`.
std::vector<Surface> layerThumbStack(int code, int32_t id, Rgb tint) {
    // The test relies on both hair codes being greater than the garment codes; layerThumb repeats
    // it and addBodySprites uses the same ordering.
    const bool hair = code >= ItemType::hair1;
    struct Box {
        double x0, y0, x1, y1;
    };
    // The boxes are in figure units at one pixel per unit: 560 by 560 around (0, 580) for hair,
    // 660 by 1040 around (0, -600) for the lower garment and 1400 by 1000 around (0, -20) for the
    // upper.
    const Box box = hair ? Box{-280, 280, 280, 880} : code == ItemType::inn1 ? Box{-330, -1120, 330, -80} : Box{-700, -520, 700, 480};
    const int w = int(box.x1 - box.x0), h = int(box.y1 - box.y0);
    std::vector<Surface> stack;
    // All three surfaces exist before any Pen is opened on them. Growing the vector later could
    // move its elements while the pens still refer to them.
    for (int i = 0; i < 3; ++i) stack.emplace_back(w, h);
    {
        Pen under(stack[0]), layer(stack[1]), over(stack[2]);
        for (cairo_t* cr : {static_cast<cairo_t*>(under), static_cast<cairo_t*>(layer), static_cast<cairo_t*>(over)})
            figureFrame(cr, w, h, (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
        const auto& frame = hair ? kHairFrame : kBodyFrame;
        placeLayer(layer, hair ? drawHair(code, id) : drawInnerGarment(code, id), tint, frame.centreX, frame.centreY);
        // Front hair is always shown with the same back hair: 310000 yields variant 0, the one
        // whose edge ends at 480, in a fixed brown.
        if (code == ItemType::hair1)
            placeLayer(under, drawHair(ItemType::hair2, 310000), Rgb::of255(70, 50, 44), kHairFrame.centreX,
                       kHairFrame.centreY);
        // A pale body so the layer's place on the figure is clear; back hair
        // sits behind the body, everything else in front of it.
        placeLayer(code == ItemType::hair2 ? over : under, drawBodyBase(), Rgb::of255(150, 128, 122), kBodyFrame.centreX,
                   kBodyFrame.centreY);
    }
    return stack;
}

Surface layerThumb(int code, int32_t id) {
    const bool hair = code >= ItemType::hair1;
    const Rgb tint = hair ? Rgb::of255(196, 122, 64) : code == ItemType::inn1 ? Rgb::of255(96, 130, 220) : Rgb::of255(220, 110, 100);
    std::vector<Surface> stack = layerThumbStack(code, id, tint);
    Surface pic(stack[0].width(), stack[0].height());
    {
        Pen cr(pic);
        // Painting in index order is what puts the body behind a garment or front hair but before
        // back hair. The surface that the layer's kind leaves empty adds nothing.
        for (const Surface& s : stack) {
            cairo_set_source_surface(cr, s.get(), 0, 0);
            cairo_paint(cr);
        }
    }
    return fitThumb(pic);
}

} // namespace

// Each closure copies code and id, because the loop variables are gone by the time it runs. A
// catalogue entry adds four sprites: the layer, its flat thumbnail and two of the three thumbnail
// layers.
void addBodySprites(std::vector<Sprite>& out) {
    out.push_back({brastel::figure_layout::kBodyBasePath, [] { return drawBodyBase(); }});
    // Identifier 0 is no catalogue entry, but an all-zero record (an empty
    // list cell) asks for it: a transparent picture keeps such a cell clean.
    for (int code : {ItemType::inn1, ItemType::inn2, ItemType::hair1, ItemType::hair2})
        out.push_back({util_ItemSort::layerPath(code, 0), [] { return Surface(4, 4); }});
    for (int code : {ItemType::inn1, ItemType::inn2, ItemType::hair1, ItemType::hair2}) {
        for (const itemSortStr& e : util_ItemSort::tableFor(code)) {
            const int32_t id = e.itemID;
            if (code <= ItemType::inn2)
                out.push_back({util_ItemSort::layerPath(code, id), [code, id] { return drawInnerGarment(code, id); }});
            else
                out.push_back({util_ItemSort::layerPath(code, id), [code, id] { return drawHair(code, id); }});
            out.push_back({util_ItemSort::thumbnailPath(code, id), [code, id] { return layerThumb(code, id); }});
            // The same thumbnail in layers for the strip, which tints layer 1
            // with the slot's colour: 0 under it, 2 over it (back hair only).
            const Rgb white = Rgb::of255(255, 255, 255);
            for (int layer : {0, 1, 2}) {
                const bool backHair = code == ItemType::hair2;
                // For back hair layer 0 is skipped, as true equals true, which leaves 1 and 2. For
                // the other codes layer 2 is skipped, as false equals false, which leaves 0 and 1.
                // The picture dropped is the one layerThumbStack never drew on.
                if (layer != 1 && (layer == 0) == backHair) continue;
                out.push_back({util_ItemSort::thumbnailLayerPath(code, id, layer), [code, id, layer, white] {
                                   // The stack is rebuilt for every layer requested, with white as
                                   // the tint so that the colour can be applied later.
                                   return fitThumbLayer(layerThumbStack(code, id, white), size_t(layer));
                               }});
            }
        }
    }
}

} // namespace artgen
