// Drawing helpers shared by every picture of the artwork tool: an owned Cairo
// surface, a seeded random source, the figure's coordinate frame, metal and
// cloth shading, tinting and PNG output.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace artgen {

// An ARGB32 image surface that frees itself.
class Surface {
public:
    Surface() = default;
    Surface(int width, int height);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    cairo_surface_t* get() const { return m_surface; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    explicit operator bool() const { return m_surface != nullptr; }

    // Writes the image as PNG; false (with errno-style text in `error`) on failure.
    bool writePng(const std::string& file, std::string& error) const;

private:
    cairo_surface_t* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// A Cairo context on a surface that destroys itself.
class Pen {
public:
    explicit Pen(const Surface& s) : m_cr(cairo_create(s.get())) {}
    ~Pen() { cairo_destroy(m_cr); }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    operator cairo_t*() const { return m_cr; }

private:
    cairo_t* m_cr;
};

// Small deterministic random source, seeded from a text (the resource path),
// so every picture is the same on every run and independent of the others.
class Rng {
public:
    explicit Rng(std::string_view seed);
    uint32_t next();
    double uniform(double lo = 0.0, double hi = 1.0);
    int range(int lo, int hi); // inclusive
    bool chance(double p) { return uniform() < p; }

private:
    uint64_t m_state;
};

// Puts the figure's frame on a canvas: the figure point (cx, cy) lands on the
// image's centre pixel, 1 figure unit = `scale` pixels, y grows upwards.
void figureFrame(cairo_t* cr, int width, int height, double cx = 0, double cy = 0, double scale = 1);

// A path-building callback: adds one closed shape to the current path.
using PathFn = std::function<void(cairo_t*)>;

// Grey levels in 0..1 of a shaded surface: the tint multiplies into them, so
// 1 shows the tint itself and lower values darken it.
struct Shade {
    double dark = 0.45;
    double mid = 0.82;
    double light = 1.0;
};

// Fills `shape` with a polished-metal gradient along the direction (dx, dy)
// across the extent [from, to] of that direction, a soft rim shadow inside the
// edge and a thin dark outline, so that any tint reads as a rounded surface.
void fillMetal(cairo_t* cr, const PathFn& shape, double x0, double y0, double x1, double y1,
               Shade shade = {}, double outline = 3.0);

// Fills `shape` with a matte cloth gradient (softer than metal).
void fillCloth(cairo_t* cr, const PathFn& shape, double x0, double y0, double x1, double y1, double outline = 2.5);

// A band of width `width` just inside the edge of `shape`, shaded as metal.
void edgeBand(cairo_t* cr, const PathFn& shape, double width, double x0, double y0, double x1, double y1);

// A domed rivet or stud of radius r.
void rivet(cairo_t* cr, double x, double y, double r);

// Dark inner line that reads as an engraved groove.
void groove(cairo_t* cr, const PathFn& line, double width, double alpha = 0.55);

// Multiplies every pixel by the colour (r, g, b in 0..1), as the app's tint does.
void tintInPlace(const Surface& s, double r, double g, double b);

// Copy of `src` with the tint multiplied in.
Surface tinted(const Surface& src, double r, double g, double b);

// True when every pixel is fully transparent.
bool isBlank(const Surface& s);

// A point of a path.
struct XY {
    double x, y;
};

// A smooth closed curve through the points (Catmull-Rom turned into Béziers).
void smoothClosed(cairo_t* cr, const std::vector<XY>& pts);
// A closed shape symmetric about x = 0 from the right half's outline, given
// from the top of the centre line down to the bottom of the centre line.
void mirroredShape(cairo_t* cr, const std::vector<XY>& rightHalf);

// Common shapes.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Convex hull of two circles: a limb segment from a (radius ra) to b (radius rb).
void capsule(cairo_t* cr, double ax, double ay, double ra, double bx, double by, double rb);
// Regular star with n points.
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int n, double rotation = 0);

// Cairo and fontconfig keep their font caches for the life of the process;
// freeing them at the end keeps leak checkers quiet (the sanitizer build runs
// the tool during the build). Call it once, after every drawing has finished.
void releaseFontCaches();

// fillMetal with the gradient's ends as points.
inline void fillMetal(cairo_t* cr, const PathFn& shape, XY a, XY b, Shade shade = {}, double outline = 3.0) {
    fillMetal(cr, shape, a.x, a.y, b.x, b.y, shade, outline);
}

} // namespace artgen
