// The desktop's pictures folder, asked of xdg-user-dir without a shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/desktop.h"

namespace brastel {
namespace {

// Each test gets a home folder of its own, named after the process id, so neither the settings nor
// the folders of the real user decide the result.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::temp_directory_path() / ("brastel-desktop-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "cfg");
        // Read before the overrides below. An empty optional marks a variable that was not set,
        // which differs from one set to an empty string.
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"})
            saved.push_back({v, std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt});
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
        ::unsetenv("XDG_PICTURES_DIR");
    }
    void TearDown() override {
        // A variable that was unset before is removed again rather than left empty.
        for (const auto& [name, value] : saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        std::filesystem::remove_all(home);
    }
    std::filesystem::path home;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(DesktopTest, PicturesFolderComesFromTheUsersDirectoriesElseHomePictures) {
    if (!runForLine({"xdg-user-dir", "DESKTOP"})) GTEST_SKIP() << "xdg-user-dir is not installed";
    // Not configured: xdg-user-dir answers the home folder itself.
    EXPECT_EQ(SystemDesktop().picturesFolder(), home / "Pictures");
    // The unnamed stream closes at the end of this statement, so the line is on disk when
    // xdg-user-dir reads it.
    std::ofstream(home / "cfg" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/My pictures\"\n";
    EXPECT_EQ(SystemDesktop().picturesFolder(), home / "My pictures");
}

TEST_F(DesktopTest, ArgumentsReachTheProgramUnreadByAShell) {
    // A shell would end the command at the semicolon and run id; here both strings must arrive as
    // plain arguments.
    const auto line = runForLine({"printf", "%s|%s", "a b; echo no", "$(id)"});
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "a b; echo no|$(id)");
    EXPECT_FALSE(runForLine({"false"}));
    EXPECT_FALSE(runForLine({"brastel-no-such-program"}));
}

} // namespace
} // namespace brastel
