// A small HTTP server for tests that answers each request the way the test
// scripts it, including the ways a good server never answers: a body cut off
// mid-answer, no answer at all, a body of many megabytes. It listens on
// 127.0.0.1, port 0, and stops itself; every loop is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brastel::testing {

class ScriptedServer {
public:
    enum class Kind { Answer, CloseMidAnswer, Silent, Huge };
    struct Reply {
        Kind kind = Kind::Answer;
        int status = 200;
        std::string body;
        size_t hugeBytes = 0; // Huge: the length announced and streamed
        int delayMs = 0;      // a slow server: the reply starts this much later (at most kSilentFor)
    };

    ScriptedServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/brastel/"; }
    // The reply to every following request.
    void reply(Reply r) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = std::move(r);
    }
    // The bodies of the requests received so far.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    static constexpr int kPollMs = 20;
    static constexpr auto kSilentFor = std::chrono::seconds(30); // longer than any client waits

    bool waitReadable(int fd) const {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, kPollMs) > 0;
    }
    void serve() {
        while (!m_stop) {
            if (!waitReadable(m_listen)) continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            handle(fd);
            ::close(fd);
        }
    }
    void handle(int fd) {
        // Read the head and a Content-Length body, for at most a few seconds.
        std::string in;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        size_t need = std::string::npos;
        while (!m_stop && std::chrono::steady_clock::now() < until) {
            if (!waitReadable(fd)) continue;
            char buf[65536];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, size_t(n));
            const size_t head = in.find("\r\n\r\n");
            if (head == std::string::npos) continue;
            if (need == std::string::npos) {
                const size_t cl = in.find("Content-Length: ");
                need = head + 4 + (cl == std::string::npos ? 0 : std::stoul(in.substr(cl + 16)));
            }
            if (in.size() >= need) break;
        }
        Reply r;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const size_t head = in.find("\r\n\r\n");
            m_requests.push_back(head == std::string::npos ? "" : in.substr(head + 4));
            r = m_reply;
        }
        auto sendAll = [fd](const std::string& s) {
            size_t off = 0;
            while (off < s.size()) {
                const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
                if (n <= 0) return false;
                off += size_t(n);
            }
            return true;
        };
        const auto replyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.delayMs);
        while (!m_stop && std::chrono::steady_clock::now() < replyAt && r.delayMs > 0 &&
               std::chrono::milliseconds(r.delayMs) < kSilentFor)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        const std::string status = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
        switch (r.kind) {
        case Kind::Answer:
            sendAll(status + "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n" + r.body);
            break;
        case Kind::CloseMidAnswer:
            // Announces the whole body, sends half of it and hangs up.
            sendAll(status + "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n" +
                    r.body.substr(0, r.body.size() / 2));
            break;
        case Kind::Silent: {
            const auto end = std::chrono::steady_clock::now() + kSilentFor;
            while (!m_stop && std::chrono::steady_clock::now() < end) {
                char buf[256];
                if (waitReadable(fd) && ::recv(fd, buf, sizeof buf, 0) <= 0) break; // the client gave up
            }
            break;
        }
        case Kind::Huge: {
            if (!sendAll(status + "Content-Length: " + std::to_string(r.hugeBytes) + "\r\n\r\n")) break;
            const std::string chunk(1 << 16, ' ');
            for (size_t sent = 0; sent < r.hugeBytes && !m_stop; sent += chunk.size())
                if (!sendAll(chunk)) break; // the client stopped reading
            break;
        }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Reply m_reply;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace brastel::testing
