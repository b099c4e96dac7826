// One server in this process, run on a thread of its own: started from a
// configuration, stopped and joined when it goes, so a test that fails half
// way never leaves a loop running into the next one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "server/server_app.h"

namespace brastel::server {

class RunningServer {
public:
    RunningServer() = default;
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;
    ~RunningServer() { stop(); }

    // Opens the database, binds and starts serving; a failure is a test
    // failure with the server's own message.
    void start(const ServerConfig& config, ShareService::Clock clock = ServerApp::systemClock()) {
        std::string error;
        m_app = ServerApp::create(config, &error, std::move(clock));
        ASSERT_TRUE(m_app) << error;
        m_thread = std::thread([this] { m_app->run(); });
    }

    void stop() {
        if (m_app) m_app->stop();
        if (m_thread.joinable()) m_thread.join();
        m_app.reset();
    }

    explicit operator bool() const { return m_app != nullptr; }
    ServerApp* operator->() const { return m_app.get(); }
    ServerApp& operator*() const { return *m_app; }

private:
    std::unique_ptr<ServerApp> m_app;
    std::thread m_thread;
};

} // namespace brastel::server
