// The kit every armour part is built from: a part is three lists of
// drawing steps (plate, trim, ornament), made of shaded plates, edge bands,
// strips, rivets, motifs, filigree and spikes, shaped around the joints of
// the drawn body. Shapes are written in figure units for the right-hand side.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "anatomy.h"
#include "motifs.h"
#include "paint.h"

namespace artgen::armor {

using Op = std::function<void(cairo_t*)>;

struct Design {
    std::vector<Op> plate, trim, orn;
};

// Where a slot's pivot sits (right-hand side) and how big its canvas is.
struct SlotFrame {
    double px, py;
    int width, height;
};

// The slots' default positions, read once from the live design's defaults;
// call it first from the main thread, before any worker or the preview
// touches the live design.
const std::array<XY, 15>& defaultPivots();
SlotFrame frameOf(int code);

// Drawing steps.
Op metal(PathFn shape, XY a, XY b, Shade sh = {});
Op band(PathFn shape, double w, XY a, XY b);
Op stripIn(PathFn clip, PathFn strip, XY a, XY b); // a trim strip clipped to a plate
Op rivets(std::vector<XY> pts, double r);
Op motif(Motif m, XY c, double size, int variant = 0, double rot = 0);
Op filigree(PathFn line, double w);                               // raised wire
Op spikes(std::vector<std::pair<XY, XY>> baseAndTip, double halfWidth);

// Geometry.
XY lerp(XY a, XY b, double t);
inline XY pt(anatomy::Pt p) { return {p.x, p.y}; }
std::vector<XY> along(const std::vector<XY>& line, int n); // n points evenly along a polyline
std::vector<XY> mirrorX(const std::vector<XY>& v);        // the points and their mirror images
PathFn tube(XY a, XY b, double ra, double rb, double bow = 10);
std::pair<XY, XY> across(XY a, XY b, double r);            // gradient ends across a tube
PathFn lame(XY a, XY b, double ra, double rb, double t0, double t1, double bow);

// The look of one identifier: its shape family, its style (the second
// identifier range is sharper and more decorated), its emblem and its own
// random source.
struct Style {
    int form;
    bool ornate;
    Rng rng;
    Motif emblem;
    int emblemVariant;
};
Style styleOf(int code, int32_t id);

// One designer per slot family.
Design chest(Style st);
Design waist(Style st);
Design legs(Style st);
Design helmet(Style st);
Design pauldron(Style st);
Design rerebrace(Style st);
Design couter(Style st);
Design vambrace(Style st);
Design held(Style st, int32_t id);

} // namespace artgen::armor
