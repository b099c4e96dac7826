// The size, move and turn buttons of an editor, built from one table: each
// entry names the button (scripts find it by that name), its icon, the word
// under it and the step it takes. A press, repeated while the button is held,
// calls the bar's onStep with that step; which buttons a slot shows and how
// the shown ones line up stay the editor's business.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "core/step_rules.h"
#include "platform/ui/button_view.h"
#include "platform/ui/scheduler.h"

namespace brastel::widgets {

struct StepButtonSpec {
    const char* name; // view name, e.g. "m_zoomBtn"
    const char* icon;
    const char* word;               // the short word under the icon
    Step step;                      // what a press takes
    const char* tooltip = nullptr;  // where the word alone does not tell the direction
};

// A step button: an icon with a short word under it, 120 high and at least
// 120 wide; wider where its word needs it at the smallest readable size.
ui::ButtonView* stepButton(ui::View& parent, const char* name, const char* icon, const char* word,
                           std::function<void()> press);

// How wide a row of buttons may be: the reference canvas less a margin at
// each side.
inline constexpr float kButtonRowRoom = 1072;

// Places buttons of different widths side by side in one row centred on
// x = 0, `gap` apart. A row wider than kButtonRowRoom (longer words of
// another language) first narrows its widest buttons to a common width, so
// it stays on the screen; their words are then drawn smaller in the room.
void layoutButtonRow(const std::vector<ui::ButtonView*>& row, float y, float gap = 8);

class StepBar {
public:
    // Adds one button per entry of `table` to `parent`, in the table's order.
    // `repeat` times the repeat of a held button (none when null).
    StepBar(ui::View& parent, std::span<const StepButtonSpec> table, ui::Scheduler* repeat);
    StepBar(const StepBar&) = delete;
    StepBar& operator=(const StepBar&) = delete;

    // Called with the step of the button pressed; unset, a press does nothing.
    std::function<void(Step)> onStep;

    // The button that takes `step`; the table must have one.
    ui::ButtonView* button(Step step) const;
    // Shows or hides every button.
    void setVisible(bool visible) const;
    // Shows the buttons of `steps`; the others stay as they are.
    void show(std::initializer_list<Step> steps) const;
    // Lines up the shown buttons among `order`, in that order, in one row
    // centred on x = 0 at height `y`.
    void layoutRow(std::initializer_list<Step> order, float y) const;

private:
    std::vector<std::pair<Step, ui::ButtonView*>> m_buttons;
};

} // namespace brastel::widgets
