/*
 * Keeps storing and applying apart: one pair of functions maps the choice to an integer
 * preference, while the third pushes a given choice to the buttons and the master level without
 * touching the store.
 */
#include "core/sound_setting.h"

#include "core/pref_keys.h"

namespace brastel {

Sound SoundSetting::stored(const PrefStore& prefs) {
    return prefs.getInt(pref_keys::kSoundOn, 1) != 0 ? Sound::On : Sound::Off;
}

void SoundSetting::store(PrefStore& prefs, Sound sound) { prefs.setInt(pref_keys::kSoundOn, sound == Sound::On ? 1 : 0); }

void SoundSetting::apply(Sound sound, ui::Audio* audio, ui::View* soundOnBtn, ui::View* soundOffBtn) {
    const bool on = sound == Sound::On;
    if (soundOnBtn) soundOnBtn->setVisible(!on);
    if (soundOffBtn) soundOffBtn->setVisible(on);
    if (audio) audio->setMasterVolumeDb(levelDb(sound));
}

} // namespace brastel
