/*
 * Builds the common top of a panel that lies over the editor: a tinted backdrop, then the title
 * and the Done button on it. The backdrop gets its size and place from shapeArea, which can also
 * shape a card for the column layout.
 */
#include "editor/editor_sheet.h"

#include "core/ui_sprites.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "widgets/editor_look.h"

namespace brastel::editor_look {

void shapeArea(ui::View& area, EditorPlace place, float top, float sheetWidth) {
    // A sheet reaches well past the bottom edge, for screens of any height.
    const float bottom = place == EditorPlace::Sheet ? -1560 : kColumnBottom;
    area.setSize(place == EditorPlace::Sheet ? sheetWidth : ui::kReferenceCanvas.x, top - bottom);
    // A view is placed by its centre, so the mean of the two edges puts both where they were asked
    // for. A sheet from kSheetTop (-100) down to -1560 is 1460 high and centred at -830.
    area.setPosition(0, (top + bottom) / 2);
}

ui::ButtonView* buildEditorSheet(ui::View& panel, const std::string& title, float titleX,
                                 const std::string& doneName, std::function<void()> onDone) {
    namespace sprites = ui_sprites;
    auto* area = panel.emplace<ui::ImageView>("m_area", sprites::kWhite, kAreaTint);
    // Past the sides too, for screens of any shape.
    shapeArea(*area, EditorPlace::Sheet, kSheetTop, kSheetWidth);
    area->setBlocksInput(true);

    auto* heading = panel.emplace<ui::TextView>("m_title", title, 42, kWhite);
    heading->setBold(true);
    heading->setPosition(titleX, kSheetTitleY);
    auto* done = panel.emplace<ui::ButtonView>(doneName, ui::Vec2{230, 96});
    done->setBackground(sprites::kButtonBack, kNavTint)->setSize(230, 96);
    done->setIcon("ui/ok", kWhite, {52, 52})->setPosition(-66, 0);
    done->setLabel("Done", 40, kWhite)->setPosition(28, 0);
    done->setPosition(405, kSheetTitleY);
    done->onPress = std::move(onDone);
    return done;
}

} // namespace brastel::editor_look
