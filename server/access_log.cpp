#include "server/access_log.h"

#include <algorithm>
#include <cerrno>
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
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string peer = printable(e.peer, 64), method = printable(e.method, 16), path = printable(e.path, 128),
                device = e.uuidPrefix.empty() ? std::string("-") : printable(e.uuidPrefix, 8);
    std::lock_guard lock(m_mutex);
    std::fprintf(m_file, "%s %s %s %s %d sub=%d dev=%s acct=%lld bytes=%zu us=%lld\n", when, peer.c_str(),
                 method.c_str(), path.c_str(), e.status, int(e.errorSub), device.c_str(),
                 static_cast<long long>(e.accountId), e.bytes, static_cast<long long>(e.micros));
    // A file is flushed at most once a second (and when closed): a flush per
    // line would cost a system call per request.
    if (!m_own || now != m_flushedAt) {
        std::fflush(m_file);
        m_flushedAt = now;
    }
}

} // namespace brastel::server
