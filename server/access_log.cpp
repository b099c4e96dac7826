#include "server/access_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

namespace brastel::server {

namespace {

// A thread writes its buffer out itself past this many bytes, so a burst
// between two passes of the writer costs bounded memory.
constexpr size_t kBufferLimit = 64 * 1024;

std::atomic<uint64_t> g_nextLogId{1};

// Outside text (the path, the identity) reaches the log only as printable
// ASCII and clipped, so a hostile request cannot forge or flood log lines.
// In JSON the quote and the backslash, which are printable, are escaped.
void appendPrintable(std::string* out, std::string_view text, size_t max, bool json) {
    for (size_t i = 0; i < text.size() && i < max; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char shown = c > 0x20 && c < 0x7f ? char(c) : '?';
        if (json && (shown == '"' || shown == '\\')) out->push_back('\\');
        out->push_back(shown);
    }
}

void appendNumber(std::string* out, int64_t value) {
    char digits[24];
    out->append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The time text changes once a second; each thread keeps its own.
const char* timeText() {
    thread_local std::time_t t_second = -1;
    thread_local char t_when[32];
    std::time_t now = std::time(nullptr);
    if (now != t_second) {
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::strftime(t_when, sizeof t_when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        t_second = now;
    }
    return t_when;
}

} // namespace

std::optional<AccessLogFormat> accessLogFormatNamed(std::string_view name) {
    if (name == "text") return AccessLogFormat::Text;
    if (name == "json") return AccessLogFormat::Json;
    return std::nullopt;
}

bool AccessLog::open(const std::string& target, AccessLogFormat format, std::string* error) {
    m_format = format;
    if (target == "off") return true;
    if (target == "-") {
        m_fd = STDERR_FILENO;
    } else {
        m_fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            *error = "cannot open the access log " + target + ": " + std::strerror(errno);
            return false;
        }
        m_own = true;
    }
    m_id = g_nextLogId.fetch_add(1);
    m_writer = std::thread([this] { writerLoop(); });
    return true;
}

AccessLog::~AccessLog() {
    if (m_writer.joinable()) {
        {
            std::lock_guard lock(m_wakeMutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_writer.join();
    }
    flush();
    if (m_own) ::close(m_fd);
}

void AccessLog::format(const AccessEntry& e, AccessLogFormat format, std::string* line) {
    const bool json = format == AccessLogFormat::Json;
    auto text = [&](const char* key, std::string_view value, size_t max) {
        if (json) {
            line->append(",\"").append(key).append("\":\"");
            appendPrintable(line, value, max, true);
            line->push_back('"');
        } else {
            line->push_back(' ');
            appendPrintable(line, value, max, false);
        }
    };
    auto number = [&](const char* key, int64_t value) {
        line->append(json ? ",\"" : " ").append(key).append(json ? "\":" : "=");
        appendNumber(line, value);
    };
    if (json) {
        line->append("{\"time\":\"").append(timeText()).push_back('"');
        text("client", e.peer, 64);
        if (!e.via.empty()) text("via", e.via, 64);
        text("method", e.method, 16);
        text("path", e.path, 128);
        number("status", e.status);
    } else {
        line->append(timeText());
        text("client", e.peer, 64);
        text("method", e.method, 16);
        text("path", e.path, 128);
        line->push_back(' ');
        appendNumber(line, e.status);
    }
    number("sub", e.errorSub);
    if (json) {
        text("dev", e.uuidPrefix, 8);
    } else {
        line->append(" dev=");
        if (e.uuidPrefix.empty()) line->push_back('-');
        appendPrintable(line, e.uuidPrefix, 8, false);
    }
    number("acct", e.accountId);
    number("bytes", int64_t(e.bytes));
    number("us", e.micros);
    if (json) {
        line->push_back('}');
    } else if (!e.via.empty()) {
        line->append(" via=");
        appendPrintable(line, e.via, 64, false);
    }
    line->push_back('\n');
}

AccessLog::Buffer& AccessLog::threadBuffer() {
    // One entry per thread: the threads that write to one log are that
    // server's own, so a thread meets a second log only in tests.
    thread_local uint64_t t_log = 0;
    thread_local Buffer* t_buffer = nullptr;
    if (t_log != m_id) {
        std::lock_guard lock(m_buffersMutex);
        m_buffers.push_back(std::make_unique<Buffer>());
        t_buffer = m_buffers.back().get();
        t_log = m_id;
    }
    return *t_buffer;
}

void AccessLog::write(const AccessEntry& entry) {
    if (m_fd < 0) return;
    Buffer& buffer = threadBuffer();
    std::string full;
    {
        std::lock_guard lock(buffer.mutex);
        format(entry, m_format, &buffer.lines);
        if (buffer.lines.size() < kBufferLimit) return;
        full.swap(buffer.lines);
    }
    writeOut(full);
}

void AccessLog::flush() {
    if (m_fd < 0) return;
    std::vector<Buffer*> buffers;
    {
        std::lock_guard lock(m_buffersMutex);
        for (auto& b : m_buffers) buffers.push_back(b.get());
    }
    std::string lines;
    for (Buffer* b : buffers) {
        {
            std::lock_guard lock(b->mutex);
            lines.swap(b->lines);
        }
        writeOut(lines);
        lines.clear();
    }
}

void AccessLog::writeOut(const std::string& lines) {
    std::lock_guard lock(m_outMutex);
    size_t done = 0;
    while (done < lines.size()) {
        ssize_t n = ::write(m_fd, lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A full disk or a closed stderr loses these lines, not the request.
        if (n <= 0) return;
        done += size_t(n);
    }
}

void AccessLog::writerLoop() {
    std::unique_lock lock(m_wakeMutex);
    while (!m_stop) {
        m_wake.wait_for(lock, kFlushInterval);
        lock.unlock();
        flush();
        lock.lock();
    }
}

} // namespace brastel::server
