// Where the app's settings come from: the system's file, then the user's,
// then the environment; --settings replaces both files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/settings.h"
#include "storage/endless_files.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value means the variable is unset for the scope, which differs from setting it to an
    // empty string. Only the pointer to the name is kept, so the name must outlive the object; the
    // tests pass string literals.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // Copied into a string before the change below, because the pointer from getenv may no
        // longer hold the old text after setenv or unsetenv.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // An empty optional means the variable did not exist, so it is removed again rather than left
    // set to an empty string. Objects for the same variable must nest: the later one is destroyed
    // first and puts back what the earlier one had set.
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class SettingsFiles : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // share the path, hence the wipe before each.
        m_dir = fs::path(testing::TempDir()) / ("brastel-settings-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The name may hold subfolders, such as etc/brastel.conf; they are created first because
    // ofstream does not create them.
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path p = m_dir / name;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(p) << text;
        return p;
    }

    fs::path m_dir;
};

} // namespace

TEST_F(SettingsFiles, SystemFileFirstThenTheUsersUnderXdgConfigHome) {
    struct Case {
        const char* xdgConfigHome;
        fs::path userFile;
    } cases[] = {
        {"/x/config", "/x/config/brastel/brastel.conf"},
        {"", "/home/u/.config/brastel/brastel.conf"}, // empty counts as unset
        {nullptr, "/home/u/.config/brastel/brastel.conf"},
    };
    // Fixed so that the fallback under .config has a known result for the empty and unset cases.
    ScopedEnv home("HOME", "/home/u");
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        const auto path = AppSettings::searchPath();
        ASSERT_EQ(path.size(), 2u);
        // The system file's prefix is not pinned here, only that it is absolute and ends in
        // brastel/brastel.conf.
        EXPECT_TRUE(path[0].is_absolute());
        EXPECT_EQ(path[0].filename(), "brastel.conf");
        EXPECT_EQ(path[0].parent_path().filename(), "brastel");
        EXPECT_EQ(path[1], c.userFile) << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)");
    }
}

// One value for each outcome: DATA_HOSTURL is in both files and the later wins, HELP_URL is only
// in the system file and survives, NEWS_URL is in neither and keeps its default. The absent third
// file is no error under Skip.
TEST_F(SettingsFiles, LaterFilesOverrideEarlierOnesValueByValue) {
    const fs::path system = write("etc/brastel.conf", "DATA_HOSTURL = http://system/brastel/\nHELP_URL = https://h/\n");
    const fs::path user = write("user/brastel.conf", "DATA_HOSTURL = http://mine/brastel/\n");
    AppSettings s = AppSettings::defaults();
    std::vector<std::string> errors;
    EXPECT_TRUE(s.applyFiles({system, user, m_dir / "absent.conf"}, AppSettings::Missing::Skip, &errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(s.DATA_HOSTURL, "http://mine/brastel/");
    EXPECT_EQ(s.HELP_URL, "https://h/");
    EXPECT_EQ(s.NEWS_URL, AppSettings::defaults().NEWS_URL);
}

TEST_F(SettingsFiles, ErrorsNameTheFileAndKeepTheOtherValues) {
    const fs::path user = write("user/brastel.conf", "HELP_URL = https://h/\nDATA_CHKKEY = short\n");
    AppSettings s = AppSettings::defaults();
    std::vector<std::string> errors;
    // The call reports failure for the bad second line, yet the good first line still takes
    // effect.
    EXPECT_FALSE(s.applyFiles({user}, AppSettings::Missing::Skip, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(user.string() + ": line 2"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("short"), std::string::npos) << "a secret's value is never echoed";
    EXPECT_EQ(s.HELP_URL, "https://h/");
    EXPECT_EQ(s.DATA_CHKKEY, AppSettings::defaults().DATA_CHKKEY);

    errors.clear();
    // The same absent file that Skip passes over is a failure under Error.
    EXPECT_FALSE(s.applyFiles({m_dir / "absent.conf"}, AppSettings::Missing::Error, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("absent.conf"), std::string::npos);
}

// A settings file is opened only as a regular file and read up to a bound.
TEST_F(SettingsFiles, AnEndlessFileIsRefusedAndTheOthersStillApply) {
    const fs::path system = write("etc/brastel.conf", "HELP_URL = https://h/\n");
    const fs::path user = m_dir / "user.conf";
    for (store_test::Endless kind : store_test::kEndlessKinds) {
        store_test::makeEndless(user, kind);
        AppSettings s = AppSettings::defaults();
        std::vector<std::string> errors;
        // Skip excuses only a file that is absent; one that exists but cannot be read still gives
        // an error.
        EXPECT_FALSE(s.applyFiles({system, user}, AppSettings::Missing::Skip, &errors)) << to_string(kind);
        ASSERT_EQ(errors.size(), 1u) << to_string(kind);
        EXPECT_NE(errors[0].find("cannot read settings file " + user.string()), std::string::npos) << errors[0];
        EXPECT_EQ(s.HELP_URL, "https://h/") << to_string(kind);
    }
    // A peak never falls, so one check after the loop covers every kind.
    EXPECT_LT(store_test::peakMemoryBytes(), store_test::kEndlessReadMemoryBytes);
}

TEST_F(SettingsFiles, LoadReadsTheUsersFileUnlessGivenOneAndTheEnvironmentWins) {
    write("config/brastel/brastel.conf", "HELP_URL = https://from-user/\nNEWS_URL = https://news-user/\n");
    const fs::path given = write("given.conf", "NEWS_URL = https://news-given/\n");
    ScopedEnv xdg("XDG_CONFIG_HOME", (m_dir / "config").c_str());
    // Cleared so that a value in the tester's own environment cannot hide what the files say.
    ScopedEnv news("BRASTEL_NEWS_URL", nullptr);
    std::vector<std::string> errors;

    AppSettings fromUser = AppSettings::load(std::nullopt, &errors);
    EXPECT_EQ(fromUser.HELP_URL, "https://from-user/");
    EXPECT_EQ(fromUser.NEWS_URL, "https://news-user/");

    AppSettings fromGiven = AppSettings::load(given, &errors);
    EXPECT_EQ(fromGiven.HELP_URL, AppSettings::defaults().HELP_URL) << "--settings replaces the user's file";
    EXPECT_EQ(fromGiven.NEWS_URL, "https://news-given/");

    ScopedEnv override("BRASTEL_NEWS_URL", "https://news-env/");
    EXPECT_EQ(AppSettings::load(std::nullopt, &errors).NEWS_URL, "https://news-env/");
    EXPECT_TRUE(errors.empty());
}

TEST_F(SettingsFiles, TheInstalledFileHoldsTheBuiltInDefaults) {
    // The app runs from the build tree without it, so the two must agree.
    AppSettings s = AppSettings::defaults();
    std::vector<std::string> errors;
    // Error rather than Skip: with a missing file skipped, the defaults would be compared with
    // themselves and the test would pass.
    EXPECT_TRUE(s.applyFiles({BRASTEL_TEST_SETTINGS_FILE}, AppSettings::Missing::Error, &errors));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const AppSettings d = AppSettings::defaults();
    for (const auto& [name, value] : s.describe()) EXPECT_EQ(value, d.describe().at(name)) << name;
    // Compared directly, so the result does not depend on how describe() presents these three.
    EXPECT_EQ(s.DATA_CHKKEY, d.DATA_CHKKEY);
    EXPECT_EQ(s.SAVE_HASH, d.SAVE_HASH);
    EXPECT_EQ(s.LOGINBONUS_HASH, d.LOGINBONUS_HASH);
}
