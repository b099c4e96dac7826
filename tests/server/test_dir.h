// A folder of its own for the running test, so tests never share files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// <tmp>/brastel-<what>-<pid>-<test name>, emptied and created.
inline std::filesystem::path freshTestDir(const std::string& what) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("brastel-" + what + "-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
