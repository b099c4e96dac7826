// Keeps the pickers' recent colours in the preference store under
// "recentColors", so they survive a restart.
#pragma once

#include "platform/pref_store.h"
#include "platform/ui/recent_colours.h"

namespace brastel {

// Loads the stored list into `recents` (a damaged value loses only its
// damaged entries) and writes every later change back, saved at once.
// `prefs` must outlive `recents`' use of it.
void keepRecentColoursIn(ui::RecentColours& recents, PrefStore& prefs);

} // namespace brastel
