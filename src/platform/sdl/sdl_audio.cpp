/*
 * Plays one synthesised click through SDL2_mixer and applies a master level given in dB. The
 * constructor starts SDL audio if it is not yet running, opens the mixer, then builds the samples
 * and wraps them in a chunk. Setting the level and playing touch the mixer only once m_open is
 * set, though the level is stored regardless. The destructor undoes just the steps that succeeded.
 */
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/sdl/sound_device_probe.h"

namespace brastel::sdl {

namespace {
constexpr int kRate = 44100;

// A short, soft click: a 1.8 kHz tone with a fast attack and an exponential
// decay over 40 ms, stereo 16-bit.
std::vector<int16_t> makeClick() {
    // 44100 * 40 / 1000 gives 1764 frames, so 3528 interleaved samples. By the last frame the
    // decay is down to about e^-5, under 1 %, so the cut-off leaves no audible step.
    const int frames = kRate * 40 / 1000;
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.002);
        const double env = attack * std::exp(-t / 0.008);
        const double s = std::sin(2 * 3.14159265358979323846 * 1800 * t) * 0.6 +
                         std::sin(2 * 3.14159265358979323846 * 3600 * t) * 0.15;
        // The two tones sum to at most 0.75, halved to 0.375, so the value stays within about
        // ±12288 and the cast cannot overflow.
        const auto v = static_cast<int16_t>(std::lround(s * env * 0.5 * 32767));
        out[static_cast<size_t>(i) * 2] = v;
        out[static_cast<size_t>(i) * 2 + 1] = v;
    }
    return out;
}
} // namespace

int SdlAudio::mixerLevel(float db) {
    if (db <= kSilentDb) return 0;
    if (db >= 0) return MIX_MAX_VOLUME;
    // With a maximum of 128, -20 dB gives 12.8, rounded to 13. Below roughly -48 dB the result
    // already rounds to 0, which playClick treats as silence.
    return static_cast<int>(std::lround(std::pow(10.0, db / 20.0) * MIX_MAX_VOLUME));
}

SdlAudio::SdlAudio() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (!soundOutputMayExist()) {
            logWarning("no sound: this machine has no sound device; the app runs silent");
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logWarning(std::string("no sound: no audio device could be started (") + SDL_GetError() + ")");
            return;
        }
        m_initialisedAudio = true;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        logWarning(std::string("no sound: the audio device cannot be opened (") + Mix_GetError() + ")");
        return;
    }
    m_open = true;
    m_clickSamples = makeClick();
    // The chunk points into m_clickSamples without copying, so the vector must not be resized or
    // freed while the chunk exists.
    m_click = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(m_clickSamples.data()),
                                static_cast<Uint32>(m_clickSamples.size() * sizeof(int16_t)));
    Mix_MasterVolume(mixerLevel(m_db));
}

SdlAudio::~SdlAudio() {
    if (m_open) {
        // Channels stop first, so nothing is still playing the chunk when it is freed.
        Mix_HaltChannel(-1);
        if (m_click) Mix_FreeChunk(m_click);
        Mix_CloseAudio();
    }
    if (m_initialisedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::setMasterVolumeDb(float db) {
    m_db = db;
    if (m_open) Mix_MasterVolume(mixerLevel(db));
}

void SdlAudio::playClick() {
    if (m_open && m_click && mixerLevel(m_db) > 0) Mix_PlayChannel(-1, m_click, 0);
}

} // namespace brastel::sdl
