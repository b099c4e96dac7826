// brastel-server behind a real nginx on loopback: the per-address limits
// count each client nginx names, and a peer outside the trusted range cannot
// name one. Clients take source addresses of their own in 127.0.0.0/8, and
// nginx connects to the server from 127.0.0.2, the only trusted proxy.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "free_port.h"
#include "running_server.h"
#include "server/server_app.h"
#include "test_dir.h"

using namespace brastel::server;
using brastel::server::test::freePort;
using json = nlohmann::json;

extern char** environ;

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kKey = "Kp4Vw9Rt2Xz7Lm3Q";
constexpr const char* kProxyAddress = "127.0.0.2";

class ProxyFront : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kNginx)) GTEST_SKIP() << "nginx is not installed (" << kNginx << " missing)";
        m_dir = freshTestDir("proxy");
        ServerConfig config;
        config.listenPort = 0;
        config.db = (m_dir / "server.sqlite").string();
        config.accessLog = "off";
        config.chkKey = kKey;
        config.ioThreads = 2;
        config.threads = 4;
        config.registrationsPerHour = 2;
        std::string error;
        auto proxies = TrustedProxies::parse(std::string(kProxyAddress) + "/32", &error);
        ASSERT_TRUE(proxies) << error;
        config.trustedProxies = *proxies;
        // Fixed at the start of an hour, so that no count period ends mid-test.
        m_app.start(config, [] { return int64_t(1700000000 - 1700000000 % 3600); });
        startNginx();
    }

    void TearDown() override {
        if (m_nginx > 0) {
            ::kill(m_nginx, SIGTERM);
            int status = 0;
            bool ended = false;
            for (int i = 0; i < 500 && !ended; ++i) {
                ended = ::waitpid(m_nginx, &status, WNOHANG) == m_nginx;
                if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!ended) {
                ::kill(m_nginx, SIGKILL);
                ::waitpid(m_nginx, &status, 0);
            }
        }
        m_app.stop();
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
    }

    void startNginx() {
        for (const char* sub : {"tmp", "logs"}) std::filesystem::create_directories(m_dir / sub);
        // nginx's workers run as nobody when it is started as root.
        std::filesystem::permissions(m_dir / "tmp", std::filesystem::perms::all);
        for (int attempt = 0; attempt < 5 && m_nginxPort == 0; ++attempt) {
            const int port = freePort();
            const std::string d = m_dir.string();
            std::ofstream(m_dir / "nginx.conf") << "daemon off;\nworker_processes 1;\npid " << d << "/nginx.pid;\n"
                << "error_log " << d << "/logs/error.log;\nevents { worker_connections 64; }\nhttp {\n"
                << "  access_log off;\n  client_body_buffer_size 64k;\n"
                << "  client_body_temp_path " << d << "/tmp/body;\n  proxy_temp_path " << d << "/tmp/proxy;\n"
                << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
                << "  scgi_temp_path " << d << "/tmp/scgi;\n"
                << "  upstream brastel { server 127.0.0.1:" << m_app->port() << "; keepalive 8; }\n"
                << "  server {\n    listen 127.0.0.1:" << port << ";\n    location /brastel/ {\n"
                << "      proxy_pass http://brastel;\n      proxy_http_version 1.1;\n"
                << "      proxy_set_header Connection \"\";\n"
                << "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
                << "      proxy_bind " << kProxyAddress << ";\n    }\n  }\n}\n";
            const std::string conf = (m_dir / "nginx.conf").string();
            const std::string errorLog = d + "/logs/error.log";
            const char* argv[] = {kNginx, "-p", d.c_str(), "-c", conf.c_str(), "-e", errorLog.c_str(), nullptr};
            pid_t pid = 0;
            ASSERT_EQ(::posix_spawn(&pid, kNginx, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
            // Ready once it answers; gone when the port was taken meanwhile.
            for (int i = 0; i < 250; ++i) {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) == pid) {
                    pid = 0;
                    break;
                }
                httplib::Client probe("127.0.0.1", port);
                probe.set_connection_timeout(0, 200000);
                if (probe.Get("/")) {
                    m_nginx = pid;
                    m_nginxPort = port;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid > 0 && m_nginx != pid) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        ASSERT_GT(m_nginxPort, 0) << "nginx did not start; see " << (m_dir / "logs/error.log");
    }

    // A registration from source address `from`, through nginx or straight
    // to the server; the code it was answered with (0, or the refusal).
    int registerFrom(const char* from, bool throughProxy, const httplib::Headers& headers = {}) {
        httplib::Client client("127.0.0.1", throughProxy ? m_nginxPort : m_app->port());
        client.set_interface(from);
        client.set_read_timeout(5, 0);
        auto res = client.Post("/brastel/app_init.php", headers, "uuid=&osInfo=Linux&sendtime=1&OS=20",
                               "application/x-www-form-urlencoded");
        if (!res) return -1;
        json answer = json::parse(res->body, nullptr, false);
        return answer.is_object() ? answer.value("errorstatus", -1) : -1;
    }

    std::filesystem::path m_dir;
    RunningServer m_app;
    pid_t m_nginx = 0;
    int m_nginxPort = 0;
};

constexpr int kLimited = int(ServerError::RateLimited);

} // namespace

TEST_F(ProxyFront, LimitsCountEachClientNginxNames) {
    // Two registrations an hour per client address.
    EXPECT_EQ(registerFrom("127.0.0.11", true), 0);
    EXPECT_EQ(registerFrom("127.0.0.11", true), 0);
    EXPECT_EQ(registerFrom("127.0.0.11", true), kLimited) << "the third from one client";
    EXPECT_EQ(registerFrom("127.0.0.12", true), 0) << "another client behind the same proxy has its own count";
    // nginx appends the client to what the client sent; only that is believed.
    EXPECT_EQ(registerFrom("127.0.0.11", true, {{"X-Forwarded-For", "127.0.0.77"}}), kLimited)
        << "a client naming another address through the proxy";
    EXPECT_EQ(registerFrom("127.0.0.11", true, {{"Forwarded", "for=127.0.0.78"}}), kLimited)
        << "a Forwarded header the proxy passed on unread";
}

TEST_F(ProxyFront, HeadersFromAnUntrustedPeerAreIgnored) {
    // Straight to the server, claiming to be a client with no registrations
    // yet: counted as the peer it is.
    const httplib::Headers spoofed = {{"X-Forwarded-For", "127.0.0.12"}, {"Forwarded", "for=127.0.0.12"}};
    EXPECT_EQ(registerFrom("127.0.0.13", false, spoofed), 0);
    EXPECT_EQ(registerFrom("127.0.0.13", false, spoofed), 0);
    EXPECT_EQ(registerFrom("127.0.0.13", false, spoofed), kLimited);
    // And the address it named was not counted.
    EXPECT_EQ(registerFrom("127.0.0.12", true), 0);
    EXPECT_EQ(registerFrom("127.0.0.12", true), 0);
}
