// Nothing lost on close: the design being edited comes back identical after
// a quit and a new start, at most the last few seconds are lost to a crash,
// reset asks first and really starts anew, and the tutorial and a fresh data
// folder start from the first design as before. Closing once lost the
// design, and reset threw it away with one tap.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "core/color_rgba.h"
#include "storage/editing_design.h"

namespace brastel::testing {
namespace {

class KeptDesign : public HeadlessApp {
protected:
    void openEditor() {
        launch();
        run({"wait 0.3", "tap onStart", "wait 0.3"});
        dismissLoginBonus();
        ASSERT_EQ(sceneName(), "S_Main");
    }
    // A design unlike the first one: a chest plate in a picked colour, a
    // jewel, a larger helmet.
    void edit() {
        run({"tap m_nextBtn", "tap m_nextBtn", "tap m_nextBtn", "tap m_nextBtn", "tap item_10002",
             "pick-color m_colorPicker 201 33 77", "tap m_zoomBtnW", "wait 0.1"});
    }
    // A new process on the same data folder.
    void restart(bool closeNormally) {
        if (closeNormally) shell->finish();
        closeApp();
        resetProcessState();
        openEditor();
    }
    std::filesystem::path keptFile() const { return services->dataDir().pathOf(kEditingDesignFile); }
};

TEST_F(KeptDesign, AQuitAndANewStartGiveTheSameDesign) {
    openEditor();
    edit();
    const nlohmann::json before = util_ItemInfo::dumpState();
    ASSERT_NE(before, nlohmann::json(nlohmann::json::object()));
    restart(true);
    EXPECT_EQ(util_ItemInfo::dumpState(), before);
    EXPECT_EQ(util_ItemInfo::armor(1).ID, 10002);
}

// A crash (kill -9) loses at most the changes of the last few seconds.
TEST_F(KeptDesign, ACrashLosesAtMostTheLastFewSeconds) {
    openEditor();
    edit();
    run({"wait 2.5"}); // past one look of the keeper
    const nlohmann::json kept = util_ItemInfo::dumpState();
    ASSERT_TRUE(std::filesystem::exists(keptFile()));
    run({"tap m_zoomBtnW", "wait 0.2"}); // too recent to be kept yet
    EXPECT_NE(util_ItemInfo::dumpState(), kept);
    restart(false);
    EXPECT_EQ(util_ItemInfo::dumpState(), kept);
}

TEST_F(KeptDesign, ResetAsksFirstAndThenStartsANewDesign) {
    openEditor();
    edit();
    const nlohmann::json edited = util_ItemInfo::dumpState();
    run({"tap m_resetBtn", "expect-shown m_resetKakuninPanel",
         "expect-text m_resetKakuninPanel/m_title \"Start a new design?\"",
         "expect-text m_resetKakuninPanel/m_message \"The current one is not saved.\"",
         "expect-text doReset \"Start new\"", "expect-text cancelReset \"Cancel\"", "tap cancelReset",
         "expect-hidden m_resetKakuninPanel", "expect-scene S_Main"});
    EXPECT_EQ(util_ItemInfo::dumpState(), edited) << "cancel keeps the design";
    run({"wait 2.5", "tap m_resetBtn", "tap doReset", "wait 0.2", "expect-scene S_Start"});
    EXPECT_FALSE(std::filesystem::exists(keptFile())) << "the given-up design is not kept";
    restart(true);
    EXPECT_EQ(util_ItemInfo::armor(1).ID, 0) << "a new start after a reset begins with the first design";
}

TEST_F(KeptDesign, TheTutorialAndAFreshFolderStartFromTheFirstDesign) {
    // A fresh folder: nothing kept, the first design.
    openEditor();
    EXPECT_EQ(util_ItemInfo::armor(1).ID, 0);
    edit();
    shell->finish();
    closeApp();
    resetProcessState();
    // The tutorial to run again: it starts from the first design; the kept
    // one stays for after it.
    prefs().setInt(pref_keys::kTtrEnd, 0);
    launch();
    EXPECT_EQ(util_ItemInfo::armor(1).ID, 0);
    EXPECT_TRUE(std::filesystem::exists(keptFile()));
}

TEST_F(KeptDesign, ADamagedFileIsSetAsideAndTheEditorStartsNew) {
    openEditor();
    edit();
    shell->finish();
    closeApp();
    resetProcessState();
    std::string text;
    {
        std::ifstream in(keptFile());
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    text[text.size() / 2] = text[text.size() / 2] == '1' ? '2' : '1';
    std::ofstream(keptFile(), std::ios::trunc) << text;
    openEditor();
    EXPECT_EQ(util_ItemInfo::armor(1).ID, 0);
    EXPECT_TRUE(std::filesystem::exists(keptFile().string() + ".unreadable")) << "nothing is lost";
}

} // namespace
} // namespace brastel::testing

// The real binary, headless, reading its script from a pipe that stays open,
// so the process is alive and waiting when the signal comes.
namespace brastel::testing {
namespace {

struct Running {
    pid_t pid = -1;
    int in = -1;
};

Running startApp(const std::filesystem::path& data) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        ::close(fds[1]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::setenv("BRASTEL_DATA_HOSTURL", "", 1);
        ::execl(BRASTEL_APP_BINARY, BRASTEL_APP_BINARY, "--headless", "--data-dir", data.c_str(), "--clock", "1767225600",
                "--script", "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    return {pid, fds[1]};
}

void send(const Running& r, const std::string& lines) { ASSERT_EQ(::write(r.in, lines.data(), lines.size()), ssize_t(lines.size())); }

// The live design a new start of the binary shows, from its state dump.
nlohmann::json designAfterRestart(const std::filesystem::path& data) {
    const std::filesystem::path dump = data.parent_path() / "state.json";
    const std::string cmd = "BRASTEL_DATA_HOSTURL= timeout 60 " BRASTEL_APP_BINARY " --headless --data-dir " +
                            data.string() + " --clock 1767225700 --script - >/dev/null 2>&1 <<'EOF'\n"
                            "wait 0.3\ntap onStart\nwait 0.3\ndump-state " + dump.string() + "\nEOF";
    if (std::system(cmd.c_str()) != 0) return {};
    std::ifstream in(dump);
    return nlohmann::json::parse(in, nullptr, false);
}

// Sends `lines`, waits two seconds of real time and stops the app with
// `signal`; returns its wait status.
int runThenSignal(const std::filesystem::path& data, const std::string& lines, int signal) {
    Running app = startApp(data);
    if (app.pid <= 0) return -1;
    send(app, lines);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ::kill(app.pid, signal);
    int status = 0;
    ::waitpid(app.pid, &status, 0);
    ::close(app.in);
    return status;
}

// The fixture's own app stays unused; its temporary folder holds the runs'.
using KeptDesignProcess = HeadlessApp;

const char* const kToChest = "wait 0.3\ntap onStart\nwait 0.3\ntap onTtrSkip\nwait 0.5\ntap obj_loginBonusPanel/hidePanl\n"
                             "tap m_nextBtn\ntap m_nextBtn\ntap m_nextBtn\ntap m_nextBtn\n";

TEST_F(KeptDesignProcess, KillNineTwoSecondsAfterAChangeLosesOnlyTheLastFewSeconds) {
    // A change kept by the keeper's look a few seconds later, then one made
    // just before the kill, which may be lost.
    runThenSignal(root / "run", std::string(kToChest) + "tap item_10002\nwait 3\ntap item_10001\n", SIGKILL);
    const nlohmann::json state = designAfterRestart(root / "run");
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state.value("g_body1ID", -1), 10002);
}

TEST_F(KeptDesignProcess, SigtermKeepsEveryChange) {
    const int status =
        runThenSignal(root / "run", std::string(kToChest) + "tap item_10002\nwait 3\ntap item_10001\nwait 0.1\n", SIGTERM);
    EXPECT_TRUE(WIFEXITED(status)) << "SIGTERM closes the app normally";
    const nlohmann::json state = designAfterRestart(root / "run");
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state.value("g_body1ID", -1), 10001);
}

} // namespace
} // namespace brastel::testing
