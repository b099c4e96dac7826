#include "server/pg_pool.h"

#include <chrono>

#include "platform/log.h"
#include "server/metrics.h"

namespace brastel::server {

namespace {

// Between two failed attempts to connect again: the database is away, and
// trying without a pause would only load it as it comes back.
constexpr auto kRetryPause = std::chrono::milliseconds(200);

} // namespace

std::unique_ptr<PgPool> PgPool::open(const std::string& conninfo, int size, std::string* error,
                                     const PgTimeouts& timeouts) {
    std::unique_ptr<PgPool> pool(new PgPool(timeouts));
    for (int i = 0; i < size; ++i) {
        auto conn = PgConnection::connect(conninfo, error, timeouts);
        if (!conn) return nullptr;
        pool->m_free.push_back(conn.get());
        pool->m_all.push_back(std::move(conn));
    }
    pool->m_reconnector = std::thread([p = pool.get()] { p->reconnectLoop(); });
    return pool;
}

PgPool::~PgPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_brokenAdded.notify_all();
    if (m_reconnector.joinable()) m_reconnector.join();
}

PgPool::Lease PgPool::borrow() {
    const auto asked = std::chrono::steady_clock::now();
    const auto deadline = asked + std::chrono::milliseconds(m_timeouts.poolWaitMs);
    auto waitedNanos = [&asked] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - asked).count();
    };
    std::unique_lock lock(m_mutex);
    // A free connection is taken only when nobody waits before this
    // borrower; otherwise it is the first waiter's.
    while (m_waiters.empty() && !m_free.empty()) {
        PgConnection* conn = m_free.back();
        m_free.pop_back();
        if (conn->usable()) return Lease(this, conn);
        // The server closed it since: the pool's thread connects it again.
        m_broken.push_back(conn);
        m_brokenAdded.notify_one();
    }
    Waiter me;
    m_waiters.push_back(&me);
    const bool handed = me.handed.wait_until(lock, deadline, [&me] { return me.given != nullptr; });
    if (!handed) {
        // Given up: out of the queue, so that nobody hands it a connection.
        std::erase(m_waiters, &me);
        metrics().poolWaits.add();
        metrics().poolTimeouts.add();
        metrics().poolWaitSeconds.observeNanos(waitedNanos());
        return Lease(this, nullptr);
    }
    metrics().poolWaits.add();
    metrics().poolWaitSeconds.observeNanos(waitedNanos());
    return Lease(this, me.given);
}

int PgPool::waiting() {
    std::lock_guard lock(m_mutex);
    return int(m_waiters.size());
}

void PgPool::handOverLocked(PgConnection* conn) {
    if (m_waiters.empty()) {
        m_free.push_back(conn);
        return;
    }
    Waiter* first = m_waiters.front();
    m_waiters.pop_front();
    first->given = conn;
    first->handed.notify_one();
}

void PgPool::giveBack(PgConnection* conn) {
    const bool usable = conn->usable();
    std::lock_guard lock(m_mutex);
    if (usable) {
        handOverLocked(conn);
    } else {
        m_broken.push_back(conn);
        m_brokenAdded.notify_one();
    }
}

void PgPool::reconnectLoop() {
    bool warned = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_brokenAdded.wait(lock, [&] { return m_stop || !m_broken.empty(); });
        if (m_stop) return;
        PgConnection* conn = m_broken.back();
        m_broken.pop_back();
        lock.unlock();
        const bool ok = conn->healthy();
        if (!ok && !warned) logWarning("database: a pooled connection is lost; connecting again: " + conn->lastError());
        warned = !ok;
        lock.lock();
        if (ok) {
            handOverLocked(conn);
        } else {
            m_broken.push_back(conn);
            m_brokenAdded.wait_for(lock, kRetryPause, [&] { return m_stop; });
        }
    }
}

} // namespace brastel::server
