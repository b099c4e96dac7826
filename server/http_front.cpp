#include "server/http_front.h"

#include <sched.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <cstdio>
#include <optional>

#include "server/http_connection.h"
#include "server/listen_socket.h"
#include "server/metrics.h"
#include "server/metrics_listener.h"

namespace brastel::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One I/O thread's event loop. A connection stays on the loop it was given,
// so its handlers never run concurrently and need no locks.
struct HttpFront::Loop {
    asio::io_context context{1};
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning{
        asio::make_work_guard(context)};
};

struct HttpFront::Listener {
    explicit Listener(asio::io_context& context) : acceptor(context), retry(context) {}
    tcp::acceptor acceptor;
    asio::steady_timer retry; // after running out of file descriptors
};

int HttpFront::ioThreadsFor(const ServerConfig& config) {
    if (config.ioThreads > 0) return config.ioThreads;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

HttpFront::HttpFront(const ServerConfig& config, ShareService& service, AccessLog& log)
    : m_config(config), m_workers(std::make_unique<asio::thread_pool>(size_t(config.threads))),
      m_shared(std::make_unique<FrontShared>(config, service, log, *m_workers)) {
    int loops = ioThreadsFor(config);
    for (int i = 0; i < loops; ++i) m_loops.push_back(std::make_unique<Loop>());
    m_listener = std::make_unique<Listener>(m_loops.front()->context);
}

HttpFront::~HttpFront() {
    stop();
    // Whatever run() left (or all of it, when run() never ran) is finished
    // here: the loops end once their connections are gone.
    m_workers->join();
}

bool HttpFront::bind(std::string* error) {
    m_port = listenOn(m_listener->acceptor, m_config.listenHost, m_config.listenPort, "listen", error);
    if (m_port < 0) return false;
    if (m_config.metricsPort >= 0) {
        m_metrics = std::make_unique<MetricsListener>(m_loops.front()->context);
        if (!m_metrics->bind(m_config.metricsHost, m_config.metricsPort, error)) {
            boost::system::error_code ignored;
            m_listener->acceptor.close(ignored);
            m_port = -1;
            return false;
        }
    }
    accept();
    return true;
}

int HttpFront::metricsPort() const { return m_metrics ? m_metrics->port() : -1; }

void HttpFront::accept() {
    asio::io_context& target = m_loops[m_nextLoop]->context;
    m_nextLoop = (m_nextLoop + 1) % m_loops.size();
    m_listener->acceptor.async_accept(target, [this](boost::system::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || m_stopped.load()) return;
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
            ec == asio::error::no_memory) {
            // Out of descriptors: accepting again at once would spin. The
            // waiting clients stay in the listen queue meanwhile.
            m_listener->retry.expires_after(std::chrono::milliseconds(50));
            m_listener->retry.async_wait([this](boost::system::error_code waited) {
                if (!waited) accept();
            });
            return;
        }
        if (!ec) {
            if (m_shared->open.load(std::memory_order_relaxed) >= m_config.maxConnections) {
                metrics().refusals[size_t(LimitHit::Connections)].add();
                HttpConnection::refuseBusy(std::move(socket));
            } else {
                std::make_shared<HttpConnection>(std::move(socket), *m_shared)->start();
            }
        }
        accept();
    });
}

bool HttpFront::run() {
    if (m_port < 0 || m_stopped.load()) return false;
    m_running = true;
    const bool readsHeld = m_shared->service.mayHoldReads();
    auto serve = [this, readsHeld](asio::io_context& context) {
        // A loop serves many connections: the store never makes it wait on
        // the disk (a read that would is handed to the workers).
        ThreadMustNotWait::mark();
        for (;;) {
            try {
                if (!readsHeld) {
                    context.run();
                    return;
                }
                // Whatever is ready first; before the loop waits for more,
                // the read a listing held on this thread is ended, so that
                // it never keeps an old state of the database while the
                // thread sleeps (listings run here, see HttpConnection).
                for (;;) {
                    if (context.poll() > 0) continue;
                    m_shared->service.endHeldRead();
                    if (context.run_one() == 0) return;
                }
            } catch (const std::exception& e) {
                // One connection's fault (say, memory ran out) ends that
                // connection, not the server.
                std::fprintf(stderr, "brastel-server: connection failed: %s\n", e.what());
            }
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < m_loops.size(); ++i) threads.emplace_back(serve, std::ref(m_loops[i]->context));
    serve(m_loops.front()->context);
    for (std::thread& t : threads) t.join();
    m_running = false;
    return true;
}

void HttpFront::setGallery(GalleryService* gallery) { m_shared->gallery = gallery; }

void HttpFront::stop() {
    if (m_stopped.exchange(true)) return;
    m_shared->stopping = true;
    asio::post(m_loops.front()->context, [this] {
        boost::system::error_code ignored;
        m_listener->acceptor.close(ignored);
        m_listener->retry.cancel();
    });
    if (m_metrics) m_metrics->stop();
    std::vector<std::shared_ptr<HttpConnection>> open;
    {
        std::lock_guard lock(m_shared->registryMutex);
        for (auto& [key, weak] : m_shared->registry) {
            if (auto connection = weak.lock()) open.push_back(std::move(connection));
        }
    }
    for (auto& connection : open) connection->stop();
    open.clear();
    // Each loop now ends when its last connection has.
    for (auto& loop : m_loops) loop->keepRunning.reset();
}

} // namespace brastel::server
