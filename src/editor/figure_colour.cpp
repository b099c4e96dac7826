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
    // The figure drawn alone as the screen shows it, in one band, as the
    // capture draws it. A tap is one read-back now and then, so the whole
    // frame costs little; a tiny target around the one pixel does not do:
    // SDL 2.26's software rasteriser maps textures of triangles clipped that
    // hard a few texels off.
    const PictureSpec spec{figure, toScreen, screen, {0, 0, 0, 0}};
    const size_t at = (size_t(y) * size_t(screen.w) + size_t(x)) * 4;
    std::optional<ui::Rgba> out;
    const bool drawn = capture.renderPicture(
        spec, screen.h,
        [&out, at](const CapturedImage& rows, int) {
            if (rows.rgba.size() < at + 4) return false;
            const uint8_t* p = rows.rgba.data() + at;
            if (p[3] < kFigureAlphaMin) return true;
            // Drawn over a transparent target the channels carry the
            // coverage; dividing it out gives the colour the figure shows.
            const float k = 1.0f / float(p[3]);
            out = ui::Rgba{std::fmin(1.0f, p[0] * k), std::fmin(1.0f, p[1] * k), std::fmin(1.0f, p[2] * k), 1};
            return true;
        },
        error);
    return drawn ? out : std::nullopt;
}

} // namespace brastel::editor
