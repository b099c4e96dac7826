// A file layer for tests that stall the disk: installed as this process's
// default SQLite VFS, it passes everything on, except what a stall holds
// back (reads, syncs, or the writes and syncs of the database file that a
// checkpoint makes).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "server/sqlite_vfs.h"

namespace brastel::server::test {

// A held call waits until the stall ends, or 20 s at most, so that a
// failing test cannot hang. The layer is installed on the first call, before
// which no connection may be opened that a test means to stall.
class StallVfs final : public SqliteVfsShim {
public:
    enum Kind { None = 0, Reads = 1, Syncs = 2, DatabaseWrites = 4 };

    static StallVfs& instance() {
        static StallVfs* layer = [] {
            auto* made = new StallVfs;
            EXPECT_TRUE(made->install("brastel-test-stall", true));
            return made;
        }();
        return *layer;
    }

    void stall(int kinds) {
        std::lock_guard lock(m_mutex);
        m_kinds = kinds;
        m_held = 0;
    }
    void resume() {
        std::lock_guard lock(m_mutex);
        m_kinds = None;
        m_resumed.notify_all();
    }
    // Calls held back since the stall began.
    int held() {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

protected:
    int read(File& file, void* buffer, int amount, sqlite3_int64 offset) override {
        hold(Reads, file);
        return SqliteVfsShim::read(file, buffer, amount, offset);
    }
    int fetch(File& file, sqlite3_int64 offset, int amount, void** pointer) override {
        hold(Reads, file);
        return SqliteVfsShim::fetch(file, offset, amount, pointer);
    }
    int write(File& file, const void* buffer, int amount, sqlite3_int64 offset) override {
        if (file.flags & SQLITE_OPEN_MAIN_DB) hold(DatabaseWrites, file);
        return SqliteVfsShim::write(file, buffer, amount, offset);
    }
    int sync(File& file, int flags) override {
        hold(Syncs, file);
        if (file.flags & SQLITE_OPEN_MAIN_DB) hold(DatabaseWrites, file);
        return SqliteVfsShim::sync(file, flags);
    }

private:
    void hold(Kind kind, const File& file) {
        if (!(file.flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL))) return;
        std::unique_lock lock(m_mutex);
        if (!(m_kinds & kind)) return;
        ++m_held;
        m_resumed.wait_for(lock, std::chrono::seconds(20), [&] { return !(m_kinds & kind); });
    }

    std::mutex m_mutex;
    std::condition_variable m_resumed;
    int m_kinds = None;
    int m_held = 0;
};

// Lets the disk go when the test leaves, whatever it did meanwhile.
struct Resume {
    ~Resume() { StallVfs::instance().resume(); }
};

} // namespace brastel::server::test
