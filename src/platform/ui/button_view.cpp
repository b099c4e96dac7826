/*
 * Turns pointer events into calls of onPress and keeps the button's look in step with its state.
 * Taps, held repeats and direct calls all go through press(), which checks m_interactable and
 * plays the shared sound. onPressChanged() starts and stops the repeat timer, whose callback
 * re-arms itself, and m_repeats tells onTap() that the hold has already acted. Tint and opacity
 * are set in applyLook(), the tip's visibility in showTooltip().
 */
#include "platform/ui/button_view.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace brastel::ui {

namespace {
std::function<void()>& pressSound() {
    static std::function<void()> s;
    return s;
}
constexpr float kPressedShade = 0.78f;

// The tooltip's backing: a plain fill, drawn without artwork.
class TipBack final : public View {
public:
    TipBack() : View("m_tooltipBack") {}
    void drawSelf(const DrawState& state) const override {
        drawSpriteQuad(state, *this, nullptr, localRect(), Rgba{0.08f, 0.07f, 0.11f, 0.92f});
    }
};

constexpr float kDisabledAlpha = 0.45f;
} // namespace

ButtonView::ButtonView(std::string name, Vec2 size) : View(std::move(name)) { setSize(size); }

void ButtonView::setPressSound(std::function<void()> play) { pressSound() = std::move(play); }

ImageView* ButtonView::setBackground(std::string_view spritePath, Rgba tint) {
    if (!m_background) {
        auto img = std::make_unique<ImageView>();
        // Index 0 puts the picture behind an icon or label made earlier.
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
        // Above the background if there is one; a background added later goes in at 0 and moves
        // the icon up.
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
    // m_pressed is kept while disabled, so a button enabled during a hold darkens at once. Alpha
    // is left out of the shade.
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
    // The held press already acted through its repeats.
    if (m_repeats > 0) {
        m_repeats = 0;
        return;
    }
    press();
}

void ButtonView::onPressChanged(bool pressed) {
    m_pressed = pressed;
    applyLook();
    showTooltip();
    if (!m_repeatScheduler) return;
    // A release stops the timer but leaves m_repeats alone, since onTap() reads it; a new press
    // clears it.
    if (m_repeatTimer) m_repeatScheduler->cancel(m_repeatTimer);
    m_repeatTimer = 0;
    if (pressed) {
        m_repeats = 0;
        m_heldSince = m_repeatScheduler->now();
        scheduleRepeat();
    }
}

void ButtonView::scheduleRepeat() {
    // Due times count from the press: 0.4 s for the first repeat, about 0.483 s for the second,
    // 1.4 s for the thirteenth. After a long frame the wait is 0 and the missed repeats catch up.
    const double due = m_heldSince + kRepeatDelay + double(m_repeats) / kRepeatRate;
    const double wait = std::max(0.0, due - m_repeatScheduler->now());
    m_repeatTimer = m_repeatScheduler->after(wait, owner(), [this] {
        // This timer has fired, so its id must not be cancelled later.
        m_repeatTimer = 0;
        if (!m_pressed || !shownInHierarchy()) return;
        // Counted before press(), and even when the button is disabled, so the tap at release is
        // swallowed.
        ++m_repeats;
        press();
        scheduleRepeat();
    });
}

void ButtonView::onHoverChanged(bool hovered) {
    m_hovered = hovered;
    showTooltip();
}

void ButtonView::setTooltip(std::string tip, TooltipSide side) {
    m_tooltipSide = side;
    m_tooltipText = std::move(tip);
    if (!m_tooltip) {
        m_tooltip = emplace<View>("m_tooltip");
        // Later code finds these by index: backing at 0, text at 1, which also puts the text on
        // top.
        m_tooltip->emplace<TipBack>();
        m_tooltip->emplace<TextView>("m_tooltipText", "", 34, Rgba{1, 1, 1, 1});
    }
    View* back = m_tooltip->children()[0].get();
    auto* label = static_cast<TextView*>(m_tooltip->children()[1].get());
    label->setText(m_tooltipText);
    const Vec2 text = label->size();
    back->setSize(text.x + 28, text.y + 14);
    // Above the button; a button at a screen edge moves its tip inwards.
    const float dx = m_tooltipSide == TooltipSide::Centre ? 0
                     : m_tooltipSide == TooltipSide::Left ? -(text.x + 28 - size().x) / 2
                                                           : (text.x + 28 - size().x) / 2;
    // For a 200 wide tip on a 100 wide button, Left gives dx = -50, so the right edges line up. In
    // height the terms leave 13 units between button and tip.
    m_tooltip->setPosition(dx, size().y / 2 + text.y / 2 + 20);
    showTooltip();
}

bool ButtonView::tooltipShown() const { return m_tooltip && m_tooltip->shownInHierarchy(); }

void ButtonView::showTooltip() {
    // m_interactable is not asked, so a disabled button still shows its tip.
    if (m_tooltip) m_tooltip->setVisible((m_pressed || m_hovered) && !m_tooltipText.empty());
}

void ButtonView::describe(nlohmann::json& out) const {
    out["interactable"] = m_interactable;
    if (m_label) out["text"] = m_label->text();
    if (m_background) out["sprite"] = m_background->spritePath();
    if (m_icon) out["icon"] = m_icon->spritePath();
    if (!m_tooltipText.empty()) {
        out["tooltip"] = m_tooltipText;
        out["tooltipShown"] = tooltipShown();
    }
}

} // namespace brastel::ui
