/*
 * Draws a scene again, off the screen, and writes it as a PNG. For a figure export, figureBounds
 * first renders the figure alone to find its drawn pixels; exportSpec then turns the preset and
 * that crop into a drawing spec, and exportPicture renders it band by band into the PNG writer.
 * Crops are kept in screen pixels at scale 1 and multiplied by the scale in exportSpec alone.
 */
#include "capture/picture_export.h"

#include <algorithm>
#include <cmath>

#include "platform/i18n.h"

namespace brastel::capture {

namespace {

// Background views come first because the list is in drawing order, with the figure on top.
std::vector<const ui::View*> layersOf(const PictureScene& scene, PictureBack back) {
    std::vector<const ui::View*> layers;
    if (back == PictureBack::With) layers = scene.background;
    layers.insert(layers.end(), scene.figure.begin(), scene.figure.end());
    return layers;
}

} // namespace

// Works in place. Adding a / 2 before dividing rounds to the nearest: a colour of 64 at alpha 128
// gives (16320 + 64) / 128 = 128. A colour above its alpha would pass 255, so the result is capped
// before it is narrowed to a byte.
bool unpremultiply(uint8_t* rgba, size_t pixels) {
    bool any = false;
    for (uint8_t* p = rgba; p != rgba + pixels * 4; p += 4) {
        const unsigned a = p[3];
        if (a == 255) {
            any = true;
        } else if (a == 0) {
            p[0] = p[1] = p[2] = 0;
        } else {
            any = true;
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::min(255u, (p[k] * 255u + a / 2) / a));
        }
    }
    return any;
}

// A row takes four bytes per pixel: at width 1080 that is 4320 bytes, so 1941 rows fit in a band.
// A width of 0 or less counts as 1 to avoid dividing by zero, and past 131072 pixels the floor of
// 16 rows takes over.
int bandRowsFor(int width) { return std::max(16, int(kBandBytes / (size_t(std::max(width, 1)) * 4))); }

namespace {

// Grows `box` (x0, y0, x1, y1 in screen pixels) by the corners of every shown
// view's rectangle under `view`, wherever they fall, on the screen or off it.
void growByCorners(const ui::View& view, const ui::Affine2& canvasToScreen, float box[4]) {
    // A hidden view ends the walk for its whole subtree, since its children are not drawn either.
    if (!view.isVisible()) return;
    const ui::Rect r = view.localRect();
    // A view with an empty rectangle adds nothing itself, but its children may still have a size.
    if (!r.empty()) {
        const ui::Affine2 m = canvasToScreen * view.worldTransform();
        for (const ui::Vec2 corner : {ui::Vec2{r.x, r.y}, ui::Vec2{r.x + r.w, r.y}, ui::Vec2{r.x, r.y + r.h},
                                      ui::Vec2{r.x + r.w, r.y + r.h}}) {
            const ui::Vec2 p = m.apply(corner);
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
        }
    }
    for (const auto& child : view.children()) growByCorners(*child, canvasToScreen, box);
}

} // namespace

