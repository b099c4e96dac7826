// A view that clips its children to its own rectangle: the stage a small
// figure stands on, so a long plume, a big shield or a far-flung jewel stays
// inside its card instead of spilling over the neighbouring one.
#pragma once

#include "platform/ui/view.h"

class ClipView : public brastel::ui::View {
public:
    ClipView(std::string name, brastel::ui::Vec2 size) : View(std::move(name)) { setSize(size); }
    bool clipsChildren() const override { return true; }
};
