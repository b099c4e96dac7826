// Plain value types of the view toolkit: points, colours and the 2-D affine
// matrix every view's world transform is made of. Canvas units, y up.
#pragma once

#include <cmath>

namespace brastel::ui {

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

// Colour as four floats in 0..1; as a tint it is multiplied into the artwork.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Rgba&) const = default;
    Rgba operator*(const Rgba& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

// Axis-aligned rectangle given by its lower-left corner and size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
};

// x' = a·x + c·y + tx,  y' = b·x + d·y + ty  (columns (a, b) and (c, d) are the
// images of the local x and y axes). Composition a*b applies b first.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2 identity() { return {}; }
    static Affine2 translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine2 scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise by `degrees` (y up).
    static Affine2 rotation(float degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
        return {cs, sn, -sn, cs, 0, 0};
    }

    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The linear part only: directions and sizes, no translation.
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float determinant() const { return a * d - b * c; }
    // False when the matrix is singular (a view scaled to 0 or turned edge-on):
    // no canvas point maps into such a view.
    bool invertible() const { return std::fabs(determinant()) > 1e-12f; }
    Affine2 inverse() const {
        const float det = determinant();
        if (std::fabs(det) <= 1e-12f) return {0, 0, 0, 0, 0, 0};
        const float id = 1.0f / det;
        const float ia = d * id, ib = -b * id, ic = -c * id, idd = a * id;
        return {ia, ib, ic, idd, -(ia * tx + ic * ty), -(ib * tx + idd * ty)};
    }
    bool operator==(const Affine2&) const = default;
};

} // namespace brastel::ui
