// The HTTP side of brastel-server: the six scripts under the base path and
// GET /healthz on Boost.Beast over Asio. A few I/O threads, each with its own
// event loop, carry every connection; the scripts run on a separate pool of
// worker threads, so a slow query never holds up another connection's reads.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/access_log.h"
#include "server/config.h"
#include "server/share_service.h"

namespace boost::asio {
class io_context;
class thread_pool;
} // namespace boost::asio

namespace brastel::server {

struct FrontShared;
class MetricsListener;
class GalleryService;

class HttpFront {
public:
    HttpFront(const ServerConfig& config, ShareService& service, AccessLog& log);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds the listening socket; with port 0 the system picks one, and
    // port() tells which. False with a message when the address is taken.
    bool bind(std::string* error);
    int port() const { return m_port; }
    // The metrics listener's port; -1 when there is none.
    int metricsPort() const;
    // Serves until stop() and every open connection has ended; returns
    // false when serving failed.
    bool run();
    // Stops accepting, closes idle connections and lets the others finish
    // the request they are on. Safe from any thread, not from a signal
    // handler.
    void stop();
    bool running() const { return m_running.load(); }

    // Serves the gallery's pages and pictures too (before run()).
    void setGallery(GalleryService* gallery);

    // I/O threads in use: the setting, or one per core this process may use.
    static int ioThreadsFor(const ServerConfig& config);

private:
    struct Loop;
    void accept();

    // Declared in this order so that they end in the reverse one: the
    // listener before the loops it uses, the loops (and any connection a
    // loop still holds) before what every connection shares.
    const ServerConfig& m_config;
    std::unique_ptr<boost::asio::thread_pool> m_workers;
    std::unique_ptr<FrontShared> m_shared;
    std::vector<std::unique_ptr<Loop>> m_loops;
    struct Listener;
    std::unique_ptr<Listener> m_listener;
    std::unique_ptr<MetricsListener> m_metrics;
    size_t m_nextLoop = 0;
    int m_port = -1;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopped{false};
};

} // namespace brastel::server
