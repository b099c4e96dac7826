// One line per request: time (UTC), peer, method, path, HTTP status, the
// answer's error code, the first 8 characters of the identity, the account,
// answer size and handling time. Never the check key or the full identity.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace brastel::server {

struct AccessEntry {
    std::string_view peer;
    std::string_view method;
    std::string_view path;
    int status = 0;
    int32_t errorSub = 0;
    std::string_view uuidPrefix;
    int64_t accountId = 0;
    size_t bytes = 0;
    int64_t micros = 0;
};

class AccessLog {
public:
    // "-" writes to stderr, "off" writes nothing, anything else is a file
    // opened for appending.
    bool open(const std::string& target, std::string* error);
    ~AccessLog();

    void write(const AccessEntry& entry);

private:
    std::mutex m_mutex;
    FILE* m_file = nullptr;
    bool m_own = false;
    int64_t m_flushedAt = 0; // unix second of the last flush of a file log
};

} // namespace brastel::server
