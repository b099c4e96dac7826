// Armour of the centre slots: breastplates (body1), waist pieces (body2),
// leg plates (body3) and helmets (head).
#include <cmath>

#include "armor_kit.h"
#include "core/item_codes.h"

namespace artgen::armor {

namespace A = anatomy;

// ---------------------------------------------------------------- chest (body1)

Design chest(Style st) {
    Design d;
    // Random numbers are taken in statement order, so adding, removing or moving a draw changes
    // every later measure of the same identifier's breastplate.
    Rng& r = st.rng;
    const int f = st.form % 6;
    const double shoulderW = r.uniform(186, 206);
    const double waistW = r.uniform(128, 146);
    const double neckW = r.uniform(62, 76);
    const double neckY = r.uniform(372, 392);
    const double bottom = -150 - r.uniform(0, 30);
    const bool pointed = f == 3 || (st.ornate && st.form % 2 == 0);
    // The right half of the outline, listed from the neck centre down to the hem centre, with its
    // first and last points on the mirror line. Later code edits points by index: 2 to 4 are the
    // shoulder, 8 and 9 the hem, so keep the order.
    std::vector<XY> half = {{0, neckY - 28},
                            {neckW, neckY},
                            {shoulderW - 40, neckY - 18},
                            {shoulderW, 320},
                            {shoulderW - 6, 240},
                            {A::kChestHalf + 14, 150},
                            {waistW + 24, -20},
                            {waistW + 6, bottom + 30},
                            {waistW * 0.6, bottom + (pointed ? -5 : 0)},
                            {0, bottom - (pointed ? 40 : 6)}};
    if (st.ornate) {
        half[3] = {shoulderW + 26, 350}; // flared, angular shoulders
        half[4] = {shoulderW - 22, 250};
    }
    // The hem: rounded, pointed (above), arched up in the middle, or dagged.
    const int hem = st.ornate ? (st.form % 2 ? 3 : 1) : (f == 3 ? 1 : st.form % 3 == 2 ? 2 : 0);
    if (hem == 2) {
        half[8] = {waistW * 0.62, bottom - 12};
        half[9] = {0, bottom + 34};
    } else if (hem == 3) {
        // The two hem points give way to a zigzag. With waistW 140 the new points lie at x 109,
        // 73, 36 and about 0, alternately 26 below and 18 above `bottom`, before the outline
        // closes on the centre line.
        half.pop_back();
        half.pop_back();
        for (int i = 0; i < 4; ++i) half.push_back({waistW * (0.78 - i * 0.26), bottom + (i % 2 ? 18 : -26)});
        half.push_back({0, bottom - 4});
    }
    // Narrow, strapped shoulders for some of the plain ones: the breastplate
    // stops short of the shoulder joints.
    if (!st.ornate && st.form % 4 == 3) {
        half[2] = {shoulderW - 70, neckY - 24};
        half[3] = {shoulderW - 34, 300};
    }
    // The lambda copies `half` here, so every edit to the outline must come before this line.
    PathFn body = [=](cairo_t* c) { mirroredShape(c, half); };
    const XY L{-shoulderW, 0}, R{shoulderW, 0};
    d.plate.push_back(metal(body, L, R));
    // Plackart (a second plate over the belly) for some forms.
    if (f == 1 || f == 4) {
        // This draw happens just for the two plackart forms, so their emblem size and height come
        // from later numbers in the sequence than in the other forms.
        const double top = r.uniform(40, 90);
        PathFn plack = [=](cairo_t* c) {
            // The waist and lower side points repeat the figures of the body outline, so the two
            // plates keep a common edge there.
            mirroredShape(c, {{0, top + 40}, {waistW * 0.5, top + 10}, {waistW + 10, -20}, {waistW + 6, bottom + 30},
                              {waistW * 0.6, bottom}, {0, bottom - 6}});
        };
        d.plate.push_back(metal(plack, {-waistW, 0}, {waistW, 0}));
        d.trim.push_back(band(plack, 12, {-waistW, 0}, {waistW, 0}));
    }
    d.trim.push_back(band(body, st.ornate ? 20 : 16, L, R));
    // Central ridge or horizontal lames.
    if (f == 0 || f == 3 || f == 5) {
        // The ridge tapers from 18 wide at the neck to 10 at the hem. It runs past the body at
        // both ends, down to the lowest point a pointed hem can have, and the clip trims it to
        // whichever hem was chosen.
        d.trim.push_back(stripIn(body, [=](cairo_t* c) {
            cairo_move_to(c, -9, neckY - 30);
            cairo_line_to(c, 9, neckY - 30);
            cairo_line_to(c, 5, bottom - 40);
            cairo_line_to(c, -5, bottom - 40);
            cairo_close_path(c);
        }, {-9, 0}, {9, 0}));
    }
    if (f == 2) {
        // The bottom lies between -150 and -180, so y takes 40, -6, -52, -98 and -144: five
        // stripes each time. They span 260 to either side, wider than any shoulder, and the clip
        // cuts them to the plate.
        for (double y = 40; y > bottom; y -= 46)
            d.trim.push_back(stripIn(body, [=](cairo_t* c) {
                cairo_move_to(c, -260, y);
                cairo_curve_to(c, -100, y - 20, 100, y - 20, 260, y);
                cairo_line_to(c, 260, y - 12);
                cairo_curve_to(c, 100, y - 32, -100, y - 32, -260, y - 12);
                cairo_close_path(c);
            }, {0, y}, {0, y - 12}));
    }
    // Gorget collar.
    if (f == 5 || st.ornate) {
        PathFn collar = [=](cairo_t* c) {
            mirroredShape(c, {{0, neckY + 40}, {neckW + 8, neckY + 48}, {neckW + 46, neckY - 10}, {neckW + 20, neckY - 36},
                              {0, neckY - 44}});
        };
        d.plate.push_back(metal(collar, {-neckW - 40, 0}, {neckW + 40, 0}));
        d.trim.push_back(band(collar, 10, {-neckW, 0}, {neckW, 0}));
    }
    // Muscle lines on a sculpted cuirass.
    if (f == 4 || f == 1) {
        // Multiplying x by `side` mirrors the curve. The lines stay above y 180, while a plackart
        // on these same forms tops out at 130, so the two do not cross.
        for (double side : {-1.0, 1.0})
            d.trim.push_back(filigree([=](cairo_t* c) {
                cairo_move_to(c, side * 12, 250);
                cairo_curve_to(c, side * 70, 180, side * 140, 190, side * 160, 240);
            }, 5));
    }
    // Ornament: an emblem on the chest, rivets along the edge, scrolls.
    const double emblemSize = st.ornate ? r.uniform(110, 150) : r.uniform(80, 120);
    d.orn.push_back(motif(st.emblem, {0, r.uniform(170, 215)}, emblemSize, st.emblemVariant));
    std::vector<XY> edge = {{neckW + 12, neckY - 22}, {shoulderW - 30, neckY - 36}, {shoulderW - 28, 300},
                            {A::kChestHalf - 16, 150}, {waistW + 2, -20}, {waistW - 8, bottom + 40}};
    // The edge line covers one side, and the mirroring doubles its points: 6 become 12 rivets on a
    // plain plate, 9 become 18 on an ornate one.
    d.orn.push_back(rivets(mirrorX(along(edge, st.ornate ? 9 : 6)), st.ornate ? 8 : 9));
    if (st.ornate || f == 3) {
        for (double side : {-1.0, 1.0})
            d.orn.push_back(filigree([=](cairo_t* c) {
                cairo_move_to(c, side * 30, 90);
                cairo_curve_to(c, side * 90, 60, side * 120, 110, side * 100, 140);
                cairo_curve_to(c, side * 80, 160, side * 60, 130, side * 80, 120);
                cairo_move_to(c, side * 30, 40);
                cairo_curve_to(c, side * 80, 0, side * 110, -60, side * 90, -110);
            }, 6));
    }
    // Odd ornate forms, the ones with a dagged hem, also get shoulder spikes. The bases are set
    // back from the flared corner at shoulderW + 26, so they follow that corner if it moves.
    if (st.ornate && st.form % 2 == 1) {
        d.orn.push_back(spikes({{{shoulderW + 10, 340}, {shoulderW + 60, 400}}, {{-shoulderW - 10, 340}, {-shoulderW - 60, 400}}},
                               16));
    }
    return d;
}

// ---------------------------------------------------------------- waist (body2)

Design waist(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 5;
    const double beltTop = -128, beltBottom = -190;
    const double topW = 144, flare = r.uniform(190, 214);
    // Y grows upwards from the figure's origin, so the drawn length is negated: the hem hangs
    // between -430 and -480.
    const double hem = -r.uniform(430, 480);
    // The shape is defined first but pushed after the fauld, tassets or skirt, because the belt
    // has to cover their upper edges.
    PathFn beltShape = [=](cairo_t* c) {
        mirroredShape(c, {{0, beltTop + 6}, {topW, beltTop}, {topW + 14, beltBottom}, {0, beltBottom - 6}});
    };
    if (f == 0 || f == 3) {
        // Fauld of overlapping lames widening downwards.
        const int lames = 3 + r.range(0, 1);
        // The lowest lame goes in first, so each one above laps over it.
        for (int i = lames - 1; i >= 0; --i) {
            // With a hem at -460 and three lames the step is 90: the first spans -180 to -286 and
            // the second starts at -270, an overlap of 16. The first also starts 10 above the
            // belt's lower edge and so tucks under it.
            double y0 = beltBottom + 10 - i * (beltBottom - hem) / lames;
            double y1 = y0 - (beltBottom - hem) / lames - 16;
            // The lower width of one lame is the upper width of the next, so the sides run on
            // without a step. For a flare of 200 and three lames the widths are 152, 170.7, 189.3
            // and 208.
            double w0 = topW + 8 + (flare - topW) * i / lames, w1 = topW + 8 + (flare - topW) * (i + 1) / lames;
            PathFn l = [=](cairo_t* c) {
                mirroredShape(c, {{0, y0 - 8}, {w0, y0}, {w1, y1 + 6}, {w1 * 0.6, y1 - 6}, {0, y1 - 12}});
            };
            d.plate.push_back(metal(l, {-w1, 0}, {w1, 0}));
            d.trim.push_back(band(l, 10, {-w1, 0}, {w1, 0}));
            // Family 0 has rivets on the lowest lame alone, family 3 on all of them.
            if (i == lames - 1 || f == 3)
                d.orn.push_back(rivets(mirrorX(along({{w0 * 0.3, y1 + 2}, {w1 - 20, y1 + 10}}, 3)), 7));
        }
    } else if (f == 1 || f == 4) {
        // Two tassets hanging over the thighs, and a short fauld.
        PathFn fauld = [=](cairo_t* c) {
            mirroredShape(c, {{0, beltBottom}, {topW + 10, beltBottom + 4}, {topW + 30, beltBottom - 80}, {0, beltBottom - 96}});
        };
        d.plate.push_back(metal(fauld, {-topW, 0}, {topW, 0}));
        d.trim.push_back(band(fauld, 12, {-topW, 0}, {topW, 0}));
        for (double side : {-1.0, 1.0}) {
            double inner = 18, outer = flare + 6;
            PathFn t = [=](cairo_t* c) {
                cairo_new_sub_path(c);
                cairo_move_to(c, side * inner, beltBottom - 70);
                cairo_line_to(c, side * (outer - 34), beltBottom - 60);
                cairo_line_to(c, side * outer, hem + 40);
                if (st.ornate) {
                    cairo_line_to(c, side * (outer + inner) / 2, hem - 40);
                } else {
                    cairo_curve_to(c, side * (outer - 40), hem - 20, side * (inner + 40), hem - 20, side * (inner + 10), hem + 10);
                }
                cairo_close_path(c);
            };
            // The gradient runs from the inner to the outer edge on both sides, so the shading of
            // the two tassets is mirrored rather than continuous from left to right.
            d.plate.push_back(metal(t, {side * inner, 0}, {side * outer, 0}));
            d.trim.push_back(band(t, 12, {side * inner, 0}, {side * outer, 0}));
            for (int k = 1; k <= 2; ++k) {
                // The two cross strips divide the tasset into thirds: from -260 down to a hem of
                // -460 they fall at about -327 and -393. Each rectangle is far wider than the
                // tasset and is cut by the clip.
                double y = beltBottom - 70 - k * (beltBottom - 70 - hem) / 3.0;
                d.trim.push_back(stripIn(t, [=](cairo_t* c) {
                    cairo_rectangle(c, -300, y - 5, 600, 10);
                }, {0, y + 5}, {0, y - 5}));
            }
            d.orn.push_back(motif(st.emblem, {side * (inner + outer) / 2, (beltBottom - 70 + hem) / 2 - 20}, 56,
                                  st.emblemVariant));
        }
    } else {
        // Skirt of vertical strips (pteruges), or scales for the ornate style.
        const int strips = 7;
        for (int i = 0; i < strips; ++i) {
            // Seven strips are centred on zero, so i 3 hangs straight down and the outer ones sit
            // 123 to either side. At the top they are 41 apart and 35 wide, which leaves a gap of
            // 6.
            double x = (i - (strips - 1) / 2.0) * (2 * topW / strips);
            double w = topW / strips - 3;
            // The lower centre is scaled by flare over topW, so outer strips lean out more: with a
            // flare of 200, an x of 123 at the belt becomes 171 at the hem.
            double xb = x * flare / topW;
            PathFn s = [=](cairo_t* c) {
                cairo_new_sub_path(c);
                cairo_move_to(c, x - w, beltBottom + 6);
                cairo_line_to(c, x + w, beltBottom + 6);
                cairo_line_to(c, xb + w * 1.2, hem + 30);
                cairo_curve_to(c, xb + w, hem, xb - w, hem, xb - w * 1.2, hem + 30);
                cairo_close_path(c);
            };
            d.plate.push_back(metal(s, {x - w, 0}, {x + w, 0}));
            d.trim.push_back(band(s, 7, {x - w, 0}, {x + w, 0}));
            d.orn.push_back(rivets({{xb, hem + 44}}, 8));
        }
    }
    d.plate.push_back(metal(beltShape, {0, beltTop}, {0, beltBottom}, {0.5, 0.8, 1.0}));
    d.trim.push_back(band(beltShape, 10, {0, beltTop}, {0, beltBottom}));
    // Buckle.
    d.orn.push_back([=](cairo_t* cr) {
        fillMetal(cr, [=](cairo_t* c) { roundedRect(c, -34, beltBottom + 6, 68, beltTop - beltBottom - 12, 10); }, {-34, 0},
                  {34, 0}, {0.5, 0.85, 1.0});
    });
    d.orn.push_back(motif(st.ornate ? Motif::Gem : Motif::Stud, {0, (beltTop + beltBottom) / 2}, 34, st.emblemVariant));
    // The rivets start at x 60, clear of the buckle, whose half width is 34.
    d.orn.push_back(rivets(mirrorX(along({{60, (beltTop + beltBottom) / 2}, {topW - 10, (beltTop + beltBottom) / 2}}, 3)), 7));
    return d;
}

// ---------------------------------------------------------------- legs (body3)

Design legs(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 4; // 0 full legs, 1 cuisses and knees, 2 greaves and sabatons, 3 full with wings
    // The two tests exclude different families, so each leg has a thigh plate, a shin plate or
    // both.
    const bool thighs = f != 2, shins = f != 1;
    for (double side : {-1.0, 1.0}) {
        XY hip{side * A::kHip.x, A::kHip.y + 10}, knee{side * A::kKnee.x, A::kKnee.y}, ankle{side * A::kAnkle.x, A::kAnkle.y};
        if (thighs) {
            // The thigh tube stops at 0.9 of the way to the knee and the greave starts 0.12 below
            // it; the knee cop fills the space between.
            PathFn c = tube(lerp(hip, knee, 0.02), lerp(hip, knee, 0.9), A::kThighR + 8, A::kKneeR + 14, 14);
            auto [a, b] = across(hip, knee, A::kThighR);
            d.plate.push_back(metal(c, a, b));
            d.trim.push_back(band(c, 12, a, b));
            if (st.ornate) {
                for (double t : {0.35, 0.62})
                    d.trim.push_back(stripIn(c, lame(hip, knee, A::kThighR + 20, A::kKneeR + 20, t, t + 0.05, 8), a, b));
            }
            // The second rivet starts at the middle of the thigh and moves 0.35 of the way towards
            // a point 200 out at knee height, which puts it on the outer side, lower down.
            d.orn.push_back(rivets({lerp(hip, knee, 0.15), lerp(lerp(hip, knee, 0.5), {side * 200, knee.y}, 0.35)}, 8));
        }
        if (shins) {
            PathFn g = tube(lerp(knee, ankle, 0.12), ankle, A::kKneeR + 16, A::kAnkleR + 14, 10);
            auto [a, b] = across(knee, ankle, A::kKneeR);
            d.plate.push_back(metal(g, a, b));
            d.trim.push_back(band(g, 11, a, b));
            // The shin ridge starts at the knee, above the greave's upper end, and is clipped to
            // the greave; it narrows from 12 to 8 on the way to the ankle.
            d.trim.push_back(stripIn(g, [=](cairo_t* c) {
                cairo_move_to(c, knee.x - 6, knee.y);
                cairo_line_to(c, knee.x + 6, knee.y);
                cairo_line_to(c, ankle.x + 4, ankle.y);
                cairo_line_to(c, ankle.x - 4, ankle.y);
                cairo_close_path(c);
            }, {knee.x - 6, 0}, {knee.x + 6, 0}));
            // Sabaton: a pointed foot of lames.
            PathFn foot = [=](cairo_t* c) {
                // All x offsets from this centre are multiplied by `side`, so both feet turn
                // outwards: the toe reaches 84 out and the heel 64 in. The top edge sits 10 above
                // the ankle and overlaps the end of the greave.
                double fx = side * (A::kAnkle.x + 24);
                cairo_new_sub_path(c);
                cairo_move_to(c, fx - side * 50, A::kAnkle.y + 10);
                cairo_line_to(c, fx + side * 36, A::kAnkle.y + 10);
                cairo_curve_to(c, fx + side * 60, A::kAnkle.y - 20, fx + side * 80, A::kFootBottom + 30, fx + side * 84,
                               A::kFootBottom + 4);
                cairo_line_to(c, fx - side * 64, A::kFootBottom + 2);
                cairo_curve_to(c, fx - side * 70, A::kFootBottom + 30, fx - side * 60, A::kAnkle.y - 20, fx - side * 50,
                               A::kAnkle.y + 10);
                cairo_close_path(c);
            };
            d.plate.push_back(metal(foot, {side * 20, 0}, {side * 200, 0}));
            d.trim.push_back(band(foot, 9, {side * 20, 0}, {side * 200, 0}));
            d.orn.push_back(rivets({lerp(knee, ankle, 0.35), lerp(knee, ankle, 0.75)}, 7));
        }
        // Knee cop, always: it joins the two plates.
        const double kr = A::kKneeR + r.uniform(12, 20);
        PathFn cop = [=](cairo_t* c) { ellipse(c, knee.x, knee.y + 4, kr, kr * 0.92); };
        d.plate.push_back(metal(cop, {knee.x - kr, knee.y + kr}, {knee.x + kr, knee.y - kr}));
        d.trim.push_back(band(cop, 10, {knee.x - kr, 0}, {knee.x + kr, 0}));
        if (f == 3 || st.ornate) {
            PathFn wing = [=](cairo_t* c) {
                cairo_new_sub_path(c);
                cairo_move_to(c, knee.x + side * kr * 0.6, knee.y + kr * 0.7);
                cairo_curve_to(c, knee.x + side * (kr + 40), knee.y + 50, knee.x + side * (kr + 50), knee.y - 20,
                               knee.x + side * (kr + 20), knee.y - 60);
                cairo_curve_to(c, knee.x + side * kr, knee.y - 30, knee.x + side * kr * 0.8, knee.y - 10, knee.x + side * kr * 0.6,
                               knee.y - kr * 0.6);
                cairo_close_path(c);
            };
            // The cop must be the last plate at this point: the insertion places the wing just
            // before it, above the leg plates but under the cop.
            d.plate.insert(d.plate.end() - 1, metal(wing, {knee.x, 0}, {knee.x + side * (kr + 50), 0}));
            d.trim.push_back(band(wing, 8, {knee.x, 0}, {knee.x + side * (kr + 50), 0}));
        }
        // Even ornate forms have a spike in place of the knee emblem. Elsewhere a wings emblem is
        // swapped for a star here, while other emblems are used as they are.
        if (st.ornate && st.form % 2 == 0)
            d.orn.push_back(spikes({{{knee.x, knee.y + 10}, {knee.x + side * 30, knee.y + 70}}}, 14));
        else
            d.orn.push_back(motif(st.emblem == Motif::Wings ? Motif::Star : st.emblem, {knee.x, knee.y + 4}, kr * 0.9,
                                  st.emblemVariant));
    }
    return d;
}

// ---------------------------------------------------------------- helmet (head)

Design helmet(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 6; // 0 kettle with brim, 1 bascinet, 2 sallet, 3 barbute, 4 crested, 5 nasal
    const double hy = A::kHead.y;
    // The half width is drawn before the height. Both add at least 14 to the head's own radii, so
    // the dome clears the skull on every side.
    const double rx = A::kHeadRx + r.uniform(14, 24), top = hy + A::kHeadRy + r.uniform(14, 34);
    const double brow = hy + r.uniform(66, 80); // lower edge above the eyebrows
    const double cheekBottom = hy - r.uniform(70, 120);
    const bool cheeks = f == 1 || f == 3 || f == 4;
    // Dome with a face opening: the outline runs over the crown and down the
    // cheek guards; the opening leaves eyes, nose and mouth free.
    PathFn dome = [=](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_move_to(c, -rx, brow - 30);
        cairo_curve_to(c, -rx - 6, top - 40, -rx * 0.5, top, 0, top);
        cairo_curve_to(c, rx * 0.5, top, rx + 6, top - 40, rx, brow - 30);
        // With cheek guards the outline goes down the right cheek, up the inner edge of the
        // opening, across the brow and back along the left. The face lies outside this single
        // contour, so no hole is cut. The left points are written out by hand with x negated, so
        // change both sides together.
        if (cheeks) {
            cairo_curve_to(c, rx + 4, brow - 120, rx - 4, cheekBottom + 40, rx - 20, cheekBottom);
            cairo_line_to(c, rx - 58, cheekBottom + 10);
            cairo_curve_to(c, 92, hy - 30, 104, hy + 30, 96, brow - 6);
            cairo_curve_to(c, 60, brow + 6, -60, brow + 6, -96, brow - 6);
            cairo_curve_to(c, -104, hy + 30, -92, hy - 30, -rx + 58, cheekBottom + 10);
            cairo_line_to(c, -rx + 20, cheekBottom);
            cairo_curve_to(c, -rx + 4, cheekBottom + 40, -rx - 4, brow - 120, -rx, brow - 30);
        } else {
            // Without cheek guards the outline closes along the brow and the whole face below it
            // stays open.
            cairo_curve_to(c, rx - 6, brow - 10, rx - 30, brow, rx - 40, brow);
            cairo_curve_to(c, 60, brow + 10, -60, brow + 10, -rx + 40, brow);
            cairo_curve_to(c, -rx + 30, brow, -rx + 6, brow - 10, -rx, brow - 30);
        }
        cairo_close_path(c);
    };
    const XY L{-rx, 0}, R{rx, 0};
    d.plate.push_back(metal(dome, L, R));
    d.trim.push_back(band(dome, st.ornate ? 16 : 13, L, R));
    if (f == 0 || f == 2) {
        // A brim (kettle) or a flared tail (sallet).
        const double bw = f == 0 ? rx + 46 : rx + 20;
        PathFn brim = [=](cairo_t* c) {
            cairo_new_sub_path(c);
            // Both curves share their end points, so the brim tapers to nothing at the sides.
            // Their control points differ by 26 in height, which makes it 19.5 thick in the
            // middle. The kettle's ends drop 4 below the brow, the sallet's 40.
            cairo_move_to(c, -bw, brow - (f == 0 ? 4 : 40));
            cairo_curve_to(c, -bw * 0.5, brow + 34, bw * 0.5, brow + 34, bw, brow - (f == 0 ? 4 : 40));
            cairo_curve_to(c, bw * 0.5, brow + 8, -bw * 0.5, brow + 8, -bw, brow - (f == 0 ? 4 : 40));
            cairo_close_path(c);
        };
        d.plate.push_back(metal(brim, {0, brow + 30}, {0, brow - 10}));
        d.trim.push_back(band(brim, 7, {0, brow + 30}, {0, brow - 10}));
    }
    if (f == 5 || f == 2) {
        // Nasal bar between the eyes.
        PathFn nasal = [=](cairo_t* c) {
            // The bar starts 6 above the brow so that it overlaps the dome; being pushed after the
            // brim, it also lies over that on a sallet.
            cairo_move_to(c, -12, brow + 6);
            cairo_line_to(c, 12, brow + 6);
            cairo_line_to(c, 8, hy - 40);
            cairo_line_to(c, -8, hy - 40);
            cairo_close_path(c);
        };
        d.plate.push_back(metal(nasal, {-12, 0}, {12, 0}));
        d.trim.push_back(band(nasal, 5, {-12, 0}, {12, 0}));
    }
    // A raised comb over the crown.
    if (f == 4 || f == 1 || st.ornate) {
        // The strip begins 10 above the crown, and clipping it to the dome gives its upper end the
        // curve of the helmet.
        d.trim.push_back(stripIn(dome, [=](cairo_t* c) {
            cairo_move_to(c, -10, top + 10);
            cairo_line_to(c, 10, top + 10);
            cairo_line_to(c, 8, brow);
            cairo_line_to(c, -8, brow);
            cairo_close_path(c);
        }, {-10, 0}, {10, 0}));
    }
    // Decoration by form and style: a plume, horns, wings, a crown or a crest.
    const int deco = st.ornate ? 1 + st.form % 4 : (f == 4 ? 0 : -1);
    if (deco == 0) {
        // The plume goes to the front of the plate list, so the dome is painted over its root,
        // which starts 6 below the crown.
        d.plate.insert(d.plate.begin(), [=](cairo_t* cr) {
            fillCloth(cr, [=](cairo_t* c) {
                cairo_move_to(c, -14, top - 6);
                cairo_curve_to(c, -40, top + 120, 60, top + 200, 150, top + 170);
                cairo_curve_to(c, 80, top + 140, 40, top + 60, 18, top - 6);
                cairo_close_path(c);
            }, -20, 0, 150, 0);
        });
    } else if (deco == 1) {
        for (double side : {-1.0, 1.0})
            d.orn.push_back([=](cairo_t* cr) {
                fillMetal(cr, [=](cairo_t* c) {
                    // The horn's root runs from 70 to 20 below the crown at the side of the dome,
                    // and its tip rises 120 above the crown; `side` mirrors every x.
                    cairo_move_to(c, side * (rx - 30), top - 70);
                    cairo_curve_to(c, side * (rx + 60), top - 50, side * (rx + 80), top + 40, side * (rx + 50), top + 120);
                    cairo_curve_to(c, side * (rx + 40), top + 40, side * (rx + 10), top - 10, side * (rx - 40), top - 20);
                    cairo_close_path(c);
                }, {side * rx, top}, {side * (rx + 80), top}, {0.45, 0.85, 1.0});
            });
    } else if (deco == 2) {
        for (double side : {-1.0, 1.0})
            d.orn.push_back([=](cairo_t* cr) {
                cairo_save(cr);
                cairo_translate(cr, side * (rx - 10), brow + 60);
                // Scaling x by -1 mirrors the feather for the left side. It follows the
                // translation, so the flip happens about the attachment point, and the restore
                // keeps it out of later steps.
                cairo_scale(cr, side, 1);
                drawMotif(cr, Motif::Feather, 50, 70, 170, 0, -0.5);
                cairo_restore(cr);
            });
    } else if (deco == 3) {
        d.orn.push_back(motif(Motif::Crown, {0, top - 20}, 150, st.emblemVariant));
    } else if (deco == 4) {
        // The middle spike is 84 long and upright; the outer two rise 64 and lean 20 outwards.
        d.orn.push_back(spikes({{{0, top - 4}, {0, top + 80}}, {{-50, top - 14}, {-70, top + 50}}, {{50, top - 14}, {70, top + 50}}},
                               14));
    }
    // A wings emblem becomes a fleur on the brow, as it becomes a star on the knee; the other
    // emblems pass through.
    d.orn.push_back(motif(st.emblem == Motif::Wings ? Motif::Fleur : st.emblem, {0, brow + 40}, 50, st.emblemVariant));
    d.orn.push_back(rivets(mirrorX(along({{rx - 26, brow - 20}, {rx - 34, brow + 60}}, 2)), 7));
    // These rivets sit on the cheek guards, so they are added just for the families whose dome
    // outline includes them.
    if (cheeks) d.orn.push_back(rivets(mirrorX({{rx - 34, cheekBottom + 40}, {rx - 24, hy - 10}}), 7));
    return d;
}

} // namespace artgen::armor
