#include "server/pg_change_feed.h"

#include <poll.h>

#include <chrono>

#include "platform/log.h"
#include "server/pg_connection.h"

namespace brastel::server {

PgChangeFeed::PgChangeFeed(std::string conninfo, std::string token, const PgTimeouts& timeouts)
    : m_conninfo(std::move(conninfo)), m_token(std::move(token)), m_timeouts(timeouts), m_thread([this] { loop(); }) {}

PgChangeFeed::~PgChangeFeed() {
    m_stop = true;
    m_thread.join();
}

bool PgChangeFeed::waitListening(int timeoutMs) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_listening.load()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void PgChangeFeed::loop() {
    bool warned = false;
    while (!m_stop) {
        std::string error;
        auto conn = PgConnection::connect(m_conninfo, &error, m_timeouts);
        if (!conn || !conn->command((std::string("LISTEN ") + kPgChangeChannel).c_str(), &error)) {
            if (!warned) logWarning("database: cannot listen for other servers' changes: " + error);
            warned = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        warned = false;
        // Whatever happened while not listening is unknown.
        if (m_listening.exchange(true)) m_elsewhere.fetch_add(1, std::memory_order_release);
        PGconn* raw = conn->raw();
        while (!m_stop) {
            // Short polls, so that stopping never waits long.
            pollfd fd{PQsocket(raw), POLLIN, 0};
            int ready = ::poll(&fd, 1, 50);
            if (ready < 0) continue;
            if (ready > 0 && !PQconsumeInput(raw)) break;
            bool foreign = false;
            while (PGnotify* note = PQnotifies(raw)) {
                if (m_token != note->extra) foreign = true;
                PQfreemem(note);
            }
            if (foreign) m_elsewhere.fetch_add(1, std::memory_order_release);
            if (PQstatus(raw) != CONNECTION_OK) break;
        }
    }
}

} // namespace brastel::server
