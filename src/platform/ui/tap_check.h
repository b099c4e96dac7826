// Whether a user could touch a view right now: shown, taking pointer input
// under its centre, and not covered by another view. The headless driver's
// taps and drags use it, and so can anything that must only let the user
// reach one control (a walk-through highlighting a button).
#pragma once

#include <string>

#include "platform/ui/view.h"

namespace brastel::ui {

struct TapCheck {
    enum class Reach { Reachable, Hidden, NoResponder, Covered };
    Reach reach = Reach::Hidden;
    // Canvas point of the view's centre, where a tap lands.
    Vec2 centre;
    // What answers a tap there: the nearest view at or above the checked one
    // that takes pointer input (a label inside a button presses the button).
    View* target = nullptr;
    // The view on top at the centre when Covered.
    View* coveredBy = nullptr;
    bool reachable() const { return reach == Reach::Reachable; }
    // "is hidden", "does not take taps (…)", "is covered by <path>", or "".
    std::string whyNot() const;
};

// Checks `v` under `root` (a scene's root).
TapCheck checkTappable(View& root, View& v);

// A view's path from the root that holds it ("obj_msgPanel/hidePanl");
// unnamed views are "#<sibling index>".
std::string viewPath(const View& v);

// True when `v` is `ancestor` or lies inside it.
bool isInside(const View* v, const View* ancestor);

} // namespace brastel::ui
