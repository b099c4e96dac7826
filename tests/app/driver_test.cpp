// The headless driver's commands, its messages for bad lines, and the real
// binary's exit statuses.
#include "app_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/ui/color_input.h"

using namespace brastel;
using brastel::testing::HeadlessApp;
using Status = HeadlessDriver::Status;

// Sends single lines to the driver in the start scene and compares the status and a piece of the
// message. BadLine answers a line whose form is wrong, such as a missing name or a word where a
// number belongs; Failed answers a well-formed command that the scene or the file system refuses.
// The pick-color row with 300 shows the order of the checks: the target's kind is reported before
// any complaint about the number.
TEST_F(HeadlessApp, BadLinesAndFailedCommandsSayWhat) {
    launch();
    // An open message panel covers onStart, as the next test shows, and a covered view gives a
    // different refusal from the ones listed here.
    msgPanel()->hide();
    struct Case {
        const char* line;
        Status status;
        const char* says;
    } cases[] = {
        {"bogus", Status::BadLine, "unknown command \"bogus\""},
        {"tap", Status::BadLine, "expected tap NAME"},
        {"tap nothing_here", Status::Failed, "no view named \"nothing_here\" in scene S_Start"},
        {"tap onSoundOn", Status::Failed, "onSoundOn is hidden"},
        {"tap m_titleLogo", Status::Failed, "does not take taps"},
        {"tap nope/onStart", Status::Failed, "no view at path"},
        {"tap-at 1", Status::BadLine, "tap-at X Y"},
        {"tap-at a b", Status::BadLine, "must be numbers"},
        {"drag onStart 1", Status::BadLine, "drag NAME DX DY"},
        {"drag-to onStart", Status::BadLine, "drag-to NAME TARGET"},
        {"drag-to onStart nothing_here", Status::Failed, "no view named \"nothing_here\""},
        {"hold onStart", Status::BadLine, "hold NAME SECONDS [FILE.png]"},
        {"hold onStart 1 a.png b", Status::BadLine, "hold NAME SECONDS [FILE.png]"},
        {"hold onStart soon", Status::BadLine, "number of seconds"},
        {"hold onSoundOn 1", Status::Failed, "onSoundOn is hidden"},
        {"wheel onStart", Status::BadLine, "wheel NAME DY"},
        {"wheel onStart up", Status::BadLine, "number of notches"},
        {"wheel onStart 1", Status::Failed, "takes the wheel"},
        {"wait", Status::BadLine, "wait SECONDS"},
        {"wait soon", Status::BadLine, "number of seconds"},
        {"wait -1", Status::BadLine, "0 or more"},
        {"wait 99999", Status::BadLine, "at most 3600"},
        {"advance-clock x", Status::BadLine, "whole number"},
        {"pick-color onStart 1 2 3", Status::Failed, "not a colour picker"},
        {"pick-color onStart 300 2 3", Status::Failed, "not a colour picker"},
        {"expect-text onStart START", Status::BadLine, "double quotes"},
        {"expect-text onStart \"GO\"", Status::Failed, "expected \"GO\" but it shows \"START\""},
        {"expect-text onStart \"a\\q\"", Status::BadLine, "unknown escape"},
        {"expect-text m_titleLogo \"x\"", Status::Failed, "holds no text"},
        {"expect-shown onSoundOn", Status::Failed, "onSoundOn is hidden"},
        {"expect-hidden onStart", Status::Failed, "onStart is shown"},
        {"expect-scene S_Main", Status::Failed, "the scene is S_Start"},
        {"screenshot /proc/no/such.png", Status::Failed, "screenshot: cannot write"},
        {"dump-views /proc/no/such.json", Status::Failed, "cannot write /proc/no/such.json"},
        {"quit now", Status::BadLine, "expected quit"},
        {"# a comment", Status::Ok, ""},
        {"   ", Status::Ok, ""},
    };
    // The rows share one running app, so no row may leave S_Start: the rows that name that scene
    // in their message depend on it.
    for (const auto& c : cases) {
        const auto r = attempt(c.line);
        EXPECT_EQ(r.status, c.status) << c.line << " -> " << r.message;
        // Only a part of the message has to match, so the wording around it can change without
        // breaking a row.
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.line << " -> " << r.message;
    }
}

