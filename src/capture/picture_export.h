// Pictures drawn again for export: the whole screen or the figure alone
// cropped to its bounds, at 1, 2 or 4 times the screen's pixels, with the
// background or transparent. Large pictures are drawn and encoded a band of
// rows at a time, so 4 × a 1080 × 1920 screen needs a few megabytes, not the
// 130 MB of the whole picture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "platform/screen_capture.h"
#include "platform/ui/draw_tree.h"

namespace brastel::capture {

enum class PictureArea { Screen, Figure };
enum class PictureBack { With, Transparent };

struct ExportPreset {
    PictureArea area = PictureArea::Screen;
    int scale = 1; // 1, 2 or 4
    PictureBack back = PictureBack::With;
    bool operator==(const ExportPreset&) const = default;
};

inline constexpr int kExportScales[] = {1, 2, 4};

// What a picture is made of: the views behind the figure, the figure, and
// how the scene's canvas sits on the screen.
struct PictureScene {
    std::vector<const ui::View*> background;
    std::vector<const ui::View*> figure;
    ui::CanvasScaler scaler;
    ui::IntSize screen;
    ui::Rgba backColour{0, 0, 0, 1}; // what the screen is cleared to
    // Every layer of the background, shown or hidden, for the layered
    // export (`background` holds only what the picture draws).
    std::vector<ui::View*> backdrop;
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// Pixels of margin around a cropped figure, at 1 ×.
inline constexpr int kCropMargin = 6;
// A band of rows holds at most this many bytes.
inline constexpr size_t kBandBytes = size_t(8) << 20;
// Rows of a band of a picture `width` pixels wide.
int bandRowsFor(int width);

// The renderer blends over a transparent picture with each colour already
// multiplied by its coverage, while a PNG holds colours as they are: divides
// each colour of `pixels` RGBA pixels by its alpha again (to the nearest, so
// multiplying back gives the drawn value exactly) and makes the empty pixels
// black. True when any pixel has alpha.
bool unpremultiply(uint8_t* rgba, size_t pixels);

// The figure's drawn pixels in screen pixels at 1 × (alpha above zero), with
// the margin, found offscreen and so not cut by the screen's edges: the
// rectangle may start at negative pixels and reach past the screen. nullopt
// when nothing of it is drawn.
std::optional<PixelRect> figureBounds(ScreenCapture& capture, const PictureScene& scene, std::string* error = nullptr);

// The spec that draws `preset` of `scene`, cropped to `crop` (at 1 ×) when
// the area is the figure.
PictureSpec exportSpec(const PictureScene& scene, const ExportPreset& preset, const std::optional<PixelRect>& crop);

// Draws `preset` and writes it to `file` (RGBA with its colours as they are
// when transparent, else RGB),
// carrying `texts`. `written` gets the picture's size.
bool exportPicture(ScreenCapture& capture, const PictureScene& scene, const ExportPreset& preset,
                   const std::filesystem::path& file, const std::vector<PngText>& texts, std::string* error = nullptr,
                   ui::IntSize* written = nullptr);

} // namespace brastel::capture
