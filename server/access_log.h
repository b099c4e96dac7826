// One line per request: time (UTC), client address, method, path, HTTP
// status, the answer's error code, the first 8 characters of the identity,
// the account, answer size and handling time. Never the check key or the
// full identity. As text (space-separated) or as one JSON object a line.
//
// Writing a line takes no lock shared between threads: each thread appends
// to a buffer of its own, and one thread writes every buffer out at least
// every kFlushInterval, so no line (and never part of one) waits longer than
// that to reach the file, whatever the traffic.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace brastel::server {

struct AccessEntry {
    // The client's address: the peer, or the address a trusted proxy named.
    std::string_view peer;
    // The socket's peer when it is not the client (a trusted proxy).
    std::string_view via;
    std::string_view method;
    std::string_view path;
    int status = 0;
    int32_t errorSub = 0;
    std::string_view uuidPrefix;
    int64_t accountId = 0;
    size_t bytes = 0;
    int64_t micros = 0;
};

enum class AccessLogFormat { Text, Json };
std::optional<AccessLogFormat> accessLogFormatNamed(std::string_view name);

class AccessLog {
public:
    static constexpr auto kFlushInterval = std::chrono::milliseconds(250);

    AccessLog() = default;
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;
    // Writes out what is left.
    ~AccessLog();

    // "-" writes to stderr, "off" writes nothing, anything else is a file
    // opened for appending.
    bool open(const std::string& target, AccessLogFormat format, std::string* error);

    void write(const AccessEntry& entry);
    // Writes every line made so far, on this thread.
    void flush();

    // The line `entry` becomes, with its newline.
    static void format(const AccessEntry& entry, AccessLogFormat format, std::string* out);

private:
    struct Buffer {
        std::mutex mutex; // taken by its own thread and by the writer only
        std::string lines;
    };
    Buffer& threadBuffer();
    void writeOut(const std::string& lines);
    void writerLoop();

    int m_fd = -1;
    bool m_own = false;
    AccessLogFormat m_format = AccessLogFormat::Text;
    // Tells this log's buffers from those of a log that lived before it at
    // the same address, which a thread may still remember.
    uint64_t m_id = 0;
    std::mutex m_buffersMutex;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    std::mutex m_outMutex; // one write(2) of whole lines at a time
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_writer;
};

} // namespace brastel::server
