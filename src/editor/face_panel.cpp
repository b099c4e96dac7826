/*
 * Draws the live design's head by stacking the figure's own layers, at their figure positions,
 * under one scaled view. setWindow fits that view to the window, and showPanel copies the current
 * sprites and tints from util_ItemInfo, so a change to the design shows only after showPanel is
 * called.
 */
#include "editor/face_panel.h"

#include <algorithm>

#include "core/color_rgba.h"
#include "core/figure_layout.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "platform/ui/draw_tree.h"

namespace ui = brastel::ui;
namespace layout = brastel::figure_layout;
using brastel::toRgba;

obj_facePanel::obj_facePanel() : View("obj_facePanel") {
    m_head = emplace<ui::View>("m_head");
    // Back to front as on the figure: back hair, the face (the body base,
    // of which the window shows the head), the face parts, front hair.
    m_hair2Img = m_head->emplace<ui::ImageView>("hair2");
    m_hair2Img->setPosition(layout::kHairFrame.centreX, layout::kHairFrame.centreY);
    m_faceImg = m_head->emplace<ui::ImageView>("m_faceImg", layout::kBodyBasePath);
    m_faceImg->setPosition(layout::kBodyFrame.centreX, layout::kBodyFrame.centreY);
    m_face.build(*m_head);
    m_hair1Img = m_head->emplace<ui::ImageView>("hair1");
    m_hair1Img->setPosition(layout::kHairFrame.centreX, layout::kHairFrame.centreY);
    setWindow({ui::kReferenceCanvas.x, kHeadSpan});
}

// Only the height sets the scale; a wider window just shows more at the sides. A height of 840
// gives k = 1.5 and puts m_head at y = -900, so figure height 600 lands on the window's centre.
// The floor of 0.1 keeps the scale positive for a window without height.
void obj_facePanel::setWindow(ui::Vec2 size) {
    setSize(size);
    const float k = std::max(0.1f, size.y / kHeadSpan);
    m_head->setScale(k, k, 1);
    m_head->setPosition(0, -kHeadCentreY * k);
}

float obj_facePanel::headScale() const { return m_head->scale().y; }

void obj_facePanel::showPanel() {
    // The body base keeps its sprite; only its tint follows the skin.
    m_faceImg->setTint(toRgba(util_ItemInfo::face(ItemType::skin).Color1));
    const LayerSlot& hair1 = util_ItemInfo::layer(ItemType::hair1);
    const LayerSlot& hair2 = util_ItemInfo::layer(ItemType::hair2);
    m_hair1Img->setSprite(util_ItemSort::layerPath(ItemType::hair1, hair1.ImgID));
    m_hair1Img->setTint(toRgba(hair1.color));
    m_hair2Img->setSprite(util_ItemSort::layerPath(ItemType::hair2, hair2.ImgID));
    m_hair2Img->setTint(toRgba(hair2.color));
    m_face.show(FaceLook::live());
}
