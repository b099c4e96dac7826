/*
 * Runs timers, coroutine tasks and pumps from a frame clock. The main loop calls beginFrame() and
 * then runDue(), in that order, because the due tests read the time and frame number set there. A
 * suspending task leaves its wait condition in its promise; taskReady() reads it and resume()
 * clears it. busy() and nextWakeTime() tell the loop whether it must keep turning and when the
 * next timed work falls due. Timers, tasks and pumps draw ids from one counter that starts at 1,
 * leaving 0 to mean none.
 */
#include "platform/ui/scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/log.h"

namespace brastel::ui {

namespace {
// Frame times come from float steps (1/60 s); a timer of 0.1 s must fire on
// frame 6, not 7, although 6 × (1/60) can land a hair below 0.1.
constexpr double kTimeSlack = 1e-6;
} // namespace

// The exception ends here in a log line. The coroutine then reaches its final suspend point, where
// resume() finds it done and destroys it.
void Task::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        logWarning(std::string("a task stopped with an error: ") + e.what());
    } catch (...) {
        logWarning("a task stopped with an unknown error");
    }
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = {};
    }
    return *this;
}

Task::~Task() {
    if (m_handle) m_handle.destroy();
}

void DelayAwaiter::await_suspend(Task::Handle h) const noexcept {
    auto& p = h.promise();
    // Counted from the current frame's time, which stands still while handlers run, so two delays
    // begun in one frame share the same starting point.
    p.wakeAt = p.scheduler->now() + seconds;
}

void NextFrameAwaiter::await_suspend(Task::Handle h) const noexcept {
    auto& p = h.promise();
    p.wakeFrame = p.scheduler->frame() + 1;
}

Scheduler::~Scheduler() {
    for (auto& t : m_tasks)
        if (t.handle) t.handle.destroy();
}

// Even a zero or negative delay waits for the next frame. That also lets the timer loop in
// runDue() end when a callback keeps scheduling itself with no delay.
Scheduler::Id Scheduler::after(double seconds, Owner owner, std::function<void()> fn) {
    const Id id = m_nextId++;
    m_timers.push_back({id, m_now + std::max(0.0, seconds), m_frame + 1, std::move(owner), std::move(fn)});
    return id;
}

Scheduler::Id Scheduler::nextFrame(Owner owner, std::function<void()> fn) { return after(0, std::move(owner), std::move(fn)); }

void Scheduler::cancel(Id id) {
    std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
}

Scheduler::Id Scheduler::start(Owner owner, Task task) {
    if (!task.valid()) return 0;
    const Id id = m_nextId++;
    // From here the scheduler must destroy the coroutine; the emptied Task no longer does.
    Task::Handle h = task.release();
    h.promise().scheduler = this;
    m_tasks.push_back({id, std::move(owner), h, m_frame + 1});
    return id;
}

void Scheduler::cancelTask(Id id) {
    // A coroutine may only be destroyed while suspended, so a task that cancels itself is just
    // flagged, and runDue() destroys it once resume() returns.
    if (id != 0 && id == m_running) {
        m_cancelRunning = true;
        return;
    }
    // Entries are only nulled here; runDue and dropExpired remove them, so a
    // cancel from inside a handler never shifts the list being walked.
    for (auto& t : m_tasks)
        if (t.id == id && t.handle) {
            t.handle.destroy();
            t.handle = {};
        }
}

bool Scheduler::taskRunning(Id id) const {
    return std::any_of(m_tasks.begin(), m_tasks.end(), [id](const TaskEntry& t) { return t.id == id && t.handle; });
}

Scheduler::Id Scheduler::addPump(std::function<bool()> pump) {
    const Id id = m_nextId++;
    m_pumps.push_back({id, std::move(pump)});
    return id;
}

void Scheduler::removePump(Id id) {
    std::erase_if(m_pumps, [id](const Pump& p) { return p.id == id; });
}

void Scheduler::beginFrame(double now) {
    m_now = std::max(m_now, now);
    ++m_frame;
}

