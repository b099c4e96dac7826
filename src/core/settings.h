// App settings: the values that differ per deployment. Defaults are fixed in
// code and repeated in config/brastel.conf (installed with the app); a
// settings file, then BRASTEL_<NAME> environment variables, override them.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct AppSettings {
    std::string DATA_HOSTURL;
    std::string DATA_CHKKEY;     // secret: never logged or shown
    std::string SAVE_HASH;       // secret salt, 18 characters
    std::string LOGINBONUS_HASH; // secret salt, 13 characters
    std::string appUrl;
    std::string STORE_URL;
    std::string HELP_URL;
    std::string NEWS_URL;

    static AppSettings defaults();

    // Defaults, then `file` (when given, else the installed settings file if
    // present), then the environment. Errors (unreadable file, unknown name,
    // a malformed key or salt) are returned as messages; the value concerned
    // keeps its previous setting.
    static AppSettings load(const std::optional<std::filesystem::path>& file, std::vector<std::string>* errors);

    // Applies NAME = value lines. Returns false with a message on a bad line.
    bool applyText(const std::string& text, std::vector<std::string>* errors);
    bool set(const std::string& name, const std::string& value, std::string* error);

    // Every setting as text with the secrets masked, for --help and logs.
    std::map<std::string, std::string> describe() const;

    static std::vector<std::string> names();
};

// The settings in force in this process (set by main, tests may replace them).
AppSettings& appSettings();
