// The screen-fit rule every scene applies to its user-interface root: on a
// screen wider than 9:16 the canvas scales to match the screen height;
// otherwise the scene's own scaling (match the width) stays.
#pragma once

#include "platform/ui/draw_tree.h"
#include "platform/ui/text_view.h"

namespace brastel {

class CanvasControl {
public:
    // 1080 / 1920: the reference canvas's own shape.
    static constexpr double kTallestWide = 0.5625;

    // Sets `scaler.match` to 1 when screen width / height > 0.5625 and leaves
    // it as it is otherwise. When a debug text is given it shows the width,
    // " : " and the height, with " ipad" appended in the wide case.
    static void apply(ui::CanvasScaler& scaler, ui::IntSize screen, ui::TextView* debugText = nullptr);
    static bool isWide(ui::IntSize screen);
};

} // namespace brastel
