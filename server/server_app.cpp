/*
 * Builds a server from its settings, in an order where each part gets what it depends on: store,
 * access log, share service, HTTP front, then the gallery. The first of the store, log or bind
 * steps to fail ends the build with null, and the parts made so far are destroyed with the
 * half-built app.
 */
#include "server/server_app.h"

#include <algorithm>
#include <ctime>

#include "server/store_factory.h"

namespace brastel::server {

ShareService::Clock ServerApp::systemClock() {
    return [] { return int64_t(std::time(nullptr)); };
}

std::unique_ptr<ServerApp> ServerApp::create(const ServerConfig& config, std::string* error,
                                             ShareService::Clock clock) {
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<ServerApp> app(new ServerApp());
    app->m_config = config;
    StoreLimits limits;
    limits.uploadIntervalSeconds = config.uploadInterval;
    limits.reportsToHide = config.reportThreshold;
    limits.reportAddresses = config.reportAddresses;
    limits.perAddress = {config.registrationsPerHour, config.uploadsPerMinute, config.likesPerMinute,
                         config.reportsPerMinute};
    app->m_store = openStore(config.db, limits, config.dbPool, error, config.dbTimeouts);
    if (!app->m_store) return nullptr;
    if (!app->m_log.open(config.accessLog, config.accessLogFormat, error)) return nullptr;
    ServiceSettings settings{config.chkKey, config.versionTag, size_t(config.pageCache), size_t(config.designCache)};
    app->m_service = std::make_unique<ShareService>(*app->m_store, std::move(settings), std::move(clock));
    app->m_front = std::make_unique<HttpFront>(app->m_config, *app->m_service, app->m_log);
    // Must come before the gallery settings, whose default public URL contains the port the front
    // reports.
    if (!app->m_front->bind(error)) return nullptr;
    GallerySettings gallery;
    gallery.basePath = config.basePath;
    gallery.publicUrl = config.publicUrl.empty()
                            ? "http://" + config.listenHost + ":" + std::to_string(app->m_front->port())
                            : config.publicUrl;
    gallery.assets = assetFolder(config);
    gallery.imageCache = config.imageCache;
    // Mebibytes to bytes, widened before the shift so that it is not done in int.
    gallery.memoryBytes = size_t(config.imageMemoryMb) << 20;
    gallery.diskBytes = uint64_t(config.imageDiskMb) << 20;
    // A picture waits for its drawing at most a little under the time an
    // answer may take to be sent.
    gallery.drawWait = std::chrono::milliseconds(std::max(500, config.writeTimeout * 1000 - 1000));
    // Only a program with the drawing mode is started again to draw; without
    // one (a program embedding the server) pictures are drawn on a thread.
    if (!config.drawProgram.empty()) {
        // Without a positive drawWorkers, half the I/O thread count of a default configuration is
        // used, at least one; thread settings in `config` do not change it.
        gallery.drawProcesses.count =
            config.drawWorkers > 0 ? config.drawWorkers : std::max(1, HttpFront::ioThreadsFor(ServerConfig{}) / 2);
        gallery.drawProcesses.program = config.drawProgram;
        gallery.drawProcesses.name = "brastel-server";
    }
    app->m_gallery = std::make_unique<GalleryService>(*app->m_store, std::move(gallery));
    // The front gets a plain pointer; the app keeps ownership.
    app->m_front->setGallery(app->m_gallery.get());
    return app;
}

} // namespace brastel::server
