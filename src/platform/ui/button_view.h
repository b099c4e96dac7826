// A pressable view: a handler per press, with an optional background picture,
// icon and label drawn as its first children. Darkens while held down; a
// button that is not interactable still swallows presses but ignores them.
#pragma once

#include <functional>

#include "platform/ui/image_view.h"
#include "platform/ui/scheduler.h"
#include "platform/ui/text_view.h"

namespace brastel::ui {

class ButtonView : public View {
public:
    explicit ButtonView(std::string name = {}, Vec2 size = {256, 96});
    const char* typeName() const override { return "Button"; }

    // Called once per tap while interactable.
    std::function<void()> onPress;

    // Each creates its child on first use and returns it for further styling.
    ImageView* setBackground(std::string_view spritePath, Rgba tint = {});
    ImageView* setIcon(std::string_view spritePath, Rgba tint = {}, Vec2 iconSize = {});
    TextView* setLabel(std::string text, float fontSize = 44, Rgba colour = {});
    ImageView* background() const { return m_background; }
    ImageView* icon() const { return m_icon; }
    TextView* label() const { return m_label; }

    bool interactable() const { return m_interactable; }
    void setInteractable(bool on);

    // A held button presses again and again: the first repeat after
    // kRepeatDelay, then kRepeatRate a second, timed from the press so frame
    // lengths do not drift the rate. Each repeat is an ordinary press, so it
    // meets the same limits as a tap; a release after repeats adds none.
    static constexpr double kRepeatDelay = 0.4;
    static constexpr double kRepeatRate = 12;
    void setRepeat(Scheduler* scheduler) { m_repeatScheduler = scheduler; }

    // A short text shown above the button while the pointer rests on it or
    // while it is held: what an icon-only button does.
    // `side`: where the tip reaches past the button (Left for a button at the
    // right edge of the screen).
    enum class TooltipSide { Centre, Left, Right };
    void setTooltip(std::string text, TooltipSide side = TooltipSide::Centre);
    const std::string& tooltip() const { return m_tooltipText; }
    bool tooltipShown() const;

    // The sound every press makes (the app installs its click); process-wide.
    static void setPressSound(std::function<void()> play);

    // Presses the button as a tap would (the headless driver and tests).
    void press();

    bool acceptsPointer() const override { return true; }
    void onTap(const PointerEvent& e) override;
    void onPressChanged(bool pressed) override;
    void onHoverChanged(bool hovered) override;
    void describe(nlohmann::json& out) const override;

private:
    void applyLook();

    ImageView* m_background = nullptr;
    ImageView* m_icon = nullptr;
    TextView* m_label = nullptr;
    Rgba m_backgroundTint;
    bool m_interactable = true;
    bool m_pressed = false;
    bool m_hovered = false;
    void scheduleRepeat();
    void showTooltip();
    Scheduler* m_repeatScheduler = nullptr;
    Scheduler::Id m_repeatTimer = 0;
    double m_heldSince = 0;
    int m_repeats = 0;
    std::string m_tooltipText;
    TooltipSide m_tooltipSide = TooltipSide::Centre;
    View* m_tooltip = nullptr;
};

} // namespace brastel::ui
