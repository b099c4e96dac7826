/*
 * Turns a mark step by step with a one-shot timer that re-arms itself. Showing the view starts the
 * chain, and hiding it cancels the pending step.
 */
#include "core/busy_indicator.h"

#include "core/ui_sprites.h"

namespace brastel {

namespace {
constexpr double kStep = 1.0 / 30.0; // seconds between turns
constexpr float kTurn = -12;          // degrees per step: clockwise
} // namespace

BusyIndicator::BusyIndicator(ui::Scheduler* scheduler, std::string name)
    : View(std::move(name)), m_scheduler(scheduler) {
    setSize(180, 180);
    auto* back = emplace<ui::ImageView>("", ui_sprites::kRoundButton, ui::Rgba{0, 0, 0, 0.45f});
    back->setSize(180, 180);
    m_mark = emplace<ui::ImageView>("", "ui/busy", ui::Rgba{1, 1, 1, 1});
    m_mark->setSize(128, 128);
    setVisible(false);
}

void BusyIndicator::onVisibilityChanged(bool visible) {
    if (!m_scheduler) return;
    if (!visible) {
        m_scheduler->cancel(m_timer);
        m_timer = 0;
    } else if (m_timer == 0) {
        m_timer = m_scheduler->after(kStep, owner(), [this] { tick(); });
    }
}

void BusyIndicator::tick() {
    // This timer has fired, so its id is cleared first; a stale id would keep the next show from
    // starting a timer.
    m_timer = 0;
    if (!isVisible()) return;
    auto r = m_mark->rotation();
    r.z += kTurn;
    // -348 - 12 gives -360, which wraps to 0 after 30 steps.
    if (r.z <= -360) r.z += 360;
    m_mark->setRotation(r);
    m_timer = m_scheduler->after(kStep, owner(), [this] { tick(); });
}

} // namespace brastel
