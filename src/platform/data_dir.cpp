/*
 * Reads, replaces, copies and lists whole files by path or by name inside one folder. A write
 * fills a sibling file carrying the temp suffix and then renames it over the target, so a reader
 * of the target name finds the old content or the new, not a mixture. Changes to files go through
 * a FileCalls object, which can be swapped, while reads call the system directly. Reads share one
 * bounded loop that reports failure as a ReadError, and the DataDir methods mostly turn a name
 * into a path and pass it on.
 */
#include "platform/data_dir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/log.h"

namespace brastel {

// The leading :: selects the system call; without it each of these members would call itself.
int FileCalls::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileCalls::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileCalls::fsync(int fd) { return ::fsync(fd); }
int FileCalls::close(int fd) { return ::close(fd); }
int FileCalls::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileCalls::unlink(const char* path) { return ::unlink(path); }
int FileCalls::link(const char* from, const char* to) { return ::link(from, to); }

int FileCalls::syncDirectory(const char* dir) {
    int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int rc = ::fsync(fd);
    ::close(fd);
    return rc;
}

// The shared instance is built on the first call, so default arguments and member initialisers can
// use it at any time.
FileCalls& FileCalls::real() {
    static FileCalls calls;
    return calls;
}

namespace {

// A write may accept fewer bytes than it was given: if 4 of 10 are taken, the next round offers
// the remaining 6. An interrupted call is repeated, and empty data succeeds without any write.
bool writeAll(FileCalls& calls, int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = calls.write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool syncDir(FileCalls& calls, const std::filesystem::path& dir) {
    // A bare file name has an empty parent path, which stands for the current folder. The
    // temporary path lives until the whole expression ends, so the pointer stays valid during the
    // call.
    return calls.syncDirectory((dir.empty() ? std::filesystem::path(".") : dir).c_str()) == 0;
}

} // namespace

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, DirSync sync, FileCalls& calls) {
    std::filesystem::path tmp = path;
    tmp += std::string(kTempSuffix);
    int fd = calls.open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The bytes are synced before the rename; otherwise a power cut could leave the target name
    // pointing at content that never reached the disk.
    bool ok = writeAll(calls, fd, bytes.data(), bytes.size()) && calls.fsync(fd) == 0;
    // The close stands first so that the descriptor is released even after a failed write. Its own
    // failure counts too, because some file systems report a write error only here.
    ok = (calls.close(fd) == 0) && ok;
    if (!ok || calls.rename(tmp.c_str(), path.c_str()) != 0) {
        calls.unlink(tmp.c_str());
        return false;
    }
    if (sync == DirSync::Now) syncDir(calls, path.parent_path());
    return true;
}

std::string_view to_string(ReadError error) {
    switch (error) {
    case ReadError::None: return "read";
    case ReadError::Missing: return "no such file";
    case ReadError::NotRegularFile: return "not a regular file";
    case ReadError::TooLarge: return "far larger than any file of its kind";
    case ReadError::CannotRead: return "cannot be read";
    }
    return "cannot be read";
}

// On success the caller owns the returned descriptor and has to close it.
int openRegularFile(const std::filesystem::path& path, ReadError& why) {
    // The type is checked before the open, so a device is never opened, and
    // again on the open file, which is what is read whatever replaced the
    // name meanwhile. O_NONBLOCK keeps the open of a FIFO from waiting for a
    // writer; it changes nothing for a regular file.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        why = errno == ENOENT || errno == ENOTDIR ? ReadError::Missing : ReadError::CannotRead;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = ReadError::NotRegularFile;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = errno == ENOENT ? ReadError::Missing : ReadError::CannotRead;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = ReadError::NotRegularFile;
        ::close(fd);
        return -1;
    }
    why = ReadError::None;
    return fd;
}

BoundedText readFileBounded(const std::filesystem::path& path, size_t maxBytes, size_t padding) {
    BoundedText out;
    const int fd = openRegularFile(path, out.error);
    if (fd < 0) return out;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        out.error = ReadError::CannotRead;
        return out;
    }
    // Checked before the buffer is sized, so an oversized file costs no allocation.
    if (uintmax_t(st.st_size) > maxBytes) {
        ::close(fd);
        out.error = ReadError::TooLarge;
        return out;
    }
    // The size is a hint: read until end of file, growing if the file grew,
    // but never past one byte more than the limit (that byte tells a file
    // that grew too large).
    std::string& text = out.text;
    size_t used = 0;
    // The extra byte lets the loop see the end of file without growing. For 100 bytes and padding
    // 64 the buffer is 165: the first read may take 101 bytes and gets 100, the second asks for 1
    // and gets 0.
    text.resize(size_t(st.st_size) + 1 + padding);
    for (;;) {
        // Keeps room for at least one byte before the padding, so a read of 0 can only mean end of
        // file. The cap is enough because used never exceeds maxBytes at this point.
        if (used + 1 + padding > text.size()) text.resize(std::min(2 * text.size(), maxBytes + 1 + padding));
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used - padding);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return {{}, ReadError::CannotRead};
        }
        if (n == 0) break;
        used += size_t(n);
        if (used > maxBytes) {
            ::close(fd);
            return {{}, ReadError::TooLarge};
        }
    }
    ::close(fd);
    // Shrinking keeps the capacity, and the bytes after the text stay zero.
    std::fill(text.begin() + std::ptrdiff_t(used), text.end(), '\0');
    text.resize(used);
    return out;
}

