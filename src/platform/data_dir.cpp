#include "platform/data_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace brastel {
namespace {

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool fsyncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, DirSync sync) {
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (sync == DirSync::Now) {
        fsyncDirectory(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
    }
    return true;
}

DataDir::DataDir(std::filesystem::path root) : m_root(std::move(root)) {}

bool DataDir::ensureExists() const {
    std::error_code ec;
    std::filesystem::create_directories(m_root, ec);
    return std::filesystem::is_directory(m_root, ec);
}

std::optional<std::string> DataDir::readText(std::string_view name) const {
    std::ifstream in(pathOf(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buf).str();
}

std::optional<std::string> DataDir::readTextPadded(std::string_view name, size_t padding) const {
    int fd = ::open(pathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    size_t used = 0;
    // The size is a hint: read until end of file, growing if the file grew.
    text.resize(size_t(st.st_size) + padding + 1);
    for (;;) {
        if (used + padding + 1 > text.size()) text.resize(2 * text.size());
        ssize_t n = ::read(fd, text.data() + used, text.size() - used - padding);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        used += size_t(n);
    }
    ::close(fd);
    // Shrinking keeps the capacity, and the bytes after the text stay zero.
    std::fill(text.begin() + std::ptrdiff_t(used), text.end(), '\0');
    text.resize(used);
    return text;
}

bool DataDir::writeText(std::string_view name, std::string_view text, DirSync sync) const {
    return writeFileAtomic(pathOf(name), text, sync);
}

bool DataDir::syncDirectory() const { return fsyncDirectory(m_root); }

bool DataDir::writeBytes(std::string_view name, std::span<const uint8_t> bytes) const {
    return writeFileAtomic(pathOf(name),
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool DataDir::exists(std::string_view name) const {
    std::error_code ec;
    return std::filesystem::exists(pathOf(name), ec);
}

bool DataDir::remove(std::string_view name) const {
    std::error_code ec;
    std::filesystem::remove(pathOf(name), ec);
    return !ec;
}

bool DataDir::rename(std::string_view from, std::string_view to) const {
    if (::rename(pathOf(from).c_str(), pathOf(to).c_str()) != 0) return false;
    fsyncDirectory(m_root);
    return true;
}

bool DataDir::copyFile(std::string_view from, std::string_view to) const {
    const CopyRequest one[] = {{from, to}};
    return copyFiles(one);
}

bool DataDir::copyFiles(std::span<const CopyRequest> copies) const {
    bool linked = false;
    for (const CopyRequest& c : copies) {
        const std::filesystem::path src = pathOf(c.from);
        const std::filesystem::path dst = pathOf(c.to);
        std::filesystem::path tmp = dst;
        tmp += ".tmp";
        ::unlink(tmp.c_str());
        if (::link(src.c_str(), tmp.c_str()) == 0) {
            if (::rename(tmp.c_str(), dst.c_str()) != 0) {
                ::unlink(tmp.c_str());
                return false;
            }
            linked = true;
            continue;
        }
        // No hard links here (or another failure): copy the bytes instead.
        auto bytes = readText(c.from);
        if (!bytes || !writeFileAtomic(dst, *bytes)) return false;
    }
    if (linked) fsyncDirectory(m_root);
    return true;
}

std::filesystem::path defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "brastel";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "brastel";
}

} // namespace brastel
