/*
 * Puts a layer between SQLite and the platform's default VFS: each open file is a record of this
 * layer followed in the same memory by the lower layer's own file object. Most calls go straight
 * to that lower file, while reads, writes, syncs and mapped fetches first pass through the shim
 * object that opened it. On top of this, one variant answers reads of the database and its WAL
 * only from the page cache, failing the read when the disk would be needed. A thread-local flag
 * then tells its caller that this was the cause, so the caller clears the flag before an attempt
 * and looks at it afterwards on the same thread.
 */
#include "server/sqlite_vfs.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/log.h"

namespace brastel::server {

namespace {

using File = SqliteVfsShim::File;

// SQLite hands back the pointer it allocated for the file, so the cast holds only while `base` is
// the first member of File.
File& own(sqlite3_file* file) { return *reinterpret_cast<File*>(file); }
sqlite3_file* below(sqlite3_file* file) { return own(file).below; }
const sqlite3_io_methods& belowMethods(sqlite3_file* file) { return *below(file)->pMethods; }

} // namespace

// The calls SQLite makes on an open file, each on to the file below; the
// three that a subclass may change go through its virtual functions.
struct ShimCalls {
    static int close(sqlite3_file* file) {
        File& f = own(file);
        if (f.fd >= 0) ::close(f.fd);
        f.fd = -1;
        return belowMethods(file).xClose(f.below);
    }
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
        return own(file).shim->read(own(file), buffer, amount, offset);
    }
    static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
        return own(file).shim->write(own(file), buffer, amount, offset);
    }
    static int truncate(sqlite3_file* file, sqlite3_int64 size) { return belowMethods(file).xTruncate(below(file), size); }
    static int sync(sqlite3_file* file, int flags) { return own(file).shim->sync(own(file), flags); }
    static int fileSize(sqlite3_file* file, sqlite3_int64* size) { return belowMethods(file).xFileSize(below(file), size); }
    static int lock(sqlite3_file* file, int level) { return belowMethods(file).xLock(below(file), level); }
    static int unlock(sqlite3_file* file, int level) { return belowMethods(file).xUnlock(below(file), level); }
    static int checkReservedLock(sqlite3_file* file, int* out) {
        return belowMethods(file).xCheckReservedLock(below(file), out);
    }
    static int fileControl(sqlite3_file* file, int op, void* arg) {
        return belowMethods(file).xFileControl(below(file), op, arg);
    }
    static int sectorSize(sqlite3_file* file) { return belowMethods(file).xSectorSize(below(file)); }
    static int deviceCharacteristics(sqlite3_file* file) {
        return belowMethods(file).xDeviceCharacteristics(below(file));
    }
    static int shmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
        return belowMethods(file).xShmMap(below(file), region, size, extend, out);
    }
    static int shmLock(sqlite3_file* file, int offset, int n, int flags) {
        return belowMethods(file).xShmLock(below(file), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* file) { belowMethods(file).xShmBarrier(below(file)); }
    static int shmUnmap(sqlite3_file* file, int deleteFlag) { return belowMethods(file).xShmUnmap(below(file), deleteFlag); }
    static int fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
        return own(file).shim->fetch(own(file), offset, amount, pointer);
    }
    static int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
        // Methods tables before version 3 have no xUnfetch slot. The plain fetch gave out no
        // mapping for such a file, so there is nothing to release.
        if (belowMethods(file).iVersion < 3) return SQLITE_OK;
        return belowMethods(file).xUnfetch(below(file), offset, pointer);
    }
};

SqliteVfsShim::~SqliteVfsShim() {
    // SQLite's list of VFSes points at m_vfs inside this object, so the entry has to go before the
    // memory does.
    if (m_installed) sqlite3_vfs_unregister(&m_vfs);
}

// Copies the default VFS and replaces only what this layer needs. A repeated call after success
// changes nothing, whatever its arguments; after a failure it tries again.
bool SqliteVfsShim::install(const std::string& name, bool makeDefault) {
    if (m_installed) return true;
    m_below = sqlite3_vfs_find(nullptr);
    if (!m_below) return false;
    m_name = name;
    m_vfs = *m_below;
    m_vfs.pNext = nullptr;
    // SQLite keeps this pointer and does not copy the text, hence the member string that lives as
    // long as the registration.
    m_vfs.zName = m_name.c_str();
    m_vfs.pAppData = this;
    // SQLite allocates this many bytes per file. With a File of 48 bytes and a lower file of 120,
    // it reserves 168, and the lower file begins at byte 48.
    m_vfs.szOsFile = int(sizeof(File)) + m_below->szOsFile;
    m_vfs.xOpen = &SqliteVfsShim::open;
    // The rest (delete, access, full path names, time, randomness, system
    // calls) are the layer below's own and need no file of this layer.
    m_methods = sqlite3_io_methods{mapsFiles() ? 3 : 2,
                                   ShimCalls::close,
                                   ShimCalls::read,
                                   ShimCalls::write,
                                   ShimCalls::truncate,
                                   ShimCalls::sync,
                                   ShimCalls::fileSize,
                                   ShimCalls::lock,
                                   ShimCalls::unlock,
                                   ShimCalls::checkReservedLock,
                                   ShimCalls::fileControl,
                                   ShimCalls::sectorSize,
                                   ShimCalls::deviceCharacteristics,
                                   ShimCalls::shmMap,
                                   ShimCalls::shmLock,
                                   ShimCalls::shmBarrier,
                                   ShimCalls::shmUnmap,
                                   ShimCalls::fetch,
                                   ShimCalls::unfetch};
    m_installed = sqlite3_vfs_register(&m_vfs, makeDefault ? 1 : 0) == SQLITE_OK;
    return m_installed;
}

