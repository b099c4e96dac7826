#include "editor/editor_sheet.h"

#include "core/ui_sprites.h"
#include "widgets/editor_look.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"

namespace brastel::editor_look {

ui::ButtonView* buildEditorSheet(ui::View& panel, const std::string& title, float titleX,
                                 const std::string& doneName, std::function<void()> onDone) {
    namespace sprites = ui_sprites;
    auto* area = panel.emplace<ui::ImageView>("m_area", sprites::kWhite, kAreaTint);
    // Down well past the bottom edge and the sides, for screens of any shape.
    area->setSize(4000, 1560 + kSheetTop);
    area->setPosition(0, kSheetTop - (1560 + kSheetTop) / 2);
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
