// Armour of the paired arm slots: pauldrons, upper-arm plates, elbow cops and
// forearm guards with their gauntlets.
#include <cmath>

#include "armor_kit.h"
#include "core/item_codes.h"

namespace artgen::armor {

namespace A = anatomy;

// ---------------------------------------------------------------- pauldron (shoulder)

Design pauldron(Style st) {
    Design d;
    // The draws advance the random source inside this function's own copy of the style, so the
    // caller's copy stays where it was.
    Rng& r = st.rng;
    // The family uses the remainder by 5, while later choices take the form by 2 or by 3. Form 6
    // is therefore family 1, yet it counts as even and as a multiple of 3.
    const int f = st.form % 5; // 0 dome and lames, 1 spaulder, 2 big layered, 3 with a raised guard, 4 rounded
    const XY joint = pt(A::kShoulder);
    const double ang = std::atan2(A::kElbow.y - A::kShoulder.y, A::kElbow.x - A::kShoulder.x); // down-out
    const double capR = (f == 1 ? 92 : f == 2 ? 128 : 112) + r.uniform(-6, 8);
    const int lames = f == 1 ? 1 : f == 2 ? 3 : 2;
    const XY capC{joint.x + 34, joint.y + 38};
    // Lames below the cap, each a crescent further down the arm.
    for (int i = lames; i >= 1; --i) {
        double off = i * (capR * 0.32);
        XY c{capC.x + std::cos(ang) * off, capC.y + std::sin(ang) * off};
        double rr = capR * (1.0 - i * 0.06);
        // The shapes run after this function has returned, so they capture by value; a captured
        // reference to a local would dangle.
        PathFn l = [=](cairo_t* cr) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, c.x, c.y, rr, ang - 1.55, ang + 1.55);
            // The inner arc runs backwards from a centre pulled 0.45 of the radius towards the
            // shoulder, which turns the outline into a crescent. For rr 100 the outer edge reaches
            // 100 along the arm and the inner edge 51, leaving 49 of metal.
            cairo_arc_negative(cr, c.x - std::cos(ang) * rr * 0.45, c.y - std::sin(ang) * rr * 0.45, rr * 0.96, ang + 1.3,
                               ang - 1.3);
            cairo_close_path(cr);
        };
        d.plate.push_back(metal(l, {c.x - rr, c.y + rr}, {c.x + rr, c.y - rr}));
        d.trim.push_back(band(l, 8, {c.x - rr, c.y + rr}, {c.x + rr, c.y - rr}));
    }
    PathFn cap = [=](cairo_t* cr) {
        if (st.ornate && st.form % 2 == 1) {
            // Angular cap with a pointed outer edge.
            cairo_new_sub_path(cr);
            cairo_move_to(cr, capC.x - capR * 0.95, capC.y - capR * 0.2);
            // Y grows upwards, so this curve passes over the top of the shoulder to the outer
            // point at 1.25 capR; the next line drops down the outer edge and the last curve
            // returns underneath.
            cairo_curve_to(cr, capC.x - capR * 0.8, capC.y + capR * 0.9, capC.x + capR * 0.5, capC.y + capR * 1.05,
                           capC.x + capR * 1.25, capC.y + capR * 0.3);
            cairo_line_to(cr, capC.x + capR * 0.95, capC.y - capR * 0.75);
            cairo_curve_to(cr, capC.x + capR * 0.3, capC.y - capR * 0.35, capC.x - capR * 0.4, capC.y - capR * 0.35,
                           capC.x - capR * 0.95, capC.y - capR * 0.2);
            cairo_close_path(cr);
        } else {
            // Cairo keeps path points in device space, so the ellipse stays tilted after the
            // restore, while whatever paints it later works in unrotated figure units again.
            cairo_save(cr);
            cairo_translate(cr, capC.x, capC.y);
            cairo_rotate(cr, ang * 0.3);
            ellipse(cr, 0, 0, capR * 1.05, capR * (f == 4 ? 0.95 : 0.82));
            cairo_restore(cr);
        }
    };
    const XY a{capC.x - capR, capC.y + capR}, b{capC.x + capR, capC.y - capR};
    d.plate.push_back(metal(cap, a, b));
    d.trim.push_back(band(cap, st.ornate ? 16 : 13, a, b));
    // An ornate form divisible by 3 gets the guard whatever its family: ornate form 6 is a family
    // 1 spaulder and still has one.
    if (f == 3 || (st.ornate && st.form % 3 == 0)) {
        // Haute-piece: a raised guard standing up on the neck side.
        PathFn guard = [=](cairo_t* cr) {
            cairo_new_sub_path(cr);
            cairo_move_to(cr, capC.x - capR * 0.7, capC.y + capR * 0.4);
            cairo_curve_to(cr, capC.x - capR * 0.6, capC.y + capR * 1.1, capC.x + capR * 0.2, capC.y + capR * 1.2,
                           capC.x + capR * 0.4, capC.y + capR * 0.62);
            cairo_curve_to(cr, capC.x, capC.y + capR * 0.75, capC.x - capR * 0.35, capC.y + capR * 0.7,
                           capC.x - capR * 0.7, capC.y + capR * 0.4);
            cairo_close_path(cr);
        };
        // Both gradient ends share y 0, so the shading varies across x alone and the y value has
        // no effect. The guard follows the cap in the list and so lies over it.
        d.plate.push_back(metal(guard, {capC.x - capR, 0}, {capC.x + capR * 0.4, 0}));
        d.trim.push_back(band(guard, 7, {capC.x - capR, 0}, {capC.x + capR * 0.4, 0}));
    }
    // Ornament.
    d.orn.push_back(motif(st.emblem, {capC.x + 6, capC.y + 4}, capR * 0.7, st.emblemVariant));
    std::vector<XY> ring;
    for (int i = 0; i < (st.ornate ? 7 : 5); ++i) {
        // The divisor is one less than the number of rivets, so the first and last sit exactly at
        // the ends of a 2.6 radian sweep: t runs from -0.5 to 2.1 in steps of 0.65 for five
        // rivets, 0.43 for seven.
        double t = -0.5 + i * (2.6 / (st.ornate ? 6 : 4));
        ring.push_back({capC.x + std::cos(ang + M_PI / 2 + t - 1.1) * capR * 0.86,
                        capC.y + std::sin(ang + M_PI / 2 + t - 1.1) * capR * 0.72});
    }
    d.orn.push_back(rivets(ring, 7.5));
    // Even ornate forms get spikes and odd ones the angular cap, so the two never meet on one
    // shoulder.
    if (st.ornate && st.form % 2 == 0) {
        std::vector<std::pair<XY, XY>> sp;
        for (int i = 0; i < 3; ++i) {
            // These angles are absolute, not relative to the arm: 0.9, 1.35 and 1.8 radians place
            // the spikes around the top of the cap.
            double t = 0.9 + i * 0.45;
            XY base{capC.x + std::cos(t) * capR * 0.7, capC.y + std::sin(t) * capR * 0.62};
            XY tip{capC.x + std::cos(t) * (capR + 70), capC.y + std::sin(t) * (capR + 60)};
            sp.push_back({base, tip});
        }
        // Inserting at the front draws the spikes before the emblem and rivets, which then cover
        // the spike bases.
        d.orn.insert(d.orn.begin(), spikes(sp, 16));
    }
    return d;
}

