// Deferred work on the main thread: one-shot timers, next-frame callbacks and
// C++20 coroutine tasks. Everything is owned: when the owner (a view, a scene,
// a controller) goes away, its timers never fire and its tasks are destroyed
// where they are suspended, so code after their co_await never runs.
//
//   ui::Task registerDevice(Ctx& c) {
//       c.busy->show();
//       co_await ui::delay(0.5);            // simulated or real seconds
//       Answer a = co_await c.http.post(...); // any ui::Future<T>
//       c.onDone(a);                        // not reached if the owner died
//   }
//   scheduler.start(view->owner(), registerDevice(c));
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/view.h"

namespace brastel::ui {

class Scheduler;

namespace detail {
// The part of a future's state a waiting task polls.
struct FutureBase {
    bool ready = false;
    virtual ~FutureBase() = default;
};
template <class T>
struct FutureState : FutureBase {
    std::optional<T> value;
};
} // namespace detail

// A coroutine started with Scheduler::start. Suspended until started; the
// scheduler then owns it.
class Task {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        // What the task waits for; checked by the scheduler once per frame.
        double wakeAt = -1;                              // scheduler time
        uint64_t wakeFrame = 0;                          // frame number
        std::shared_ptr<detail::FutureBase> waitingFor;  // an outside answer

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : m_handle(h) {}
    Task(Task&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool valid() const { return static_cast<bool>(m_handle); }
    Handle release() {
        Handle h = m_handle;
        m_handle = {};
        return h;
    }

private:
    Handle m_handle;
};

// co_await delay(s): resumes on the first frame at least `seconds` later.
struct DelayAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline DelayAwaiter delay(double seconds) { return {seconds}; }

// co_await nextFrame(): resumes on the following frame.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline NextFrameAwaiter nextFrame() { return {}; }

// The receiving end of an answer that arrives later (an HTTP response). A task
// co_awaits it and resumes on the first frame after it was resolved.
template <class T>
class Future {
public:
    Future() : m_state(std::make_shared<detail::FutureState<T>>()) {}
    bool ready() const { return m_state->ready; }
    bool await_ready() const noexcept { return m_state->ready; }
    void await_suspend(Task::Handle h) const noexcept { h.promise().waitingFor = m_state; }
    T await_resume() { return std::move(*m_state->value); }

private:
    template <class U>
    friend class Resolver;
    std::shared_ptr<detail::FutureState<T>> m_state;
};

// The sending end: whoever produces the answer keeps it and resolves once.
// Resolving after the waiting task was cancelled is harmless.
template <class T>
class Resolver {
public:
    explicit Resolver(const Future<T>& f) : m_state(f.m_state) {}
    void resolve(T value) {
        if (m_state->ready) return;
        m_state->value = std::move(value);
        m_state->ready = true;
    }
    bool resolved() const { return m_state->ready; }

private:
    std::shared_ptr<detail::FutureState<T>> m_state;
};

class Scheduler {
public:
    using Id = uint64_t;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Seconds since the scheduler started (real or simulated) and the frame
    // count; both move only through beginFrame().
    double now() const { return m_now; }
    uint64_t frame() const { return m_frame; }

    // Runs `fn` once, on the first frame at least `seconds` from now (never in
    // the frame that scheduled it). Nothing happens if `owner` has expired by
    // then.
    Id after(double seconds, Owner owner, std::function<void()> fn);
    // Runs `fn` on the next frame.
    Id nextFrame(Owner owner, std::function<void()> fn);
    void cancel(Id id);

    // An owner that lives as long as the scheduler, for process-wide work.
    // An empty Owner{} counts as already expired: work given to it never runs.
    Owner forever() const { return m_forever; }

    // Starts `task`: it runs up to its first co_await on the next frame.
    Id start(Owner owner, Task task);
    // Destroys the task where it is suspended. A task that cancels itself
    // while running is destroyed as soon as it next suspends.
    void cancelTask(Id id);
    bool taskRunning(Id id) const;

    // A per-frame pump (the HTTP client's): returns true while it has work in
    // flight, which keeps the main loop from sleeping.
    Id addPump(std::function<bool()> pump);
    void removePump(Id id);

    // ---- driven by the main loop
    // Moves time to `now` (never backwards) and counts a frame.
    void beginFrame(double now);
    // Runs the due timers in due order, resumes the tasks whose wait is over,
    // then runs the pumps. Returns true when any timer or task ran.
    bool runDue();
    // True while a pump has work in flight or a task waits for the next frame
    // or an outside answer: the loop must keep turning.
    bool busy() const;
    // Time of the earliest timer or delayed task, if any.
    std::optional<double> nextWakeTime() const;
    // Drops the timers and tasks of expired owners now (a scene change).
    void dropExpired();

    size_t timerCount() const { return m_timers.size(); }
    size_t taskCount() const { return m_tasks.size(); }

private:
    struct Timer {
        Id id;
        double due;
        uint64_t notBeforeFrame;
        Owner owner;
        std::function<void()> fn;
    };
    struct TaskEntry {
        Id id;
        Owner owner;
        Task::Handle handle;
        uint64_t notBeforeFrame;
    };
    struct Pump {
        Id id;
        std::function<bool()> fn;
        bool busy = false;
    };
    bool taskReady(const TaskEntry& t) const;
    void resume(TaskEntry& t);

    std::shared_ptr<int> m_foreverToken = std::make_shared<int>(0);
    Owner m_forever = m_foreverToken;
    Id m_running = 0;
    bool m_cancelRunning = false;
    double m_now = 0;
    uint64_t m_frame = 0;
    Id m_nextId = 1;
    std::vector<Timer> m_timers;
    std::vector<TaskEntry> m_tasks;
    std::vector<Pump> m_pumps;
};

} // namespace brastel::ui
