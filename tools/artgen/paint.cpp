/*
 * Paints shapes in shades of grey on Cairo image surfaces, colours them by multiplying a tint into
 * the pixels, and encodes the result as PNG. fillMetal, fillCloth and edgeBand take the shape as a
 * callback and run it several times, because clipping and stroking use up the path, so it must add
 * the same outline each time. The path builders near the end only append to the current path and
 * leave filling or stroking to the caller. Code that touches pixels directly flushes the surface
 * first and treats each pixel as a 32-bit ARGB number with premultiplied colour.
 */
#include "paint.h"

#include <fontconfig/fontconfig.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace artgen {

// Cairo clears a new image to zero, so it starts fully transparent; tinted paints onto it without
// clearing first.
Surface::Surface(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), m_width(width), m_height(height) {}

Surface::~Surface() {
    if (m_surface) cairo_surface_destroy(m_surface);
}

// The source is left with a null surface, so its destructor frees nothing and it tests false,
// though it keeps its old width and height.
Surface::Surface(Surface&& other) noexcept
    : m_surface(std::exchange(other.m_surface, nullptr)), m_width(other.m_width), m_height(other.m_height) {}

Surface& Surface::operator=(Surface&& other) noexcept {
    // On self-assignment the code below would destroy the surface and then store the same freed
    // pointer again.
    if (this != &other) {
        if (m_surface) cairo_surface_destroy(m_surface);
        m_surface = std::exchange(other.m_surface, nullptr);
        m_width = other.m_width;
        m_height = other.m_height;
    }
    return *this;
}

