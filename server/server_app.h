// A whole brastel-server in one object: settings, the store (SQLite or PostgreSQL), the
// scripts, the access log and the HTTP front. main() and the tests use it.
#pragma once

#include <memory>
#include <string>

#include "server/access_log.h"
#include "server/config.h"
#include "server/http_front.h"
#include "server/share_service.h"
#include "server/design_store.h"
#include "server/gallery/gallery_service.h"

namespace brastel::server {

class ServerApp {
public:
    // Opens the database and binds the socket. Null with a message on failure.
    static std::unique_ptr<ServerApp> create(const ServerConfig& config, std::string* error,
                                             ShareService::Clock clock = systemClock());
    static ShareService::Clock systemClock();

    int port() const { return m_front->port(); }
    int metricsPort() const { return m_front->metricsPort(); }
    bool run() { return m_front->run(); }
    void stop() { m_front->stop(); }
    bool running() const { return m_front->running(); }
    DesignStore& store() { return *m_store; }
    GalleryService& gallery() { return *m_gallery; }

private:
    ServerApp() = default;
    ServerConfig m_config;
    std::unique_ptr<DesignStore> m_store;
    AccessLog m_log;
    std::unique_ptr<ShareService> m_service;
    // Before the front, so it ends after it: the front's workers answer
    // from it until they have stopped.
    std::unique_ptr<GalleryService> m_gallery;
    std::unique_ptr<HttpFront> m_front;
};

} // namespace brastel::server
