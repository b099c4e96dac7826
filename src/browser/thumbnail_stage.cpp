#include "browser/thumbnail_stage.h"

#include "core/figure_layout.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "platform/ui/image_view.h"
#include "widgets/clip_view.h"
#include "widgets/widget_look.h"

namespace brastel::browser {

obj_armorPanel* addThumbnailStage(ui::View& cell, ui::Vec2 stageSize, float stageY) {
    namespace layout = figure_layout;
    // A margin above and below the body box keeps the feet and hair clear
    // of the stage's edge.
    const float scale = (stageSize.y - 20) / float(layout::kBodyFrame.height);
    auto* stage = cell.emplace<ClipView>("m_stage", stageSize);
    stage->setPosition(0, stageY);
    stage->emplace<ui::ImageView>("m_stageBack", ui_sprites::kPanelBack, widget_look::kStage)
        ->setSize(stageSize.x, stageSize.y);
    auto* figure = stage->emplace<obj_armorPanel>(PanelRole::Thumbnail, nullptr, "thumbnail");
    figure->setScale(scale, scale, 1);
    // The panel's origin is the figure's origin; centre the body box on the stage.
    figure->setPosition(0, -layout::kBodyFrame.centreY * scale);
    return figure;
}

} // namespace brastel::browser