std::optional<PixelRect> figureBounds(ScreenCapture& capture, const PictureScene& scene, std::string* error) {
    // The figure is drawn offscreen over the whole rectangle its views can
    // cover, so a figure zoomed or moved past the screen's edges is found
    // whole: the crop may start left of or above the screen and reach past
    // it, and the picture drawn from it shows every part.
    const ui::Affine2 toScreen = scene.scaler.canvasToScreen(scene.screen);
    // The box starts inside out, so the first corner replaces all four values. If no view adds a
    // corner it stays that way, which the test below detects.
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    // growByCorners checks visibility from the view downwards, so hidden ancestors have to be
    // ruled out here.
    for (const ui::View* v : scene.figure)
        if (v && (!v->parent() || v->parent()->shownInHierarchy())) growByCorners(*v, toScreen, box);
    if (box[2] < box[0] || box[3] < box[1]) {
        if (error) *error = tr("the figure is not drawn");
        return std::nullopt;
    }
    // Whole pixels, one more on each side for the antialiased edge.
    const int left = int(std::floor(box[0])) - 1, top = int(std::floor(box[1])) - 1;
    // Both end pixels count, hence the last + 1. A box from 10.3 to 20.6 gives left 9 and a last
    // pixel of 22, so the extent is 14.
    const ui::IntSize extent{int(std::ceil(box[2])) + 1 - left + 1, int(std::ceil(box[3])) + 1 - top + 1};
    // The shift is applied after the screen transform, so screen pixel (left, top) lands on (0,
    // 0). Clearing to zero alpha lets the scan below tell drawn pixels from empty ones.
    PictureSpec spec{scene.figure, ui::Affine2::translation(-float(left), -float(top)) * toScreen, extent, {0, 0, 0, 0}};
    // Starts inside out as well: x1 stays -1 when no pixel with alpha is met.
    int x0 = extent.w, y0 = extent.h, x1 = -1, y1 = -1;
    const bool drawn = capture.renderPicture(
        spec, bandRowsFor(extent.w), [&](const CapturedImage& rows, int firstRow) {
            for (int y = 0; y < rows.height; ++y) {
                const uint8_t* row = rows.rgba.data() + size_t(y) * size_t(rows.width) * 4;
                for (int x = 0; x < rows.width; ++x) {
                    if (row[size_t(x) * 4 + 3] == 0) continue;
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    // y counts within the band, so firstRow is added to get the row in the whole
                    // picture.
                    y0 = std::min(y0, firstRow + y);
                    y1 = std::max(y1, firstRow + y);
                }
            }
            return true;
        },
        error);
    if (!drawn) return std::nullopt;
    if (x1 < 0) {
        if (error) *error = tr("the figure is not drawn");
        return std::nullopt;
    }
    // Goes back from the offscreen picture to screen pixels and adds the margin on both sides.
    // With left 9 and drawn columns 2 to 11, x is 9 + 2 - 6 = 5 and the width is 10 + 12 = 22.
    return PixelRect{left + x0 - kCropMargin, top + y0 - kCropMargin, x1 - x0 + 1 + 2 * kCropMargin,
                     y1 - y0 + 1 + 2 * kCropMargin};
}

PictureSpec exportSpec(const PictureScene& scene, const ExportPreset& preset, const std::optional<PixelRect>& crop) {
    const int n = std::clamp(preset.scale, 1, 4);
    const ui::IntSize big{scene.screen.w * n, scene.screen.h * n};
    PictureSpec spec;
    spec.layers = layersOf(scene, preset.back);
    // Drawn again at the larger size: the sprites are sampled at the new
    // scale rather than the screen's pixels enlarged.
    spec.canvasToPixels = scene.scaler.canvasToScreen(big);
    spec.size = big;
    spec.clear = preset.back == PictureBack::Transparent ? ui::Rgba{0, 0, 0, 0} : scene.backColour;
    // The crop is multiplied by n because the shift happens in enlarged pixels: x 5 and width 22
    // at scale 2 become a shift of -10 and a width of 44. Without a crop, a figure preset covers
    // the whole screen.
    if (preset.area == PictureArea::Figure && crop) {
        spec.canvasToPixels = ui::Affine2::translation(-float(crop->x * n), -float(crop->y * n)) * spec.canvasToPixels;
        spec.size = {crop->w * n, crop->h * n};
    }
    return spec;
}

bool exportPicture(ScreenCapture& capture, const PictureScene& scene, const ExportPreset& preset,
                   const std::filesystem::path& file, const std::vector<PngText>& texts, std::string* error,
                   ui::IntSize* written) {
    std::optional<PixelRect> crop;
    if (preset.area == PictureArea::Figure) {
        crop = figureBounds(capture, scene, error);
        if (!crop) return false;
    }
    const PictureSpec spec = exportSpec(scene, preset, crop);
    PngOptions options;
    options.channels = preset.back == PictureBack::Transparent ? PngChannels::Rgba : PngChannels::Rgb;
    options.texts = texts;
    PngWriter png;
    if (!png.open(file, spec.size.w, spec.size.h, options, error)) return false;
    std::vector<uint8_t> straight;
    const bool drawn = capture.renderPicture(
        spec, bandRowsFor(spec.size.w),
        [&](const CapturedImage& rows, int) {
            const uint8_t* band = rows.rgba.data();
            // The band is const, so the division by alpha works on a copy, whose buffer is reused
            // from band to band. With a background the rows go on as drawn.
            if (preset.back == PictureBack::Transparent) {
                straight.assign(band, band + size_t(rows.width) * size_t(rows.height) * 4);
                unpremultiply(straight.data(), size_t(rows.width) * size_t(rows.height));
                band = straight.data();
            }
            return png.writeRows(band, rows.height, size_t(rows.width) * 4, error);
        },
        error);
    if (!drawn || !png.finish(error)) return false;
    // Set only on success, so a failed export leaves the caller's value alone.
    if (written) *written = spec.size;
    return true;
}

} // namespace brastel::capture
