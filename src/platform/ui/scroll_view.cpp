#include "platform/ui/scroll_view.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace brastel::ui {

ScrollView::ScrollView(std::string name, Vec2 size, ScrollAxis axis) : View(std::move(name)), m_axis(axis) {
    setSize(size);
}

void ScrollView::installContent(ViewPtr content) {
    if (m_content) m_content->destroyLater();
    m_content = addChild(std::move(content));
    // Pivot at the start edge: the left middle, or the top middle.
    m_content->setPivot(m_axis == ScrollAxis::Horizontal ? Vec2{0, 0.5f} : Vec2{0.5f, 1});
    setOffset(0);
}

float ScrollView::travel() const {
    if (!m_content) return 0;
    const Vec2 c = m_content->size(), v = size();
    return m_axis == ScrollAxis::Horizontal ? std::max(0.0f, c.x - v.x) : std::max(0.0f, c.y - v.y);
}

// Offset: how far the content has moved away from its start position, in
// the direction that reveals its far end (left for a strip, up for a column).
float ScrollView::offset() const {
    if (!m_content) return 0;
    const Rect r = localRect();
    const Vec3 p = m_content->position();
    return m_axis == ScrollAxis::Horizontal ? r.x - p.x : p.y - (r.y + r.h);
}

void ScrollView::setOffset(float o) {
    if (!m_content) return;
    o = std::clamp(o, 0.0f, travel());
    const Rect r = localRect();
    if (m_axis == ScrollAxis::Horizontal)
        m_content->setPosition(r.x - o, r.y + r.h / 2);
    else
        m_content->setPosition(r.x + r.w / 2, r.y + r.h + o);
}

float ScrollView::scrollFraction() const {
    const float t = travel();
    return t > 0 ? offset() / t : 0;
}

void ScrollView::setScrollFraction(float f) { setOffset(std::clamp(f, 0.0f, 1.0f) * travel()); }

void ScrollView::scrollBy(float amount) {
    setOffset(offset() + (m_axis == ScrollAxis::Horizontal ? -amount : amount));
}

void ScrollView::clampContent() { setOffset(offset()); }

void ScrollView::onDrag(const PointerEvent& e) {
    View::onDrag(e);
    // The drag is in canvas units; follow it along the scroll view's own axis.
    const Vec2 local = worldTransform().inverse().applyVector(e.delta);
    scrollBy(m_axis == ScrollAxis::Horizontal ? local.x : local.y);
}

bool ScrollView::onWheel(Vec2 notches) {
    if (travel() <= 0) return false;
    if (m_axis == ScrollAxis::Horizontal) {
        // Turning away from the user goes back towards the start (left).
        const float n = notches.x != 0 ? -notches.x : notches.y;
        scrollBy(n * kWheelStep);
    } else {
        scrollBy(-notches.y * kWheelStep);
    }
    return true;
}

void ScrollView::describe(nlohmann::json& out) const { out["scrollFraction"] = scrollFraction(); }

} // namespace brastel::ui
