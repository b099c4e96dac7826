// Whether there is anything to play sound on, asked before SDL probes its
// audio drivers: on a machine without a sound card, ALSA prints a stack of
// configuration errors to stderr while SDL tries it, and the app has only
// one thing to say about that.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace brastel::sdl {

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// True when SDL's audio driver was chosen by name (SDL_AUDIODRIVER), a sound
// server is reachable (PulseAudio or PipeWire socket, PULSE_SERVER), an ALSA
// playback device exists under `root`/dev/snd, or ALSA is configured by hand
// (asound.conf, ~/.asoundrc), which may name a device elsewhere. `root` is "/"
// except in tests.
bool soundOutputMayExist(const EnvLookup& env, const std::filesystem::path& root);

// The same for this process and machine.
bool soundOutputMayExist();

} // namespace brastel::sdl
