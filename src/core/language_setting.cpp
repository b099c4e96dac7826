/*
 * Picks the starting language from the first source that offers a supported code, and writes a new
 * choice under the key it reads.
 */
#include "core/language_setting.h"

#include "core/pref_keys.h"
#include "platform/i18n.h"

namespace brastel {

std::string LanguageSetting::choose(const PrefStore& prefs, const std::optional<std::string>& forced,
                                    Environment env) {
    // An unsupported forced code is passed over silently, and the stored choice decides.
    if (forced && i18n::isSupported(*forced)) return *forced;
    const std::string stored = prefs.getString(pref_keys::kLanguage, "");
    if (i18n::isSupported(stored)) return stored;
    return env == Environment::Follow ? i18n::languageFromEnvironment() : "en";
}

void LanguageSetting::store(PrefStore& prefs, std::string_view code) {
    prefs.setString(pref_keys::kLanguage, std::string(code));
}

} // namespace brastel
