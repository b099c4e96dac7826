// Armour parts. Every part is described once as three lists of drawing
// steps: the plate (sub-image 1), the trim bands (2) and the ornament (3).
// A part with fewer colours folds the later lists into its last sub-image.
// Shapes are written in figure units for the right-hand side of the body,
// then mirrored and moved so the slot's pivot is the image centre.
#include "armor_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "anatomy.h"
#include "body_art.h"
#include "compose.h"
#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "motifs.h"
#include "sprites.h"

namespace artgen {
namespace {

namespace A = anatomy;
using Op = std::function<void(cairo_t*)>;

struct Design {
    std::vector<Op> plate, trim, orn;
};

// Where a slot's pivot sits (right-hand side) and how big its canvas is.
struct SlotFrame {
    double px, py;
    int width, height;
};

// The slots' default positions, read once from the live design's defaults.
// addArmorSprites reads them first, on the main thread, before any worker
// or the preview touches the live design.
const std::array<XY, 15>& defaultPivots() {
    static const std::array<XY, 15> kPivots = [] {
        util_ItemInfo::resetData();
        std::array<XY, 15> p{};
        for (int code = 1; code <= 14; ++code) p[code] = {std::abs(util_ItemInfo::armor(code).X), util_ItemInfo::armor(code).Y};
        return p;
    }();
    return kPivots;
}

SlotFrame frameOf(int code) {
    const double px = defaultPivots()[code].x, py = defaultPivots()[code].y;
    switch (code) {
    case ItemType::body1: return {0, py, 640, 720};
    case ItemType::body2: return {0, py, 560, 480};
    case ItemType::body3: return {0, py, 520, 1040};
    case ItemType::head: return {0, py, 520, 760};
    case ItemType::shoulderL: case ItemType::shoulderR: return {px, py, 440, 420};
    case ItemType::uarmL: case ItemType::uarmR: return {px, py, 420, 380};
    case ItemType::elbowL: case ItemType::elbowR: return {px, py, 280, 280};
    case ItemType::armL: case ItemType::armR: return {px, py, 360, 620};
    default: return {px, py, 760, 1560};
    }
}

// ---------------------------------------------------------------- building blocks

Op metal(PathFn shape, XY a, XY b, Shade sh = {}) {
    return [=](cairo_t* cr) { fillMetal(cr, shape, a.x, a.y, b.x, b.y, sh); };
}
Op band(PathFn shape, double w, XY a, XY b) {
    return [=](cairo_t* cr) { edgeBand(cr, shape, w, a.x, a.y, b.x, b.y); };
}
// A trim strip inside a plate: filled metal, clipped to the plate's shape.
Op stripIn(PathFn clip, PathFn strip, XY a, XY b) {
    return [=](cairo_t* cr) {
        cairo_save(cr);
        cairo_new_path(cr);
        clip(cr);
        cairo_clip(cr);
        fillMetal(cr, strip, a.x, a.y, b.x, b.y, {0.5, 0.85, 1.0}, 2.5);
        cairo_restore(cr);
    };
}
Op rivets(std::vector<XY> pts, double r) {
    return [=](cairo_t* cr) {
        for (const XY& p : pts) rivet(cr, p.x, p.y, r);
    };
}
Op motif(Motif m, XY c, double size, int variant = 0, double rot = 0) {
    return [=](cairo_t* cr) { drawMotif(cr, m, c.x, c.y, size, variant, rot); };
}
// Raised filigree: a line drawn as a thin metal wire.
Op filigree(PathFn line, double w) {
    return [=](cairo_t* cr) {
        cairo_save(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_new_path(cr);
        line(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_set_line_width(cr, w + 3);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 0.86, 0.86, 0.86);
        cairo_set_line_width(cr, w);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_set_line_width(cr, w * 0.35);
        cairo_stroke(cr);
        cairo_restore(cr);
    };
}
// Spikes along a list of base points, each pointing along its direction.
Op spikes(std::vector<std::pair<XY, XY>> baseAndTip, double halfWidth) {
    return [=](cairo_t* cr) {
        for (const auto& [b, t] : baseAndTip) {
            double dx = t.x - b.x, dy = t.y - b.y, l = std::hypot(dx, dy);
            double nx = -dy / l * halfWidth, ny = dx / l * halfWidth;
            fillMetal(cr, [=](cairo_t* c) {
                cairo_move_to(c, b.x + nx, b.y + ny);
                cairo_line_to(c, t.x, t.y);
                cairo_line_to(c, b.x - nx, b.y - ny);
                cairo_close_path(c);
            }, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {0.45, 0.8, 1.0}, 2.5);
        }
    };
}

XY lerp(XY a, XY b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
XY pt(A::Pt p) { return {p.x, p.y}; }

// Points evenly spaced along a polyline.
std::vector<XY> along(const std::vector<XY>& line, int n) {
    std::vector<double> acc{0};
    for (size_t i = 1; i < line.size(); ++i)
        acc.push_back(acc.back() + std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y));
    std::vector<XY> out;
    for (int k = 0; k < n; ++k) {
        double d = acc.back() * (n == 1 ? 0.5 : k / double(n - 1));
        size_t i = 1;
        while (i + 1 < acc.size() && acc[i] < d) ++i;
        double t = (d - acc[i - 1]) / std::max(1e-9, acc[i] - acc[i - 1]);
        out.push_back(lerp(line[i - 1], line[i], t));
    }
    return out;
}

std::vector<XY> mirrorX(const std::vector<XY>& v) {
    std::vector<XY> out = v;
    for (const XY& p : v) out.push_back({-p.x, p.y});
    return out;
}

// A tube around the segment a-b (radii ra, rb) cut square-ish at both ends,
// with ends bowed by `bow` units, as a closed path.
PathFn tube(XY a, XY b, double ra, double rb, double bow = 10) {
    return [=](cairo_t* cr) {
        double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        double ux = dx / l, uy = dy / l, nx = -uy, ny = ux;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, a.x + nx * ra, a.y + ny * ra);
        cairo_curve_to(cr, a.x + nx * ra * 0.5 - ux * bow, a.y + ny * ra * 0.5 - uy * bow, a.x - nx * ra * 0.5 - ux * bow,
                       a.y - ny * ra * 0.5 - uy * bow, a.x - nx * ra, a.y - ny * ra);
        cairo_line_to(cr, b.x - nx * rb, b.y - ny * rb);
        cairo_curve_to(cr, b.x - nx * rb * 0.5 + ux * bow, b.y - ny * rb * 0.5 + uy * bow, b.x + nx * rb * 0.5 + ux * bow,
                       b.y + ny * rb * 0.5 + uy * bow, b.x + nx * rb, b.y + ny * rb);
        cairo_close_path(cr);
    };
}
// The across-direction gradient ends of a tube.
std::pair<XY, XY> across(XY a, XY b, double r) {
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    double nx = -dy / l * r, ny = dx / l * r;
    XY m = lerp(a, b, 0.5);
    // Light from the upper left: start on the side with the smaller x.
    if (nx > 0) {
        nx = -nx;
        ny = -ny;
    }
    return {{m.x + nx, m.y + ny}, {m.x - nx, m.y - ny}};
}

// The i-th lame of a tube: a narrow ring between t0 and t1 along a-b.
PathFn lame(XY a, XY b, double ra, double rb, double t0, double t1, double bow) {
    XY p0 = lerp(a, b, t0), p1 = lerp(a, b, t1);
    return tube(p0, p1, ra + (rb - ra) * t0, ra + (rb - ra) * t1, bow);
}

// ---------------------------------------------------------------- style of an identifier

struct Style {
    int form;    // shape family inside the table
    bool ornate; // the second identifier range: sharper, spikier, more decorated
    Rng rng;
    Motif emblem;
    int emblemVariant;
};

Style styleOf(int code, int32_t id) {
    const int local = id % 1000;
    const bool ornate = (id / 1000) % 10 == 1;
    Rng rng(util_ItemSort::armorPartPath(code, id, 0));
    static constexpr Motif kEmblems[] = {Motif::Cross, Motif::Star, Motif::Sun, Motif::Fleur, Motif::Crest,
                                         Motif::Gem, Motif::Wings, Motif::Skull, Motif::Crescent, Motif::Diamond};
    Motif e = kEmblems[(local * 3 + (ornate ? 5 : 0) + code) % 10];
    if (!ornate && e == Motif::Skull) e = Motif::Fleur; // the skull belongs to the darker second style
    return {local, ornate, rng, e, local + code};
}

// ---------------------------------------------------------------- chest (body1)

Design chest(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 6;
    const double shoulderW = r.uniform(186, 206);
    const double waistW = r.uniform(128, 146);
    const double neckW = r.uniform(62, 76);
    const double neckY = r.uniform(372, 392);
    const double bottom = -150 - r.uniform(0, 30);
    const bool pointed = f == 3 || (st.ornate && st.form % 2 == 0);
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
    PathFn body = [=](cairo_t* c) { mirroredShape(c, half); };
    const XY L{-shoulderW, 0}, R{shoulderW, 0};
    d.plate.push_back(metal(body, L, R));
    // Plackart (a second plate over the belly) for some forms.
    if (f == 1 || f == 4) {
        const double top = r.uniform(40, 90);
        PathFn plack = [=](cairo_t* c) {
            mirroredShape(c, {{0, top + 40}, {waistW * 0.5, top + 10}, {waistW + 10, -20}, {waistW + 6, bottom + 30},
                              {waistW * 0.6, bottom}, {0, bottom - 6}});
        };
        d.plate.push_back(metal(plack, {-waistW, 0}, {waistW, 0}));
        d.trim.push_back(band(plack, 12, {-waistW, 0}, {waistW, 0}));
    }
    d.trim.push_back(band(body, st.ornate ? 20 : 16, L, R));
    // Central ridge or horizontal lames.
    if (f == 0 || f == 3 || f == 5) {
        d.trim.push_back(stripIn(body, [=](cairo_t* c) {
            cairo_move_to(c, -9, neckY - 30);
            cairo_line_to(c, 9, neckY - 30);
            cairo_line_to(c, 5, bottom - 40);
            cairo_line_to(c, -5, bottom - 40);
            cairo_close_path(c);
        }, {-9, 0}, {9, 0}));
    }
    if (f == 2) {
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
    const double hem = -r.uniform(430, 480);
    PathFn beltShape = [=](cairo_t* c) {
        mirroredShape(c, {{0, beltTop + 6}, {topW, beltTop}, {topW + 14, beltBottom}, {0, beltBottom - 6}});
    };
    if (f == 0 || f == 3) {
        // Fauld of overlapping lames widening downwards.
        const int lames = 3 + r.range(0, 1);
        for (int i = lames - 1; i >= 0; --i) {
            double y0 = beltBottom + 10 - i * (beltBottom - hem) / lames;
            double y1 = y0 - (beltBottom - hem) / lames - 16;
            double w0 = topW + 8 + (flare - topW) * i / lames, w1 = topW + 8 + (flare - topW) * (i + 1) / lames;
            PathFn l = [=](cairo_t* c) {
                mirroredShape(c, {{0, y0 - 8}, {w0, y0}, {w1, y1 + 6}, {w1 * 0.6, y1 - 6}, {0, y1 - 12}});
            };
            d.plate.push_back(metal(l, {-w1, 0}, {w1, 0}));
            d.trim.push_back(band(l, 10, {-w1, 0}, {w1, 0}));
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
            d.plate.push_back(metal(t, {side * inner, 0}, {side * outer, 0}));
            d.trim.push_back(band(t, 12, {side * inner, 0}, {side * outer, 0}));
            for (int k = 1; k <= 2; ++k) {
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
            double x = (i - (strips - 1) / 2.0) * (2 * topW / strips);
            double w = topW / strips - 3;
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
    d.orn.push_back(rivets(mirrorX(along({{60, (beltTop + beltBottom) / 2}, {topW - 10, (beltTop + beltBottom) / 2}}, 3)), 7));
    return d;
}

// ---------------------------------------------------------------- legs (body3)

Design legs(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 4; // 0 full legs, 1 cuisses and knees, 2 greaves and sabatons, 3 full with wings
    const bool thighs = f != 2, shins = f != 1;
    for (double side : {-1.0, 1.0}) {
        XY hip{side * A::kHip.x, A::kHip.y + 10}, knee{side * A::kKnee.x, A::kKnee.y}, ankle{side * A::kAnkle.x, A::kAnkle.y};
        if (thighs) {
            PathFn c = tube(lerp(hip, knee, 0.02), lerp(hip, knee, 0.9), A::kThighR + 8, A::kKneeR + 14, 14);
            auto [a, b] = across(hip, knee, A::kThighR);
            d.plate.push_back(metal(c, a, b));
            d.trim.push_back(band(c, 12, a, b));
            if (st.ornate) {
                for (double t : {0.35, 0.62})
                    d.trim.push_back(stripIn(c, lame(hip, knee, A::kThighR + 20, A::kKneeR + 20, t, t + 0.05, 8), a, b));
            }
            d.orn.push_back(rivets({lerp(hip, knee, 0.15), lerp(lerp(hip, knee, 0.5), {side * 200, knee.y}, 0.35)}, 8));
        }
        if (shins) {
            PathFn g = tube(lerp(knee, ankle, 0.12), ankle, A::kKneeR + 16, A::kAnkleR + 14, 10);
            auto [a, b] = across(knee, ankle, A::kKneeR);
            d.plate.push_back(metal(g, a, b));
            d.trim.push_back(band(g, 11, a, b));
            d.trim.push_back(stripIn(g, [=](cairo_t* c) {
                cairo_move_to(c, knee.x - 6, knee.y);
                cairo_line_to(c, knee.x + 6, knee.y);
                cairo_line_to(c, ankle.x + 4, ankle.y);
                cairo_line_to(c, ankle.x - 4, ankle.y);
                cairo_close_path(c);
            }, {knee.x - 6, 0}, {knee.x + 6, 0}));
            // Sabaton: a pointed foot of lames.
            PathFn foot = [=](cairo_t* c) {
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
            d.plate.insert(d.plate.end() - 1, metal(wing, {knee.x, 0}, {knee.x + side * (kr + 50), 0}));
            d.trim.push_back(band(wing, 8, {knee.x, 0}, {knee.x + side * (kr + 50), 0}));
        }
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
        if (cheeks) {
            cairo_curve_to(c, rx + 4, brow - 120, rx - 4, cheekBottom + 40, rx - 20, cheekBottom);
            cairo_line_to(c, rx - 58, cheekBottom + 10);
            cairo_curve_to(c, 92, hy - 30, 104, hy + 30, 96, brow - 6);
            cairo_curve_to(c, 60, brow + 6, -60, brow + 6, -96, brow - 6);
            cairo_curve_to(c, -104, hy + 30, -92, hy - 30, -rx + 58, cheekBottom + 10);
            cairo_line_to(c, -rx + 20, cheekBottom);
            cairo_curve_to(c, -rx + 4, cheekBottom + 40, -rx - 4, brow - 120, -rx, brow - 30);
        } else {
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
                cairo_scale(cr, side, 1);
                drawMotif(cr, Motif::Feather, 50, 70, 170, 0, -0.5);
                cairo_restore(cr);
            });
    } else if (deco == 3) {
        d.orn.push_back(motif(Motif::Crown, {0, top - 20}, 150, st.emblemVariant));
    } else if (deco == 4) {
        d.orn.push_back(spikes({{{0, top - 4}, {0, top + 80}}, {{-50, top - 14}, {-70, top + 50}}, {{50, top - 14}, {70, top + 50}}},
                               14));
    }
    d.orn.push_back(motif(st.emblem == Motif::Wings ? Motif::Fleur : st.emblem, {0, brow + 40}, 50, st.emblemVariant));
    d.orn.push_back(rivets(mirrorX(along({{rx - 26, brow - 20}, {rx - 34, brow + 60}}, 2)), 7));
    if (cheeks) d.orn.push_back(rivets(mirrorX({{rx - 34, cheekBottom + 40}, {rx - 24, hy - 10}}), 7));
    return d;
}

// ---------------------------------------------------------------- pauldron (shoulder)

Design pauldron(Style st) {
    Design d;
    Rng& r = st.rng;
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
        PathFn l = [=](cairo_t* cr) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, c.x, c.y, rr, ang - 1.55, ang + 1.55);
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
            cairo_curve_to(cr, capC.x - capR * 0.8, capC.y + capR * 0.9, capC.x + capR * 0.5, capC.y + capR * 1.05,
                           capC.x + capR * 1.25, capC.y + capR * 0.3);
            cairo_line_to(cr, capC.x + capR * 0.95, capC.y - capR * 0.75);
            cairo_curve_to(cr, capC.x + capR * 0.3, capC.y - capR * 0.35, capC.x - capR * 0.4, capC.y - capR * 0.35,
                           capC.x - capR * 0.95, capC.y - capR * 0.2);
            cairo_close_path(cr);
        } else {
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
        d.plate.push_back(metal(guard, {capC.x - capR, 0}, {capC.x + capR * 0.4, 0}));
        d.trim.push_back(band(guard, 7, {capC.x - capR, 0}, {capC.x + capR * 0.4, 0}));
    }
    // Ornament.
    d.orn.push_back(motif(st.emblem, {capC.x + 6, capC.y + 4}, capR * 0.7, st.emblemVariant));
    std::vector<XY> ring;
    for (int i = 0; i < (st.ornate ? 7 : 5); ++i) {
        double t = -0.5 + i * (2.6 / (st.ornate ? 6 : 4));
        ring.push_back({capC.x + std::cos(ang + M_PI / 2 + t - 1.1) * capR * 0.86,
                        capC.y + std::sin(ang + M_PI / 2 + t - 1.1) * capR * 0.72});
    }
    d.orn.push_back(rivets(ring, 7.5));
    if (st.ornate && st.form % 2 == 0) {
        std::vector<std::pair<XY, XY>> sp;
        for (int i = 0; i < 3; ++i) {
            double t = 0.9 + i * 0.45;
            XY base{capC.x + std::cos(t) * capR * 0.7, capC.y + std::sin(t) * capR * 0.62};
            XY tip{capC.x + std::cos(t) * (capR + 70), capC.y + std::sin(t) * (capR + 60)};
            sp.push_back({base, tip});
        }
        d.orn.insert(d.orn.begin(), spikes(sp, 16));
    }
    return d;
}

// ---------------------------------------------------------------- upper arm (uarm)

Design rerebrace(Style st) {
    Design d;
    Rng& r = st.rng;
    const int f = st.form % 4; // 0 plain tube, 1 two lames, 2 lamellar, 3 banded
    const XY s = pt(A::kShoulder), e = pt(A::kElbow);
    const XY a = lerp(s, e, 0.28), b = lerp(s, e, 0.86);
    const double ra = A::kUpperArmR + r.uniform(10, 16), rb = A::kElbowR + r.uniform(10, 16);
    auto [ga, gb] = across(a, b, ra);
    PathFn t = tube(a, b, ra, rb, 12);
    if (f == 2) {
        for (int i = 0; i < 4; ++i) {
            PathFn l = lame(a, b, ra, rb, i * 0.25, i * 0.25 + 0.3, 10);
            d.plate.push_back(metal(l, ga, gb));
            d.trim.push_back(band(l, 7, ga, gb));
        }
    } else {
        d.plate.push_back(metal(t, ga, gb));
        d.trim.push_back(band(t, 11, ga, gb));
    }
    if (f == 1 || f == 3) {
        for (double tt : f == 1 ? std::vector<double>{0.5} : std::vector<double>{0.3, 0.7})
            d.trim.push_back(stripIn(t, lame(a, b, ra + 10, rb + 10, tt - 0.04, tt + 0.04, 8), ga, gb));
    }
    d.orn.push_back(rivets({lerp(a, b, 0.12), lerp(a, b, 0.88)}, 7));
    if (st.ornate) {
        d.orn.push_back(motif(st.emblem, lerp(a, b, 0.5), 60, st.emblemVariant));
        if (st.form % 2 == 0) {
            XY m = lerp(a, b, 0.5);
            double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
            XY n{-dy / l, dx / l};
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
    PathFn t = tube(a, b, ra, rb, 10);
    if (f == 3) {
        for (int i = 0; i < 4; ++i) {
            PathFn l = lame(a, b, ra, rb, i * 0.25, i * 0.25 + 0.3, 9);
            d.plate.push_back(metal(l, ga, gb));
            d.trim.push_back(band(l, 7, ga, gb));
        }
    } else {
        d.plate.push_back(metal(t, ga, gb));
        d.trim.push_back(band(t, 11, ga, gb));
    }
    if (f == 2) {
        // Laced bracer: cross lacing down the middle.
        for (int i = 0; i < 5; ++i) {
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
    XY c0 = lerp(e, w, 0.86), c1 = lerp(w, h, cuffLen + 0.4);
    PathFn cuff = tube(c0, c1, rb + 6, rb + 24, 14);
    auto [ca, cb] = across(c0, c1, rb + 20);
    if (f == 1 || f == 4 || st.ornate) {
        // Fingers: three lames past the cuff.
        XY tip{h.x + (h.x - w.x) * 0.8, h.y + (h.y - w.y) * 0.8};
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

// ---------------------------------------------------------------- held items (bring)

enum class Held { Sword, Shield, Axe, Mace, Spear, RoundShield, Hammer, KiteShield, Staff, Scythe, Dagger, Tower };

Held heldKind(int32_t id) {
    static constexpr Held kFirst[] = {Held::Sword, Held::Shield, Held::Axe, Held::RoundShield, Held::Mace, Held::KiteShield,
                                      Held::Spear, Held::Shield, Held::Hammer, Held::RoundShield, Held::Dagger, Held::Tower};
    static constexpr Held kSecond[] = {Held::Sword, Held::Tower, Held::Axe, Held::KiteShield, Held::Staff, Held::Scythe};
    const int local = id % 1000;
    return (id / 1000) % 10 == 1 ? kSecond[local % 6] : kFirst[local % 12];
}

Design held(Style st, int32_t id) {
    Design d;
    Rng& r = st.rng;
    const XY grip = pt(A::kHand);
    const Held kind = heldKind(id);
    const bool shield = kind == Held::Shield || kind == Held::RoundShield || kind == Held::KiteShield || kind == Held::Tower;
    const SlotFrame fr = frameOf(ItemType::bringR);
    if (shield) {
        const XY c{fr.px, fr.py};
        const double w = kind == Held::Tower ? 170 : kind == Held::RoundShield ? 185 : 165;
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
            for (int i = 0; i < 12; ++i) ring.push_back({c.x + std::cos(i * M_PI / 6) * (w - 9), c.y + std::sin(i * M_PI / 6) * (w - 9)});
            d.orn.push_back(rivets(ring, 7));
        } else {
            d.orn.push_back(rivets(mirrorX({{w - 30, c.y + h * 0.6}}), 8));
            for (auto& p : d.orn) (void)p;
            d.orn.back() = rivets({{c.x - w + 30, c.y + h * 0.62}, {c.x + w - 30, c.y + h * 0.62}, {c.x, c.y - h + 40}}, 8);
        }
        return d;
    }
    // Weapons, held upright in the hand: the grip at the palm.
    const double lean = r.uniform(0.05, 0.2);   // tip leans outwards
    const XY up{std::sin(lean), std::cos(lean)}; // direction of the blade
    const XY nrm{up.y, -up.x};
    auto at = [=](double along, double side) { return XY{grip.x + up.x * along + nrm.x * side, grip.y + up.y * along + nrm.y * side}; };
    // Handle through the hand.
    const double handleLo = kind == Held::Spear || kind == Held::Staff || kind == Held::Scythe ? -520 : -70;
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
        const bool flame = st.ornate;
        PathFn blade = [=](cairo_t* cr) {
            XY b0 = at(76, -bw), tip = at(76 + len, 0), b1 = at(76, bw);
            cairo_move_to(cr, b0.x, b0.y);
            if (flame) {
                for (int i = 1; i <= 6; ++i) {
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
                XY p0 = at(top, 0), p1 = at(top + 80, -reach * 0.6), p2 = at(top - 20, -reach), p3 = at(top + 20, -reach * 0.4),
                   p4 = at(top - 30, 0);
                cairo_move_to(cr, p0.x, p0.y);
                cairo_curve_to(cr, p1.x, p1.y, p1.x, p1.y, p2.x, p2.y);
                cairo_curve_to(cr, p3.x, p3.y, p3.x, p3.y, p4.x, p4.y);
            } else {
                XY p0 = at(top + 30, 0), p1 = at(top + 110, -reach), p2 = at(top - 110, -reach), p3 = at(top - 40, 0);
                XY c0 = at(top + 40, -reach * 0.5), c1 = at(top - 60, -reach * 0.5), m = at(top, -reach * 1.2);
                cairo_move_to(cr, p0.x, p0.y);
                cairo_curve_to(cr, c0.x, c0.y, p1.x, p1.y, p1.x, p1.y);
                cairo_curve_to(cr, m.x, m.y, m.x, m.y, p2.x, p2.y);
                cairo_curve_to(cr, p2.x, p2.y, c1.x, c1.y, p3.x, p3.y);
                if (st.ornate) {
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
                sp.push_back({{c.x + std::cos(a) * 50, c.y + std::sin(a) * 50}, {c.x + std::cos(a) * 96, c.y + std::sin(a) * 96}});
            }
            d.trim.push_back(spikes(sp, 16));
            d.orn.push_back(motif(Motif::Stud, at(top, 0), 50));
        } else {
            PathFn head = [=](cairo_t* cr) {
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
                cairo_new_sub_path(cr);
                cairo_arc_negative(cr, c2.x, c2.y, 52, 2 * M_PI, 0);
            }, at(top + 110, 0), at(top - 30, 0)));
            d.orn.push_back(motif(Motif::Gem, at(top + 40, 0), 90, 0));
            d.orn.push_back(motif(Motif::Wings, at(top - 20, 0), 150, 1));
        }
    }
    return d;
}

// ---------------------------------------------------------------- assembling

Design designOf(int code, int32_t id) {
    Style st = styleOf(code, id);
    switch (code) {
    case ItemType::body1: return chest(st);
    case ItemType::body2: return waist(st);
    case ItemType::body3: return legs(st);
    case ItemType::head: return helmet(st);
    case ItemType::shoulderL: case ItemType::shoulderR: return pauldron(st);
    case ItemType::uarmL: case ItemType::uarmR: return rerebrace(st);
    case ItemType::elbowL: case ItemType::elbowR: return couter(st);
    case ItemType::armL: case ItemType::armR: return vambrace(st);
    default: return held(st, id);
    }
}

// Draws the steps of sub-image k on a canvas in the slot's frame.
void drawLayer(cairo_t* cr, const Design& d, int ctype, int k) {
    auto run = [&](const std::vector<Op>& ops) {
        for (const Op& op : ops) op(cr);
    };
    if (k == 1) {
        run(d.plate);
        if (ctype == 1) {
            // One colour only: the trim and ornament are embossed in the plate,
            // and a thin see-through groove runs round each of them, so even a
            // black plate shows its bands and rivets against what lies behind.
            cairo_push_group(cr);
            run(d.trim);
            run(d.orn);
            cairo_pattern_t* detail = cairo_pop_group(cr);
            cairo_set_source(cr, detail);
            cairo_paint_with_alpha(cr, 0.6);
            cairo_push_group(cr);
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            cairo_identity_matrix(cr);
            for (auto [dx, dy] : {std::pair{3.0, 0.0}, {-3.0, 0.0}, {0.0, 3.0}, {0.0, -3.0}}) {
                cairo_save(cr);
                cairo_translate(cr, dx, dy);
                cairo_set_source(cr, detail);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            cairo_set_source(cr, detail);
            cairo_paint(cr);
            cairo_pattern_t* ring = cairo_pop_group(cr);
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            cairo_mask(cr, ring);
            cairo_restore(cr);
            cairo_set_matrix(cr, &m);
            cairo_pattern_destroy(ring);
            cairo_pattern_destroy(detail);
        }
    } else if (k == 2) {
        run(d.trim);
        if (ctype == 2) run(d.orn);
    } else {
        run(d.orn);
    }
}

void slotFrame(cairo_t* cr, int code, const SlotFrame& f) {
    figureFrame(cr, f.width, f.height);
    if (ItemType::isPaired(code)) cairo_scale(cr, -1, 1); // drawn for the right side, shown on the left
    cairo_translate(cr, -f.px, -f.py);
}

int ctypeOf(int code, int32_t id) {
    const itemSortStr* e = util_ItemSort::find(code, id);
    return e ? e->ctype : 1;
}

Surface armorThumb(int code, int32_t id) {
    if (id == 0) {
        // The empty part: a clear "none" mark.
        Surface s(kThumbSize, kThumbSize);
        Pen cr(s);
        const double c = kThumbSize / 2.0, r = kThumbSize * 0.3;
        cairo_set_line_width(cr, kThumbSize * 0.07);
        cairo_set_source_rgba(cr, 0.85, 0.87, 0.92, 0.9);
        cairo_arc(cr, c, c, r, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, c - r * 0.7, c + r * 0.7);
        cairo_line_to(cr, c + r * 0.7, c - r * 0.7);
        cairo_set_source_rgba(cr, 0.95, 0.45, 0.45, 0.95);
        cairo_stroke(cr);
        return s;
    }
    const SlotFrame f = frameOf(code);
    const Design d = designOf(code, id);
    const int ctype = ctypeOf(code, id);
    // Readable on a dark strip and on a light cell alike: mid steel with a
    // dark outline, blue trim and gold ornament.
    const Rgb tints[3] = {Rgb::of255(186, 192, 208), Rgb::of255(66, 100, 196), Rgb::of255(236, 186, 60)};
    Surface pic(f.width, f.height);
    {
        Pen cr(pic);
        for (int k = 1; k <= ctype; ++k) {
            Surface layer(f.width, f.height);
            {
                Pen lc(layer);
                slotFrame(lc, code, f);
                drawLayer(lc, d, ctype, k);
            }
            tintInPlace(layer, tints[k - 1].r, tints[k - 1].g, tints[k - 1].b);
            cairo_set_source_surface(cr, layer.get(), 0, 0);
            cairo_paint(cr);
        }
    }
    return fitThumb(pic);
}

} // namespace

Surface drawArmorPart(int code, int32_t id, int subImage) {
    if (id == 0) return Surface(4, 4); // the empty part: shown like any part, so fully transparent
    const SlotFrame f = frameOf(code);
    Surface s(f.width, f.height);
    Pen cr(s);
    slotFrame(cr, code, f);
    drawLayer(cr, designOf(code, id), ctypeOf(code, id), subImage);
    return s;
}

int32_t previewPart(int code) {
    switch (code) {
    case ItemType::body1: return 10002;
    case ItemType::body2: return 20001;
    case ItemType::body3: return 71000;
    case ItemType::head: return 80003;
    case ItemType::shoulderL: case ItemType::shoulderR: return 30006;
    case ItemType::uarmL: case ItemType::uarmR: return 41000;
    case ItemType::elbowL: case ItemType::elbowR: return 50001;
    case ItemType::armL: case ItemType::armR: return 60003;
    case ItemType::bringL: return 90000;
    case ItemType::bringR: return 90001;
    default: return 0;
    }
}

void addArmorSprites(std::vector<Sprite>& out) {
    defaultPivots();
    for (int code : util_ItemSort::codesWithTables()) {
        if (!ItemType::isArmor(code) || ItemType::isRightHand(code)) continue; // a pair shares one folder
        for (const itemSortStr& e : util_ItemSort::tableFor(code)) {
            const int32_t id = e.itemID;
            for (int k = 1; k <= e.ctype; ++k)
                out.push_back({util_ItemSort::armorPartPath(code, id, k), [code, id, k] { return drawArmorPart(code, id, k); }});
            out.push_back({util_ItemSort::thumbnailPath(code, id), [code, id] { return armorThumb(code, id); }});
        }
    }
}

} // namespace artgen
