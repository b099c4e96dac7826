#include "server/http_front.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace brastel::server {

namespace {

// A fixed set of workers and a bounded queue of accepted connections. When
// the queue is full the accepting thread waits, so a flood backs up into the
// kernel's listen queue instead of into memory.
class BoundedPool final : public httplib::TaskQueue {
public:
    BoundedPool(size_t threads, size_t queueLimit) : m_limit(queueLimit) {
        for (size_t i = 0; i < threads; ++i) m_workers.emplace_back([this] { work(); });
    }
    ~BoundedPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(m_mutex);
        m_roomLeft.wait(lock, [this] { return m_queue.size() < m_limit || m_stopping; });
        m_queue.push_back(std::move(fn));
        m_hasWork.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping && m_workers.empty()) return;
            m_stopping = true;
        }
        m_hasWork.notify_all();
        m_roomLeft.notify_all();
        for (std::thread& t : m_workers) t.join();
        m_workers.clear();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(m_mutex);
                m_hasWork.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
                // Queued connections are still served when stopping: each owns
                // a socket that only its task closes.
                if (m_queue.empty()) return;
                fn = std::move(m_queue.front());
                m_queue.pop_front();
                m_roomLeft.notify_one();
            }
            fn();
        }
    }

    const size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_hasWork, m_roomLeft;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
};

// What the script handler learnt about the request, for the access-log line
// that cpp-httplib's logger writes on the same thread right after it.
struct ThreadNote {
    std::chrono::steady_clock::time_point start;
    RequestNote request;
    bool set = false;
};
thread_local ThreadNote t_note;

constexpr const char* kJson = "application/json";

} // namespace

HttpFront::HttpFront(const ServerConfig& config, ShareService& service, AccessLog& log)
    : m_config(config), m_service(service), m_log(log), m_http(std::make_unique<httplib::Server>()) {
    install();
}

HttpFront::~HttpFront() { stop(); }

void HttpFront::install() {
    httplib::Server& http = *m_http;
    size_t threads = size_t(m_config.threads), queueLimit = size_t(m_config.queueLimit);
    http.new_task_queue = [threads, queueLimit] { return new BoundedPool(threads, queueLimit); };
    // Without TCP_NODELAY keep-alive answers wait for the peer's delayed ACK.
    http.set_tcp_nodelay(true);
    http.set_keep_alive_timeout(m_config.keepAliveTimeout);
    http.set_keep_alive_max_count(size_t(m_config.keepAliveMax));
    http.set_read_timeout(m_config.readTimeout, 0);
    http.set_write_timeout(m_config.writeTimeout, 0);
    http.set_payload_max_length(size_t(m_config.maxBody));
    // cpp-httplib listens with a backlog of 5: a burst of new connections
    // overflows it and each dropped SYN costs the client a one-second
    // retransmit. Remember the socket here, and listen again with a deep
    // backlog once it is bound (see bind()).
    http.set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m_socket = sock;
    });

    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_note = ThreadNote{std::chrono::steady_clock::now(), {}, false};
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // One route for the six scripts, dispatched by name: cpp-httplib tries
    // routes as regular expressions one after another. The body is read
    // through a content reader because cpp-httplib caps bodies it reads
    // itself as forms at 8 KiB, below a 60-jewel upload; our own limit
    // (set_payload_max_length) still applies.
    std::string pattern;
    for (char c : m_config.basePath) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) pattern.push_back('\\');
        pattern.push_back(c);
    }
    pattern += "([A-Za-z_]+\\.php)";
    http.Post(pattern, [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
        std::string body;
        reader([&body](const char* data, size_t size) {
            body.append(data, size);
            return true;
        });
        std::string script = req.matches[1];
        t_note.set = true;
        // Moved, not copied: a listing answer is some 30 KB.
        res.body = m_service.handle(script, body, &t_note.request);
        res.set_header("Content-Type", kJson);
        if (t_note.request.error == ServerError::UnknownScript) res.status = 404;
    });
    http.Get("/healthz", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok\n", "text/plain"); });

    // Refusals made by cpp-httplib itself (a body above the limit, an unknown
    // path) still answer in the protocol's form, so the app reads an error
    // rather than a body it cannot parse.
    http.set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) {
        ServerError error = res.status == 413 ? ServerError::BodyTooLarge : ServerError::UnknownScript;
        t_note.set = true;
        t_note.request.error = error;
        res.set_content(m_service.refusal(error), kJson);
        return httplib::Server::HandlerResponse::Handled;
    }));

    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        AccessEntry entry;
        entry.peer = req.remote_addr;
        entry.method = req.method;
        entry.path = req.path;
        entry.status = res.status;
        entry.bytes = res.body.size();
        if (t_note.set) {
            entry.errorSub = int32_t(t_note.request.error);
            entry.uuidPrefix = t_note.request.uuidPrefix;
            entry.accountId = t_note.request.accountId;
        }
        if (t_note.start.time_since_epoch().count() != 0) {
            entry.micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                                 t_note.start)
                               .count();
        }
        m_log.write(entry);
        t_note = ThreadNote{};
    });
}

bool HttpFront::bind(std::string* error) {
    if (m_config.listenPort == 0) {
        m_port = m_http->bind_to_any_port(m_config.listenHost);
    } else {
        m_port = m_http->bind_to_port(m_config.listenHost, m_config.listenPort) ? m_config.listenPort : -1;
    }
    if (m_port >= 0 && m_socket >= 0) ::listen(m_socket, SOMAXCONN);
    if (m_port < 0) {
        *error = "cannot listen on " + m_config.listenHost + ":" + std::to_string(m_config.listenPort) +
                 " (address in use or not available)";
        return false;
    }
    return true;
}

bool HttpFront::run() { return m_http->listen_after_bind(); }

void HttpFront::stop() {
    if (m_http) m_http->stop();
}

bool HttpFront::running() const { return m_http->is_running(); }

} // namespace brastel::server
