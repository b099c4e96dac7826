// The stage a record's small figure stands on in a list cell: a clipped
// panel in the stage colour with the cell's own thumbnail panel on it, the
// whole body box scaled to fit the stage's height.
#pragma once

#include "platform/ui/view.h"

class obj_armorPanel;

namespace brastel::browser {

// Adds the stage to `cell` at (0, `stageY`) and returns the thumbnail panel
// drawn on it.
obj_armorPanel* addThumbnailStage(ui::View& cell, ui::Vec2 stageSize, float stageY);

} // namespace brastel::browser
