// The check that keeps SDL from probing ALSA on a machine without sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/sdl/sound_device_probe.h"

namespace fs = std::filesystem;
using brastel::sdl::soundOutputMayExist;

// Each case builds a small file tree under a fake root and asks soundOutputMayExist about it with
// its own variables, so the sound set-up of the machine running the test does not decide the
// result.
TEST(SoundDeviceProbe, FindsEachKindOfOutputAndNothingElse) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::vector<std::string> files; // made under the fake root
        bool expected;
    };
    // The cases' files repeat these paths without the leading slash: /run/user/7 is looked for as
    // run/user/7 under the fake root.
    const std::map<std::string, std::string> session = {{"HOME", "/home/u"}, {"XDG_RUNTIME_DIR", "/run/user/7"}};
    auto with = [&](std::map<std::string, std::string> extra) {
        // insert keeps keys that are already there, so a case's own value would win over the
        // session's.
        extra.insert(session.begin(), session.end());
        return extra;
    };
    const Case cases[] = {
        {"nothing at all", session, {}, false},
        {"a capture-only card", session, {"dev/snd/pcmC0D0c", "dev/snd/controlC0"}, false},
        {"an empty runtime dir is unset", {{"XDG_RUNTIME_DIR", ""}}, {"pulse/native"}, false},
        {"a playback device", session, {"dev/snd/controlC0", "dev/snd/pcmC0D3p"}, true},
        {"a PulseAudio session", session, {"run/user/7/pulse/native"}, true},
        {"a PipeWire session", session, {"run/user/7/pipewire-0"}, true},
        {"a remote PulseAudio server", with({{"PULSE_SERVER", "tcp:host"}}), {}, true},
        {"a driver chosen by name", with({{"SDL_AUDIODRIVER", "dummy"}}), {}, true},
        {"ALSA set up system-wide", session, {"etc/asound.conf"}, true},
        {"ALSA set up by the user", session, {"home/u/.asoundrc"}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own directory, and remove_all clears what an aborted run
        // left there.
        const fs::path root = fs::path(testing::TempDir()) / ("sound-probe-" + std::to_string(n++));
        fs::remove_all(root);
        fs::create_directories(root);
        for (const std::string& f : c.files) {
            // ofstream creates the file but not the directories above it.
            fs::create_directories((root / f).parent_path());
            std::ofstream(root / f).put('\n');
        }
        // An unset name gives nullopt, while a variable set to "" is passed on as an empty string.
        // The empty XDG_RUNTIME_DIR case needs that difference: pulse/native right under the root
        // must not count as a session.
        auto env = [&](const std::string& name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(soundOutputMayExist(env, root), c.expected) << c.what;
        fs::remove_all(root);
    }
}
