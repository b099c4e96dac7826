// The language setting: "language" holds the code chosen on the title screen
// ("ja", …); absent or empty, the app follows the system's language.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pref_store.h"

namespace brastel {

enum class Environment { Ignore, Follow };

struct LanguageSetting {
    // The language a run starts in: `forced` (--lang) when given, else the
    // stored choice when it is supported, else the environment's (when
    // followed; a headless run ignores it, so a script reads the same on
    // every machine), else English.
    static std::string choose(const PrefStore& prefs, const std::optional<std::string>& forced, Environment env);
    // Writes the choice without saving the store.
    static void store(PrefStore& prefs, std::string_view code);
};

} // namespace brastel
