// Routes pointer gestures (mouse or touch, already in canvas units) to views:
// the topmost shown view under the pointer-down takes the gesture; moving
// past the slop turns it into a drag for the nearest view (it or an
// ancestor) that handles drags; releasing without a drag over the same view
// is a tap.
#pragma once

#include <map>
#include <optional>

#include "platform/ui/view.h"

namespace brastel::ui {

// The topmost shown view under `canvas` that takes part in input (see
// View::acceptsPointer), searching children before their parent and later
// siblings before earlier ones; nullptr when none.
View* hitTest(View& root, Vec2 canvas);

class InputRouter {
public:
    // Movement (canvas units) before a press becomes a drag.
    static constexpr float kDefaultSlop = 16;

    explicit InputRouter(float slop = kDefaultSlop) : m_slop(slop) {}

    // The tree gestures go to; switching trees (a scene change) drops any
    // gesture in progress without delivering it.
    void setRoot(View* root);
    View* root() const { return m_root; }

    void pointerDown(int id, Vec2 canvas);
    // As pointerDown, but the gesture goes to `target` (the headless driver's
    // "tap NAME" after it checked that nothing covers the view).
    void pointerDownOn(View* target, int id, Vec2 canvas);
    void pointerMove(int id, Vec2 canvas);
    void pointerUp(int id, Vec2 canvas);
    void cancelAll();
    // A wheel turned with the pointer at `canvas`: offered to the view under
    // it and then its ancestors until one uses it. Returns whether one did.
    bool wheel(Vec2 canvas, Vec2 notches);

    // The mouse moved with no button down (nullopt: it left the window): the
    // view under it hears that it is hovered, the one before that it is not.
    void hover(std::optional<Vec2> canvas);

    bool gestureActive() const { return !m_gestures.empty(); }
    // The view the gesture `id` was delivered to (nullptr: none or gone).
    View* target(int id) const;

private:
    struct Gesture {
        View* target = nullptr;
        Owner alive; // expires when the target is destroyed
        View* dragTarget = nullptr;
        Owner dragAlive;
        Vec2 start, last;
        bool dragging = false;
        bool pinching = false; // one of two fingers pinching: no drag, no tap
    };
    // Moves gesture `id` as one finger of a pinch when another finger rests
    // on the same view that takes pinches; false when it is no pinch.
    bool pinchMove(int id, Gesture& g, Vec2 canvas);
    static bool gone(View* v, const Owner& alive) { return !v || alive.expired(); }

    View* m_root = nullptr;
    float m_slop;
    std::map<int, Gesture> m_gestures;
    View* m_hovered = nullptr;
    Owner m_hoveredAlive;
};

} // namespace brastel::ui
