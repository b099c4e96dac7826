// The mixer: SDL2_mixer with the master level in dB and a click generated in
// memory. Without an audio device everything still works, silently.
#pragma once

#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/ui/audio.h"

namespace brastel::sdl {

class SdlAudio final : public ui::Audio {
public:
    // Opens the default device; on failure logs once and stays silent.
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void setMasterVolumeDb(float db) override;
    float masterVolumeDb() const override { return m_db; }
    void playClick() override;
    bool deviceOpen() const { return m_open; }

    // 0 dB → MIX_MAX_VOLUME, -80 dB (or below) → 0, amplitude 10^(dB/20).
    static int mixerLevel(float db);

private:
    bool m_open = false;
    bool m_initialisedAudio = false;
    float m_db = kFullDb;
    std::vector<int16_t> m_clickSamples;
    Mix_Chunk* m_click = nullptr;
};

} // namespace brastel::sdl
