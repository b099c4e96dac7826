// The brastel-server program itself: it starts from flags and the
// environment, tells its port, serves, and exits cleanly on SIGTERM/SIGINT.
#include <httplib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the built server as a child process and judges it from outside, by its stderr, an HTTP
// answer and its exit status. spawnServer hands back the process id and the reading end of stderr;
// the test then reaps the one with waitExit and closes the other.
extern char** environ;

namespace {

// A pid of -1 means nothing was started. Whoever receives the struct has to fclose err.
struct Child {
    pid_t pid = -1;
    FILE* err = nullptr;
};

// Starts the server with its stderr on a pipe; the key comes from the
// environment, as it must.
Child spawnServer(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all = {BRASTEL_SERVER_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, so all must be complete first: growing it later
    // could move them.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // This is the child's entire environment; nothing is inherited from the test process.
    std::vector<std::string> env = {"BRASTEL_CHKKEY=Zx81Zx81Zx81Zx81"};
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    Child child;
    // The failure comes back as the return value, and pid can't be relied on then, so it is reset.
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With this writing end left open here, reading err to its end would block even after the
    // child had exited.
    close(fds[1]);
    child.err = fdopen(fds[0], "r");
    return child;
}

// Waits, bounded, for the child to exit; its exit status, or -1.
int waitExit(pid_t pid) {
    // 500 polls of 10 ms give the child about five seconds. Death by a signal gives -1, so it
    // can't pass for a clean exit.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace

TEST(ServerProcess, StopsCleanlyOnEitherSignal) {
    auto dir = std::filesystem::temp_directory_path() / ("brastel-process-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (int signal : {SIGTERM, SIGINT}) {
        Child child = spawnServer({"--listen", "127.0.0.1:0", "--db", (dir / "s.sqlite").string()});
        ASSERT_GT(child.pid, 0);
        char line[512] = {};
        // Blocks until the server has written its first line, which also shows that it is up; an
        // early exit gives end of file and fails here.
        ASSERT_TRUE(std::fgets(line, sizeof line, child.err));
        std::string text = line;
        // "brastel-server: listening on 127.0.0.1:PORT/brastel/, …, key from BRASTEL_CHKKEY"
        size_t colon = text.find("127.0.0.1:");
        ASSERT_NE(colon, std::string::npos) << text;
        int port = std::atoi(text.c_str() + colon + 10);
        EXPECT_NE(text.find("key from BRASTEL_CHKKEY"), std::string::npos) << text;
        EXPECT_EQ(text.find("Zx81"), std::string::npos) << "the key is never logged: " << text;

        httplib::Client client("127.0.0.1", port);
        auto res = client.Get("/healthz");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, "ok\n");
        client.stop();

        kill(child.pid, signal);
        EXPECT_EQ(waitExit(child.pid), 0) << "signal " << signal;
        // The child is gone by now, so the loop drains what is left in the pipe and ends.
        std::string rest;
        while (std::fgets(line, sizeof line, child.err)) rest += line;
        fclose(child.err);
        EXPECT_NE(rest.find("stopped"), std::string::npos) << rest;
    }
    std::filesystem::remove_all(dir);
}

// Expects 2 for a refused flag or value and 1 when the database can't be opened. The --chkkey row
// passes the same key the environment holds, so only the way it is given is at fault.
TEST(ServerProcess, RefusesToStartOnBadSettings) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"--chkkey", "Zx81Zx81Zx81Zx81"}, 2},
        {{"--listen", "127.0.0.1:99999"}, 2},
        {{"--db", "/nonexistent-dir/x/y.sqlite", "--listen", "127.0.0.1:0"}, 1},
    };
    for (const Case& c : cases) {
        Child child = spawnServer(c.args);
        ASSERT_GT(child.pid, 0);
        EXPECT_EQ(waitExit(child.pid), c.exitCode) << c.args.front();
        fclose(child.err);
    }
}