int SqliteVfsShim::open(sqlite3_vfs* vfs, const char* path, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = static_cast<SqliteVfsShim*>(vfs->pAppData);
    File& f = own(file);
    // SQLite calls xClose even after a failed open if the methods pointer is set. It stays null
    // until everything has succeeded, so each failing path must clean up for itself.
    f.base.pMethods = nullptr;
    f.shim = shim;
    f.below = reinterpret_cast<sqlite3_file*>(&f + 1);
    f.flags = flags;
    f.fd = -1;
    // The lower layer gets its own VFS object, not `vfs`, whose pAppData now points at this shim.
    int rc = shim->m_below->xOpen(shim->m_below, path, f.below, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (path && shim->ownsDescriptor(flags)) {
        f.fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (f.fd < 0) {
            // SQLite will not close a file whose open failed here, so the lower file, already
            // open, is closed now.
            if (f.below->pMethods) f.below->pMethods->xClose(f.below);
            return SQLITE_CANTOPEN;
        }
    }
    // The table belongs to the shim, which must therefore outlive every file opened through it.
    f.base.pMethods = &shim->m_methods;
    return SQLITE_OK;
}

int SqliteVfsShim::read(File& file, void* buffer, int amount, sqlite3_int64 offset) {
    return file.below->pMethods->xRead(file.below, buffer, amount, offset);
}

int SqliteVfsShim::write(File& file, const void* buffer, int amount, sqlite3_int64 offset) {
    return file.below->pMethods->xWrite(file.below, buffer, amount, offset);
}

int SqliteVfsShim::sync(File& file, int flags) { return file.below->pMethods->xSync(file.below, flags); }

// OK with a null pointer tells SQLite that no mapping is available, and it falls back to an
// ordinary read.
int SqliteVfsShim::fetch(File& file, sqlite3_int64 offset, int amount, void** pointer) {
    if (file.below->pMethods->iVersion < 3) {
        *pointer = nullptr;
        return SQLITE_OK;
    }
    return file.below->pMethods->xFetch(file.below, offset, amount, pointer);
}

namespace {

// Per thread, because SQLite runs the read on the thread that asked for it; attempts on other
// threads cannot disturb the answer.
thread_local bool t_wouldWait = false;

} // namespace

MemoryOnlyVfs& MemoryOnlyVfs::instance() {
    static MemoryOnlyVfs layer;
    static std::once_flag once;
    // install() checks its state without a lock, so concurrent first callers are held here until
    // one has finished. A failed registration is not tried again, and opening a connection under
    // this name then fails.
    std::call_once(once, [] {
        if (!layer.install("brastel-memory-only", false)) logWarning("database: cannot register the memory-only reads");
    });
    return layer;
}

bool MemoryOnlyVfs::wouldWaitSeen() { return t_wouldWait; }

void MemoryOnlyVfs::clearWouldWait() { t_wouldWait = false; }

// Other files, such as rollback journals and temporary files, keep fd at -1 and are read the usual
// way, waiting if need be.
bool MemoryOnlyVfs::ownsDescriptor(int flags) const { return (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0; }

int MemoryOnlyVfs::read(File& file, void* buffer, int amount, sqlite3_int64 offset) {
    // A file system that cannot say whether a read would wait is read as
    // usual: reading it can block, which is told once.
    static std::atomic<bool> unsupported{false};
    // Relaxed order is enough, since the flag guards no other data: a thread that sees it late
    // merely makes one more refused attempt.
    if (file.fd < 0 || unsupported.load(std::memory_order_relaxed)) return SqliteVfsShim::read(file, buffer, amount, offset);
    auto* out = static_cast<char*>(buffer);
    int got = 0;
    while (got < amount) {
        iovec part{out + got, size_t(amount - got)};
        // RWF_NOWAIT can return just the part that is cached, so the loop asks again for the
        // remainder at the advanced offset.
        const ssize_t n = ::preadv2(file.fd, &part, 1, offset + got, RWF_NOWAIT);
        if (n > 0) {
            got += int(n);
            continue;
        }
        // For example, 4096 bytes wanted 1000 before the end of the file: the first pass gets
        // 1000, the next gets 0, and the last 3096 are zeroed.
        if (n == 0) {
            // Past the end, as the default VFS answers it: the rest zeroed.
            std::memset(out + got, 0, size_t(amount - got));
            return SQLITE_IOERR_SHORT_READ;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            // Set even if earlier passes copied some bytes, as the read fails as a whole. SQLite
            // reports just an I/O error, and this flag sets it apart from a real one, which leaves
            // the flag untouched.
            t_wouldWait = true;
            return SQLITE_IOERR_READ;
        }
        if (errno == EOPNOTSUPP) {
            // The exchange lets a single thread log, however many find out together. The ordinary
            // read below starts over from the original offset.
            if (!unsupported.exchange(true))
                logWarning("database: this file system cannot read without waiting; the I/O threads may wait on the disk");
            return SqliteVfsShim::read(file, buffer, amount, offset);
        }
        return SQLITE_IOERR_READ;
    }
    return SQLITE_OK;
}

} // namespace brastel::server