namespace {

// An arm's plate between `a` and `b`: the whole tube, or four overlapping
// lames bowed by `bow` when lamellar.
void limbPlate(Design& d, bool lamellar, const PathFn& tube, XY a, XY b, double ra, double rb, double bow, XY ga,
               XY gb) {
    if (!lamellar) {
        d.plate.push_back(metal(tube, ga, gb));
        d.trim.push_back(band(tube, 11, ga, gb));
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // The windows are 0 to 0.3, 0.25 to 0.55, 0.5 to 0.8 and 0.75 to 1.05, so neighbours
        // overlap by 0.05 and the last runs slightly past `b`. All four share one pair of gradient
        // ends and so shade as a single limb.
        PathFn l = lame(a, b, ra, rb, i * 0.25, i * 0.25 + 0.3, bow);
        d.plate.push_back(metal(l, ga, gb));
        d.trim.push_back(band(l, 7, ga, gb));
    }
}

} // namespace

// ---------------------------------------------------------------- upper arm (uarm)

Design rerebrace(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 6; // 0 plain tube, 1 two lames, 2 lamellar, 3 banded, 4 fluted, 5 turned edges
    const XY s = pt(A::kShoulder), e = pt(A::kElbow);
    // The two declarators are evaluated in order, so `a` takes its random number before `b`. The
    // plate covers at least 0.46 of the upper arm and stops short of the elbow, where the cop
    // sits.
    const XY a = lerp(s, e, r.uniform(0.24, 0.34)), b = lerp(s, e, r.uniform(0.8, 0.9));
    const double ra = A::kUpperArmR + r.uniform(8, 20), rb = A::kElbowR + r.uniform(8, 20);
    auto [ga, gb] = across(a, b, ra);
    PathFn t = tube(a, b, ra, rb, 12);
    limbPlate(d, f == 2, t, a, b, ra, rb, 10, ga, gb);
    if (f == 1 || f == 3) {
        // Both branches name the vector type because a bare braced list cannot be an operand of
        // the conditional. The strips are built 10 wider than the plate, so the clip to the tube
        // decides where their sides end.
        for (double tt : f == 1 ? std::vector<double>{0.5} : std::vector<double>{0.3, 0.7})
            d.trim.push_back(stripIn(t, lame(a, b, ra + 10, rb + 10, tt - 0.04, tt + 0.04, 8), ga, gb));
    }
    if (f == 4) {
        // Fluting: raised ridges along the plate.
        for (double k : {-0.5, 0.0, 0.5}) {
            const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
            // The unit normal to the arm carries each ridge sideways by a share of the local
            // radius. With ra 60 and rb 50, the outer ridges start 30 from the axis and end 25
            // from it, following the taper.
            const XY n{-dy / l, dx / l};
            const XY p0{a.x + n.x * ra * k, a.y + n.y * ra * k}, p1{b.x + n.x * rb * k, b.y + n.y * rb * k};
            d.trim.push_back(filigree([=](cairo_t* c) {
                cairo_move_to(c, p0.x, p0.y);
                cairo_line_to(c, p1.x, p1.y);
            }, 6));
        }
    }
    if (f == 5) {
        // Rolled, turned-out edges at both ends.
        for (double tt : {0.0, 0.92}) {
            PathFn roll = lame(a, b, ra + 8, rb + 8, tt - 0.02, tt + 0.1, 8);
            d.plate.push_back(metal(roll, ga, gb));
            d.trim.push_back(band(roll, 6, ga, gb));
        }
    }
    d.orn.push_back(rivets({lerp(a, b, 0.12), lerp(a, b, 0.88)}, 7));
    if (st.ornate) {
        d.orn.push_back(motif(st.emblem, lerp(a, b, 0.5), 60, st.emblemVariant));
        if (st.form % 2 == 0) {
            XY m = lerp(a, b, 0.5);
            double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
            XY n{-dy / l, dx / l};
            // Which side the normal falls on depends on the arm's direction, so it is flipped
            // where needed to make the spike point upwards.
            if (n.y < 0) n = {-n.x, -n.y};
            d.orn.insert(d.orn.begin(), spikes({{{m.x + n.x * ra * 0.6, m.y + n.y * ra * 0.6}, {m.x + n.x * (ra + 50), m.y + n.y * (ra + 50)}}}, 14));
        }
    } else {
        d.orn.push_back(rivets({lerp(a, b, 0.5)}, 10));
    }
    return d;
}

