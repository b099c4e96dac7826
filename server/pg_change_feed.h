// Tells one server of the changes the other servers on the same PostgreSQL
// database commit: every write transaction notifies a channel with its
// store's token, and a thread of this store listens on a connection of its
// own and counts the notifications that carry another token, at most once
// per PgTimeouts::changesWithinMs. A lost connection counts as a change
// (what happened meanwhile is unknown).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "server/pg_connection.h"

namespace brastel::server {

inline constexpr const char* kPgChangeChannel = "brastel_changes";

class PgChangeFeed {
public:
    PgChangeFeed(std::string conninfo, std::string token, const PgTimeouts& timeouts = {});
    ~PgChangeFeed();
    PgChangeFeed(const PgChangeFeed&) = delete;
    PgChangeFeed& operator=(const PgChangeFeed&) = delete;

    uint64_t changesFromElsewhere() const { return m_elsewhere.load(std::memory_order_acquire); }
    // True once the first LISTEN is in place, so no change committed after it is missed.
    bool waitListening(int timeoutMs) const;

private:
    void loop();
    const std::string m_conninfo;
    const std::string m_token;
    const PgTimeouts m_timeouts;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_listening{false};
    std::atomic<uint64_t> m_elsewhere{0};
    std::thread m_thread;
};

} // namespace brastel::server
