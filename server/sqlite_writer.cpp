#include "server/sqlite_writer.h"

#include <pthread.h>

#include <chrono>

#include "platform/log.h"
#include "server/metrics.h"

namespace brastel::server {

namespace {

// A group is cut at this size so one transaction never grows without bound
// under a flood; what is left waits for the next one.
constexpr size_t kMaxGroup = 512;
// How often an idle writer looks for commits made by other processes.
constexpr auto kIdleCheck = std::chrono::seconds(1);
// Gathering a group. A commit's own costs (the frames of the pages every
// change touches, the sync, waking the writer, page 1 read again by the
// listings) are the same for one change as for many, and among listings most
// groups would hold one or two changes. So while changes come from several
// clients at once (a group held more than one of them without waiting) and
// keep coming (the first change arrived less than kBusyGap after the last
// group ended), a group of fewer than kGatherTarget changes waits up to
// kGatherWindow from its first change's arrival for more. A wait that brings
// nothing (one client writing in turn, whose next change waits for this
// commit) stops the waiting until a group is shared again, and an idle
// writer commits at once, so no lone client ever waits for the window.
// docs/measurements.md has what the window saves.
constexpr size_t kGatherTarget = 8;
constexpr auto kGatherWindow = std::chrono::milliseconds(2);
constexpr auto kBusyGap = std::chrono::milliseconds(2);
// Log pages not yet copied back after which a checkpoint is started. Each
// pass ends with a sync of the database file, which holds up the log's syncs
// (and so the commits) behind it, so passes are kept short
// (docs/measurements.md).
constexpr int kCheckpointPages = 250;
// Log pages after which the writer checkpoints itself between two groups.
// The log starts again from its beginning only when a write begins with
// every frame copied back, which the checkpointer alone never sees while
// groups follow each other: each pass ends behind the commits made meanwhile.
// It first wakes the checkpointer and waits for one more of its passes, so
// that a group waits only for the frames committed during that pass.
constexpr int kRestartPages = 16 * kCheckpointPages;
// What a restarted log file is cut back to, so one burst does not keep it
// large for good.
constexpr const char* kLogSizeLimit = "PRAGMA journal_size_limit = 67108864";

} // namespace

std::unique_ptr<SqliteWriter> SqliteWriter::start(const std::string& path, std::string* error, GroupHooks hooks) {
    std::unique_ptr<SqliteWriter> writer(new SqliteWriter());
    writer->m_hooks = std::move(hooks);
    if (!writer->m_hooks.changeEnded) writer->m_hooks.changeEnded = [](bool) {};
    if (!writer->m_hooks.beforeCommit) writer->m_hooks.beforeCommit = [](SqliteConnection&) { return true; };
    if (!writer->m_hooks.groupLost) writer->m_hooks.groupLost = [] {};
    // This process writes through this connection alone, so it never waits
    // on a lock held by itself; the time-out only matters while another
    // process (the moderation command) holds the write lock.
    if (!writer->m_db.open(path, 5000, error) || !writer->m_checkpointDb.open(path, 5000, error)) return nullptr;
    // Our own hook replaces the checkpoint SQLite would run inside the
    // commit that crosses the threshold: with readers always about, that
    // commit (and every caller of its group) would wait for the copy and a
    // sync of the database file.
    if (!writer->m_db.exec(kLogSizeLimit, error)) return nullptr;
    sqlite3_wal_hook(
        writer->m_db.handle(),
        [](void* self, sqlite3*, const char*, int pages) {
            auto* w = static_cast<SqliteWriter*>(self);
            w->m_logPages.store(pages, std::memory_order_relaxed);
            // Counted from the frames already copied, not from the log's
            // start: the log starts again only once the writer catches it up
            // (below), and until then a count of all its frames would wake
            // the checkpointer after every group, for a pass that copies a
            // few frames and syncs the database file for them.
            int copied = w->m_copiedPages.load(std::memory_order_relaxed);
            if (copied > pages) copied = 0; // the log has started again since
            if (pages - copied >= kCheckpointPages) w->askForCheckpoint();
            return SQLITE_OK;
        },
        writer.get());
    writer->noticeOtherWriters();
    writer->m_elsewhere.store(0);
    writer->m_thread = std::thread([w = writer.get()] { w->loop(); });
    writer->m_checkpointer = std::thread([w = writer.get()] { w->checkpointLoop(); });
    return writer;
}

void SqliteWriter::askForCheckpoint() {
    std::lock_guard lock(m_checkpointMutex);
    m_checkpointDue = true;
    m_checkpointWake.notify_one();
}

void SqliteWriter::checkpointLoop() {
    pthread_setname_np(pthread_self(), "brastel-ckpt");
    std::unique_lock lock(m_checkpointMutex);
    for (;;) {
        m_checkpointWake.wait(lock, [this] { return m_checkpointDue || m_checkpointStopping; });
        if (m_checkpointStopping) return;
        m_checkpointDue = false;
        lock.unlock();
        // PASSIVE: copies what no reader still needs and waits for no one.
        // The frames this pass will copy count as copied while it runs, or
        // every commit meanwhile would ask for one more pass right after it.
        m_copiedPages.store(m_logPages.load(std::memory_order_relaxed), std::memory_order_relaxed);
        int logPages = 0, copied = 0;
        int rc = sqlite3_wal_checkpoint_v2(m_checkpointDb.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages,
                                           &copied);
        if (rc == SQLITE_OK && copied >= 0) m_copiedPages.store(copied, std::memory_order_relaxed);
        m_checkpointPasses.fetch_add(1, std::memory_order_relaxed);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) logWarning("database: checkpoint failed: " + m_checkpointDb.lastError());
        lock.lock();
    }
}

