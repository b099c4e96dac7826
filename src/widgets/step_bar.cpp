/*
 * Builds captioned icon buttons and centres them in rows, narrowing the widest when a row is too
 * long. A StepBar creates its buttons from a table and sends their presses through onStep, which
 * is looked up at press time and so can be set after construction. The buttons capture the bar's
 * address, so it must stay in place while they can be pressed. Visibility has to be settled before
 * layoutRow(), which places only the buttons visible at that moment.
 */
#include "widgets/step_bar.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "core/ui_sprites.h"
#include "platform/ui/text_view.h"
#include "widgets/editor_look.h"

namespace brastel::widgets {

namespace look = editor_look;

ui::ButtonView* stepButton(ui::View& parent, const char* name, const char* icon, const char* word,
                           std::function<void()> press) {
    // A temporary TextView measures the word: one 150 units wide gives a button of 164, while one
    // of 90 gets the minimum of 120.
    const float w = std::max(120.0f, ui::TextView({}, word, look::kSmallLabel).size().x + 14);
    auto* b = parent.emplace<ui::ButtonView>(name, ui::Vec2{w, 120});
    b->setBackground(ui_sprites::kButtonBack, look::kButtonTint)->setSize(w, 120);
    b->setIcon(icon, look::kWhite, {60, 60})->setPosition(0, 16);
    b->setLabel(word, look::kSmallLabel, look::kWhite)->setPosition(0, -38);
    b->onPress = std::move(press);
    return b;
}

namespace {

// Narrows the buttons wider than some width to that width, the one that
// brings the row's buttons to `room` in all.
void narrowWidest(const std::vector<ui::ButtonView*>& row, float room) {
    std::vector<float> widths;
    for (const ui::ButtonView* b : row) widths.push_back(b->size().x);
    std::sort(widths.begin(), widths.end());
    // The widths below the level stay; the rest share what is left.
    float below = 0, level = 0;
    // Widths 120, 120, 300 and 400 with room for 700 try levels 175, 193.3 and then 230, which is
    // below 300, so the last two buttons both become 230.
    for (size_t i = 0; i < widths.size(); ++i) {
        level = (room - below) / float(widths.size() - i);
        if (level <= widths[i]) break;
        below += widths[i];
    }
    for (ui::ButtonView* b : row) {
        const ui::Vec2 s = b->size();
        if (s.x <= level) continue;
        b->setSize(level, s.y);
        if (b->background()) b->background()->setSize(level, s.y);
        if (ui::TextView* label = b->label())
            label->setSize(level, label->hasBox() ? label->size().y : label->fontSize() * 1.3f);
    }
}

} // namespace

void layoutButtonRow(const std::vector<ui::ButtonView*>& row, float y, float gap) {
    // The empty test matters because size() - 1 is unsigned and would wrap around.
    const float gaps = gap * float(row.empty() ? 0 : row.size() - 1);
    float wanted = gaps;
    for (const ui::ButtonView* b : row) wanted += b->size().x;
    if (wanted > kButtonRowRoom) narrowWidest(row, kButtonRowRoom - gaps);
    // Summed again because narrowing may have changed the widths.
    float total = 0;
    for (const ui::ButtonView* b : row) total += b->size().x;
    total += gap * float(row.empty() ? 0 : row.size() - 1);
    // Positions are button centres: two buttons of 120 with a gap of 20 start at -130 and land at
    // -70 and 70.
    float x = -total / 2;
    for (ui::ButtonView* b : row) {
        b->setPosition(x + b->size().x / 2, y);
        x += b->size().x + gap;
    }
}

StepBar::StepBar(ui::View& parent, std::span<const StepButtonSpec> table, ui::Scheduler* repeat) {
    m_buttons.reserve(table.size());
    for (const StepButtonSpec& spec : table) {
        // Copied so that the handler does not depend on the table after construction.
        const Step step = spec.step;
        ui::ButtonView* b = stepButton(parent, spec.name, spec.icon, spec.word, [this, step] {
            if (onStep) onStep(step);
        });
        b->setRepeat(repeat);
        if (spec.tooltip) b->setTooltip(spec.tooltip);
        m_buttons.emplace_back(step, b);
    }
}

// Steps given to show() and layoutRow() must be in the table, as both use this result directly.
ui::ButtonView* StepBar::button(Step step) const {
    for (const auto& [s, b] : m_buttons)
        if (s == step) return b;
    assert(false && "the step bar's table has no button for this step");
    return nullptr;
}

void StepBar::setVisible(bool visible) const {
    for (const auto& entry : m_buttons) entry.second->setVisible(visible);
}

void StepBar::show(std::initializer_list<Step> steps) const {
    for (Step s : steps) button(s)->show();
}

// The row follows `order`, not the table, and hidden buttons leave no gap.
void StepBar::layoutRow(std::initializer_list<Step> order, float y) const {
    std::vector<ui::ButtonView*> shown;
    for (Step s : order)
        if (ui::ButtonView* b = button(s); b->isVisible()) shown.push_back(b);
    layoutButtonRow(shown, y);
}

} // namespace brastel::widgets
