// The HTTP side of brastel-server: the six scripts under the base path and
// GET /healthz on cpp-httplib, a bounded worker pool, time-outs, the body
// size limit and one access-log line per request.
#pragma once

#include <memory>
#include <string>

#include "server/access_log.h"
#include "server/config.h"
#include "server/share_service.h"

namespace httplib {
class Server;
}

namespace brastel::server {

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
    // Serves until stop(); returns false when serving failed.
    bool run();
    // Closes the listening socket; open keep-alive connections end within
    // their time-out. Safe from any thread, not from a signal handler.
    void stop();
    bool running() const;

private:
    void install();

    const ServerConfig& m_config;
    ShareService& m_service;
    AccessLog& m_log;
    std::unique_ptr<httplib::Server> m_http;
    int m_port = -1;
    int m_socket = -1; // the listening socket, for its backlog
};

} // namespace brastel::server
