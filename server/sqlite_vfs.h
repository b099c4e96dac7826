// SQLite file layers of the server's own. SqliteVfsShim passes every call
// of a connection's files on to the layer below (the VFS that was the
// default when it was installed), and lets a subclass change reads, writes
// and syncs. MemoryOnlyVfs is the one the I/O threads read through: it
// answers a read only from what the kernel holds in memory and fails it
// rather than wait for the disk, so that a loop that serves many
// connections never sleeps on a stalled or cold disk.
#pragma once

#include <sqlite3.h>

#include <string>

namespace brastel::server {

struct ShimCalls;

class SqliteVfsShim {
public:
    // One open file: the layer below's file follows this one in memory.
    struct File {
        sqlite3_file base;
        SqliteVfsShim* shim;
        sqlite3_file* below;
        int flags; // SQLITE_OPEN_MAIN_DB, SQLITE_OPEN_WAL, …
        int fd;    // this layer's own read-only descriptor, or -1
    };

    SqliteVfsShim() = default;
    SqliteVfsShim(const SqliteVfsShim&) = delete;
    SqliteVfsShim& operator=(const SqliteVfsShim&) = delete;
    virtual ~SqliteVfsShim();

    // Registers the layer under `name` over the VFS that is the default now;
    // false when SQLite refused. A registered layer must outlive every
    // connection that uses it.
    [[nodiscard]] bool install(const std::string& name, bool makeDefault);
    const char* name() const { return m_name.c_str(); }

protected:
    friend struct ShimCalls;
    // Each passes the call on unless a subclass does otherwise.
    virtual int read(File& file, void* buffer, int amount, sqlite3_int64 offset);
    virtual int write(File& file, const void* buffer, int amount, sqlite3_int64 offset);
    virtual int sync(File& file, int flags);
    virtual int fetch(File& file, sqlite3_int64 offset, int amount, void** pointer);
    // Whether the files may be read through a memory map (xFetch); without
    // it SQLite reads every page with read().
    virtual bool mapsFiles() const { return true; }
    // Whether a file opened with `flags` gets a read-only descriptor of this
    // layer's own (File::fd).
    virtual bool ownsDescriptor(int flags) const {
        (void)flags;
        return false;
    }

private:
    static int open(sqlite3_vfs* vfs, const char* path, sqlite3_file* file, int flags, int* outFlags);

    std::string m_name;
    sqlite3_vfs m_vfs{};
    sqlite3_vfs* m_below = nullptr;
    sqlite3_io_methods m_methods{};
    bool m_installed = false;
};

class MemoryOnlyVfs final : public SqliteVfsShim {
public:
    // The layer, installed on the first call over the default VFS.
    static MemoryOnlyVfs& instance();

    // Whether a read on this thread failed because it would have waited for
    // the disk, since the last clearWouldWait.
    static bool wouldWaitSeen();
    static void clearWouldWait();

protected:
    int read(File& file, void* buffer, int amount, sqlite3_int64 offset) override;
    bool mapsFiles() const override { return false; }
    bool ownsDescriptor(int flags) const override;
};

} // namespace brastel::server
