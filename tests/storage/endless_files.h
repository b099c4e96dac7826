// Files that never end, or are far larger than any file the app keeps, for
// tests of the readers that must refuse them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store_test {

namespace fs = std::filesystem;

// Put where a data file or a file the user picks is expected.
enum class Endless { DevZero, Sparse2GB, Fifo };
inline constexpr Endless kEndlessKinds[] = {Endless::DevZero, Endless::Sparse2GB, Endless::Fifo};
inline const char* to_string(Endless kind) {
    switch (kind) {
    case Endless::DevZero: return "a link to /dev/zero";
    case Endless::Sparse2GB: return "a 2 GB sparse file";
    case Endless::Fifo: return "a FIFO";
    }
    return "?";
}
// Replaces whatever is at `p`. A sparse file takes no space on disk.
inline void makeEndless(const fs::path& p, Endless kind) {
    std::error_code ec;
    fs::remove(p, ec);
    switch (kind) {
    case Endless::DevZero: fs::create_symlink("/dev/zero", p); break;
    case Endless::Sparse2GB: {
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << p;
        EXPECT_EQ(::ftruncate(fd, off_t(2) << 30), 0) << p;
        ::close(fd);
        break;
    }
    case Endless::Fifo: ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0) << p; break;
    }
}
// The most memory this process has held so far, in bytes.
inline size_t peakMemoryBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return size_t(usage.ru_maxrss) * 1024; // kilobytes on Linux
}
// Reading an endless file must not grow the app: ctest runs each test in a
// process of its own, so this is the test's own peak.
inline constexpr size_t kEndlessReadMemoryBytes = size_t(100) << 20;

} // namespace store_test
