/*
 * Scales the reference canvas onto a screen and draws a view tree through a backend. drawTree
 * builds the starting DrawState and drawView recurses, handing each child its own copy with the
 * opacity and clip gathered so far. Views that are hidden, fully transparent or outside the clip
 * are dropped together with their descendants. The clip is held both in the DrawState and in the
 * backend, and drawView keeps the two in step.
 */
#include "platform/ui/draw_tree.h"

#include <algorithm>
#include <cmath>

namespace brastel::ui {

float CanvasScaler::scaleFor(IntSize screen) const {
    if (screen.w <= 0 || screen.h <= 0) return 1;
    const double lw = std::log2(screen.w / static_cast<double>(reference.x));
    const double lh = std::log2(screen.h / static_cast<double>(reference.y));
    const double m = std::clamp(static_cast<double>(match), 0.0, 1.0);
    // Blending in log space multiplies the two fits: for 1080 × 2400 against 1080 × 1920 they are
    // 1 and 1.25, so match 0.5 gives about 1.118, where a plain average gives 1.125.
    return static_cast<float>(std::exp2(lw + (lh - lw) * m));
}

Affine2 CanvasScaler::canvasToScreen(IntSize screen) const {
    const float s = scaleFor(screen);
    return {s, 0, 0, -s, screen.w / 2.0f, screen.h / 2.0f};
}

Vec2 CanvasScaler::visibleCanvas(IntSize screen) const {
    const float s = scaleFor(screen);
    return {screen.w / s, screen.h / s};
}

namespace {

// The pixel bounding box of a view's own rectangle.
Rect pixelBounds(const View& v, const DrawState& st) {
    const Affine2 m = st.canvasToTarget * v.worldTransform();
    const Rect r = v.localRect();
    const Vec2 p[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x + r.w, r.y + r.h}),
                       m.apply({r.x, r.y + r.h})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The pixel rectangle covering a view's rectangle (its bounding box when
// turned), intersected with the clip already in force.
Rect clipFor(const View& v, const DrawState& st) {
    const Rect b = pixelBounds(v, st);
    // Rounds outwards so partly covered pixels stay inside: 10.4 to 15.6 becomes 10 to 16.
    Rect out{std::floor(b.x), std::floor(b.y), std::ceil(b.x + b.w) - std::floor(b.x),
             std::ceil(b.y + b.h) - std::floor(b.y)};
    if (!st.clip.empty()) {
        const float ax = std::max(out.x, st.clip.x), ay = std::max(out.y, st.clip.y);
        const float bx = std::min(out.x + out.w, st.clip.x + st.clip.w), by = std::min(out.y + out.h, st.clip.y + st.clip.h);
        // An empty intersection still clips: keep a degenerate rectangle.
        out = {ax, ay, std::max(0.0f, bx - ax), std::max(0.0f, by - ay)};
        if (out.empty()) out = {ax, ay, 0.0f, 0.0f};
    }
    return out;
}

bool outsideClip(const View& v, const DrawState& st) {
    if (st.clip.w <= 0 || st.clip.h <= 0) return false;
    const Rect r = v.localRect();
    if (r.empty()) return false; // bounds unknown
    const View* parent = v.parent();
    // Children may reach past their parent's rectangle, so a view with children is skipped only if
    // its own parent vouches for the bounds.
    if (!v.children().empty() && !(parent && parent->childrenBoundedByRect())) return false;
    const Rect b = pixelBounds(v, st);
    return b.x > st.clip.x + st.clip.w || b.x + b.w < st.clip.x || b.y > st.clip.y + st.clip.h ||
           b.y + b.h < st.clip.y;
}

void drawView(const View& v, DrawState st) {
    if (!v.isVisible()) return;
    if (outsideClip(v, st)) return;
    st.opacity *= v.opacity();
    if (st.opacity <= 0) return;
    v.drawSelf(st);
    if (v.children().empty()) return;
    const bool clips = v.clipsChildren();
    const Rect outer = st.clip;
    if (clips) {
        st.clip = clipFor(v, st);
        // Must return before recursing: an empty clip reads as no clip in outsideClip and clipFor.
        // The backend has not been touched yet, so nothing needs restoring.
        if (st.clip.w <= 0 || st.clip.h <= 0) return; // nothing of the children can show
        st.backend->setClip(st.clip);
    }
    for (const auto& c : v.children()) drawView(*c, st);
    // Siblings drawn next share the backend, so it goes back to the clip this view was given.
    if (clips) st.backend->setClip(outer);
}

} // namespace

void drawTree(const View& root, RenderBackend& backend, const Affine2& canvasToTarget) {
    DrawState st;
    st.backend = &backend;
    st.canvasToTarget = canvasToTarget;
    drawView(root, st);
}

} // namespace brastel::ui
