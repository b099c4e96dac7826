#include "armor_kit.h"

#include <cmath>

#include "core/item_info.h"
#include "core/item_sort.h"

namespace artgen::armor {

namespace A = anatomy;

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
    case ItemType::body1: return {0, py, 720, 800};
    case ItemType::body2: return {0, py, 640, 560};
    case ItemType::body3: return {0, py, 600, 1100};
    case ItemType::head: return {0, py, 640, 880};
    case ItemType::shoulderL: case ItemType::shoulderR: return {px, py, 520, 500};
    case ItemType::uarmL: case ItemType::uarmR: return {px, py, 500, 460};
    case ItemType::elbowL: case ItemType::elbowR: return {px, py, 340, 340};
    case ItemType::armL: case ItemType::armR: return {px, py, 440, 700};
    default: return {px, py, 900, 1900};
    }
}

// ---------------------------------------------------------------- building blocks

Op metal(PathFn shape, XY a, XY b, Shade sh) {
    return [=](cairo_t* cr) { fillMetal(cr, shape, a.x, a.y, b.x, b.y, sh); };
}
Op band(PathFn shape, double w, XY a, XY b) {
    // A little wider than asked: at the figure's on-screen size a dark trim
    // colour needs the width to stay readable against a dark plate.
    return [=](cairo_t* cr) { edgeBand(cr, shape, w * 1.3, a.x, a.y, b.x, b.y); };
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
Op motif(Motif m, XY c, double size, int variant, double rot) {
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
        for (const auto& spike : baseAndTip) {
            const XY b = spike.first, t = spike.second;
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
PathFn tube(XY a, XY b, double ra, double rb, double bow) {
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

} // namespace artgen::armor
