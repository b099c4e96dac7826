/*
 * Looks for signs of a sound output without opening a device: environment variables first, then
 * server sockets and ALSA configuration files, and last the device nodes. The first sign found
 * ends the search. Lookup and root are passed in, and the overload without arguments supplies the
 * process environment and "/".
 */
#include "platform/sdl/sound_device_probe.h"

#include <cstdlib>
#include <system_error>

namespace brastel::sdl {

namespace {

bool nonEmpty(const std::optional<std::string>& v) { return v && !v->empty(); }

// ALSA names playback devices pcmC<card>D<device>p; capture ones end in c.
bool hasAlsaPlayback(const std::filesystem::path& snd) {
    std::error_code ec;
    // A folder that is missing or unreadable sets ec and skips the loop, so it counts as no
    // device.
    for (auto it = std::filesystem::directory_iterator(snd, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with("p")) return true;
    }
    return false;
}

// "/" + "/run/user/0" must not drop the root, as operator/ would.
std::filesystem::path under(const std::filesystem::path& root, const std::filesystem::path& path) {
    return root / path.relative_path();
}

} // namespace

bool soundOutputMayExist(const EnvLookup& env, const std::filesystem::path& root) {
    if (nonEmpty(env("SDL_AUDIODRIVER")) || nonEmpty(env("PULSE_SERVER"))) return true;
    std::error_code ec;
    // The error_code form returns false instead of throwing, for instance when a folder may not be
    // searched.
    auto exists = [&](const std::filesystem::path& p) { return std::filesystem::exists(under(root, p), ec); };
    if (auto runtime = env("XDG_RUNTIME_DIR"); nonEmpty(runtime)) {
        const std::filesystem::path dir = *runtime;
        if (exists(dir / "pulse" / "native") || exists(dir / "pipewire-0")) return true;
    }
    if (exists("/etc/asound.conf")) return true;
    if (auto home = env("HOME"); nonEmpty(home) && exists(std::filesystem::path(*home) / ".asoundrc")) return true;
    return hasAlsaPlayback(under(root, "/dev/snd"));
}

bool soundOutputMayExist() {
    return soundOutputMayExist(
        [](const std::string& name) -> std::optional<std::string> {
            const char* v = std::getenv(name.c_str());
            return v ? std::optional<std::string>(v) : std::nullopt;
        },
        "/");
}

} // namespace brastel::sdl