DataDir::DataDir(std::filesystem::path root) : m_root(std::move(root)) {}

bool DataDir::ensureExists() const {
    std::error_code ec;
    std::filesystem::create_directories(m_root, ec);
    // The folder is tested afresh because create_directories also returns false when it already
    // exists.
    return std::filesystem::is_directory(m_root, ec);
}

BoundedText DataDir::read(std::string_view name, size_t maxBytes, size_t padding) const {
    return readFileBounded(pathOf(name), maxBytes, padding);
}

std::optional<std::string> DataDir::readText(std::string_view name, size_t maxBytes) const {
    return readTextPadded(name, 0, maxBytes);
}

// Here padding comes before maxBytes, the reverse of read(). Both are size_t, so swapped arguments
// would compile unnoticed.
std::optional<std::string> DataDir::readTextPadded(std::string_view name, size_t padding, size_t maxBytes) const {
    BoundedText r = read(name, maxBytes, padding);
    if (!r.ok()) return std::nullopt;
    // Moving hands over the buffer with its spare capacity; a copy could be allocated just large
    // enough for the text and lose the padding.
    return std::move(r.text);
}

bool DataDir::writeText(std::string_view name, std::string_view text, DirSync sync) const {
    return writeFileAtomic(pathOf(name), text, sync, *m_calls);
}

bool DataDir::syncDirectory() const { return syncDir(*m_calls, m_root); }

bool DataDir::writeBytes(std::string_view name, std::span<const uint8_t> bytes) const {
    return writeFileAtomic(pathOf(name),
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                           DirSync::Now, *m_calls);
}

bool DataDir::exists(std::string_view name) const {
    std::error_code ec;
    return std::filesystem::exists(pathOf(name), ec);
}

bool DataDir::remove(std::string_view name) const {
    // A file that is already gone counts as removed. errno is consulted only after a failed
    // unlink, so a replacement FileCalls must set it.
    return m_calls->unlink(pathOf(name).c_str()) == 0 || errno == ENOENT;
}

bool DataDir::rename(std::string_view from, std::string_view to) const {
    if (m_calls->rename(pathOf(from).c_str(), pathOf(to).c_str()) != 0) return false;
    // The rename has happened either way; a lost sync only means a power cut
    // may undo it, which leaves the file under its old name.
    if (!syncDirectory())
        logWarning("cannot sync the data directory after renaming " + std::string(from) + " to " + std::string(to) +
                   ": a power cut may leave it under its old name");
    return true;
}

bool DataDir::copyFile(std::string_view from, std::string_view to, size_t maxBytes) const {
    const CopyRequest one[] = {{from, to, maxBytes}};
    return copyFiles(one);
}

// Copies finished before a failure stay in place. The flag records that linked copies still await
// a directory sync, so two linked files cost one sync at the end, while the byte copy asks for its
// own.
bool DataDir::copyFiles(std::span<const CopyRequest> copies) const {
    bool linked = false;
    for (const CopyRequest& c : copies) {
        const std::filesystem::path src = pathOf(c.from);
        const std::filesystem::path dst = pathOf(c.to);
        std::filesystem::path tmp = dst;
        tmp += std::string(kTempSuffix);
        // link() refuses an existing name, so a leftover temp file has to go first.
        m_calls->unlink(tmp.c_str());
        // The link is made under the temp name because link() cannot replace dst, whereas the
        // rename can.
        if (m_calls->link(src.c_str(), tmp.c_str()) == 0) {
            if (m_calls->rename(tmp.c_str(), dst.c_str()) != 0) {
                m_calls->unlink(tmp.c_str());
                return false;
            }
            linked = true;
            continue;
        }
        // No hard links here (or another failure): copy the bytes instead.
        auto bytes = readText(c.from, c.maxBytes);
        if (!bytes || !writeFileAtomic(dst, *bytes, DirSync::Now, *m_calls)) return false;
    }
    // Callers rely on the copies being durable before they replace the
    // originals, so a failed sync is a failed copy.
    return !linked || syncDirectory();
}

std::vector<std::string> DataDir::fileNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(m_root, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that one entry whose type cannot be read is skipped without
        // ending the loop.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Must not run during a write in this folder, whose temp file it would delete. The names are
// collected before anything is removed, and a file called just ".tmp" is kept, since its 4
// characters are not more than the suffix's 4.
int DataDir::removeLeftoverTempFiles() const {
    int removed = 0;
    for (const std::string& name : fileNames()) {
        if (name.size() > kTempSuffix.size() && name.ends_with(kTempSuffix) && remove(name)) ++removed;
    }
    return removed;
}

std::filesystem::path defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::filesystem::path(xdg) / "brastel";
    const char* home = std::getenv("HOME");
    // Without a usable HOME the path is relative to the working directory: ./.local/share/brastel.
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "brastel";
}

} // namespace brastel
