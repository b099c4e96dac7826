/*
 * Works out where the figure's stage sits for the visible canvas, builds its floor and two-layer
 * backdrop, and blends a captured figure onto a captured background. placeStage applies what
 * stagePlace computes; coverVisible rescales the layers already in the backdrop, so addBackdrop
 * has to run before it. layOver works on finished pixels and touches no view.
 */
#include "figure/figure_stage.h"

#include <algorithm>

#include "platform/ui/draw_tree.h"
#include "platform/ui/render_backend.h"

namespace brastel::figure_stage {

StagePlace stagePlace(ui::Vec2 visible) {
    const float extra = std::max(0.0f, (visible.y - ui::kReferenceCanvas.y) / 2);
    const float grow = std::min(1.3f, (kFigureSpace + 2 * extra) / kFigureSpace);
    const float scale = kStageScale * grow;
    // Growing by (scale - kStageScale) pushes the feet down by that times kEditFeetDepth, so y is
    // raised by the same amount and the feet stay at -110 - extra. With extra = 108, grow is 1296
    // / 1080 = 1.2, scale 0.864 and y = 124 - 108 + 46.8 = 62.8.
    return {kStageY - extra + (scale - kStageScale) * kEditFeetDepth, scale};
}

void placeStage(ui::View& stage, ui::Vec2 visible) {
    const StagePlace p = stagePlace(visible);
    stage.setPosition(0, p.y);
    stage.setScale(p.scale, p.scale, 1);
}

ui::ImageView* addFloor(ui::View& parent, std::string name) {
    auto* floor = parent.emplace<ui::ImageView>(std::move(name), ui_sprites::kRoundButton, kFloorTint);
    floor->setSize(kFloorSize.x, kFloorSize.y);
    floor->setPosition(0, kFloorY);
    return floor;
}

void PlainLayer::drawSelf(const ui::DrawState& state) const { ui::drawSpriteQuad(state, *this, nullptr, localRect(), tint()); }

void addBackdrop(ui::View& backdrop) {
    auto* colour = backdrop.add(std::make_unique<PlainLayer>("m_backImg", kBackdropColour));
    colour->setSize(ui::kReferenceCanvas.x, ui::kReferenceCanvas.y);
    backdrop.emplace<ui::ImageView>("m_backImg2", ui_sprites::backPatternPath(kBackdropPattern), kBackdropPatternColour);
}

void coverVisible(ui::View& backdrop, ui::Vec2 visible) {
    for (const auto& layer : backdrop.children()) {
        const ui::Vec2 size = layer->size();
        // A layer without a size would divide by zero below, so it keeps its scale.
        if (size.x <= 0 || size.y <= 0) continue;
        const float cover = std::max(visible.x / size.x, visible.y / size.y);
        layer->setScale(cover, cover, 1);
    }
}

CapturedImage layOver(const CapturedImage& figure, const CapturedImage& background) {
    CapturedImage out{background.width, background.height, background.rgba};
    if (figure.width != background.width || figure.height != background.height) return out;
    const size_t n = out.rgba.size();
    for (size_t i = 0; i < n; i += 4) {
        const unsigned a = figure.rgba[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds the division to nearest: figure 100 at alpha 128 over background
            // 200 gives 100 + 25527 / 255 = 200.
            const unsigned v = figure.rgba[i + c] + (unsigned(background.rgba[i + c]) * (255 - a) + 127) / 255;
            out.rgba[i + c] = uint8_t(v > 255 ? 255 : v);
        }
        out.rgba[i + 3] = 255;
    }
    return out;
}

} // namespace brastel::figure_stage
