// The app's sound: a master level in decibels (exposed to the app as
// "MasterVolume": 0 dB full, -80 dB silent) and the button click. With no
// audio device the real mixer falls back to silence and keeps the level.
#pragma once

namespace brastel::ui {

class Audio {
public:
    static constexpr float kFullDb = 0;
    static constexpr float kSilentDb = -80;

    virtual ~Audio() = default;
    virtual void setMasterVolumeDb(float db) = 0;
    virtual float masterVolumeDb() const = 0;
    virtual void playClick() = 0;
};

// Remembers the level and counts clicks; for tests and headless runs.
class NullAudio final : public Audio {
public:
    void setMasterVolumeDb(float db) override { m_db = db; }
    float masterVolumeDb() const override { return m_db; }
    void playClick() override { ++m_clicks; }
    int clicks() const { return m_clicks; }

private:
    float m_db = kFullDb;
    int m_clicks = 0;
};

} // namespace brastel::ui
