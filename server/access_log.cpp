#include "server/access_log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>

namespace brastel::server {

namespace {

// Outside text (the path, the identity) reaches the log only as printable
// ASCII and clipped, so a hostile request cannot forge or flood log lines.
std::string printable(std::string_view text, size_t max) {
    std::string out;
    out.reserve(std::min(text.size(), max));
    for (size_t i = 0; i < text.size() && i < max; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out.push_back(c > 0x20 && c < 0x7f ? char(c) : '?');
    }
    return out;
}

} // namespace

bool AccessLog::open(const std::string& target, std::string* error) {
    if (target == "off") return true;
    if (target == "-") {
        m_file = stderr;
        return true;
    }
    m_file = std::fopen(target.c_str(), "a");
    if (!m_file) {
        *error = "cannot open the access log " + target + ": " + std::strerror(errno);
        return false;
    }
    m_own = true;
    return true;
}

AccessLog::~AccessLog() {
    if (m_own && m_file) std::fclose(m_file);
}

void AccessLog::write(const AccessEntry& e) {
    if (!m_file) return;
    // The time text changes once a second; each thread keeps its own.
    thread_local std::time_t t_second = -1;
    thread_local char t_when[32];
    std::time_t now = std::time(nullptr);
    if (now != t_second) {
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::strftime(t_when, sizeof t_when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        t_second = now;
    }
    std::string line;
    line.reserve(192);
    auto number = [&line](int64_t value) {
        char digits[24];
        line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    line.append(t_when).push_back(' ');
    line.append(printable(e.peer, 64)).push_back(' ');
    line.append(printable(e.method, 16)).push_back(' ');
    line.append(printable(e.path, 128)).push_back(' ');
    number(e.status);
    line.append(" sub=");
    number(e.errorSub);
    line.append(" dev=").append(e.uuidPrefix.empty() ? std::string("-") : printable(e.uuidPrefix, 8));
    line.append(" acct=");
    number(e.accountId);
    line.append(" bytes=");
    number(int64_t(e.bytes));
    line.append(" us=");
    number(e.micros);
    line.push_back('\n');

    std::lock_guard lock(m_mutex);
    std::fwrite(line.data(), 1, line.size(), m_file);
    // A file is flushed at most once a second (and when closed): a flush per
    // line would cost a system call per request.
    if (!m_own || now != m_flushedAt) {
        std::fflush(m_file);
        m_flushedAt = now;
    }
}

} // namespace brastel::server
