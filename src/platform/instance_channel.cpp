/*
 * Passes short texts from a second start of the app to the running one over a Unix-domain socket.
 * Both sides derive the same path from the data folder with socketFor(). The second start calls
 * handOver(), which connects, sends and closes; the running app calls listen() first and then
 * take() repeatedly to collect what came. A message carries no header or length: the sender
 * closing the connection marks its end.
 */
#include "platform/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/md5.h"

namespace brastel {

namespace fs = std::filesystem;

namespace {

// A peer gets this long to send its link once connected; the app's frame
// waits no longer for it.
constexpr int kPeerMs = 100;

bool fillAddress(const fs::path& path, sockaddr_un* addr) {
    const std::string p = path.string();
    // The terminating zero must fit too, hence >=: with Linux's 108-byte sun_path the longest path
    // taken is 107 bytes.
    if (p.size() >= sizeof(addr->sun_path)) return false;
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, p.c_str(), p.size() + 1);
    return true;
}

int connectTo(const fs::path& path) {
    sockaddr_un addr{};
    if (!fillAddress(path, &addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Fails when no one listens, even if a socket file is left at the path, which is how listen()
    // tells a stale socket from a live one.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A folder only this user may enter: the runtime folder as the session made
// it, or one made here, refused when someone else owns it or may enter it.
std::optional<fs::path> privateFolder(std::string* error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) == 0)
        return fs::path(runtime);
    const fs::path own = fs::temp_directory_path() / ("brastel-" + std::to_string(::geteuid()));
    ::mkdir(own.c_str(), 0700);
    // The result of mkdir is ignored because the folder may already exist; this check decides
    // instead. lstat does not follow a symbolic link, so a link under this name fails the folder
    // test. Mode 0700 passes, 0750 does not.
    if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        if (error) *error = own.string() + " is not a folder of this user's alone";
        return std::nullopt;
    }
    return own;
}

} // namespace

InstanceChannel::~InstanceChannel() {
    if (m_fd < 0) return;
    ::close(m_fd);
    std::error_code ec;
    fs::remove(m_path, ec);
}

std::optional<fs::path> InstanceChannel::socketFor(const fs::path& dataDir, std::string* error) {
    auto folder = privateFolder(error);
    if (!folder) return std::nullopt;
    std::error_code ec;
    // Different spellings of one data folder must lead to one socket, so the path is made
    // canonical before it is hashed.
    const fs::path canonical = fs::weakly_canonical(dataDir, ec);
    // One socket per data folder, with a name short enough for any folder.
    return *folder / ("brastel-" + md5Hex((ec ? dataDir : canonical).string()).substr(0, 16) + ".sock");
}

bool InstanceChannel::handOver(const fs::path& path, std::string_view text) {
    const int fd = connectTo(path);
    if (fd < 0) return false;
    bool sent = true;
    for (size_t done = 0; sent && done < text.size();) {
        // send may take only part of the text, so the loop goes on from `done`. MSG_NOSIGNAL turns
        // a vanished peer into an error return instead of a SIGPIPE, which by default ends the
        // process.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) sent = false;
        else done += size_t(n);
    }
    ::close(fd);
    return sent;
}

bool InstanceChannel::listen(const fs::path& path, std::string* error) {
    sockaddr_un addr{};
    if (!fillAddress(path, &addr)) {
        if (error) *error = "the socket path " + path.string() + " is too long";
        return false;
    }
    // This probe reaches the other app as a connection without text, which its take() drops.
    if (const int other = connectTo(path); other >= 0) {
        ::close(other);
        if (error) *error = "another Brastel runs on this data folder";
        return false;
    }
    ::unlink(path.c_str()); // a socket left by an app that ended without removing it
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    // Made unreadable for others before it exists under its name.
    const mode_t old = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (!bound || ::listen(fd, 4) != 0) {
        if (error) *error = "cannot listen at " + path.string() + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Set only on success, so the destructor of a channel that failed to listen does not remove a
    // socket another app owns.
    m_fd = fd;
    m_path = path;
    return true;
}

std::vector<std::string> InstanceChannel::take() {
    std::vector<std::string> out;
    if (m_fd < 0) return out;
    for (;;) {
        const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) break;
        ucred cred{};
        socklen_t len = sizeof cred;
        const bool sameUser =
            ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
        std::string text;
        while (sameUser && text.size() <= kMaxMessage) {
            pollfd p{peer, POLLIN, 0};
            if (::poll(&p, 1, kPeerMs) <= 0) break;
            char buf[512];
            const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
            if (n <= 0) break;
            text.append(buf, size_t(n));
        }
        ::close(peer);
        // A text of exactly 4096 bytes is kept; a longer one ends the reading and is dropped whole
        // instead of being cut.
        if (sameUser && !text.empty() && text.size() <= kMaxMessage) out.push_back(std::move(text));
    }
    return out;
}

} // namespace brastel
