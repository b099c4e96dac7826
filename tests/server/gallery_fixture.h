// A whole brastel-server in the test process with the gallery drawing from
// the build's artwork, its designs stored straight through the store, and a
// client for its pages.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gallery_designs.h"
#include "server/server_app.h"
#include "test_dir.h"

namespace brastel::testing {

class GalleryServer : public ::testing::Test {
protected:
    void TearDown() override {
        stopServer();
        std::filesystem::remove_all(m_dir);
    }

    // Starts the server on `imageCache` (a folder of the test's own by
    // default).
    void startServer(const std::string& imageCache = "", const std::function<void(server::ServerConfig&)>& adjust = {}) {
        if (m_dir.empty()) m_dir = freshTestDir("gallery");
        m_config = server::ServerConfig{};
        m_config.listenPort = 0;
        m_config.db = (m_dir / "server.sqlite").string();
        m_config.accessLog = "off";
        m_config.chkKey = "Kp4Vw9Rt2Xz7Lm3Q";
        m_config.ioThreads = 2;
        m_config.threads = 8;
        m_config.uploadInterval = 0;
        m_config.uploadsPerMinute = 0;
        m_config.registrationsPerHour = 0;
        m_config.reportsPerMinute = 0;
        m_config.reportAddresses = 1;
        m_config.assets = BRASTEL_TEST_ASSETS;
        // The server program's own drawing processes (this test program
        // has no drawing mode).
        m_config.drawProgram = BRASTEL_SERVER_BINARY;
        m_config.drawWorkers = 2;
        m_config.imageCache = imageCache.empty() ? (m_dir / "images").string() : imageCache;
        if (adjust) adjust(m_config);
        std::string error;
        m_app = server::ServerApp::create(m_config, &error);
        ASSERT_TRUE(m_app) << error;
        ASSERT_EQ(m_app->gallery().startWarning(), "");
        m_thread = std::thread([this] { m_app->run(); });
    }

    void stopServer() {
        if (m_app) m_app->stop();
        if (m_thread.joinable()) m_thread.join();
        m_app.reset();
    }

    // `count` sample designs uploaded by devices of their own; their numbers.
    std::vector<int64_t> share(int count, int first = 0) {
        std::vector<int64_t> numbers;
        for (int i = first; i < first + count; ++i) {
            server::StoreError error = server::StoreError::None;
            const std::string uuid = "gallerydevice" + std::to_string(i);
            auto device = m_app->store().addDevice(uuid, "test", "Linux", "127.0.0.1", 1767225600 + i, &error);
            EXPECT_TRUE(device) << server::to_string(error);
            if (!device) continue;
            auto stored = m_app->store().addDesign(*device, sampleDesign(i, i % 4), "127.0.0.1", 1767225600 + i);
            EXPECT_EQ(stored.error, server::StoreError::None);
            numbers.push_back(stored.infoNo);
        }
        return numbers;
    }

    // Reports from three devices of its own take a design out of the listings.
    void hide(int64_t infoNo) {
        for (int i = 0; i < m_config.reportThreshold; ++i) {
            server::StoreError error = server::StoreError::None;
            auto device = m_app->store().addDevice("reporter" + std::to_string(infoNo) + "x" + std::to_string(i), "test",
                                                   "Linux", "127.0.0.1", 1767225600, &error);
            ASSERT_TRUE(device);
            ASSERT_EQ(m_app->store().report(*device, infoNo, "127.0.0.1", 1767225600).error, server::StoreError::None);
        }
    }

    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", m_app->port());
        client.set_read_timeout(10, 0);
        return client.Get(path.c_str(), headers);
    }

    std::string publicUrl() const { return "http://127.0.0.1:" + std::to_string(m_app->port()); }

    std::filesystem::path m_dir;
    server::ServerConfig m_config;
    std::unique_ptr<server::ServerApp> m_app;
    std::thread m_thread;
};

// Width and height from a PNG's header; {0, 0} when it is not one.
inline std::pair<int, int> pngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be = [&](size_t at) {
        return int(uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
                   uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3])));
    };
    return {be(16), be(20)};
}

// How often `needle` occurs in `text`.
inline int occurrences(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

} // namespace brastel::testing
