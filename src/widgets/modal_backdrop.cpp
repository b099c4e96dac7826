/*
 * Makes a panel modal by enlarging it and blocking input, then adds a dim child of equal size,
 * either a plain picture or a button that reports taps.
 */
#include "widgets/modal_backdrop.h"

#include "core/ui_sprites.h"
#include "widgets/widget_look.h"

namespace brastel::widgets {

namespace {
void makeModal(ui::View& panel) {
    // Any size the panel had before is replaced here.
    panel.setSize(kModalCover, kModalCover);
    panel.setBlocksInput(true);
}
} // namespace

ui::ImageView* addDimBackdrop(ui::View& panel) {
    makeModal(panel);
    auto* dim = panel.emplace<ui::ImageView>("", ui_sprites::kWhite, widget_look::kDim);
    dim->setSize(kModalCover, kModalCover);
    return dim;
}

ui::ButtonView* addDimCancel(ui::View& panel, std::function<void()> onTap) {
    makeModal(panel);
    auto* dim = panel.emplace<ui::ButtonView>("m_dimCancel", ui::Vec2{kModalCover, kModalCover});
    dim->setBackground(ui_sprites::kWhite, widget_look::kDim)->setSize(kModalCover, kModalCover);
    dim->onPress = std::move(onTap);
    return dim;
}

} // namespace brastel::widgets
