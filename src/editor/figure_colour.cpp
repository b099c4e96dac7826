#include "editor/figure_colour.h"

#include <cmath>

namespace brastel::editor {

std::optional<ui::Rgba> figureColourAt(ScreenCapture& capture, const std::vector<const ui::View*>& figure,
                                       const ui::CanvasScaler& scaler, ui::IntSize screen, ui::Vec2 canvas,
                                       std::string* error) {
    const ui::Affine2 toScreen = scaler.canvasToScreen(screen);
    const ui::Vec2 px = toScreen.apply(canvas);
    const float x = std::floor(px.x), y = std::floor(px.y);
    if (!(x >= 0 && y >= 0 && x < float(screen.w) && y < float(screen.h))) return std::nullopt;
    // One pixel: the screen's mapping moved so the tapped pixel is the
    // picture's only one; drawing is clipped to it, so this costs little.
    PictureSpec spec{figure, ui::Affine2::translation(-x, -y) * toScreen, {1, 1}, {0, 0, 0, 0}};
    std::optional<ui::Rgba> out;
    const bool drawn = capture.renderPicture(
        spec, 1,
        [&out](const CapturedImage& rows, int) {
            if (rows.rgba.size() < 4) return false;
            const int a = rows.rgba[3];
            if (a < kFigureAlphaMin) return true;
            // Drawn over a transparent target the channels carry the
            // coverage; dividing it out gives the colour the figure shows.
            const float k = 1.0f / float(a);
            out = ui::Rgba{std::fmin(1.0f, rows.rgba[0] * k), std::fmin(1.0f, rows.rgba[1] * k),
                           std::fmin(1.0f, rows.rgba[2] * k), 1};
            return true;
        },
        error);
    return drawn ? out : std::nullopt;
}

} // namespace brastel::editor
