// The app's private data directory: whole-file reads and writes by file name.
// Every write replaces the file atomically (temp file, fsync, rename, fsync of
// the directory), so a crash leaves either the old or the new content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace brastel {

// The system calls through which files of a data directory change. The real
// calls by default; a test hands in its own to make any one of them fail, or
// to let nothing happen after one of them (a simulated kill).
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int link(const char* from, const char* to);
    // Makes the renames inside `dir` durable (open, fsync, close of it).
    virtual int syncDirectory(const char* dir);

    static FileCalls& real();
};

// Why a bounded read gave no text.
enum class ReadError {
    None,
    Missing,        // no such file
    NotRegularFile, // a directory, device, FIFO or socket (or a link to one)
    TooLarge,       // more bytes than the limit for its kind
    CannotRead,     // any other failure to open or read
};
std::string_view to_string(ReadError error);

struct BoundedText {
    std::string text;
    ReadError error = ReadError::None;
    bool ok() const { return error == ReadError::None; }
};

// Opens `path` for reading only when it is a regular file, or a link to one;
// anything else is refused before it could block the open (a FIFO) or feed
// the reader without end (/dev/zero). -1 with `why` set when refused.
int openRegularFile(const std::filesystem::path& path, ReadError& why);

// The whole file at `path`, opened with openRegularFile and read up to
// `maxBytes`: a larger file, or one that grows past the limit while it is
// read, is TooLarge and costs no more memory than the limit. The string's
// capacity leaves at least `padding` zeroed bytes after the text, for parsers
// that read ahead of the end (simdjson needs 64).
BoundedText readFileBounded(const std::filesystem::path& path, size_t maxBytes, size_t padding = 0);

// Whether a write syncs the directory (making its rename durable) at once,
// or leaves that to a later DataDir::syncDirectory() that covers several.
enum class DirSync { Now, Later };

class DataDir {
public:
    explicit DataDir(std::filesystem::path root);

    // Every change to the directory's files goes through `calls` from now on.
    void setFileCalls(FileCalls& calls) { m_calls = &calls; }
    FileCalls& fileCalls() const { return *m_calls; }

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path pathOf(std::string_view name) const { return m_root / std::string(name); }

    // Creates the directory (and parents) when missing.
    [[nodiscard]] bool ensureExists() const;

    // Every read takes the most bytes a file of its kind may hold; see
    // readFileBounded.
    BoundedText read(std::string_view name, size_t maxBytes, size_t padding = 0) const;
    // The whole file, or nullopt when it is missing, not a regular file,
    // larger than `maxBytes` or cannot be read.
    std::optional<std::string> readText(std::string_view name, size_t maxBytes) const;
    // readText in a string whose capacity leaves at least `padding` zeroed
    // bytes after the text.
    std::optional<std::string> readTextPadded(std::string_view name, size_t padding, size_t maxBytes) const;
    // The rename that puts the text in place becomes durable only with the
    // next directory sync when `sync` is DirSync::Later; the file's bytes are
    // synced either way.
    [[nodiscard]] bool writeText(std::string_view name, std::string_view text, DirSync sync = DirSync::Now) const;
    // Makes every rename so far in the directory durable.
    [[nodiscard]] bool syncDirectory() const;
    [[nodiscard]] bool writeBytes(std::string_view name, std::span<const uint8_t> bytes) const;

    bool exists(std::string_view name) const;
    [[nodiscard]] bool remove(std::string_view name) const;
    // Renames inside the directory, replacing `to` when it exists.
    [[nodiscard]] bool rename(std::string_view from, std::string_view to) const;
    // Makes `to` an exact copy of `from`, replacing it atomically. A hard link
    // where the file system has them (no bytes copied; later atomic writes of
    // `from` leave the copy alone), else a copied file.
    // `maxBytes` bounds the read of `from` where the bytes have to be copied.
    [[nodiscard]] bool copyFile(std::string_view from, std::string_view to, size_t maxBytes) const;
    // copyFile for several files, made durable together (one directory sync):
    // when it returns true every copy is on disk. Stops at the first failure.
    struct CopyRequest {
        std::string_view from, to;
        size_t maxBytes;
    };
    [[nodiscard]] bool copyFiles(std::span<const CopyRequest> copies) const;

    // The names of the regular files in the directory, sorted.
    std::vector<std::string> fileNames() const;
    // Removes what interrupted writes left behind ("<name>.tmp"); the count
    // removed.
    int removeLeftoverTempFiles() const;

private:
    std::filesystem::path m_root;
    FileCalls* m_calls = &FileCalls::real();
};

// Where the app keeps its data when no --data-dir is given:
// $XDG_DATA_HOME/brastel or ~/.local/share/brastel (an empty XDG_DATA_HOME
// counts as unset).
std::filesystem::path defaultDataDir();

// Atomic whole-file replace of an arbitrary path; shared by DataDir and tools.
[[nodiscard]] bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, DirSync sync = DirSync::Now,
                     FileCalls& calls = FileCalls::real());

// The suffix of the temp file an atomic write goes through.
inline constexpr std::string_view kTempSuffix = ".tmp";

} // namespace brastel
