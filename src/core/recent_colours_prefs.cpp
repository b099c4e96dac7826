#include "core/recent_colours_prefs.h"

#include "core/pref_keys.h"
#include "platform/log.h"

namespace brastel {

void keepRecentColoursIn(ui::RecentColours& recents, PrefStore& prefs) {
    recents.load(prefs.getString(pref_keys::kRecentColors));
    recents.onChanged = [&prefs](const ui::RecentColours& r) {
        prefs.setString(pref_keys::kRecentColors, r.text());
        // A colour is added once per finished change, not per drag step, so
        // saving each time costs one small file write now and then.
        if (!prefs.save()) logWarning("cannot save the recent colours; they stay for this session");
    };
}

} // namespace brastel