// ---------------------------------------------------------------- elbow cop (elbow)

Design couter(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 5;
    const XY e = pt(A::kElbow);
    const double cr0 = A::kElbowR + r.uniform(14, 22);
    // The wing or fan on the outer side of the joint.
    if (f != 2) {
        const double wing = f == 1 ? 1.5 : 1.25;
        PathFn w = [=](cairo_t* c) {
            cairo_new_sub_path(c);
            cairo_move_to(c, e.x - cr0 * 0.2, e.y + cr0 * 0.9);
            cairo_curve_to(c, e.x + cr0 * wing, e.y + cr0 * 1.6, e.x + cr0 * (wing + 0.5), e.y + cr0 * 0.2, e.x + cr0 * wing,
                           e.y - cr0 * 0.6);
            cairo_curve_to(c, e.x + cr0 * 0.8, e.y - cr0 * 1.2, e.x + cr0 * 0.2, e.y - cr0 * 1.1, e.x - cr0 * 0.2, e.y - cr0 * 0.8);
            cairo_close_path(c);
        };
        d.plate.push_back(metal(w, {e.x, e.y + cr0}, {e.x + cr0 * 2, e.y - cr0}));
        d.trim.push_back(band(w, 8, {e.x, e.y + cr0}, {e.x + cr0 * 2, e.y - cr0}));
        if (f == 3)
            for (int i = 1; i <= 3; ++i)
                d.trim.push_back(filigree([=](cairo_t* c) {
                    cairo_move_to(c, e.x + cr0 * 0.7, e.y);
                    cairo_line_to(c, e.x + cr0 * (0.9 + 0.25 * i), e.y + cr0 * (0.9 - 0.55 * i));
                }, 4));
    }
    PathFn cup = [=](cairo_t* c) { cairo_arc(c, e.x, e.y, cr0, 0, 2 * M_PI); };
    d.plate.push_back(metal(cup, {e.x - cr0, e.y + cr0}, {e.x + cr0, e.y - cr0}));
    d.trim.push_back(band(cup, 10, {e.x - cr0, e.y + cr0}, {e.x + cr0, e.y - cr0}));
    if (st.ornate || f == 4)
        d.orn.push_back(spikes({{{e.x + cr0 * 0.4, e.y - cr0 * 0.1}, {e.x + cr0 + 46, e.y - 30}}}, 14));
    d.orn.push_back(motif(f % 2 ? Motif::Stud : st.emblem, e, cr0 * 0.95, st.emblemVariant));
    return d;
}