// An open panel must block both routes to the button under it, the named tap and the raw pointer,
// and closing the panel must open both again.
TEST_F(HeadlessApp, CoveredViewsCannotBeTapped) {
    launch();
    msgPanel()->openPanl("Hello");
    const auto r = attempt("tap onStart");
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_NE(r.message.find("covered by obj_msgPanel"), std::string::npos) << r.message;
    // A refused tap must also have no effect, so the scene is checked as well as the status.
    EXPECT_EQ(sceneName(), "S_Start");
    // Tapping at the place does not get through either.
    const ui::Vec2 px = shell->canvasToPixel(view("onStart")->worldPosition());
    // These calls go straight to the shell and skip the driver's own check for covered views, so
    // here it is the shell's hit testing that has to stop the press.
    shell->pointerDown(0, px);
    shell->pointerUp(0, px);
    // Lets a frame run before the scene is read, so that a scene change set off by the press would
    // not be missed.
    driver->frames(1);
    EXPECT_EQ(sceneName(), "S_Start");
    // Order matters: the panel's own button has to close it before onStart can be reached. The
    // slash form names a view by its path below the panel.
    run({"tap obj_msgPanel/hidePanl", "tap onStart", "expect-scene S_Main"});
}

// runScript returns 0 when the script reaches its end or a quit, 1 when a command fails and 2 when
// a line is bad. The message gives the line at which it stopped.
TEST_F(HeadlessApp, ScriptStopsAtTheFirstFailureWithItsLineNumber) {
    launch();
    struct Case {
        const char* script;
        int exit;
        const char* says;
    } cases[] = {
        {"expect-scene S_Start\ntap onStart\nexpect-scene S_Main\n", 0, ""},
        {"expect-scene S_Main\nquit\ntap nothing\n", 0, ""},
        {"wait 0.1\n\nexpect-scene S_Face\nexpect-scene S_Main\n", 1, "script line 3: expect-scene"},
        {"frobnicate\n", 2, "script line 1: unknown command"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.script);
        // A new stream for each script, so that a message from an earlier one cannot satisfy a
        // later check.
        std::ostringstream err;
        EXPECT_EQ(driver->runScript(in, err), c.exit) << c.script;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
    // Only the first script changes the scene, so the app still stands in S_Main after the other
    // three.
    EXPECT_EQ(sceneName(), "S_Main");
}

TEST_F(HeadlessApp, DumpsDescribeViewsAndState) {
    launch();
    const auto views = root / "views.json";
    const auto state = root / "state.json";
    const auto shot = root / "shot.png";
    // The joined strings are temporaries that live until the end of this full statement, which
    // covers the whole call. Storing the c_str() pointers first and calling run afterwards would
    // leave them dangling.
    run({("dump-views " + views.string()).c_str(), ("dump-state " + state.string()).c_str(),
         ("screenshot " + shot.string()).c_str()});
    std::ifstream vf(views), sf(state);
    const auto v = nlohmann::json::parse(vf);
    const auto s = nlohmann::json::parse(sf);
    EXPECT_EQ(v["scene"], "S_Start");
    // The checks on onStart sit inside an if, so without this flag a dump that lacks the button
    // would pass.
    bool sawStart = false;
    for (const auto& e : v["views"]) {
        for (const char* key : {"name", "path", "type", "shown", "position", "rotation", "scale"})
            EXPECT_TRUE(e.contains(key)) << key;
        if (e["name"] == "onStart") {
            sawStart = true;
            EXPECT_EQ(e["type"], "Button");
            EXPECT_EQ(e["text"], "START");
            EXPECT_EQ(e["shown"], true);
            // Index 1 is y. The value passes through floating point and JSON text, hence a
            // tolerance in place of equality.
            EXPECT_NEAR(e["position"][1].get<double>(), -620, 1e-3);
        }
        // The path joins parent and name with a slash, the same form that the tap command accepts.
        if (e["name"] == "m_msgText") {
            EXPECT_EQ(e["path"], "obj_msgPanel/m_msgText");
        }
    }
    EXPECT_TRUE(sawStart);
    // These keys only have to be present; their values are left open.
    for (const char* key : {"g_TtrEnd", "g_netAccCnt", "g_uuid", "DATA_versionChk_server", "g_saveItemInfoArr_count",
                            "g_loginBonus_time", "g_loginBonus_cnt", "g_listJewel", "g_body1ID"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["MasterVolume"], 0.0);
    // A coarse test that a real image was written; the pixels themselves are not compared.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

// A wait runs frames and moves both the simulated time and the service clock, while advance-clock
// moves the service clock alone. After both commands the clock is 2 + 3600 = 3602 seconds on, but
// the simulated time is still 2.5.
TEST_F(HeadlessApp, WaitAndAdvanceClockMoveTheirOwnClocks) {
    launch();
    const int64_t t0 = services->clock().localUnixSeconds();
    run({"wait 2.5"});
    // The clock is read in whole seconds, so the half second of the wait does not show.
    EXPECT_EQ(services->clock().localUnixSeconds(), t0 + 2);
    EXPECT_NEAR(driver->simulatedSeconds(), 2.5, 1e-9);
    run({"advance-clock 3600"});
    EXPECT_EQ(services->clock().localUnixSeconds(), t0 + 3602);
    EXPECT_NEAR(driver->simulatedSeconds(), 2.5, 1e-9); // no frames ran
}

namespace {
// Stands in for a colour picker: the driver finds it by its view name, reaches it through the
// ColorInput interface, and the colour it receives is kept for the test to read.
class FakePicker : public ui::View, public ui::ColorInput {
public:
    FakePicker() : View("m_picker") { setSize(100, 100); }
    void pickAsUser(ui::Rgba c) override { picked = c; }
    // Starts with no red, while both cases expect some, so a pick that never arrives is noticed.
    ui::Rgba picked{0, 0, 0, 0};
};
} // namespace

TEST_F(HeadlessApp, PickColorReachesAColourInput) {
    launch();
    auto* picker = shell->scene()->root().emplace<FakePicker>();
    // Channels may be given on two scales. 255 0 51 is divided by 255, giving 1, 0 and 0.2; 0.5 1
    // 0 is already in fractions and is taken as it stands.
    struct Case {
        const char* line;
        ui::Rgba want;
    } cases[] = {{"pick-color m_picker 255 0 51", {1, 0, 0.2f, 1}}, {"pick-color m_picker 0.5 1 0", {0.5f, 1, 0, 1}}};
    for (const auto& c : cases) {
        run({c.line});
        EXPECT_NEAR(picker->picked.r, c.want.r, 1e-6) << c.line;
        EXPECT_NEAR(picker->picked.g, c.want.g, 1e-6) << c.line;
        EXPECT_NEAR(picker->picked.b, c.want.b, 1e-6) << c.line;
    }
    // 1.5 is above 1 and yet not a whole number. The line itself is at fault, so the status is
    // BadLine and not Failed.
    EXPECT_EQ(attempt("pick-color m_picker 1.5 0 0").status, Status::BadLine);
}

namespace {

// Runs the real binary; returns its exit status and what it wrote to stderr.
std::pair<int, std::string> runBinary(const std::string& args, const std::filesystem::path& dir) {
    // std::system hands back only a status, so stderr goes through a file. Each call overwrites
    // the text of the one before.
    const auto errFile = dir / "stderr.txt";
    // The time limit keeps a hung program from blocking the test run. Since args is pasted into a
    // shell command, a case can bring its own redirection, as the one reading its script from
    // /dev/null does.
    const std::string cmd = "timeout 60 " BRASTEL_APP_BINARY " " + args + " 2>" + errFile.string() + " >/dev/null";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    // The value from std::system is a wait status, and WEXITSTATUS has a meaning only after a
    // normal exit. Any other end gives -1, which no case expects.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ss.str()};
}

} // namespace

TEST(Binary, ExitStatusesAndMessages) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("brastel-bin-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "good.txt") << "expect-scene S_Start\ntap onStart\nexpect-scene S_Main\nquit\n";
        std::ofstream(dir / "bad.txt") << "tap onStart\nwiggle 3\n";
    }
    // Keeps the runs' data inside the test's directory, where the final cleanup removes it.
    const std::string data = "--data-dir " + (dir / "data").string();
    // Status 2 covers bad arguments as well as a bad script line, and 3 a script that cannot be
    // read.
    struct Case {
        std::string args;
        int exit;
        const char* says;
    } cases[] = {
        {"--help", 0, ""},
        {"--frobnicate", 2, "unknown argument \"--frobnicate\""},
        {"--size 12", 2, "WIDTHxHEIGHT"},
        {"--clock soon", 2, "whole seconds"},
        {"--headless " + data + " --script " + (dir / "good.txt").string(), 0, ""},
        {"--headless " + data + " --script " + (dir / "bad.txt").string(), 2, "script line 2: unknown command"},
        {"--headless " + data + " --script " + (dir / "absent.txt").string(), 3, "cannot read the script"},
        {"--headless " + data + " --script - </dev/null", 0, ""},
    };
    for (const auto& c : cases) {
        const auto [rc, err] = runBinary(c.args, dir);
        EXPECT_EQ(rc, c.exit) << c.args << "\n" << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.args << "\n" << err;
    }
    // The EXPECT checks above do not leave the test, so a mismatch still gets this far and the
    // directory is removed.
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessApp, EscapeClosesTheMessagePanelAndWindowEventsAreHandled) {
    launch();
    msgPanel()->openPanl("Data load failure");
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    // True means that the event loop should go on; only the quit event below returns false.
    EXPECT_TRUE(shell->handleEvent(e));
    EXPECT_FALSE(msgPanel()->isVisible());
    // SDL_Event is a union, so it is cleared before reuse to leave nothing of the key event
    // behind.
    e = {};
    e.type = SDL_QUIT;
    EXPECT_FALSE(shell->handleEvent(e)); // the loop ends
}

TEST_F(HeadlessApp, DragMovesByScreenPixelsInCanvasUnits) {
    launch({540, 960}); // half the reference canvas: 1 pixel is 2 units, y flipped
    auto* jewel = shell->scene()->root().emplace<ui::View>("jewel_7");
    jewel->setSize(80, 80);
    jewel->setPosition(0, 300);
    // Adds each delta to the current position, so the total comes out right however many moves the
    // drag is split into.
    jewel->dragHandler = [](ui::View& v, const ui::PointerEvent& e) {
        v.setPosition(v.position().x + e.delta.x, v.position().y + e.delta.y);
    };
    // 40 pixels right become 80 units, so x goes from 0 to 80. 25 pixels up the screen become +50
    // units, so y goes from 300 to 350.
    run({"drag jewel_7 40 -25"});
    EXPECT_NEAR(jewel->position().x, 80, 1e-3);
    EXPECT_NEAR(jewel->position().y, 350, 1e-3);
    // Views without a drag handler refuse the command.
    const auto r = attempt("drag m_titleLogo 10 0");
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_NE(r.message.find("does not take drags"), std::string::npos) << r.message;
}

namespace {
TEST_F(HeadlessApp, StateDumpReplacesBytesThatAreNotUtf8) {
    launch();
    // The byte 0xFF never occurs in valid UTF-8, and the JSON library by default throws when asked
    // to write such a string.
    util_Net::g_uuid = "id-\xff";
    std::string text;
    // ASSERT ends the test on a throw; otherwise the parse below would run on text that was never
    // filled in.
    ASSERT_NO_THROW(text = driver->stateJson());
    // The three bytes are the UTF-8 form of U+FFFD, the replacement character. The valid text
    // before the bad byte is kept.
    EXPECT_EQ(nlohmann::json::parse(text)["util_Net"]["g_uuid"], "id-\xEF\xBF\xBD");
}
} // namespace

namespace {
// A headless run opens no browser and leaves the desktop clipboard alone; the
// state dump shows what the app asked for instead.
TEST_F(HeadlessApp, LinksAndClipboardAreRecordedNotSent) {
    launch();
    // The call reports success although no browser opens, so calling code goes on as it would
    // after a real opening.
    EXPECT_TRUE(shell->context().openUrl("https://example.invalid/review"));
    ASSERT_TRUE(shell->context().clipboard->setText("copied"));
    const auto state = nlohmann::json::parse(driver->stateJson());
    // Comparing the whole array also proves that the link was recorded exactly once.
    EXPECT_EQ(state["openedLinks"], nlohmann::json::array({"https://example.invalid/review"}));
    EXPECT_EQ(state["clipboard"], "copied");
}
} // namespace