SqliteWriter::~SqliteWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard lock(m_checkpointMutex);
        m_checkpointStopping = true;
    }
    m_checkpointWake.notify_all();
    if (m_checkpointer.joinable()) m_checkpointer.join();
    // A last checkpoint, so a clean stop leaves a short log behind.
    if (m_checkpointDb.handle()) sqlite3_wal_checkpoint_v2(m_checkpointDb.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool SqliteWriter::enqueue(Job* job) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return false;
    m_queue.push_back(job);
    if (m_queue.size() == 1) m_firstQueued = std::chrono::steady_clock::now();
    if (m_queue.size() == 1 || m_queue.size() == kGatherTarget) m_wake.notify_one();
    return true;
}

bool SqliteWriter::run(Work work, Clock::time_point deadline) {
    Job job;
    job.work = std::move(work);
    job.deadline = deadline;
    if (!enqueue(&job)) return false;
    if (deadline == Clock::time_point::max()) job.done.acquire();
    if (deadline == Clock::time_point::max() || job.done.try_acquire_until(deadline)) return job.ok;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (*it == &job) {
                m_queue.erase(it);
                return false;
            }
        }
    }
    // In the group being committed: the job lives here until it is done.
    job.done.acquire();
    return job.ok;
}

void SqliteWriter::submit(Work work, Done done, Clock::time_point deadline) {
    auto job = std::make_unique<Job>();
    job->work = std::move(work);
    job->deadline = deadline;
    job->then = std::move(done);
    if (!enqueue(job.get())) {
        job->then(false);
        return;
    }
    job.release(); // the writer's now: finish deletes it
}

thread_local SqliteWriter* SqliteWriter::t_running = nullptr;

bool SqliteWriter::afterThisGroup(std::function<void()> fn) {
    if (!onWriterThread() || !m_finishing) return false;
    m_afterGroup.push_back(std::move(fn));
    return true;
}

void SqliteWriter::finish(Job* job) {
    if (!job->then) return job->done.release();
    std::unique_ptr<Job> owned(job);
    try {
        owned->then(owned->ok);
    } catch (const std::exception& e) {
        // One caller's failure must not take the writer (and every later
        // change) down with it.
        logWarning(std::string("database: a change's completion failed: ") + e.what());
    }
}

void SqliteWriter::noticeOtherWriters() {
    // data_version changes when another connection commits, and never for
    // this connection's own commits: here that means another process.
    auto stmt = m_db.prepare("PRAGMA data_version");
    if (stmt.step() != SQLITE_ROW) return;
    int64_t version = stmt.columnInt(0);
    if (m_dataVersion >= 0 && version != m_dataVersion) m_elsewhere.fetch_add(1, std::memory_order_acq_rel);
    m_dataVersion = version;
}