bool Surface::writePng(const std::string& file, std::string& error) const {
    // Our own libpng writer rather than cairo's: the same 8-bit RGBA output,
    // but with a faster compression setting, which matters for the build time.
    cairo_surface_flush(m_surface);
    FILE* fp = std::fopen(file.c_str(), "wb");
    if (!fp) {
        error = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null whenever png is, so one branch covers both failures.
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        error = "out of memory";
        return false;
    }
    // The buffer is made before setjmp because a libpng error jumps back there and would skip the
    // destructor of an object built after it.
    std::vector<unsigned char> row(static_cast<size_t>(m_width) * 4);
    // setjmp gives 0 on the direct call; an error in a later libpng call comes back here with a
    // nonzero value and runs the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        error = "PNG encoding failed";
        return false;
    }
    // These settings must be in place before png_write_info, which writes the header; the rows
    // follow from top to bottom, then png_write_end.
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_height; ++y) {
        // The stride may be larger than width * 4, so rows are located through it. Alpha is the
        // top byte of the number, so the shifts work on either byte order.
        auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < m_width; ++x) {
            const uint32_t px = src[x];
            const uint32_t a = px >> 24;
            unsigned char* d = &row[static_cast<size_t>(x) * 4];
            // Dividing by this alpha would be a division by zero, so the pixel becomes four zeros.
            if (a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            // Undo the premultiplication, rounding to nearest.
            d[0] = static_cast<unsigned char>((((px >> 16) & 0xff) * 255 + a / 2) / a);
            // With alpha 128 and a stored green of 64, (64 * 255 + 64) / 128 gives 128. A
            // premultiplied channel does not exceed its alpha, so the result stays within 255.
            d[1] = static_cast<unsigned char>((((px >> 8) & 0xff) * 255 + a / 2) / a);
            d[2] = static_cast<unsigned char>(((px & 0xff) * 255 + a / 2) / a);
            d[3] = static_cast<unsigned char>(a);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can first show up here.
    if (std::fclose(fp) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

Rng::Rng(std::string_view seed) {
    // FNV-1a of the seed text, then a fixed mix so short seeds spread well.
    uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned keeps the hash the same where plain char is signed and where it is
    // not.
    for (unsigned char c : seed) {
        h ^= c;
        h *= 1099511628211ull;
    }
    m_state = h ^ 0x9e3779b97f4a7c15ull;
    // The number of discarded draws is part of the sequence: changing it changes what every seed
    // produces.
    for (int i = 0; i < 4; ++i) next();
}

uint32_t Rng::next() {
    // splitmix64: small, fast and the same on every platform.
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    // Bits 16 to 47 of the mixed value are returned: the shift drops the lowest 16 and the cast
    // the highest 16.
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

// The divisor is 2 to the power 32, so the fraction runs from 0 to just under 1. With the default
// bounds, chance(0) is never true and chance(1) always is.
double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 4294967296.0); }

// For range(1, 6), next() % 6 gives 0 to 5, which is added to 1. hi must not be below lo: hi = lo
// - 1 would make the divisor zero.
int Rng::range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }

void figureFrame(cairo_t* cr, int width, int height, double cx, double cy, double scale) {
    // Cairo applies the last transform to points first: centre, then scale and flip, then shift.
    // On a 200 x 100 canvas with centre (10, 20) and scale 2, the point (10, 25) becomes (0, 5),
    // (0, -10) and finally (100, 40).
    cairo_translate(cr, width / 2.0, height / 2.0);
    cairo_scale(cr, scale, -scale);
    cairo_translate(cr, -cx, -cy);
}

namespace {
void grey(cairo_pattern_t* p, double offset, double v, double a = 1.0) {
    cairo_pattern_add_color_stop_rgba(p, offset, v, v, v, a);
}
// A grey rim of `width` round the shape; none when the width is zero.
void strokeOutline(cairo_t* cr, const PathFn& shape, double level, double width) {
    if (width <= 0) return;
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_set_source_rgb(cr, level, level, level);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}
} // namespace

void fillMetal(cairo_t* cr, const PathFn& shape, double x0, double y0, double x1, double y1, Shade shade,
               double outline) {
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    // The default Shade gives levels of about 0.45, 0.82, 1.0, 0.89, 0.71, 0.57 and 0.41: a bright
    // streak near the start, then a long fall into shadow.
    grey(p, 0.0, shade.dark);
    grey(p, 0.22, shade.mid);
    grey(p, 0.36, shade.light);
    grey(p, 0.46, shade.mid + (shade.light - shade.mid) * 0.4);
    grey(p, 0.72, shade.mid * 0.86);
    grey(p, 0.9, shade.dark + 0.12);
    grey(p, 1.0, shade.dark * 0.9);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this one can be dropped.
    cairo_pattern_destroy(p);
    // A soft shadow just inside the edge rounds the plate off.
    cairo_clip(cr);
    // Clipping used up the path, so it is built again. The clip hides the outer half of both
    // strokes: the wide one darkens 11 units inward, the narrow one 4.5, and their shadows add up
    // next to the edge.
    cairo_new_path(cr);
    shape(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.14);
    cairo_set_line_width(cr, 22);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Drawn after cairo_restore has lifted the clip, so the line shows on both sides of the edge.
    strokeOutline(cr, shape, 0.16, outline);
}

void fillCloth(cairo_t* cr, const PathFn& shape, double x0, double y0, double x1, double y1, double outline) {
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    // The levels are fixed and stay between 0.62 and 0.97, which keeps the contrast lower than the
    // default metal.
    grey(p, 0.0, 0.62);
    grey(p, 0.3, 0.93);
    grey(p, 0.55, 0.97);
    grey(p, 0.85, 0.8);
    grey(p, 1.0, 0.64);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_clip(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
    cairo_restore(cr);
    strokeOutline(cr, shape, 0.3, outline);
}

void edgeBand(cairo_t* cr, const PathFn& shape, double width, double x0, double y0, double x1, double y1) {
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_clip(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    grey(p, 0.0, 0.5);
    grey(p, 0.3, 0.95);
    grey(p, 0.42, 1.0);
    grey(p, 0.7, 0.72);
    grey(p, 1.0, 0.5);
    cairo_set_source(cr, p);
    // The clip removes the outer half of the stroke, so twice the width leaves a band of exactly
    // `width`.
    cairo_set_line_width(cr, width * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_destroy(p);
    // Inner edge line of the band, so it reads as a raised rim.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_set_line_width(cr, width * 2 + 5);
    cairo_push_group(cr);
    cairo_stroke_preserve(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_line_width(cr, width * 2);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    // The outline needs a fresh path, and it is drawn outside the clip so that its full 3 units
    // show.
    cairo_save(cr);
    cairo_new_path(cr);
    shape(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void rivet(cairo_t* cr, double x, double y, double r) {
    cairo_save(cr);
    // The highlight sits at smaller x and larger y, which is the upper left when y grows upwards.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.35, y + r * 0.35, r * 0.1, x, y, r);
    grey(p, 0.0, 1.0);
    grey(p, 0.5, 0.85);
    grey(p, 1.0, 0.42);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    // The factor 0.18 takes over from the minimum once r passes about 6.7.
    cairo_set_line_width(cr, std::max(1.2, r * 0.18));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void groove(cairo_t* cr, const PathFn& line, double width, double alpha) {
    cairo_save(cr);
    cairo_new_path(cr);
    line(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// const covers only the handle: the pixels of s are changed.
void tintInPlace(const Surface& s, double r, double g, double b) {
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    // The tint as 8-bit channels; each product is rounded to nearest, so a
    // white pixel takes exactly the tint's own value.
    auto channel = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const uint32_t tr = channel(r), tg = channel(g), tb = channel(b);
    for (int y = 0; y < s.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < s.width(); ++x) {
            uint32_t px = row[x];
            uint32_t a = px >> 24;
            if (a == 0) continue;
            // Scaling premultiplied colour needs no division by alpha, and as the tint is at most
            // 1 no channel rises above the alpha. A channel of 200 with a tint of 128 gives (25600
            // + 127) / 255 = 100.
            uint32_t pr = (((px >> 16) & 0xff) * tr + 127) / 255;
            uint32_t pg = (((px >> 8) & 0xff) * tg + 127) / 255;
            uint32_t pb = ((px & 0xff) * tb + 127) / 255;
            row[x] = (a << 24) | (pr << 16) | (pg << 8) | pb;
        }
    }
    // Cairo must be told about pixels changed behind its back before it uses the surface again.
    cairo_surface_mark_dirty(s.get());
}

Surface tinted(const Surface& src, double r, double g, double b) {
    Surface out(src.width(), src.height());
    {
        // The inner block ends the context before the pixels are edited directly.
        Pen cr(out);
        cairo_set_source_surface(cr, src.get(), 0, 0);
        cairo_paint(cr);
    }
    tintInPlace(out, r, g, b);
    return out;
}

bool isBlank(const Surface& s) {
    cairo_surface_flush(s.get());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < s.height(); ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < s.width(); ++x) {
            if (row[x] >> 24) return false;
        }
    }
    return true;
}

void releaseFontCaches() {
    // Cairo's font caches can refer to fontconfig objects, so they go before fontconfig is shut
    // down.
    cairo_debug_reset_static_data();
    FcFini();
}

void smoothClosed(cairo_t* cr, const std::vector<XY>& pts) {
    const size_t n = pts.size();
    // Fewer than three points add nothing to the path.
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 0; i < n; ++i) {
        // Indices wrap round the ends; adding n before subtracting 1 keeps the unsigned value from
        // underflowing at i = 0.
        const XY& p0 = pts[(i + n - 1) % n];
        const XY& p1 = pts[i];
        const XY& p2 = pts[(i + 1) % n];
        const XY& p3 = pts[(i + 2) % n];
        // The tangent at a point is a sixth of the step between its two neighbours. For the square
        // (0,0), (6,0), (6,6), (0,6) the first side gets the control points (1,-1) and (5,-1), so
        // it bulges outwards.
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                       p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

void mirroredShape(cairo_t* cr, const std::vector<XY>& rightHalf) {
    std::vector<XY> all = rightHalf;
    // Walking backwards continues the outline up the left side: (0,10), (5,0), (0,-10) gains just
    // (-5,0).
    for (size_t i = rightHalf.size(); i-- > 0;) {
        const XY& p = rightHalf[i];
        if (std::abs(p.x) < 1e-9) continue; // points on the centre line appear once
        all.push_back({-p.x, p.y});
    }
    smoothClosed(cr, all);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius above half the shorter side would make the corners overlap.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // cairo_arc joins each arc to the previous one with a straight line, which draws the sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Points are transformed as they are added, so the ellipse stays while a later stroke keeps an
    // even line width. Neither radius may be zero, as Cairo rejects such a scale.
    cairo_restore(cr);
    cairo_close_path(cr);
}

void capsule(cairo_t* cr, double ax, double ay, double ra, double bx, double by, double rb) {
    const double dx = bx - ax, dy = by - ay;
    const double d = std::hypot(dx, dy);
    if (d < 1e-6 || d <= std::abs(ra - rb)) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, ax, ay, std::max(ra, rb), 0, 2 * M_PI);
        cairo_close_path(cr);
        return;
    }
    const double base = std::atan2(dy, dx);
    // The check above leaves |ra - rb| below d, so acos gets a valid argument. For ra = 3, rb = 1,
    // d = 4 the angle is 60 degrees: the arc round a runs from 60 to 300 degrees, the one round b
    // from -60 to 60.
    const double off = std::acos((ra - rb) / d); // angle of the tangent points from the axis
    cairo_new_sub_path(cr);
    cairo_arc(cr, ax, ay, ra, base + off, base + 2 * M_PI - off);
    cairo_arc(cr, bx, by, rb, base - off, base + off);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int n, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * n; ++i) {
        // Corners alternate between the radii, so n = 5 gives ten corners 36 degrees apart,
        // starting with an outer one on the +y side.
        double a = rotation + M_PI / 2 + i * M_PI / n;
        double r = (i % 2 == 0) ? rOuter : rInner;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

} // namespace artgen
