#include "editor/slot_lock_button.h"

#include "core/ui_sprites.h"
#include "platform/i18n.h"
#include "widgets/editor_look.h"

namespace ui = brastel::ui;
using namespace brastel::editor_look;

namespace {

// Left of the title's centre by as much as the pair's chain sits right of
// it: clear of the longest slot name and of Back, and in one place on every
// slot, so it does not jump while the user walks the slots.
constexpr float kOffsetX = -234;
// Open, the padlock stays quiet so the title reads first; closed, it and the
// title share the gold of a kept thing.
constexpr ui::Rgba kOpenTint{1, 1, 1, 0.5f};
constexpr ui::Rgba kOpenBack{0.24f, 0.22f, 0.34f, 1};
constexpr ui::Rgba kLockedBack{0.36f, 0.29f, 0.16f, 1};

} // namespace

SlotLockButton::SlotLockButton(ui::TextView* title)
    : ButtonView("onLock", {kSide, kSide}), m_title(title), m_titleColour(title->color()) {
    setBackground(brastel::ui_sprites::kRoundButton, kOpenBack)->setSize(kSide, kSide);
    setIcon("ui/lock_open", kOpenTint, {52, 52});
    hide();
}

void SlotLockButton::showSlot(int32_t code) {
    m_code = code;
    const bool lockable = m_locks && brastel::editor::randomizes(code);
    m_showsLocked = lockable && m_locks->locked(code);
    setVisible(lockable);
    m_title->setColor(m_showsLocked ? kAccentTint : m_titleColour);
    if (!lockable) return;
    setIcon(m_showsLocked ? "ui/lock" : "ui/lock_open", m_showsLocked ? kAccentTint : kOpenTint);
    setBackground(brastel::ui_sprites::kRoundButton, m_showsLocked ? kLockedBack : kOpenBack);
    setTooltip(m_showsLocked ? N_("locked: the dice keep it") : N_("lock against the dice"));
    const ui::Vec3 at = m_title->position();
    setPosition(at.x + kOffsetX, at.y);
}
