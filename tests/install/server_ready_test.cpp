// The server under a unit with Type=notify: it tells the service manager it
// is ready only once it accepts connections, so units ordered after it never
// meet a refused connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Waits, bounded, for the child to exit; its exit status, or -1.
int waitExit(pid_t pid) {
    // 500 polls of 10 ms give the child about 5 s to stop by itself before it is killed.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child still runs, so just a matching pid ends
        // the loop. A child ended by a signal gives -1, not a status, so a caller expecting 0 also
        // demands an orderly exit.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    // SIGKILL cannot be caught or ignored, so the blocking waitpid after it returns and leaves no
    // zombie behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Makes a single attempt with no retry: a port that opens a moment later counts as refusing, which
// is what the readiness test needs.
bool acceptsConnections(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

} // namespace

TEST(ServerReadiness, NotifiesOnceItAcceptsConnections) {
    // The pid keeps parallel runs apart. The directory is cleared first because a socket file left
    // by an earlier process with the same pid would make bind fail.
    const auto dir = std::filesystem::temp_directory_path() / ("brastel-ready-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    // The service manager's end: a datagram socket the server writes to.
    const std::string notifyPath = (dir / "notify").string();
    // Bound before the server starts, so its message has somewhere to arrive; close-on-exec keeps
    // this end out of the child.
    const int notifyFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(notifyFd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Strictly less, because strcpy also writes the terminating zero.
    ASSERT_LT(notifyPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, notifyPath.c_str());
    ASSERT_EQ(bind(notifyFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);

    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<std::string> args = {BRASTEL_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db",
                                     (dir / "s.sqlite").string()};
    // This is the child's whole environment; nothing is inherited from the test's own.
    std::vector<std::string> env = {"NOTIFY_SOCKET=" + notifyPath, "BRASTEL_CHKKEY=Zx81Zx81Zx81Zx81"};
    // The pointers lead into the strings' own buffers, so args and env must stay alive and
    // unchanged until posix_spawn returns.
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (std::string& s : v) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    auto argv = pointers(args), envp = pointers(env);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, fgets sees end of file if the server dies, instead of
    // waiting forever.
    close(errPipe[1]);
    FILE* err = fdopen(errPipe[0], "r");

    pollfd p{notifyFd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1) << "no readiness message within 10 s";
    char message[256] = {};
    ASSERT_GT(recv(notifyFd, message, sizeof message - 1, 0), 0);
    EXPECT_NE(std::string(message).find("READY=1"), std::string::npos) << message;

    // "brastel-server: listening on 127.0.0.1:PORT…", written before the
    // readiness message.
    char line[512] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, err));
    const std::string text = line;
    const size_t at = text.find("127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_TRUE(acceptsConnections(std::atoi(text.c_str() + at + 10))) << "ready, but refuses connections";

    kill(pid, SIGTERM);
    EXPECT_EQ(waitExit(pid), 0);
    fclose(err);
    close(notifyFd);
    std::filesystem::remove_all(dir);
}
