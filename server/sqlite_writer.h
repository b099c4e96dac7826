// The one connection that writes the database. Every change (registration,
// upload, like, download, report) is handed to it as a piece of work; the
// writer thread runs whatever has queued up in one transaction, each piece
// under its own savepoint, and wakes the callers only once that transaction
// is committed. With the write-ahead log on synchronous = FULL a commit is
// durable when COMMIT returns, so an answer never claims what a crash could
// take back, and one log sync serves a whole group. Copying the log back
// into the database (the checkpoint) runs on a thread of its own, so a
// commit never waits for it; only once the log has grown long does the
// writer finish that copy between two groups, so the log can start again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "server/sqlite_handle.h"

namespace brastel::server {

class SqliteWriter {
public:
    // A change: runs on the writer thread inside the group's transaction.
    // Returns false when the database failed; what it did is then undone.
    using Work = std::function<bool(SqliteConnection&)>;

    // What the owner keeps for a group beside the database (summed counts
    // written just before the commit): told when each change ends, asked
    // to write before the commit, told when the group's transaction is gone.
    struct GroupHooks {
        std::function<void(bool kept)> changeEnded;
        std::function<bool(SqliteConnection&)> beforeCommit;
        std::function<void()> groupLost;
    };

    // Opens the writer's own connection and starts its thread.
    [[nodiscard]] static std::unique_ptr<SqliteWriter> start(const std::string& path, std::string* error, GroupHooks hooks = {});
    // Runs what is queued, then stops.
    ~SqliteWriter();
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    using Clock = std::chrono::steady_clock;
    // Runs `work` in the next group and waits for that group's commit. True
    // when the work succeeded and is durable. Work still queued at
    // `deadline` is dropped (false, nothing changed); work whose group is
    // being committed then is waited for, since its outcome is not known
    // before the commit ends.
    [[nodiscard]] bool run(Work work, Clock::time_point deadline = Clock::time_point::max());

    // The same without waiting: `done` is called once, on the writer thread
    // after the group's commit (or at once, with false, when the writer is
    // stopping), with what run would have returned. It must not block: a
    // caller that answers a request hands the answer to its own thread.
    // `work` runs later, so it must own whatever it uses.
    // Work still queued at `deadline` is dropped, and `done` told false.
    using Done = std::function<void(bool ok)>;
    void submit(Work work, Done done, Clock::time_point deadline = Clock::time_point::max());

    // From a completion (a `done` of submit, on the writer thread): runs
    // `fn` on this thread once every completion of the same group has run,
    // before the next group begins, in the order asked. False, and `fn` is
    // dropped, anywhere else.
    [[nodiscard]] bool afterThisGroup(std::function<void()> fn);
    // Whether the calling thread is this writer's; the writer whose thread
    // calls, or nullptr.
    bool onWriterThread() const { return t_running == this; }
    static SqliteWriter* runningHere() { return t_running; }
    // The writer's own connection, for reads from an afterThisGroup call:
    // no write is open then, and its cache holds what the group just wrote.
    SqliteConnection& connection() { return m_db; }

    // Raised whenever the writer sees a commit it did not make (another
    // process, such as the moderation command, changed the file), so caches
    // of this process know to start again.
    uint64_t changesFromElsewhere() const { return m_elsewhere.load(std::memory_order_acquire); }
    // Raised by every commit, before its changes are acknowledged, and by
    // every change from elsewhere: a read begun when this was read sees
    // everything acknowledged so far while it stays the same.
    uint64_t changesSeen() const {
        return m_groups.load(std::memory_order_acquire) + m_elsewhere.load(std::memory_order_acquire);
    }

    // Transactions committed so far, for tests and benchmarks.
    uint64_t groupsCommitted() const { return m_groups.load(std::memory_order_relaxed); }
    // Passes the checkpointer has made so far, likewise.
    uint64_t checkpointPasses() const { return m_checkpointPasses.load(std::memory_order_relaxed); }
    // Times a small group waited for more changes, and how many of those
    // waits brought none, likewise.
    uint64_t gatherWaits() const { return m_gatherWaits.load(std::memory_order_relaxed); }
    uint64_t idleGatherWaits() const { return m_idleGatherWaits.load(std::memory_order_relaxed); }

private:
    // A caller of run sleeps on its own semaphore, so a commit wakes
    // exactly the callers of its group, not every waiting thread; a job
    // from submit carries its callback instead and owns itself.
    struct Job {
        Work work;
        Clock::time_point deadline = Clock::time_point::max();
        bool ok = false;
        Done then;
        std::binary_semaphore done{0};
    };
    void finish(Job* job);
    // Wakes the checkpointer for one more pass (several asks make one).
    void askForCheckpoint();
    [[nodiscard]] bool enqueue(Job* job);

    SqliteWriter() = default;
    void loop();
    void commitGroup(std::deque<Job*>& group);
    void noticeOtherWriters();
    void checkpointLoop();
    void catchUpLog();

    static thread_local SqliteWriter* t_running;

    SqliteConnection m_db;
    GroupHooks m_hooks;
    // Asked for by the completions of the group being finished (writer
    // thread only), and whether completions are running.
    std::vector<std::function<void()>> m_afterGroup;
    bool m_finishing = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job*> m_queue;
    // When the queue last went from empty to one change (under m_mutex);
    // when the writer last finished a group (writer thread only).
    std::chrono::steady_clock::time_point m_firstQueued, m_lastGroupEnd;
    // Whether a small group waits for more changes (see kGatherWindow).
    bool m_gather = false;
    std::atomic<uint64_t> m_gatherWaits{0}, m_idleGatherWaits{0};
    bool m_stopping = false;
    int64_t m_dataVersion = -1;
    std::atomic<uint64_t> m_elsewhere{0};
    std::atomic<uint64_t> m_groups{0};
    // Frames in the log after the last commit, as SQLite reports them, and
    // how many of them are copied back (or being copied by a running pass).
    std::atomic<int> m_logPages{0};
    std::atomic<int> m_copiedPages{0};
    // Set while the writer waits for a checkpointer pass before catching
    // the log up: the passes made when it began waiting. Writer thread only.
    std::optional<uint64_t> m_passesBeforeCatchUp;
    std::thread m_thread;

    // The checkpointer: its own connection, woken when the log has grown.
    SqliteConnection m_checkpointDb;
    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_checkpointDue = false;
    bool m_checkpointStopping = false;
    std::atomic<uint64_t> m_checkpointPasses{0};
    std::thread m_checkpointer;
};

} // namespace brastel::server
