/*
 * Implements one jewel on the figure: an image, a selection frame, and the step, tap and drag
 * handling that moves, turns and scales it. Each edit changes the view first and then reports
 * through the hooks given to showObj, so the jewel never touches the owning panel directly. Scale
 * and rotation are held in fields of their own, while the position lives in the view's transform.
 */
#include "figure/jewel_item_panel.h"

#include <nlohmann/json.hpp>

#include "core/item_sort.h"
#include "core/color_rgba.h"
#include "figure/armor_panel.h"
#include "figure/jewel_rules.h"
#include "platform/ui/render_backend.h"

namespace ui = brastel::ui;
namespace jw = brastel::jewel;

namespace {

// The selection frame: a light outline with a dark edge around the jewel,
// kept the same thickness on screen whatever the jewel's own scale.
class SelectionFrame final : public ui::View {
public:
    explicit SelectionFrame(const pref_jewelItemPanel& owner) : View("m_waku"), m_owner(owner) {}
    const char* typeName() const override { return "Frame"; }
    ui::Vec2 size() const override { return m_owner.size(); }

    // The frame inherits the jewel's scale, so lengths are divided by it: at scale 2 the padding
    // is 5 local units, which comes out as 10 in the jewel layer. The floor of 0.05 prevents
    // division by zero and caps the padding at 200 local units.
    void drawSelf(const ui::DrawState& state) const override {
        const ui::Rect r = localRect();
        const float s = std::max(0.05f, m_owner.m_nowSacle);
        const float pad = 10 / s, t = 6 / s;
        const ui::Rect outer{r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
        // The dark band is 9 / s thick and the light one 6 / s, inset by 1.5 / s, which leaves a
        // dark rim of 1.5 / s on both sides of the light line. The dark band must be drawn first
        // or it would cover the light one.
        edge(state, outer, t + 3 / s, {0.1f, 0.1f, 0.15f, 0.9f});
        edge(state, {outer.x + 1.5f / s, outer.y + 1.5f / s, outer.w - 3 / s, outer.h - 3 / s}, t,
             {1.0f, 0.86f, 0.3f, 1});
    }

private:
    // Draws four bars without a sprite. The side bars are shortened by t at both ends so that the
    // corners aren't painted twice, which would show with a translucent colour.
    void edge(const ui::DrawState& state, const ui::Rect& r, float t, ui::Rgba c) const {
        ui::drawSpriteQuad(state, *this, nullptr, {r.x, r.y, r.w, t}, c);
        ui::drawSpriteQuad(state, *this, nullptr, {r.x, r.y + r.h - t, r.w, t}, c);
        ui::drawSpriteQuad(state, *this, nullptr, {r.x, r.y + t, t, r.h - 2 * t}, c);
        ui::drawSpriteQuad(state, *this, nullptr, {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
    }
    const pref_jewelItemPanel& m_owner;
};

} // namespace

pref_jewelItemPanel::pref_jewelItemPanel() : View("jewel") {
    m_itemImg = emplace<ui::ImageView>("m_itemImg");
    // The frame keeps a reference to this jewel, which holds as long as it stays the jewel's own
    // child.
    m_waku = add(std::make_unique<SelectionFrame>(*this));
    m_waku->hide();
}

ui::Vec2 pref_jewelItemPanel::size() const {
    const ui::Vec2 s = m_itemImg->size();
    // A jewel without artwork still has something to tap and drag.
    return (s.x > 0 && s.y > 0) ? s : ui::Vec2{64, 64};
}

// Hooks are empty until this call, so a jewel that was only constructed reports nothing. The name
// carries the jewel's identity rather than its index.
void pref_jewelItemPanel::showObj(JewelCellHooks hooks, const structJewel& entry, int32_t index) {
    m_hooks = std::move(hooks);
    m_structJewel = entry;
    m_setIndex = index;
    setName("jewel_" + std::to_string(entry.itemAddID));
    m_nowSacle = entry.scale;
    m_rotate = entry.rotate;
    setScale(entry.scale, entry.scale, 1);
    m_itemImg->setSprite(util_ItemSort::jewelPath(entry.itemID));
    m_itemImg->setTint(brastel::toRgba(entry.itemColor1));
    setRotation(0, 0, entry.rotate);
    setPosition(entry.pos.x, entry.pos.y, 0);
}

bool pref_jewelItemPanel::acceptsPointer() const { return m_hooks.pickable; }

void pref_jewelItemPanel::setWaku(bool setFlg) { m_waku->setVisible(setFlg); }

void pref_jewelItemPanel::report() {
    if (m_hooks.onChange) m_hooks.onChange(*this);
}

// Reports even when the scale did not change, so a step that leaves the value as it was still
// reaches the hook.
void pref_jewelItemPanel::scaleStep(float next) {
    if (next != m_nowSacle) {
        m_nowSacle = next;
        setScale(m_nowSacle, m_nowSacle, 1);
    }
    report();
}

void pref_jewelItemPanel::zoom() { scaleStep(jw::scaleUp(m_nowSacle)); }
void pref_jewelItemPanel::pann() { scaleStep(jw::scaleDown(m_nowSacle)); }

// Only x and y go through the movement rule; the depth is carried over unchanged.
void pref_jewelItemPanel::moveStep(float dx, float dy) {
    const Vec2 next = jw::moveBy(localPos(), dx, dy);
    setPosition(next.x, next.y, position().z);
    report();
}

void pref_jewelItemPanel::up() { moveStep(0, jw::kMoveStep); }
void pref_jewelItemPanel::down() { moveStep(0, -jw::kMoveStep); }
void pref_jewelItemPanel::left() { moveStep(-jw::kMoveStep, 0); }
void pref_jewelItemPanel::right() { moveStep(jw::kMoveStep, 0); }

// The angle is kept in m_rotate and written to the view from there, so turns build on the stored
// value and not on one read back from the transform.
void pref_jewelItemPanel::turnLeft() {
    m_rotate = jw::turnBy(m_rotate, -jw::kTurnStep);
    setRotation(0, 0, m_rotate);
    report();
}

void pref_jewelItemPanel::turnRight() {
    m_rotate = jw::turnBy(m_rotate, jw::kTurnStep);
    setRotation(0, 0, m_rotate);
    report();
}

void pref_jewelItemPanel::doColor(Color in_Color) {
    m_itemImg->setTint(brastel::toRgba(in_Color));
    report();
}

void pref_jewelItemPanel::doDel() {
    if (m_hooks.onDelete) m_hooks.onDelete(*this);
}

void pref_jewelItemPanel::onTap(const ui::PointerEvent& /*e*/) {
    if (m_hooks.onPick) m_hooks.onPick(*this);
}

void pref_jewelItemPanel::moveUnderPointer(ui::Vec2 canvas) {
    // The pointer in the jewel layer's own coordinates, whatever the figure's
    // zoom, pan, turn and mirroring: the jewel's centre goes right under it.
    const ui::Vec2 local = parent() ? parent()->screenToLocal(canvas) : canvas;
    setPosition(local.x, local.y, prevPos3.z);
}

// prevPos3 must be set before the first move, because moveUnderPointer takes the depth from it
// throughout the drag.
void pref_jewelItemPanel::onDragBegin(const ui::PointerEvent& e) {
    const ui::Vec2 w = worldPosition();
    prevPos = {w.x, w.y, position().z};
    prevPos3 = position();
    if (m_hooks.onDrag) m_hooks.onDrag(true);
    moveUnderPointer(e.position);
}

void pref_jewelItemPanel::onDrag(const ui::PointerEvent& e) { moveUnderPointer(e.position); }

// The last pointer position is applied before the delete line is tested, so the drop point decides
// and not the previous drag event. The end of the drag is announced before doDel, and nothing
// touches the jewel after that call, which leaves the delete hook free to destroy it. A jewel
// dropped below the line is not reported as changed.
void pref_jewelItemPanel::onDragEnd(const ui::PointerEvent& e) {
    moveUnderPointer(e.position);
    if (m_hooks.onDrag) m_hooks.onDrag(false);
    if (jw::belowDeleteLine(position().y)) {
        doDel();
    } else {
        report();
    }
}

void pref_jewelItemPanel::describe(nlohmann::json& out) const {
    out["itemAddID"] = m_structJewel.itemAddID;
    out["itemID"] = m_structJewel.itemID;
    out["scale"] = m_nowSacle;
    out["rotate"] = m_rotate;
    out["selected"] = m_waku->isVisible();
}
