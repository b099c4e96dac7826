/*
 * Shows a file dialog by running zenity as a child process and reading the chosen path from its
 * standard output. choose starts the child and returns; poll must then be called repeatedly to
 * collect the output and deliver the answer. A positive m_pid marks an open dialog, and only one
 * can be open at a time.
 */
#include "platform/file_dialog.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/log.h"

extern char** environ;

namespace brastel {

std::unique_ptr<ZenityFileDialog> ZenityFileDialog::ifInstalled() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::filesystem::path dir(std::string(dirs.substr(0, colon)));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // Empty PATH entries, as in "/usr/bin::/bin", are skipped rather than taken as the current
        // directory.
        if (dir.empty()) continue;
        const std::filesystem::path candidate = dir / "zenity";
        if (::access(candidate.c_str(), X_OK) == 0) return std::make_unique<ZenityFileDialog>(candidate);
    }
    return nullptr;
}

ZenityFileDialog::~ZenityFileDialog() {
    // A dialog still open is ended and then waited for, so no zombie process remains. Its callback
    // is not called.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
}

std::vector<std::string> ZenityFileDialog::arguments(const FileDialogRequest& request) {
    std::vector<std::string> args = {"--file-selection", "--title=" + request.title,
                                     "--file-filter=Brastel designs | *.brastel", "--file-filter=All files | *"};
    if (request.save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (!request.suggestedPath.empty()) args.push_back("--filename=" + request.suggestedPath);
    return args;
}

void ZenityFileDialog::choose(const FileDialogRequest& request, Done done) {
    // A second request is answered at once with no choice, and the dialog already open keeps its
    // own callback.
    if (m_pid > 0) {
        if (done) done(std::nullopt);
        return;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        logWarning("cannot open the file dialog: no pipe");
        if (done) done(std::nullopt);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<std::string> args = arguments(request);
    // The program name must go in before the pointers are taken, because inserting moves the
    // strings.
    args.insert(args.begin(), m_program.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, m_program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        logWarning("cannot start " + m_program.string() + " for the file dialog");
        if (done) done(std::nullopt);
        return;
    }
    ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    // State changes only after a successful start, so a failed one leaves the object ready for
    // another request. The pipe is non-blocking by now, which lets poll return while the dialog is
    // open.
    m_pid = pid;
    m_out = pipeFds[0];
    m_answer.clear();
    m_done = std::move(done);
}

bool ZenityFileDialog::poll() {
    if (m_pid <= 0) return false;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(m_out, buffer, sizeof buffer)) > 0) m_answer.append(buffer, size_t(n));
    int status = 0;
    // Zero means the child is still running. Once it has ended, the pipe is read again, since it
    // may have written its answer between the first read and its exit.
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
    while ((n = ::read(m_out, buffer, sizeof buffer)) > 0) m_answer.append(buffer, size_t(n));
    ::close(m_out);
    m_out = -1;
    m_pid = -1;
    std::optional<std::filesystem::path> chosen;
    while (!m_answer.empty() && (m_answer.back() == '\n' || m_answer.back() == '\r')) m_answer.pop_back();
    // A failed exit status or an empty answer yields nullopt, the same result as a dialog that
    // could not start.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !m_answer.empty()) chosen = m_answer;
    // The callback is moved out after the process fields are reset, so it can call choose again
    // without being refused or having its new callback overwritten.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done) done(std::move(chosen));
    return false;
}

} // namespace brastel
