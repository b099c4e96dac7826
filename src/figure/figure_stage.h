// The stage the main scene shows the figure on, and its first background:
// where the stage sits for a screen of a given shape, the floor under the
// figure's feet and the deep violet backdrop a scene starts with. The main
// scene and the sharing server's pictures of shared designs both build from
// here, so a picture the server draws stands exactly where the app's own
// preview shows the figure.
#pragma once

#include <cstdint>

#include "core/ui_sprites.h"
#include "platform/screen_capture.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

namespace brastel::figure_stage {

// Where the figure's stage sits on the canvas: a figure drawn at scale 1 in
// the stage's middle fills most of the screen (preview), while the editing
// placement (0, 500) at 0.75 keeps it in the upper part, above the editor.
inline constexpr float kStageY = 124;
inline constexpr float kStageScale = 0.72f;
// Height of the figure's space above the editor on the reference canvas, and
// how far below the stage's origin the editing figure's feet reach.
inline constexpr float kFigureSpace = 1080;
inline constexpr float kEditFeetDepth = 325;

struct StagePlace {
    float y = kStageY;
    float scale = kStageScale;
};

// On screens taller than 9:16 the stage grows into the extra height (up to
// 1.3 times), its editing feet just above the editor; `visible` is the part
// of the canvas the screen shows.
StagePlace stagePlace(ui::Vec2 visible);
void placeStage(ui::View& stage, ui::Vec2 visible);

// The floor under the figure's feet, a flat ellipse in the stage's units.
inline constexpr ui::Vec2 kFloorSize{760, 110};
inline constexpr float kFloorY = -1105;
inline constexpr ui::Rgba kFloorTint{0.75f, 0.70f, 1.0f, 0.16f};
ui::ImageView* addFloor(ui::View& parent, std::string name = "m_Indicatorcc");

// The background a scene starts with: a deep violet with faint stripes.
inline constexpr ui::Rgba kBackdropColour{0.17f, 0.15f, 0.26f, 1};
inline constexpr ui::Rgba kBackdropPatternColour{0.27f, 0.23f, 0.40f, 1};
inline constexpr int32_t kBackdropPattern = ui_sprites::kFirstBackPattern;

// A plain rectangle in its tint, drawn without a texture, which the
// software renderer fills much faster than a stretched picture.
class PlainLayer final : public ui::ImageView {
public:
    PlainLayer(std::string name, ui::Rgba tint) : ImageView(std::move(name), ui_sprites::kWhite, tint) {}
    void drawSelf(const ui::DrawState& state) const override;
};

// Adds the starting background's two layers (the colour, then the pattern)
// to `backdrop`, the colour sized to the reference canvas.
void addBackdrop(ui::View& backdrop);
// Scales every layer of `backdrop` to cover `visible`, keeping its shape.
void coverVisible(ui::View& backdrop, ui::Vec2 visible);

// Lays `figure` over the opaque `background` of the same size, as the
// figure would have been drawn on it: a picture drawn over a cleared,
// transparent target holds each colour already times its coverage, since
// the blend keeps alpha (the app's transparent PNGs divide it out again).
// The result is opaque; a background of another size is returned as it is.
CapturedImage layOver(const CapturedImage& figure, const CapturedImage& background);

} // namespace brastel::figure_stage