void SqliteWriter::loop() {
    pthread_setname_np(pthread_self(), "brastel-writer");
    t_running = this;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_queue.empty()) {
            if (m_stopping) return;
            if (!m_wake.wait_for(lock, kIdleCheck, [this] { return !m_queue.empty() || m_stopping; })) {
                lock.unlock();
                noticeOtherWriters();
                lock.lock();
            }
            continue;
        }
        if (m_gather && m_queue.size() < kGatherTarget && m_firstQueued - m_lastGroupEnd < kBusyGap) {
            const size_t before = m_queue.size();
            m_wake.wait_until(lock, m_firstQueued + kGatherWindow,
                              [this] { return m_queue.size() >= kGatherTarget || m_stopping; });
            m_gatherWaits.fetch_add(1, std::memory_order_relaxed);
            if (m_queue.size() == before) {
                m_gather = false;
                m_idleGatherWaits.fetch_add(1, std::memory_order_relaxed);
            }
        }
        std::deque<Job*> group;
        // Work whose request has been refused meanwhile (its deadline passed
        // while the disk stalled) is dropped rather than done late.
        std::vector<Job*> late;
        const auto now = Clock::now();
        while (!m_queue.empty() && group.size() < kMaxGroup) {
            Job* job = m_queue.front();
            m_queue.pop_front();
            if (job->deadline <= now) late.push_back(job);
            else group.push_back(job);
        }
        if (group.size() > 1) m_gather = true;
        lock.unlock();
        for (Job* job : late) finish(job);
        if (group.empty()) {
            lock.lock();
            continue;
        }
        commitGroup(group);
        m_finishing = true;
        for (Job* job : group) finish(job);
        m_finishing = false;
        for (auto& fn : m_afterGroup) {
            try {
                fn();
            } catch (const std::exception& e) {
                logWarning(std::string("database: the end of a group's completions failed: ") + e.what());
            }
        }
        m_afterGroup.clear();
        m_lastGroupEnd = std::chrono::steady_clock::now();
        if (m_logPages.load(std::memory_order_relaxed) >= kRestartPages) {
            const uint64_t passes = m_checkpointPasses.load(std::memory_order_relaxed);
            if (m_passesBeforeCatchUp && passes > *m_passesBeforeCatchUp) {
                m_passesBeforeCatchUp.reset();
                catchUpLog();
            } else if (!m_passesBeforeCatchUp) {
                m_passesBeforeCatchUp = passes;
                askForCheckpoint();
            }
        }
        lock.lock();
    }
}

void SqliteWriter::catchUpLog() {
    // Between groups no write is open, so a passive checkpoint here can copy
    // every frame that no reader still needs (readers are short, so nearly
    // always all of them; most were copied by the checkpointer already), and
    // the next group's BEGIN then starts the log again. PASSIVE waits for no
    // one: if the checkpointer is busy or a reader holds an old snapshot,
    // the next group tries again.
    int logPages = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(m_db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    if (rc == SQLITE_OK && copied == logPages) {
        m_logPages.store(0, std::memory_order_relaxed);
        m_copiedPages.store(0, std::memory_order_relaxed);
    }
}

void SqliteWriter::commitGroup(std::deque<Job*>& group) {
    noticeOtherWriters();
    const auto began = std::chrono::steady_clock::now();
    size_t first = 0; // the first job of the open transaction
    auto failSince = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) group[i]->ok = false;
    };
    auto begin = [&] { return m_db.prepare("BEGIN IMMEDIATE").run(); };
    // The open transaction's changes up to job `last` are gone: fail them and
    // open a new transaction for the rest. False when none can be opened, and
    // then the rest have failed too.
    auto restartAfter = [&](size_t last) {
        m_hooks.groupLost();
        failSince(first, last + 1);
        first = last + 1;
        if (begin()) return true;
        failSince(first, group.size());
        return false;
    };
    if (!begin()) {
        failSince(0, group.size());
        return;
    }
    for (size_t i = 0; i < group.size(); ++i) {
        Job& job = *group[i];
        job.ok = m_db.prepare("SAVEPOINT work").run() && job.work(m_db) && m_db.prepare("RELEASE work").run();
        m_hooks.changeEnded(job.ok);
        if (job.ok) continue;
        if (sqlite3_get_autocommit(m_db.handle())) {
            // Some failures (a full disk, an I/O error) roll back the whole
            // transaction: everything of this group so far is gone. Say so,
            // and carry on with the rest in a new one.
            if (!restartAfter(i)) return;
            continue;
        }
        if (!m_db.prepare("ROLLBACK TO work").run() || !m_db.prepare("RELEASE work").run()) {
            // The failed change cannot be taken back alone: take back the
            // group so far rather than commit part of a change.
            logWarning("database: a failed change could not be taken back alone (" + m_db.lastError() +
                       "); the changes before it in its group are taken back with it");
            if (!sqlite3_get_autocommit(m_db.handle()) && !m_db.prepare("ROLLBACK").run()) {
                logWarning("database: nor could its group be taken back: " + m_db.lastError());
            }
            if (!restartAfter(i)) return;
        }
    }
    if (!m_hooks.beforeCommit(m_db) || !m_db.prepare("COMMIT").run()) {
        logWarning("database: a group of " + std::to_string(group.size() - first) + " changes was not committed: " +
                   m_db.lastError());
        if (!sqlite3_get_autocommit(m_db.handle()) && !m_db.prepare("ROLLBACK").run()) {
            logWarning("database: nor could the group be rolled back: " + m_db.lastError());
        }
        m_hooks.groupLost();
        failSince(first, group.size());
        return;
    }
    m_groups.fetch_add(1, std::memory_order_release);
    metrics().writerGroupSize.observe(double(group.size()));
    metrics().commitSeconds.observeNanos(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - began).count());
}

} // namespace brastel::server
