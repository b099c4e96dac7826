// The padlock beside an editor's slot title: it shows whether the dice keep
// the shown slot, and its press (the owner's onLock) toggles that. The lock
// itself lives with the owner's randomize locks; this only shows it.
#pragma once

#include <cstdint>

#include "editor/randomize.h"
#include "platform/ui/button_view.h"

class SlotLockButton final : public brastel::ui::ButtonView {
public:
    // `title` is the slot's title (a sibling), which it sits just left of and
    // tints while the slot is locked. The title outlives the button.
    explicit SlotLockButton(brastel::ui::TextView* title);
    const char* typeName() const override { return "SlotLock"; }

    static constexpr float kSide = 84;

    // The locks it shows; unset, the padlock stays hidden.
    void setLocks(const brastel::editor::RandomLocks* locks) { m_locks = locks; }
    // Shows slot `code`'s lock; hidden for a slot the dice leave alone.
    void showSlot(int32_t code);
    // The shown slot again, after its lock was toggled.
    void refresh() { showSlot(m_code); }
    bool showsLocked() const { return m_showsLocked; }

private:
    brastel::ui::TextView* m_title;
    brastel::ui::Rgba m_titleColour;
    const brastel::editor::RandomLocks* m_locks = nullptr;
    int32_t m_code = 0;
    bool m_showsLocked = false;
};
