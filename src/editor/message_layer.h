// Where the panels added to the main scene after its layout go: just below
// its message panels, which the layout adds last, so a message shown while
// one of them is open still reads on top.
#pragma once

#include <cstddef>

#include "platform/ui/view.h"

class go_Main;

namespace brastel::editor {

// The index in `root` just below the main scene's message panels (the end,
// when it has none).
size_t indexBelowMessages(const go_Main& c, const ui::View& root);

} // namespace brastel::editor
