// Timers, next-frame callbacks and coroutine tasks: order, simulated time, and
// above all cancellation with the owner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/scheduler.h"

using namespace brastel::ui;

namespace {

// Runs `frames` frames of 1/60 s.
void play(Scheduler& s, int frames) {
    // The time comes from the scheduler's own frame count, so one call carries on where the last
    // stopped: play(s, 1) and then play(s, 20) end at frame 21, or 0.35 s. The clock moves before
    // due work runs.
    for (int i = 0; i < frames; ++i) {
        s.beginFrame(static_cast<double>(s.frame() + 1) / 60.0);
        s.runDue();
    }
}

// Waits in the three ways a task can here, logging after each so that a test sees how far it came.
// The log is held by reference and must outlive the task.
Task countdown(std::vector<std::string>& log, Future<int> answer) {
    log.push_back("started");
    co_await delay(0.1);
    log.push_back("after delay");
    co_await nextFrame();
    log.push_back("next frame");
    const int v = co_await answer;
    log.push_back("answer " + std::to_string(v));
}

} // namespace

// Frame n is at n/60 s. A delay of 0.1 is reached exactly at frame 6, while 0.101 has to wait for
// frame 7. A zero delay still waits for frame 1.
TEST(Scheduler, TimerFiresOnTheFirstFrameAtLeastItsDelayLater) {
    struct Case {
        double delay;
        int wantFrame;
    } cases[] = {{0.1, 6}, {0, 1}, {1.0 / 60, 1}, {0.5, 30}, {0.101, 7}};
    for (const auto& c : cases) {
        Scheduler s;
        auto token = std::make_shared<int>(0);
        // Stays -1 when the timer never fires, which matches no wanted frame.
        int firedAt = -1;
        s.after(c.delay, token, [&] { firedAt = static_cast<int>(s.frame()); });
        play(s, 40);
        EXPECT_EQ(firedAt, c.wantFrame) << "delay " << c.delay;
    }
}

// The 0.2 s timer is registered before the 0.05 s one, so registration order would fail. The
// callbacks land on frames 1, 2, 3 and 12.
TEST(Scheduler, TimersRunInDueOrderAndNeverInTheirOwnFrame) {
    Scheduler s;
    auto token = std::make_shared<int>(0);
    std::vector<int> order;
    s.after(0.2, token, [&] { order.push_back(2); });
    s.after(0.05, token, [&] { order.push_back(1); });
    s.nextFrame(token, [&] {
        order.push_back(0);
        // Scheduled while timers run: waits for the next frame.
        s.nextFrame(token, [&] { order.push_back(10); });
    });
    play(s, 1);
    EXPECT_EQ(order, (std::vector<int>{0}));
    play(s, 20);
    EXPECT_EQ(order, (std::vector<int>{0, 10, 1, 2}));
}

TEST(Scheduler, ExpiredOwnerCancelsTimersAndTasks) {
    Scheduler s;
    auto token = std::make_shared<int>(0);
    bool fired = false;
    std::vector<std::string> log;
    Future<int> answer;
    Resolver<int> resolver(answer);
    // The callback captures only the flag. Had it held a copy of the token, the owner could not
    // expire.
    s.after(0.1, token, [&] { fired = true; });
    const auto task = s.start(token, countdown(log, answer));
    play(s, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"started"}));
    token.reset(); // the owning view or scene is gone
    // Runs to 0.35 s, well past the timer at 0.1 s and the end of the task's delay, so both would
    // have shown by now.
    play(s, 20);
    resolver.resolve(5); // an answer after the cancel is harmless
    play(s, 2);
    EXPECT_FALSE(fired);
    EXPECT_EQ(log, (std::vector<std::string>{"started"}));
    EXPECT_FALSE(s.taskRunning(task));
    EXPECT_EQ(s.taskCount(), 0u);
}

