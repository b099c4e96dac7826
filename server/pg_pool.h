// A fixed number of PostgreSQL connections shared by the worker threads: a
// request borrows one for its statement or transaction and gives it back.
// A borrower waits a bounded time for one (then it is refused, and the
// request answered "database unavailable"), and never reconnects itself: a
// connection that failed or was given up goes to the pool's own thread,
// which connects it again in the background, so that a stalled or lost
// database costs each request at most the pool's wait and one statement's
// time-out. Connections go to borrowers in the order they asked: a
// connection given back goes straight to the longest waiter, so that under
// overload a newcomer never takes it from one that is about to be refused.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/pg_connection.h"

namespace brastel::server {

class PgPool {
public:
    // Opens `size` connections; null with a message when one fails.
    static std::unique_ptr<PgPool> open(const std::string& conninfo, int size, std::string* error,
                                        const PgTimeouts& timeouts = {});
    ~PgPool();

    class Lease {
    public:
        Lease(PgPool* pool, PgConnection* conn) : m_pool(pool), m_conn(conn) {}
        Lease(Lease&& other) noexcept : m_pool(other.m_pool), m_conn(other.m_conn) { other.m_conn = nullptr; }
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (m_conn) m_pool->giveBack(m_conn);
        }
        PgConnection* operator->() { return m_conn; }
        PgConnection& operator*() { return *m_conn; }
        explicit operator bool() const { return m_conn != nullptr; }

    private:
        PgPool* m_pool;
        PgConnection* m_conn;
    };

    // A usable connection, waiting up to the pool's wait for one to be
    // free; an empty lease when none was.
    Lease borrow();
    int size() const { return int(m_all.size()); }
    // How many borrowers wait for a connection now.
    int waiting();

private:
    explicit PgPool(const PgTimeouts& timeouts) : m_timeouts(timeouts) {}
    // A borrower waiting for a connection; `given` is set under the mutex
    // by whoever hands one over.
    struct Waiter {
        std::condition_variable handed;
        PgConnection* given = nullptr;
    };
    void giveBack(PgConnection* conn);
    // With the mutex held: hands a usable connection to the longest waiter,
    // or keeps it free when nobody waits.
    void handOverLocked(PgConnection* conn);
    // The pool's thread: connects the broken connections again, one at a
    // time, pausing between failed attempts.
    void reconnectLoop();

    const PgTimeouts m_timeouts;
    std::mutex m_mutex;
    std::condition_variable m_brokenAdded;
    std::deque<Waiter*> m_waiters;
    std::vector<std::unique_ptr<PgConnection>> m_all;
    std::vector<PgConnection*> m_free, m_broken;
    bool m_stop = false;
    std::thread m_reconnector;
};

} // namespace brastel::server
