#include "browser/design_confirm_panel.h"

#include <utility>

#include "browser/thumbnail_stage.h"
#include "figure/armor_panel.h"

namespace {
ConfirmPanelLook withDesign(ConfirmPanelLook look) {
    look.showsDesign = true;
    return look;
}
} // namespace

DesignConfirmPanel::DesignConfirmPanel(std::string name, ConfirmPanelLook look)
    : ConfirmPanel(std::move(name), withDesign(std::move(look))) {
    // The stage stands between the title and the message, in the room the
    // card left for it.
    const size_t at = m_message->siblingIndex();
    m_figure = brastel::browser::addThumbnailStage(*this, {300, 360}, kDesignStageY);
    m_figure->parent()->setSiblingIndex(at);
    // Hidden, so empty, as onVisibilityChanged keeps it.
    m_figure->setSaveData(saveItemInfo{});
}

void DesignConfirmPanel::showDesign(const saveItemInfo& record) { m_figure->setSaveData(record); }

void DesignConfirmPanel::onVisibilityChanged(bool visible) {
    if (!visible) m_figure->setSaveData(saveItemInfo{});
}
