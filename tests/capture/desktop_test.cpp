// The desktop's pictures folder, asked of xdg-user-dir without a shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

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

// SDL_OpenURL said yes with no xdg-open to start, so a link button could
// not tell the user: the opener starts xdg-open itself and says when it
// cannot, and a picture likewise.
TEST_F(DesktopTest, LinksAndPicturesGoToXdgOpenAndAMissingOneIsReported) {
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    // A stand-in xdg-open that writes down what it was given.
    const std::filesystem::path bin = home / "bin", got = home / "got";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > " << got.string() << "\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    struct Case {
        const char* path;
        bool opens;
    } cases[] = {{"bin", true}, {"empty", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::filesystem::create_directories(home / c.path);
        ::setenv("PATH", (home / c.path).c_str(), 1);
        EXPECT_EQ(programOnPath("xdg-open"), c.opens);
        for (const std::string& target : {std::string("https://example.test/a?b=1&c"), (home / "picture.png").string()}) {
            std::filesystem::remove(got);
            const bool opened = target.starts_with("https:") ? XdgLinkOpener().open(target)
                                                             : SystemDesktop().openFile(target);
            EXPECT_EQ(opened, c.opens) << target;
            if (!c.opens) continue;
            // It runs on its own; give it a moment to write.
            for (int i = 0; i < 200 && !std::filesystem::exists(got); ++i) ::usleep(10000);
            std::ifstream in(got);
            std::string seen((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(seen, target);
        }
    }
    ::setenv("PATH", savedPath.c_str(), 1);
}

} // namespace
} // namespace brastel
