// A folder of its own for the running test, so tests never share files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// The folders this process made. They go when the process ends if every
// test in it passed: each test runs in a process of its own under CTest, so
// without this every run would leave its folders behind in <tmp>. A failed
// run keeps them to be looked into.
struct TestDirs {
    std::vector<std::filesystem::path> made;
    ~TestDirs() {
        if (!::testing::UnitTest::GetInstance()->Passed()) return;
        std::error_code ignored; // a folder already gone is what we want
        for (const auto& dir : made) std::filesystem::remove_all(dir, ignored);
    }
};

inline TestDirs& testDirs() {
    // Made after GoogleTest's own instance (a test is running when this is
    // first called), so it is destroyed before that instance is.
    static TestDirs dirs;
    return dirs;
}

// <tmp>/brastel-<what>-<pid>-<test name>, emptied and created.
inline std::filesystem::path freshTestDir(const std::string& what) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("brastel-" + what + "-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    testDirs().made.push_back(dir);
    return dir;
}
