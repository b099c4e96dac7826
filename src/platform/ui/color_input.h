// What the headless driver's "pick-color NAME R G B" talks to: a view that
// holds a colour the user can change. pickAsUser makes the change exactly as
// a user's drag on the control would, so the app's callback is told.
#pragma once

#include "platform/ui/geometry.h"

namespace brastel::ui {

class ColorInput {
public:
    virtual ~ColorInput() = default;
    // r, g, b (and a) in 0..1.
    virtual void pickAsUser(Rgba colour) = 0;
};

} // namespace brastel::ui