// ---------------------------------------------------------------- forearm and gauntlet (arm)

Design vambrace(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 5; // 0 vambrace and cuff, 1 full gauntlet, 2 bracer, 3 lamellar, 4 long cuff
    const XY e = pt(A::kElbow), w = pt(A::kWrist), h = pt(A::kHand);
    const XY a = lerp(e, w, 0.14), b = lerp(e, w, 0.92);
    const double ra = A::kElbowR + r.uniform(8, 14), rb = A::kWristR + r.uniform(8, 14);
    auto [ga, gb] = across(a, b, ra);
    // The whole tube is needed even for the lamellar family, because the ornate scales below use
    // it as their clip.
    PathFn t = tube(a, b, ra, rb, 10);
    limbPlate(d, f == 3, t, a, b, ra, rb, 9, ga, gb);
    if (f == 0 || f == 4) {
        // A flared rim at the elbow end.
        PathFn rim = lame(a, b, ra + 14, rb + 14, -0.04, 0.1, 12);
        d.plate.push_back(metal(rim, ga, gb));
        d.trim.push_back(band(rim, 8, ga, gb));
    }
    if (st.ornate && st.form % 2 == 0) {
        // Scales down the guard, as raised arcs in the trim.
        for (int row = 0; row < 6; ++row) {
            for (int col = -1; col <= 1; ++col) {
                const XY m = lerp(a, b, 0.16 + row * 0.13);
                const double off = (col + (row % 2 ? 0.5 : 0.0)) * 26 - (row % 2 ? 13 : 0);
                // Each scale is the lower half of a ring: the outer arc has radius 14, the inner
                // one radius 10 and a centre 4 higher, so the metal is 8 thick at the bottom.
                // Clipping to the guard cuts scales that overhang its sides.
                d.trim.push_back(stripIn(t, [=](cairo_t* c) {
                    cairo_new_sub_path(c);
                    cairo_arc(c, m.x + off, m.y, 14, M_PI, 2 * M_PI);
                    cairo_arc_negative(c, m.x + off, m.y + 4, 10, 2 * M_PI, M_PI);
                    cairo_close_path(c);
                }, {m.x + off - 14, 0}, {m.x + off + 14, 0}));
            }
        }
    }
    if (f == 2) {
        // Laced bracer: cross lacing down the middle.
        for (int i = 0; i < 5; ++i) {
            // Crosses start every 0.17 of the guard and are 0.08 long, the last running from 0.8
            // to 0.88, so they stay apart.
            XY p0 = lerp(a, b, 0.12 + i * 0.17), p1 = lerp(a, b, 0.2 + i * 0.17);
            d.trim.push_back(filigree([=](cairo_t* c) {
                cairo_move_to(c, p0.x - 22, p0.y - 6);
                cairo_line_to(c, p1.x + 22, p1.y + 6);
                cairo_move_to(c, p0.x + 22, p0.y + 6);
                cairo_line_to(c, p1.x - 22, p1.y - 6);
            }, 4));
        }
    }
    // Cuff flaring over the back of the hand, and the gauntlet itself.
    const double cuffLen = f == 4 ? 0.5 : 0.3;
    // The cuff begins at 0.86 of the forearm, before the guard ends at 0.92, so no gap opens at
    // the wrist. It reaches 0.7 of the way to the hand, or 0.9 for the long cuff.
    XY c0 = lerp(e, w, 0.86), c1 = lerp(w, h, cuffLen + 0.4);
    PathFn cuff = tube(c0, c1, rb + 6, rb + 24, 14);
    auto [ca, cb] = across(c0, c1, rb + 20);
    if (f == 1 || f == 4 || st.ornate) {
        // Fingers: three lames past the cuff.
        XY tip{h.x + (h.x - w.x) * 0.8, h.y + (h.y - w.y) * 0.8};
        // The fingertip lame is pushed first so that each lame nearer the wrist laps over the
        // next, and the cuff, pushed last, covers the first one. Windows of 0.36 every 0.28
        // overlap by 0.08, and each lame starts at the radius where the one before it ends.
        for (int i = 2; i >= 0; --i) {
            PathFn fl = tube(lerp(c1, tip, i * 0.28), lerp(c1, tip, i * 0.28 + 0.36), 34 - i * 3, 31 - i * 3, 8);
            d.plate.push_back(metal(fl, ca, cb));
            d.trim.push_back(band(fl, 6, ca, cb));
        }
    }
    d.plate.push_back(metal(cuff, ca, cb));
    d.trim.push_back(band(cuff, 10, ca, cb));
    d.orn.push_back(rivets({lerp(a, b, 0.1), lerp(c0, c1, 0.6)}, 7));
    if (st.ornate && st.form % 2 == 1) {
        std::vector<std::pair<XY, XY>> sp;
        for (double tt : {0.3, 0.55, 0.8}) {
            XY m = lerp(a, b, tt);
            sp.push_back({{m.x + 30, m.y + 10}, {m.x + 80, m.y + 36}});
        }
        d.orn.insert(d.orn.begin(), spikes(sp, 12));
    }
    d.orn.push_back(motif(st.emblem, lerp(a, b, 0.48), 58, st.emblemVariant));
    return d;
}

} // namespace artgen::armor
