#include "server/pg_change_feed.h"

#include <poll.h>

#include <algorithm>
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
        // Changes from elsewhere are told at most once per bound: the first
        // after a quiet spell at once, those that follow it together at the
        // end of the bound. Each telling makes this server read its pages
        // again, so a burst of changes elsewhere costs one reading per page
        // and bound, not one per change.
        const auto bound = std::chrono::milliseconds(m_timeouts.changesWithinMs);
        auto told = std::chrono::steady_clock::time_point{};
        bool pending = false;
        while (!m_stop) {
            // Short polls, so that stopping never waits long.
            auto wait = std::chrono::milliseconds(50);
            if (pending) {
                wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      told + bound - std::chrono::steady_clock::now()),
                                  std::chrono::milliseconds(0), wait);
            }
            pollfd fd{PQsocket(raw), POLLIN, 0};
            int ready = ::poll(&fd, 1, int(wait.count()));
            if (ready < 0) continue;
            if (ready > 0 && !PQconsumeInput(raw)) break;
            while (PGnotify* note = PQnotifies(raw)) {
                if (m_token != note->extra) pending = true;
                PQfreemem(note);
            }
            const auto now = std::chrono::steady_clock::now();
            if (pending && now - told >= bound) {
                m_elsewhere.fetch_add(1, std::memory_order_release);
                told = now;
                pending = false;
            }
            if (PQstatus(raw) != CONNECTION_OK) break;
        }
        if (pending) m_elsewhere.fetch_add(1, std::memory_order_release);
    }
}

} // namespace brastel::server
