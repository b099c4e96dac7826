// The eyedropper's read-back: the colour the drawn figure shows at one point
// of the screen, with nothing behind it, so a tap beside the figure (on the
// background) finds no colour.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/screen_capture.h"
#include "platform/ui/draw_tree.h"

namespace brastel::editor {

// The figure counts as there when it covers at least half the pixel.
inline constexpr int kFigureAlphaMin = 128;

// The colour (alpha 1) of the screen pixel under canvas point `canvas`, drawn
// from `figure` alone over a transparent target; nullopt when the figure
// does not cover that pixel, the point is off the screen or the picture
// cannot be drawn (`error` says so).
std::optional<ui::Rgba> figureColourAt(ScreenCapture& capture, const std::vector<const ui::View*>& figure,
                                       const ui::CanvasScaler& scaler, ui::IntSize screen, ui::Vec2 canvas,
                                       std::string* error = nullptr);

} // namespace brastel::editor
