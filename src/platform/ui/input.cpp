/*
 * Turns pointer events into view callbacks, keeping one gesture per pointer id from down to up.
 * The view hit at pointer-down stays the target wherever the pointer goes; drags and pinches go to
 * a handler found by walking up from it through its parents. Stored view pointers sit beside an
 * Owner that expires with the view, so gone() can tell a destroyed view from a live one between
 * events. Moves and releases for an id with no gesture are ignored.
 */
#include "platform/ui/input.h"

#include <cmath>

#include "platform/ui/text_entry.h"

namespace brastel::ui {

namespace {

View* hitRecursive(View& v, Vec2 p) {
    if (!v.isVisible() || v.destroyPending()) return nullptr;
    // A clipping view shows nothing of its children outside its rectangle, so a point out there
    // ends the search of the whole subtree. Without clipping a child may be hit outside its
    // parent, which is why the parent's own rectangle is tested only after the children.
    if (v.clipsChildren() && !v.containsCanvasPoint(p)) return nullptr;
    const auto& kids = v.children();
    const bool bounded = v.childrenBoundedByRect();
    for (size_t i = kids.size(); i-- > 0;) {
        // A cell of a grid holds its whole subtree: skip cells not under p.
        if (bounded && !kids[i]->localRect().empty() && !kids[i]->containsCanvasPoint(p)) continue;
        if (View* hit = hitRecursive(*kids[i], p)) return hit;
    }
    if (v.acceptsPointer() && v.containsCanvasPoint(p)) return &v;
    return nullptr;
}

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

View* pinchHandlerOf(View* v) {
    while (v && !v->handlesPinch()) v = v->parent();
    return v;
}

} // namespace

View* hitTest(View& root, Vec2 canvas) {
    View* hit = hitRecursive(root, canvas);
    for (View* v = hit; v; v = v->parent()) {
        // The hit view or an ancestor can name a layer to try first at the same point. The nearest
        // one with a hit there wins; a hidden layer or a miss leaves the first hit standing.
        View* layer = v->pointerYield();
        if (!layer || !layer->shownInHierarchy()) continue;
        if (View* under = hitRecursive(*layer, canvas)) return under;
    }
    return hit;
}

void InputRouter::setRoot(View* root) {
    m_root = root;
    m_gestures.clear();
    m_hovered = nullptr;
    m_hoveredAlive = {};
}

void InputRouter::pointerDown(int id, Vec2 canvas) {
    pointerDownOn(m_root ? hitTest(*m_root, canvas) : nullptr, id, canvas);
}

void InputRouter::pointerDownOn(View* target, int id, Vec2 canvas) {
    // A press anywhere else ends typing in a field, as leaving it does.
    if (m_root) notifyPointerDown(*m_root, target);
    Gesture g;
    g.target = target;
    g.alive = target ? target->owner() : Owner{};
    g.start = g.last = canvas;
    m_gestures[id] = g;
    if (target) target->onPressChanged(true);
}

bool InputRouter::pinchMove(int id, Gesture& g, Vec2 canvas) {
    View* handler = gone(g.target, g.alive) ? nullptr : pinchHandlerOf(g.target);
    if (!handler) return false;
    for (auto& [otherId, o] : m_gestures) {
        // The two fingers may rest on different views, as long as both lead up to the same pinch
        // handler.
        if (otherId == id || gone(o.target, o.alive) || pinchHandlerOf(o.target) != handler) continue;
        // A drag one finger began ends where the pinch begins.
        for (Gesture* f : {&g, &o}) {
            if (f->dragging && !gone(f->dragTarget, f->dragAlive)) f->dragTarget->onDragEnd({otherId, f->last, f->start, {0, 0}});
            if (!f->pinching && !gone(f->target, f->alive)) f->target->onPressChanged(false);
            f->dragging = false;
            f->dragTarget = nullptr;
            f->pinching = true;
        }
        // Only this finger moved, so the other's last point serves both distances: going from 100
        // to 150 apart gives a scale of 1.5, and a step of (10, 0) moves the middle by (5, 0).
        const float before = distance(g.last, o.last), after = distance(canvas, o.last);
        const Vec2 middleDelta = (canvas - g.last) * 0.5f;
        g.last = canvas;
        // Fingers that were almost on one point give no usable ratio; such a move only updates the
        // position.
        if (before > 1e-3f) handler->onPinch(after / before, middleDelta);
        return true;
    }
    return false;
}

void InputRouter::pointerMove(int id, Vec2 canvas) {
    auto it = m_gestures.find(id);
    if (it == m_gestures.end()) return;
    Gesture& g = it->second;
    // Tried before the slop and drag steps, so a second finger on the same handler turns a running
    // drag into a pinch at the next move of either finger.
    if (pinchMove(id, g, canvas)) return;
    if (g.pinching) {
        // The other finger lifted: this one ends the pinch, it starts nothing.
        g.last = canvas;
        return;
    }
    const PointerEvent base{id, canvas, g.start, canvas - g.last};
    g.last = canvas;
    if (!g.dragging) {
        // Measured from the start, not the last point, so slow small moves add up. With a slop of
        // 16, a press 15 units away can still be a tap; at 16 it becomes a drag.
        if (gone(g.target, g.alive) || distance(canvas, g.start) < m_slop) return;
        // The press becomes a drag of the nearest view that handles one; a
        // button inside a scrolling strip hands the gesture to the strip.
        View* d = g.target;
        while (d && !d->handlesDrag()) d = d->parent();
        // Set even when no view takes the drag, so the release after a long move is not a tap.
        g.dragging = true;
        if (d != g.target) g.target->onPressChanged(false);
        if (!d) return;
        g.dragTarget = d;
        g.dragAlive = d->owner();
        d->onDragBegin({id, g.start, g.start, {0, 0}});
        if (gone(g.dragTarget, g.dragAlive)) return;
        // The whole movement so far counts as the first step.
        d->onDrag({id, canvas, g.start, canvas - g.start});
        return;
    }
    if (!gone(g.dragTarget, g.dragAlive)) g.dragTarget->onDrag(base);
}

void InputRouter::pointerUp(int id, Vec2 canvas) {
    auto it = m_gestures.find(id);
    if (it == m_gestures.end()) return;
    // Copied and erased before any callback, so a handler that changes the gestures cannot pull
    // this one away while it is in use.
    Gesture g = it->second;
    m_gestures.erase(it);
    if (g.pinching) return;
    const PointerEvent e{id, canvas, g.start, canvas - g.last};
    if (g.dragging) {
        if (!gone(g.dragTarget, g.dragAlive)) {
            // When an ancestor took the drag, the target's press already ended as the drag began.
            if (g.dragTarget == g.target) g.target->onPressChanged(false);
            g.dragTarget->onDragEnd(e);
        }
        return;
    }
    if (gone(g.target, g.alive)) return;
    g.target->onPressChanged(false);
    // A tap counts only when released over the view it started on, still shown.
    if (g.target->shownInHierarchy() && g.target->containsCanvasPoint(canvas)) g.target->onTap(e);
}

bool InputRouter::wheel(Vec2 canvas, Vec2 notches) {
    if (!m_root) return false;
    for (View* v = hitTest(*m_root, canvas); v; v = v->parent())
        if (v->onWheel(notches)) return true;
    return false;
}

void InputRouter::hover(std::optional<Vec2> canvas) {
    View* now = (canvas && m_root) ? hitTest(*m_root, *canvas) : nullptr;
    // The same pointer is not proof of the same view: a new one can sit at a destroyed one's
    // address, so the old one must also be alive.
    if (now == m_hovered && !m_hoveredAlive.expired()) return;
    if (!gone(m_hovered, m_hoveredAlive)) m_hovered->onHoverChanged(false);
    m_hovered = now;
    m_hoveredAlive = now ? now->owner() : Owner{};
    if (now) now->onHoverChanged(true);
}

void InputRouter::cancelAll() {
    for (auto& [id, g] : m_gestures)
        if (!gone(g.target, g.alive)) g.target->onPressChanged(false);
    m_gestures.clear();
}

View* InputRouter::target(int id) const {
    auto it = m_gestures.find(id);
    if (it == m_gestures.end() || gone(it->second.target, it->second.alive)) return nullptr;
    return it->second.target;
}

} // namespace brastel::ui
