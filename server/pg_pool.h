// A fixed number of PostgreSQL connections shared by the worker threads: a
// request borrows one for its statement or transaction and gives it back.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/pg_connection.h"

namespace brastel::server {

class PgPool {
public:
    // Opens `size` connections; null with a message when the first fails.
    static std::unique_ptr<PgPool> open(const std::string& conninfo, int size, std::string* error);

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

    // Waits for a free connection; an empty lease when it cannot reconnect.
    Lease borrow();
    int size() const { return int(m_all.size()); }

private:
    void giveBack(PgConnection* conn);
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<PgConnection>> m_all;
    std::vector<PgConnection*> m_free;
};

} // namespace brastel::server