TEST(Scheduler, TaskWalksDelayNextFrameAndAnOutsideAnswer) {
    Scheduler s;
    auto token = std::make_shared<int>(0);
    std::vector<std::string> log;
    Future<int> answer;
    Resolver<int> resolver(answer);
    s.start(token, countdown(log, answer));
    play(s, 1);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_FALSE(s.busy()); // sleeping on a delay: the loop may sleep too
    ASSERT_TRUE(s.nextWakeTime().has_value());
    // The delay counts from frame 1, where the task's body began, and not from the call to start.
    EXPECT_NEAR(*s.nextWakeTime(), 1.0 / 60 + 0.1, 1e-9);
    // Frame 7 is at 7/60 s, which is 1/60 + 0.1, so the delay ends there.
    play(s, 6);
    EXPECT_EQ(log.back(), "after delay");
    play(s, 1);
    EXPECT_EQ(log.back(), "next frame");
    play(s, 10);
    EXPECT_EQ(log.back(), "next frame"); // still waiting for the answer
    // A wait for an outside answer has no known wake time, so it keeps the loop busy, unlike a
    // delay.
    EXPECT_TRUE(s.busy());
    resolver.resolve(42);
    // Resolving only supplies the value. The task goes on in the next frame and then finishes,
    // which leaves no task counted.
    play(s, 1);
    EXPECT_EQ(log.back(), "answer 42");
    EXPECT_EQ(s.taskCount(), 0u);
}

TEST(Scheduler, CancelledTaskNeverRunsItsCompletion) {
    Scheduler s;
    auto token = std::make_shared<int>(0);
    std::vector<std::string> log;
    Future<int> answer;
    const auto id = s.start(token, countdown(log, answer));
    play(s, 2);
    // After two frames the task is still in its first delay. Neither the end of that delay nor the
    // later answer may resume it.
    s.cancelTask(id);
    Resolver<int>(answer).resolve(1);
    play(s, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"started"}));
}

namespace {
// The id is taken by reference because it is known only once start has returned, after the
// coroutine was created.
Task selfCancelling(Scheduler& s, Scheduler::Id& me, int& steps) {
    ++steps;
    // The coroutine is running at this point, so the cancel takes effect only when it next
    // suspends. The second step is never counted.
    s.cancelTask(me);
    co_await nextFrame();
    ++steps;
}
} // namespace

TEST(Scheduler, TaskCancellingItselfStopsAtItsNextSuspension) {
    Scheduler s;
    int steps = 0;
    Scheduler::Id id = 0;
    // This works because the body first runs in a later frame, when id already holds the returned
    // value. The body would otherwise cancel id 0.
    id = s.start(s.forever(), selfCancelling(s, id, steps));
    play(s, 5);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(s.taskCount(), 0u);
}

TEST(Scheduler, EmptyOwnerCountsAsExpired) {
    Scheduler s;
    bool fired = false;
    // With a live owner a zero delay fires on frame 1, so only the empty owner can hold this one
    // back.
    s.after(0, Owner{}, [&] { fired = true; });
    play(s, 3);
    EXPECT_FALSE(fired);
}

TEST(Scheduler, PumpKeepsTheLoopBusy) {
    Scheduler s;
    int inFlight = 2;
    // The pump is asked once a frame: it returns true on frames 1 and 2 and false on frame 3, when
    // the count has reached 0.
    s.addPump([&] { return inFlight-- > 0; });
    play(s, 1);
    EXPECT_TRUE(s.busy());
    play(s, 2);
    EXPECT_FALSE(s.busy());
}

namespace {
// The name is taken by value because the task outlives the temporary string it is started with.
Task waitThenMark(std::vector<std::string>& log, std::string name, Future<int> answer) {
    co_await answer;
    log.push_back(name);
}
} // namespace

// A view destroyed while its timers and tasks wait takes exactly its own work
// with it: the work of the view beside it still runs.
TEST(Scheduler, DestroyedViewCancelsItsOwnTimersAndTasksOnly) {
    Scheduler s;
    View root("root");
    View* doomed = root.emplace<View>("doomed");
    View* kept = root.emplace<View>("kept");
    std::vector<std::string> log;
    Future<int> answer;
    Resolver<int> resolver(answer);
    s.after(0.1, doomed->owner(), [&] { log.push_back("doomed timer"); });
    s.after(0.1, kept->owner(), [&] { log.push_back("kept timer"); });
    s.start(doomed->owner(), waitThenMark(log, "doomed task", answer));
    s.start(kept->owner(), waitThenMark(log, "kept task", answer));
    // Brings both tasks to their wait on the shared answer before one view goes.
    play(s, 1);
    doomed->destroyLater();
    // destroyLater only queues the view; this call destroys it, and the doomed pointer must not be
    // used afterwards.
    applyPendingDestroys();
    resolver.resolve(1);
    play(s, 10);
    // The answer resumes the kept task on frame 2, ahead of the timer due on frame 6.
    EXPECT_EQ(log, (std::vector<std::string>{"kept task", "kept timer"}));
}
