/*
 * Hands out idle connections to one thread each: m_all owns them, m_free lists the idle ones, and
 * a lease's destructor puts its connection back and wakes one waiter.
 */
#include "server/pg_pool.h"

namespace brastel::server {

std::unique_ptr<PgPool> PgPool::open(const std::string& conninfo, int size, std::string* error) {
    auto pool = std::make_unique<PgPool>();
    for (int i = 0; i < size; ++i) {
        auto conn = PgConnection::connect(conninfo, error);
        if (!conn) return nullptr;
        pool->m_free.push_back(conn.get());
        pool->m_all.push_back(std::move(conn));
    }
    return pool;
}

PgPool::Lease PgPool::borrow() {
    PgConnection* conn = nullptr;
    {
        std::unique_lock lock(m_mutex);
        m_freed.wait(lock, [&] { return !m_free.empty(); });
        conn = m_free.back();
        m_free.pop_back();
    }
    // Made before the health check, so that a failed reconnect still returns the connection to the
    // pool. The check can block and so runs outside the lock.
    Lease lease(this, conn);
    if (!conn->healthy()) return Lease(this, nullptr);
    return lease;
}

void PgPool::giveBack(PgConnection* conn) {
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(conn);
    }
    m_freed.notify_one();
}

} // namespace brastel::server
