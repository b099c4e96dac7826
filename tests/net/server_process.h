// The real brastel-server as a child process on 127.0.0.1 with its own
// database: started on port 0 (or a port it had before, to restart it), its
// port read from its first log line, stopped with SIGTERM. Bounded waits only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace brastel::testing {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(); }

    // Starts the server on `port` (0: any free one) with the database and log
    // in `dir`; false when it did not say it listens within a few seconds.
    // `extra` flags follow the test's own.
    bool start(const std::filesystem::path& dir, int port = 0, const std::vector<std::string>& extra = {}) {
        stop();
        std::filesystem::create_directories(dir);
        m_log = dir / ("server-" + std::to_string(++m_starts) + ".log");
        std::vector<std::string> args = {BRASTEL_SERVER_BINARY,
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port),
                                         "--db",
                                         (dir / "server.sqlite").string(),
                                         "--upload-interval",
                                         "0",
                                         // Every test device registers from 127.0.0.1.
                                         "--report-addresses",
                                         "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The key comes from neither flag nor environment: the built-in
        // development key, which the app's settings hold too.
        char* envp[] = {nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned) {
            m_pid = -1;
            return false;
        }
        for (int i = 0; i < 500; ++i) {
            // Warnings may come first; the line that counts says where it listens.
            std::ifstream in(m_log);
            std::string line;
            while (std::getline(in, line)) {
                const std::string_view said = "listening on 127.0.0.1:";
                const size_t at = line.find(said);
                if (at != std::string::npos) {
                    m_port = std::atoi(line.c_str() + at + said.size());
                    return m_port > 0;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/brastel/"; }
    // Everything the server logged since its last start.
    std::string log() const {
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    int m_starts = 0;
    std::filesystem::path m_log;
};

} // namespace brastel::testing
