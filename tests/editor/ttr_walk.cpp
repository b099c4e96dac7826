// The whole tutorial through the real app, headless, from a fresh data
// directory, the way a first-time user goes through it: after each step the
// test reads the view dump, finds the one highlight that shows and taps it,
// nothing else. On the way it taps everywhere else and checks, by state dumps
// before and after, that those taps change nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "editor/ttr_steps.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The app reading its script from a pipe, line by line as the test writes.
class LiveApp {
public:
    LiveApp(const fs::path& dir, const std::string& size) : m_dir(dir) {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // An empty artwork folder keeps the run fast; views still carry their paths.
        fs::create_directories(dir / "assets");
        const std::string cmd = std::string("\"") + BRASTEL_APP_BINARY + "\" --headless --size " + size +
                                " --data-dir \"" + (dir / "data").string() + "\" --assets \"" +
                                (dir / "assets").string() + "\" --script - > \"" + (dir / "log.txt").string() +
                                "\" 2>&1";
        m_pipe = ::popen(cmd.c_str(), "w");
    }
    ~LiveApp() {
        if (m_pipe) ::pclose(m_pipe);
    }
    bool started() const { return m_pipe != nullptr; }

    void send(const std::string& line) {
        std::fputs((line + "\n").c_str(), m_pipe);
        std::fflush(m_pipe);
    }
    // Asks for a dump and waits until the app has written all of it.
    std::optional<json> dump(const std::string& kind, const std::string& name) {
        const fs::path file = m_dir / (name + ".json");
        send("dump-" + kind + " " + file.string());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(file);
            if (in) {
                json j = json::parse(in, nullptr, false);
                if (!j.is_discarded()) return j;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    // The exit status once the script has ended.
    int finish() {
        send("quit");
        const int status = ::pclose(m_pipe);
        m_pipe = nullptr;
        return status;
    }
    std::string log() const {
        std::ifstream in(m_dir / "log.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    fs::path m_dir;
    FILE* m_pipe = nullptr;
};

const json* viewAt(const json& views, const std::string& path) {
    for (const json& v : views["views"])
        if (v["path"] == path) return &v;
    return nullptr;
}

// The shown highlights of a view dump.
std::vector<const json*> shownHighlights(const json& views) {
    std::vector<const json*> out;
    for (const json& v : views["views"])
        if (v["name"].get<std::string>().rfind("m_ttrBtn", 0) == 0 && v["shown"].get<bool>()) out.push_back(&v);
    return out;
}

// A view's rectangle in screen pixels of a 540 x 960 frame (half the canvas).
struct PixelRect {
    float x0, y0, x1, y1;
    bool contains(float x, float y) const { return x >= x0 - 4 && x <= x1 + 4 && y >= y0 - 4 && y <= y1 + 4; }
};
PixelRect pixels(const json& v) {
    const float cx = v["position"][0].get<float>() / 2 + 270, cy = 480 - v["position"][1].get<float>() / 2;
    const float w = v["size"][0].get<float>() / 2, h = v["size"][1].get<float>() / 2;
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

// The live design of a state dump: its g_ fields but the counters and flags.
json liveDesign(const json& state) {
    json out;
    for (const auto& [key, value] : state.items()) {
        if (key.rfind("g_", 0) != 0) continue;
        if (key == "g_TtrEnd" || key == "g_netAccCnt" || key == "g_uuid" || key == "g_saveItemInfoArr_count" ||
            key.rfind("g_loginBonus", 0) == 0)
            continue;
        out[key] = value;
    }
    return out;
}

json withoutTime(json state) {
    state.erase("clock");
    state.erase("simulatedSeconds");
    return state;
}

TEST(TutorialWalk, TappingOnlyTheHighlightFromAFreshStart) {
    LiveApp app(fs::path(::testing::TempDir()) / "editor_headless_tutorial", "540x960");
    ASSERT_TRUE(app.started());
    app.send("wait 0.3");
    app.send("tap onStart");
    app.send("wait 0.3");
    const auto defaults = app.dump("state", "defaults");
    ASSERT_TRUE(defaults) << app.log();
    ASSERT_EQ((*defaults)["scene"], "S_Main");

    const auto steps = brastel::editor::ttrSteps();
    std::vector<std::string> tapped;
    for (size_t n = 0; n < steps.size() + 5; ++n) {
        const auto views = app.dump("views", "views_" + std::to_string(n));
        ASSERT_TRUE(views) << app.log();
        if ((*views)["scene"] != "S_Main") break;
        const auto shown = shownHighlights(*views);
        if (tapped.size() == steps.size()) {
            EXPECT_TRUE(shown.empty()) << "the main scene after the tutorial shows no highlight";
            break;
        }
        ASSERT_EQ(shown.size(), 1u) << "step " << n + 1;
        const std::string name = (*shown.front())["name"];

        // Taps anywhere but the highlight and the skip change nothing.
        if (n == 0 || n == 36 || n == 38 || n == 40) {
            const json* skip = viewAt(*views, "obj_ttrPanel/m_ttrCard/onTtrSkip");
            ASSERT_NE(skip, nullptr);
            const PixelRect keep[2] = {pixels(*shown.front()), pixels(*skip)};
            const auto before = app.dump("state", "before_" + std::to_string(n));
            for (float y = 15; y < 960; y += 45) {
                for (float x = 15; x < 540; x += 45) {
                    if (keep[0].contains(x, y) || keep[1].contains(x, y)) continue;
                    app.send("tap-at " + std::to_string(x) + " " + std::to_string(y));
                }
            }
            const auto after = app.dump("state", "after_" + std::to_string(n));
            ASSERT_TRUE(before && after) << app.log();
            EXPECT_EQ(withoutTime(*before), withoutTime(*after)) << "taps outside the highlight at step " << n + 1;
            const auto still = app.dump("views", "still_" + std::to_string(n));
            ASSERT_TRUE(still);
            ASSERT_EQ(shownHighlights(*still).size(), 1u);
            EXPECT_EQ((*shownHighlights(*still).front())["name"], name);
        }

        app.send("tap " + name);
        tapped.push_back(name);
        if (tapped.size() == steps.size()) app.send("wait 0.5"); // the title moves on by itself
    }

    ASSERT_EQ(tapped.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(tapped[i], steps[i].highlight) << "step " << i + 1;
    const auto end = app.dump("state", "end");
    ASSERT_TRUE(end) << app.log();
    EXPECT_EQ((*end)["scene"], "S_Main") << "back from the title without a tap";
    EXPECT_EQ((*end)["g_saveItemInfoArr_count"], 1) << "the tutorial's design, saved once";
    EXPECT_EQ(liveDesign(*end), liveDesign(*defaults)) << "the design is back at its defaults";
    // The last step stored 1; the title, finding it, stored 2 and moved on.
    EXPECT_EQ((*end)["g_TtrEnd"], 2);
    EXPECT_EQ(app.finish(), 0) << app.log();
    std::ifstream prefs(fs::path(::testing::TempDir()) / "editor_headless_tutorial" / "data" / "prefs.json");
    const json stored = json::parse(prefs, nullptr, false);
    ASSERT_FALSE(stored.is_discarded());
    EXPECT_EQ(stored["strKeyTtrEnd"], 2);
}

} // namespace
