// Held items (bring): swords, daggers, axes, maces, hammers, spears,
// staffs, scythes and shields, the grip in the palm of the hand.
#include <cmath>

#include "armor_kit.h"
#include "core/item_codes.h"

namespace artgen::armor {

namespace A = anatomy;

// ---------------------------------------------------------------- held items (bring)

namespace {

// The numeric values carry no meaning: heldKind's two tables tie an id to a kind, and held
// compares kinds by name. A new kind needs a place in a table to be reached, and one that belongs
// with the shields must also join the shield test in held.
enum class Held { Sword, Shield, Axe, Mace, Spear, RoundShield, Hammer, KiteShield, Staff, Scythe, Dagger, Tower };

// The thousands digit picks the table and the last three digits wrap round it: 90013 has digit 0
// and 13 % 12 = 1, a Shield, while 91004 has digit 1 and 4 % 6 = 4, a Staff. The id must not be
// negative, because % keeps the sign and the index would fall before the table.
Held heldKind(int32_t id) {
    // The order fixes how existing ids look, so moving or inserting an entry changes their
    // pictures. The divisors 12 and 6 below must match the table lengths.
    static constexpr Held kFirst[] = {Held::Sword, Held::Shield, Held::Axe, Held::RoundShield, Held::Mace, Held::KiteShield,
                                      Held::Spear, Held::Shield, Held::Hammer, Held::RoundShield, Held::Dagger, Held::Tower};
    static constexpr Held kSecond[] = {Held::Sword, Held::Tower, Held::Axe, Held::KiteShield, Held::Staff, Held::Scythe};
    const int local = id % 1000;
    return (id / 1000) % 10 == 1 ? kSecond[local % 6] : kFirst[local % 12];
}

} // namespace

// This only builds the steps; drawLayer runs them after the function has returned, so the lambdas
// capture by value and a reference to a local would dangle. Within a list, later steps paint over
// earlier ones. The design is built anew for each sub-image, so one id has to give the same
// numbers every time, or trim and ornament would not line up with the plate.
Design held(Style st, int32_t id) {
    Design d;
    // The generator arrives seeded from the part's path. Draw order matters: the lean comes first,
    // then for a sword length, blade width and guard width, so an extra draw in between alters the
    // values after it. Shields return before the first draw.
    Rng& r = st.rng;
    const XY grip = pt(A::kHand);
    const Held kind = heldKind(id);
    const bool shield = kind == Held::Shield || kind == Held::RoundShield || kind == Held::KiteShield || kind == Held::Tower;
    // Shields are centred on the slot's pivot, which becomes the image centre, and not on the
    // palm. The frame of bringR serves both hands, so the two default positions have to stay
    // mirror images.
    const SlotFrame fr = frameOf(ItemType::bringR);
    if (shield) {
        const XY c{fr.px, fr.py};
        const double w = kind == Held::Tower ? 170 : kind == Held::RoundShield ? 185 : 165;
        // Both w and h are half sizes. On the pointed outlines the point lies h below the centre,
        // the upper corners 0.75 h above it and the middle of the top edge 0.9 h above it: for a
        // kite shield 290, 217.5 and 261 units.
        const double h = kind == Held::Tower ? 290 : kind == Held::RoundShield ? 185 : kind == Held::KiteShield ? 290 : 220;
        PathFn sh = [=](cairo_t* cr) {
            cairo_new_sub_path(cr);
            if (kind == Held::RoundShield) {
                cairo_arc(cr, c.x, c.y, w, 0, 2 * M_PI);
            } else if (kind == Held::Tower) {
                roundedRect(cr, c.x - w, c.y - h, 2 * w, 2 * h, 40);
            } else {
                cairo_move_to(cr, c.x - w, c.y + h * 0.75);
                cairo_curve_to(cr, c.x - w * 0.4, c.y + h * 0.95, c.x + w * 0.4, c.y + h * 0.95, c.x + w, c.y + h * 0.75);
                cairo_curve_to(cr, c.x + w * 1.02, c.y - h * 0.1, c.x + w * 0.6, c.y - h * 0.6, c.x, c.y - h);
                cairo_curve_to(cr, c.x - w * 0.6, c.y - h * 0.6, c.x - w * 1.02, c.y - h * 0.1, c.x - w, c.y + h * 0.75);
            }
            cairo_close_path(cr);
        };
        d.plate.push_back(metal(sh, {c.x - w, c.y + h}, {c.x + w, c.y - h}));
        d.trim.push_back(band(sh, st.ornate ? 22 : 18, {c.x - w, c.y + h}, {c.x + w, c.y - h}));
        // 0 gives a cross, 1 a V-shaped chevron, 2 a diagonal band, and 3 adds no strip, leaving
        // just the border: form 7 gives 7 % 4 = 3.
        const int field = st.form % 4;
        if (field == 0) {
            d.trim.push_back(stripIn(sh, [=](cairo_t* cr) { cairo_rectangle(cr, c.x - 16, c.y - h, 32, 2 * h); }, {c.x - 16, 0},
                                     {c.x + 16, 0}));
            d.trim.push_back(stripIn(sh, [=](cairo_t* cr) { cairo_rectangle(cr, c.x - w, c.y + h * 0.25 - 16, 2 * w, 32); },
                                     {0, c.y + 20}, {0, c.y - 20}));
        } else if (field == 1) {
            d.trim.push_back(stripIn(sh, [=](cairo_t* cr) {
                cairo_move_to(cr, c.x - w, c.y + h * 0.2);
                cairo_line_to(cr, c.x, c.y - h * 0.25);
                cairo_line_to(cr, c.x + w, c.y + h * 0.2);
                cairo_line_to(cr, c.x + w, c.y - h * 0.05);
                cairo_line_to(cr, c.x, c.y - h * 0.5);
                cairo_line_to(cr, c.x - w, c.y - h * 0.05);
                cairo_close_path(cr);
            }, {0, c.y}, {0, c.y - h * 0.5}));
        } else if (field == 2) {
            // The corners lie on or outside the outline on purpose of the clip: stripIn cuts the
            // band at the shield's edge, so one set of points fits each shape.
            d.trim.push_back(stripIn(sh, [=](cairo_t* cr) {
                cairo_move_to(cr, c.x - w, c.y + h);
                cairo_line_to(cr, c.x - w + 60, c.y + h);
                cairo_line_to(cr, c.x + w, c.y - h * 0.4);
                cairo_line_to(cr, c.x + w, c.y - h * 0.4 - 70);
                cairo_close_path(cr);
            }, {c.x - w, c.y + h}, {c.x + w, c.y - h}));
        }
        d.orn.push_back(motif(kind == Held::RoundShield ? Motif::Sun : st.emblem, {c.x, c.y + (kind == Held::RoundShield ? 0 : 20)},
                              kind == Held::RoundShield ? 110 : 130, st.emblemVariant));
        if (kind == Held::RoundShield) {
            std::vector<XY> ring;
            // Twelve rivets stand 30 degrees apart, 9 units inside the rim so that they fall on
            // the border: with w = 185 the ring has radius 176, and i = 3 lands straight above the
            // centre.
            for (int i = 0; i < 12; ++i) ring.push_back({c.x + std::cos(i * M_PI / 6) * (w - 9), c.y + std::sin(i * M_PI / 6) * (w - 9)});
            d.orn.push_back(rivets(ring, 7));
        } else {
            d.orn.push_back(rivets({{c.x - w + 30, c.y + h * 0.62}, {c.x + w - 30, c.y + h * 0.62}, {c.x, c.y - h + 40}}, 8));
        }
        return d;
    }
    // Weapons, held upright in the hand: the grip at the palm.
    const double lean = r.uniform(0.05, 0.2);   // tip leans outwards
    // Both are unit vectors. With no lean, up would be (0, 1) and nrm (1, 0), so a positive side
    // points away from the body and a negative one towards it.
    const XY up{std::sin(lean), std::cos(lean)}; // direction of the blade
    const XY nrm{up.y, -up.x};
    // Weapon coordinates start at the palm, so the parts placed through this share one lean. With
    // lean 0.1, at(100, 0) is about (624, -192.5).
    auto at = [=](double along, double side) { return XY{grip.x + up.x * along + nrm.x * side, grip.y + up.y * along + nrm.y * side}; };
    // Handle through the hand.
    const double handleLo = kind == Held::Spear || kind == Held::Staff || kind == Held::Scythe ? -520 : -70;
    // The sword's handle stops at 70 and its blade starts at 76; the guard, from 60 to 86, covers
    // the gap.
    const double handleHi = kind == Held::Sword || kind == Held::Dagger ? 70 : kind == Held::Spear || kind == Held::Staff ? 560 : 420;
    const double hw = kind == Held::Sword || kind == Held::Dagger ? 15 : 13;
    PathFn handle = [=](cairo_t* cr) {
        XY p0 = at(handleLo, -hw), p1 = at(handleHi, -hw), p2 = at(handleHi, hw), p3 = at(handleLo, hw);
        cairo_move_to(cr, p0.x, p0.y);
        cairo_line_to(cr, p1.x, p1.y);
        cairo_line_to(cr, p2.x, p2.y);
        cairo_line_to(cr, p3.x, p3.y);
        cairo_close_path(cr);
    };
    d.plate.push_back(metal(handle, at(0, -hw), at(0, hw), {0.5, 0.8, 0.95}));
    // Grip wrapping.
    for (int i = 0; i < 5; ++i) {
        // The wraps start at -60, -34, -8, 18 and 44, and the last ends at 60, just where a
        // sword's guard begins. They overshoot the handle by 2 units on each side, so the clip
        // gives them clean ends.
        double y = -60 + i * 26;
        d.trim.push_back(stripIn(handle, [=](cairo_t* cr) {
            XY p0 = at(y, -hw - 2), p1 = at(y + 12, -hw - 2), p2 = at(y + 16, hw + 2), p3 = at(y + 4, hw + 2);
            cairo_move_to(cr, p0.x, p0.y);
            cairo_line_to(cr, p1.x, p1.y);
            cairo_line_to(cr, p2.x, p2.y);
            cairo_line_to(cr, p3.x, p3.y);
            cairo_close_path(cr);
        }, at(0, -hw), at(0, hw)));
    }
    d.orn.push_back(motif(Motif::Stud, at(handleLo - 14, 0), 40, 0));
    if (kind == Held::Sword || kind == Held::Dagger) {
        const double len = kind == Held::Dagger ? 260 : r.uniform(520, 600);
        const double bw = kind == Held::Dagger ? 26 : r.uniform(22, 32);
        // Ornate ids are the ones that use kSecond, which holds no Dagger, so the wavy blade
        // appears on swords alone.
        const bool flame = st.ornate;
        PathFn blade = [=](cairo_t* cr) {
            XY b0 = at(76, -bw), tip = at(76 + len, 0), b1 = at(76, bw);
            cairo_move_to(cr, b0.x, b0.y);
            if (flame) {
                for (int i = 1; i <= 6; ++i) {
                    // Odd points swing out and even ones in while the width shrinks: with bw = 24
                    // and len = 560, i = 1 gives side -31 at 156 and i = 2 gives -12 at 236. The
                    // other edge stays straight.
                    XY p = at(76 + len * i / 7.0, -bw * (1 - i / 8.0) + (i % 2 ? -10 : 6));
                    cairo_line_to(cr, p.x, p.y);
                }
            } else {
                XY s0 = at(76 + len * 0.8, -bw * 0.9);
                cairo_line_to(cr, s0.x, s0.y);
            }
            cairo_line_to(cr, tip.x, tip.y);
            XY s1 = at(76 + len * 0.8, bw * 0.9);
            cairo_line_to(cr, s1.x, s1.y);
            cairo_line_to(cr, b1.x, b1.y);
            cairo_close_path(cr);
        };
        d.plate.push_back(metal(blade, at(0, -bw), at(0, bw), {0.55, 0.9, 1.0}));
        d.trim.push_back(stripIn(blade, [=](cairo_t* cr) {
            XY p0 = at(76, -5), p1 = at(76 + len * 0.85, -2), p2 = at(76 + len * 0.85, 2), p3 = at(76, 5);
            cairo_move_to(cr, p0.x, p0.y);
            cairo_line_to(cr, p1.x, p1.y);
            cairo_line_to(cr, p2.x, p2.y);
            cairo_line_to(cr, p3.x, p3.y);
            cairo_close_path(cr);
        }, at(0, -5), at(0, 5)));
        const double gw = kind == Held::Dagger ? 60 : r.uniform(80, 110);
        PathFn guard = [=](cairo_t* cr) {
            XY p0 = at(60, -gw), p1 = at(86, -gw + 6), p2 = at(86, gw - 6), p3 = at(60, gw);
            XY q0 = at(st.ornate ? 110 : 80, -gw - 10), q1 = at(st.ornate ? 110 : 80, gw + 10);
            cairo_move_to(cr, p0.x, p0.y);
            cairo_curve_to(cr, q0.x, q0.y, p1.x, p1.y, p1.x, p1.y);
            cairo_line_to(cr, p2.x, p2.y);
            cairo_curve_to(cr, q1.x, q1.y, p3.x, p3.y, p3.x, p3.y);
            cairo_close_path(cr);
        };
        d.trim.push_back(metal(guard, at(60, 0), at(86, 0), {0.5, 0.85, 1.0}));
        d.orn.push_back(motif(Motif::Gem, at(73, 0), 34, st.emblemVariant));
        d.orn.push_back(filigree([=](cairo_t* cr) {
            XY p0 = at(110, 0), p1 = at(110 + len * 0.3, 0);
            cairo_move_to(cr, p0.x, p0.y);
            cairo_line_to(cr, p1.x, p1.y);
        }, 4));
    } else if (kind == Held::Axe || kind == Held::Scythe) {
        const double top = handleHi - 30;
        const double reach = kind == Held::Scythe ? 260 : r.uniform(130, 170);
        PathFn head = [=](cairo_t* cr) {
            if (kind == Held::Scythe) {
                // Doubling each control point pulls the curve strongly towards it. The blade runs
                // from (390, 0) out to its tip at (370, -260) and back to (360, 0), in along and
                // side units.
                XY p0 = at(top, 0), p1 = at(top + 80, -reach * 0.6), p2 = at(top - 20, -reach), p3 = at(top + 20, -reach * 0.4),
                   p4 = at(top - 30, 0);
                cairo_move_to(cr, p0.x, p0.y);
                cairo_curve_to(cr, p1.x, p1.y, p1.x, p1.y, p2.x, p2.y);
                cairo_curve_to(cr, p3.x, p3.y, p3.x, p3.y, p4.x, p4.y);
            } else {
                XY p0 = at(top + 30, 0), p1 = at(top + 110, -reach), p2 = at(top - 110, -reach), p3 = at(top - 40, 0);
                // The doubled point m bows the cutting edge out to 1.15 times reach at its middle,
                // 172.5 units for a reach of 150.
                XY c0 = at(top + 40, -reach * 0.5), c1 = at(top - 60, -reach * 0.5), m = at(top, -reach * 1.2);
                cairo_move_to(cr, p0.x, p0.y);
                cairo_curve_to(cr, c0.x, c0.y, p1.x, p1.y, p1.x, p1.y);
                cairo_curve_to(cr, m.x, m.y, m.x, m.y, p2.x, p2.y);
                cairo_curve_to(cr, p2.x, p2.y, c1.x, c1.y, p3.x, p3.y);
                if (st.ornate) {
                    // The back blade continues the outline from p3, so q1, the lower corner, must
                    // come before q0 or the path would cross itself.
                    XY q0 = at(top + 60, reach * 0.7), q1 = at(top - 60, reach * 0.7);
                    cairo_line_to(cr, q1.x, q1.y);
                    cairo_line_to(cr, q0.x, q0.y);
                }
            }
            cairo_close_path(cr);
        };
        d.plate.push_back(metal(head, at(top, -reach), at(top, 0), {0.5, 0.88, 1.0}));
        d.trim.push_back(band(head, 12, at(top, -reach), at(top, 0)));
        d.orn.push_back(rivets({at(top - 10, 0), at(top + 20, 0)}, 8));
        d.orn.push_back(motif(st.emblem == Motif::Wings ? Motif::Star : st.emblem, at(top, -reach * 0.5), 50, st.emblemVariant));
    } else if (kind == Held::Mace || kind == Held::Hammer) {
        const double top = handleHi;
        if (kind == Held::Mace) {
            d.plate.push_back(metal([=](cairo_t* cr) { XY c = at(top, 0); cairo_arc(cr, c.x, c.y, 62, 0, 2 * M_PI); }, at(top + 60, -60),
                                    at(top - 60, 60)));
            std::vector<std::pair<XY, XY>> sp;
            for (int i = 0; i < 8; ++i) {
                double a = i * M_PI / 4;
                XY c = at(top, 0);
                // Spikes start at radius 50, inside the ball's 62, so no gap shows at their feet.
                // Base and tip must differ, since spikes divides by their distance.
                sp.push_back({{c.x + std::cos(a) * 50, c.y + std::sin(a) * 50}, {c.x + std::cos(a) * 96, c.y + std::sin(a) * 96}});
            }
            d.trim.push_back(spikes(sp, 16));
            d.orn.push_back(motif(Motif::Stud, at(top, 0), 50));
        } else {
            PathFn head = [=](cairo_t* cr) {
                // The head reaches 110 units inwards but 90 outwards, so its middle is at side
                // -10, where the emblem sits.
                XY p0 = at(top + 50, -110), p1 = at(top + 50, 90), p2 = at(top - 50, 90), p3 = at(top - 50, -110);
                cairo_move_to(cr, p0.x, p0.y);
                cairo_line_to(cr, p1.x, p1.y);
                cairo_line_to(cr, p2.x, p2.y);
                cairo_line_to(cr, p3.x, p3.y);
                cairo_close_path(cr);
            };
            d.plate.push_back(metal(head, at(top + 50, 0), at(top - 50, 0)));
            d.trim.push_back(band(head, 12, at(top + 50, 0), at(top - 50, 0)));
            d.orn.push_back(motif(st.emblem, at(top, -10), 60, st.emblemVariant));
        }
    } else {
        // Spear or staff: a long shaft with a head on top.
        const double top = handleHi;
        if (kind == Held::Spear) {
            PathFn head = [=](cairo_t* cr) {
                // The head begins 10 units below the shaft's end, so the two overlap; the tip ends
                // 790 units from the palm.
                XY p0 = at(top - 10, -20), p1 = at(top + 60, -44), tip = at(top + 230, 0), p2 = at(top + 60, 44), p3 = at(top - 10, 20);
                cairo_move_to(cr, p0.x, p0.y);
                cairo_line_to(cr, p1.x, p1.y);
                cairo_line_to(cr, tip.x, tip.y);
                cairo_line_to(cr, p2.x, p2.y);
                cairo_line_to(cr, p3.x, p3.y);
                cairo_close_path(cr);
            };
            d.plate.push_back(metal(head, at(top, -44), at(top, 44), {0.55, 0.9, 1.0}));
            d.trim.push_back(band(head, 8, at(top, -44), at(top, 44)));
            d.orn.push_back(motif(Motif::Feather, at(top - 60, -40), 120, 0, 0.4));
        } else {
            d.trim.push_back(metal([=](cairo_t* cr) {
                XY c = at(top + 40, 0);
                cairo_arc(cr, c.x, c.y, 70, 0, 2 * M_PI);
                XY c2 = at(top + 40, 0);
                // The new sub-path avoids a line joining the circles, and the reversed inner arc
                // cancels the winding, which leaves a hole of radius 52 for the gem.
                cairo_new_sub_path(cr);
                cairo_arc_negative(cr, c2.x, c2.y, 52, 2 * M_PI, 0);
            }, at(top + 110, 0), at(top - 30, 0)));
            d.orn.push_back(motif(Motif::Gem, at(top + 40, 0), 90, 0));
            d.orn.push_back(motif(Motif::Wings, at(top - 20, 0), 150, 1));
        }
    }
    return d;
}

} // namespace artgen::armor
