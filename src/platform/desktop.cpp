#include "platform/desktop.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/log.h"

extern char** environ;

namespace brastel {

namespace {

// The result points into the strings of args, so args must outlive it and stay unchanged. The
// closing null pointer marks the end for the spawn call.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> out;
    for (const std::string& a : args) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Starts `args` (no shell) with standard input from /dev/null and leaves it
// running on its own; a child that has ended is reaped by the next call (the
// app starts a handful at most). False, with the reason, when the program
// cannot be started: posix_spawnp reports a program that is not on the PATH.
bool startDetached(const std::vector<std::string>& args, std::string* error) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::vector<char*> argv = argvOf(args);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = "cannot start " + args.front() + ": " + std::strerror(rc);
        return false;
    }
    return true;
}

std::filesystem::path home() {
    const char* h = std::getenv("HOME");
    return h && *h ? std::filesystem::path(h) : std::filesystem::path();
}

} // namespace

bool programOnPath(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    // posix_spawnp searches a default list when PATH is unset.
    std::string_view folders = path ? path : "/bin:/usr/bin";
    while (true) {
        const size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        if (folder.empty()) folder = ".";
        if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        folders.remove_prefix(colon + 1);
    }
}

std::optional<std::string> runForLine(const std::vector<std::string>& args, size_t maxBytes) {
    if (args.empty()) return std::nullopt;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy placed on its standard
    // output does not inherit the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = argvOf(args);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // As long as this process holds the write end, the read loop below would never see end of
    // file.
    close(out[1]);
    std::string text;
    if (rc == 0) {
        char buf[512];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Output past the limit is still read but dropped, so the child cannot block on a full
            // pipe. The last block may overshoot: with a limit of 1000, two blocks of 512 give
            // 1024, and the resize below cuts them back.
            if (text.size() < maxBytes) text.append(buf, size_t(n));
        }
    }
    close(out[0]);
    if (rc != 0) return std::nullopt;
    int status = 0;
    // Waits even when reading failed, so the child is reaped; only an interrupted wait is
    // repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    text.resize(std::min(text.size(), maxBytes));
    if (const size_t nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    return text;
}

std::filesystem::path SystemDesktop::picturesFolder() const {
    // xdg-user-dir answers the home folder itself when no pictures folder is
    // configured; that is not a place to drop pictures into.
    const std::filesystem::path h = home();
    if (auto line = runForLine({"xdg-user-dir", "PICTURES"})) {
        const std::filesystem::path p(*line);
        // The absolute path test also rejects an empty line. Both sides are normalised so that a
        // different spelling such as "/home/./u" still matches the home folder.
        if (p.is_absolute() && p.lexically_normal() != h.lexically_normal()) return p;
    }
    return h.empty() ? std::filesystem::path("Pictures") : h / "Pictures";
}

bool SystemDesktop::openFile(const std::filesystem::path& file, std::string* error) {
    std::string why;
    if (startDetached({"xdg-open", file.string()}, &why)) return true;
    logWarning("cannot open " + file.string() + ": " + why);
    if (error) *error = why;
    return false;
}

bool XdgLinkOpener::open(const std::string& url) {
    std::string why;
    if (startDetached({"xdg-open", url}, &why)) return true;
    logWarning("cannot open " + url + ": " + why);
    return false;
}

} // namespace brastel
