// App settings: the values that differ per deployment. Defaults are fixed in
// code and repeated in config/brastel.conf (installed as the system's file);
// the system's file, then the user's, then BRASTEL_<NAME> environment
// variables override them.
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
    // Outbound links: the app's own store page (the review prompt, the
    // review button, the link of a share), the other apps' store pages of
    // the main menu, its other-apps panel and the title screen, the help
    // page, and the version prompt's store and news pages.
    std::string appUrl;
    std::string MENU_APP_URL;
    std::string GAME_APP1_URL, GAME_APP2_URL, GAME_APP3_URL, GAME_APP4_URL;
    std::string TITLE_APP1_URL, TITLE_APP2_URL, TITLE_APP3_URL;
    std::string STORE_URL;
    std::string HELP_URL;
    std::string NEWS_URL;

    static AppSettings defaults();

    // Defaults, then `file` when given, else each of searchPath() that
    // exists, then the environment. Errors (unreadable file, unknown name,
    // a malformed key or salt) are returned as messages; the value concerned
    // keeps its previous setting.
    static AppSettings load(const std::optional<std::filesystem::path>& file, std::vector<std::string>* errors);

    // The settings files read without --settings, later ones overriding
    // earlier ones: the system's (/etc/brastel/brastel.conf for the
    // packaged app), then $XDG_CONFIG_HOME/brastel/brastel.conf (an empty
    // XDG_CONFIG_HOME counts as unset: ~/.config).
    static std::vector<std::filesystem::path> searchPath();

    // Applies the settings files in order, later ones overriding earlier
    // ones; a missing file is an error or skipped, as `missing` says.
    enum class Missing { Skip, Error };
    // A settings file holds a dozen short lines; a larger one is not one.
    // Files are read only when regular (not a device or FIFO) and up to this.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;
    bool applyFiles(const std::vector<std::filesystem::path>& files, Missing missing,
                    std::vector<std::string>* errors);

    // Applies NAME = value lines. Returns false with a message on a bad line.
    bool applyText(const std::string& text, std::vector<std::string>* errors);
    bool set(const std::string& name, const std::string& value, std::string* error);

    // Every setting as text with the secrets masked, for --help and logs.
    std::map<std::string, std::string> describe() const;

    static std::vector<std::string> names();
};

// The settings in force in this process (set by main, tests may replace them).
AppSettings& appSettings();