bool Scheduler::taskReady(const TaskEntry& t) const {
    if (m_frame < t.notBeforeFrame) return false;
    const auto& p = t.handle.promise();
    // An outside answer is the only condition checked while one is awaited; the time and frame
    // tests below apply to the other waits.
    if (p.waitingFor) return p.waitingFor->ready;
    if (p.wakeAt >= 0 && m_now + kTimeSlack < p.wakeAt) return false;
    if (p.wakeFrame > m_frame) return false;
    return true;
}

void Scheduler::resume(TaskEntry& t) {
    auto& p = t.handle.promise();
    // The old wait is cleared before resuming, because the task writes its next one into the same
    // promise while it runs. Clearing afterwards would wipe that out.
    p.waitingFor.reset();
    p.wakeAt = -1;
    p.wakeFrame = 0;
    t.handle.resume();
    if (t.handle.done()) {
        t.handle.destroy();
        t.handle = {};
    }
}

bool Scheduler::runDue() {
    bool ran = false;
    // Timers in due order. A timer may schedule or cancel others, so each
    // round picks the earliest due one afresh from the live list.
    for (;;) {
        auto best = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->notBeforeFrame > m_frame || it->due > m_now + kTimeSlack) continue;
            // The strict comparison keeps timers with equal due times in the order they were
            // added.
            if (best == m_timers.end() || it->due < best->due) best = it;
        }
        if (best == m_timers.end()) break;
        // Moved out of the list before the call, since the callback may add or cancel timers and
        // so shift or reallocate the vector.
        Timer t = std::move(*best);
        m_timers.erase(best);
        if (t.owner.expired()) continue;
        t.fn();
        ran = true;
    }

    // Tasks: an index loop, since a resumed task may start new ones (they
    // wait for the next frame).
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        if (!m_tasks[i].handle) continue;
        if (m_tasks[i].owner.expired()) {
            m_tasks[i].handle.destroy();
            m_tasks[i].handle = {};
            continue;
        }
        if (!taskReady(m_tasks[i])) continue;
        // Works on a copy because a task that starts another can reallocate m_tasks, which would
        // leave a reference dangling. The handle is written back by index afterwards, null if the
        // task finished or cancelled itself.
        TaskEntry entry = m_tasks[i];
        m_running = entry.id;
        m_cancelRunning = false;
        resume(entry);
        m_running = 0;
        if (m_cancelRunning && entry.handle) {
            entry.handle.destroy();
            entry.handle = {};
        }
        m_tasks[i].handle = entry.handle;
        ran = true;
    }
    std::erase_if(m_tasks, [](const TaskEntry& t) { return !t.handle; });

    // Pumps last: an answer that arrives now resumes its task next frame.
    for (size_t i = 0; i < m_pumps.size(); ++i) m_pumps[i].busy = m_pumps[i].fn();
    return ran;
}

bool Scheduler::busy() const {
    for (const auto& p : m_pumps)
        if (p.busy) return true;
    for (const auto& t : m_tasks) {
        if (!t.handle || t.owner.expired()) continue;
        const auto& p = t.handle.promise();
        if (p.waitingFor || p.wakeAt < 0) return true; // next frame or an answer
    }
    // Catches work held back only by its frame number, such as a nextFrame() callback whose due
    // time has already come. Timers due later don't count as busy; nextWakeTime() reports those.
    for (const auto& t : m_timers)
        if (t.notBeforeFrame > m_frame && t.due <= m_now + kTimeSlack) return true;
    return false;
}

std::optional<double> Scheduler::nextWakeTime() const {
    std::optional<double> best;
    auto take = [&](double t) {
        if (!best || t < *best) best = t;
    };
    for (const auto& t : m_timers)
        if (!t.owner.expired()) take(t.due);
    for (const auto& t : m_tasks)
        if (t.handle && !t.owner.expired() && t.handle.promise().wakeAt >= 0) take(t.handle.promise().wakeAt);
    return best;
}

// Destroying a suspended coroutine runs the destructors of its live locals, so they are released
// here and not at the next runDue().
void Scheduler::dropExpired() {
    std::erase_if(m_timers, [](const Timer& t) { return t.owner.expired(); });
    for (auto& t : m_tasks)
        if (t.handle && t.owner.expired()) {
            t.handle.destroy();
            t.handle = {};
        }
    std::erase_if(m_tasks, [](const TaskEntry& t) { return !t.handle; });
}

} // namespace brastel::ui
