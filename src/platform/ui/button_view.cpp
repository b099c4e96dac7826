#include "platform/ui/button_view.h"

#include <nlohmann/json.hpp>

namespace brastel::ui {

namespace {
std::function<void()>& pressSound() {
    static std::function<void()> s;
    return s;
}
constexpr float kPressedShade = 0.78f;
constexpr float kDisabledAlpha = 0.45f;
} // namespace

ButtonView::ButtonView(std::string name, Vec2 size) : View(std::move(name)) { setSize(size); }

void ButtonView::setPressSound(std::function<void()> play) { pressSound() = std::move(play); }

ImageView* ButtonView::setBackground(std::string_view spritePath, Rgba tint) {
    if (!m_background) {
        auto img = std::make_unique<ImageView>();
        m_background = static_cast<ImageView*>(addChild(std::move(img), 0));
    }
    m_background->setSprite(spritePath);
    m_background->setSize(size());
    m_backgroundTint = tint;
    applyLook();
    return m_background;
}

ImageView* ButtonView::setIcon(std::string_view spritePath, Rgba tint, Vec2 iconSize) {
    if (!m_icon) {
        size_t at = m_background ? 1 : 0;
        m_icon = static_cast<ImageView*>(addChild(std::make_unique<ImageView>(), at));
    }
    m_icon->setSprite(spritePath);
    m_icon->setTint(tint);
    if (iconSize.x > 0 && iconSize.y > 0) m_icon->setSize(iconSize);
    return m_icon;
}

TextView* ButtonView::setLabel(std::string text, float fontSize, Rgba colour) {
    if (!m_label) {
        m_label = emplace<TextView>();
        m_label->setSize(size());
    }
    m_label->setText(std::move(text));
    m_label->setFontSize(fontSize);
    m_label->setColor(colour);
    return m_label;
}

void ButtonView::setInteractable(bool on) {
    if (on == m_interactable) return;
    m_interactable = on;
    applyLook();
}

void ButtonView::applyLook() {
    setOpacity(m_interactable ? 1.0f : kDisabledAlpha);
    if (!m_background) return;
    Rgba t = m_backgroundTint;
    if (m_pressed && m_interactable) t = {t.r * kPressedShade, t.g * kPressedShade, t.b * kPressedShade, t.a};
    m_background->setTint(t);
}

void ButtonView::press() {
    if (!m_interactable) return;
    if (pressSound()) pressSound()();
    // The handler may destroy this button (a scene change, a closed panel):
    // destruction waits for the end of the frame, so `this` stays valid.
    if (onPress) onPress();
}

void ButtonView::onTap(const PointerEvent& e) {
    View::onTap(e);
    press();
}

void ButtonView::onPressChanged(bool pressed) {
    m_pressed = pressed;
    applyLook();
}

void ButtonView::describe(nlohmann::json& out) const {
    out["interactable"] = m_interactable;
    if (m_label) out["text"] = m_label->text();
    if (m_background) out["sprite"] = m_background->spritePath();
    if (m_icon) out["icon"] = m_icon->spritePath();
}

} // namespace brastel::ui
