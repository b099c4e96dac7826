// The sound setting: "strKey_SoundON" (1 on, the default; 0 off) and the two
// sound buttons, of which exactly one is visible: the sound-on button while
// sound is off, the sound-off button while it is on. On is 0 dB, off -80 dB.
#pragma once

#include "platform/pref_store.h"
#include "platform/ui/audio.h"
#include "platform/ui/view.h"

namespace brastel {

enum class Sound { Off, On };

struct SoundSetting {
    // The stored setting: any nonzero value means on; absent means on.
    static Sound stored(const PrefStore& prefs);
    // Writes the setting without saving the store (it becomes durable with
    // the next save of any key).
    static void store(PrefStore& prefs, Sound sound);
    // Shows the right button and sets the master level; either button may be
    // missing.
    static void apply(Sound sound, ui::Audio* audio, ui::View* soundOnBtn, ui::View* soundOffBtn);
    static float levelDb(Sound sound) { return sound == Sound::On ? ui::Audio::kFullDb : ui::Audio::kSilentDb; }
};

} // namespace brastel
