/*
 * Fills the app's settings from layered sources, with one table tying each setting's name to its
 * field and its format rule. load() starts from the defaults, applies the settings files through
 * applyFiles() and applyText(), and lets the environment override the result. Both routes end in
 * set(), which checks a value before storing it, so a bad entry costs one message and leaves the
 * earlier value standing. describe() and names() walk the same table, so a setting without a row
 * there can be neither set nor listed.
 */
#include "core/settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/data_dir.h"
#include "wire/defaults.h"

namespace {

// The pointer to member lets one loop read or write any field by its name. The two format fields
// are checked in set(); the secret flag matters only to describe(), which masks such values.
struct Entry {
    const char* name;
    std::string AppSettings::*member;
    bool secret;
    size_t exactLength; // 0: any length
    bool alnumOnly;
};

constexpr Entry kEntries[] = {
    {"DATA_HOSTURL", &AppSettings::DATA_HOSTURL, false, 0, false},
    {"DATA_CHKKEY", &AppSettings::DATA_CHKKEY, true, 16, true},
    {"SAVE_HASH", &AppSettings::SAVE_HASH, true, 18, false},
    {"LOGINBONUS_HASH", &AppSettings::LOGINBONUS_HASH, true, 13, false},
    {"appUrl", &AppSettings::appUrl, false, 0, false},
    {"MENU_APP_URL", &AppSettings::MENU_APP_URL, false, 0, false},
    {"GAME_APP1_URL", &AppSettings::GAME_APP1_URL, false, 0, false},
    {"GAME_APP2_URL", &AppSettings::GAME_APP2_URL, false, 0, false},
    {"GAME_APP3_URL", &AppSettings::GAME_APP3_URL, false, 0, false},
    {"GAME_APP4_URL", &AppSettings::GAME_APP4_URL, false, 0, false},
    {"TITLE_APP1_URL", &AppSettings::TITLE_APP1_URL, false, 0, false},
    {"TITLE_APP2_URL", &AppSettings::TITLE_APP2_URL, false, 0, false},
    {"TITLE_APP3_URL", &AppSettings::TITLE_APP3_URL, false, 0, false},
    {"STORE_URL", &AppSettings::STORE_URL, false, 0, false},
    {"HELP_URL", &AppSettings::HELP_URL, false, 0, false},
    {"NEWS_URL", &AppSettings::NEWS_URL, false, 0, false},
};

// A carriage return counts as blank, so files with Windows line ends parse the same. The newline
// needs no mention because getline has already removed it.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The bounds leave out the space (32) and DEL (127), so a value with a blank inside is refused. An
// empty value passes here, and only an exact length can turn it away.
bool printableAscii(const std::string& v) {
    return std::all_of(v.begin(), v.end(), [](unsigned char c) { return c > 32 && c < 127; });
}

} // namespace

AppSettings AppSettings::defaults() {
    AppSettings s;
    s.DATA_HOSTURL = "http://127.0.0.1:8088/brastel/";
    s.DATA_CHKKEY = std::string(brastel::kDefaultChkKey);
    s.SAVE_HASH = "bR4st3lSav3Hash18c";
    s.LOGINBONUS_HASH = "bR4stelBonus1";
    s.appUrl = "https://brastel.example.org/app";
    s.MENU_APP_URL = "https://brastel.example.org/apps/menu";
    s.GAME_APP1_URL = "https://brastel.example.org/apps/1";
    s.GAME_APP2_URL = "https://brastel.example.org/apps/2";
    s.GAME_APP3_URL = "https://brastel.example.org/apps/3";
    s.GAME_APP4_URL = "https://brastel.example.org/apps/4";
    s.TITLE_APP1_URL = "https://brastel.example.org/apps/title-1";
    s.TITLE_APP2_URL = "https://brastel.example.org/apps/title-2";
    s.TITLE_APP3_URL = "https://brastel.example.org/apps/title-3";
    s.STORE_URL = "https://brastel.example.org/store";
    s.HELP_URL = "https://brastel.example.org/help";
    s.NEWS_URL = "https://brastel.example.org/news";
    return s;
}

bool AppSettings::set(const std::string& name, const std::string& value, std::string* error) {
    for (const Entry& e : kEntries) {
        if (name != e.name) continue;
        bool ok = printableAscii(value) && (e.exactLength == 0 || value.size() == e.exactLength);
        if (ok && e.alnumOnly) {
            ok = std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
        }
        if (!ok) {
            if (error) {
                // Never echo the value of a secret.
                *error = std::string("setting ") + e.name + " is malformed" +
                         (e.exactLength ? " (it needs exactly " + std::to_string(e.exactLength) + " characters" +
                                              (e.alnumOnly ? ", letters and digits only)" : ")")
                                        : "");
            }
            return false;
        }
        // Reached only once every check has passed, so a refused value never replaces the one in
        // force.
        this->*e.member = value;
        return true;
    }
    if (error) *error = "unknown setting " + name;
    return false;
}

bool AppSettings::applyText(const std::string& text, std::vector<std::string>* errors) {
    std::istringstream in(text);
    std::string line;
    bool ok = true;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        // The split is at the first '=', so a value may hold more of them: "HELP_URL = a?b=c"
        // gives the name HELP_URL and the value a?b=c. A '#' starts a comment only at the
        // beginning of a line; later on it is part of the value.
        size_t eq = t.find('=');
        std::string err;
        if (eq == std::string::npos) {
            err = "line " + std::to_string(lineNo) + " is not NAME = value";
        } else if (!set(trim(t.substr(0, eq)), trim(t.substr(eq + 1)), &err)) {
            err = "line " + std::to_string(lineNo) + ": " + err;
        } else {
            continue;
        }
        // A bad line does not end the loop: the good lines after it still apply, and the result is
        // false for the whole text.
        ok = false;
        if (errors) errors->push_back(err);
    }
    return ok;
}

std::vector<std::filesystem::path> AppSettings::searchPath() {
    std::filesystem::path user;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        user = xdg;
    } else {
        // With HOME unset or empty the path becomes relative, ./.config/brastel/brastel.conf, and
        // so depends on the working directory.
        const char* home = std::getenv("HOME");
        user = std::filesystem::path(home && *home ? home : ".") / ".config";
    }
    return {BRASTEL_SETTINGS_SYSTEM, user / "brastel" / "brastel.conf"};
}

bool AppSettings::applyFiles(const std::vector<std::filesystem::path>& files, Missing missing,
                             std::vector<std::string>* errors) {
    bool ok = true;
    for (const std::filesystem::path& path : files) {
        const brastel::BoundedText read = brastel::readFileBounded(path, kMaxFileBytes);
        // Only absence is forgiven, and only under Skip. A file that exists but cannot be read is
        // still reported, and the files after it are still applied.
        if (missing == Missing::Skip && read.error == brastel::ReadError::Missing) continue;
        if (!read.ok()) {
            ok = false;
            if (errors) {
                errors->push_back("cannot read settings file " + path.string() + " (" +
                                  std::string(brastel::to_string(read.error)) + ")");
            }
            continue;
        }
        std::vector<std::string> fileErrors;
        // applyText() has to stand left of the &&: the other way round, one earlier failure would
        // short-circuit the call and the later files would be skipped.
        ok = applyText(read.text, &fileErrors) && ok;
        if (errors) {
            for (auto& e : fileErrors) errors->push_back(path.string() + ": " + e);
        }
    }
    return ok;
}

AppSettings AppSettings::load(const std::optional<std::filesystem::path>& file, std::vector<std::string>* errors) {
    AppSettings s = defaults();
    if (file)
        s.applyFiles({*file}, Missing::Error, errors);
    else
        s.applyFiles(searchPath(), Missing::Skip, errors);
    // The environment comes last, so it wins over the files. A variable that is set but empty
    // still counts: an empty BRASTEL_HELP_URL clears HELP_URL, while an empty BRASTEL_SAVE_HASH
    // fails the 18-character rule and the earlier value stays.
    for (const Entry& e : kEntries) {
        std::string envName = std::string("BRASTEL_") + e.name;
        if (const char* v = std::getenv(envName.c_str())) {
            std::string err;
            if (!s.set(e.name, v, &err) && errors) errors->push_back(envName + ": " + err);
        }
    }
    return s;
}

std::map<std::string, std::string> AppSettings::describe() const {
    std::map<std::string, std::string> out;
    // The map sorts its output by name, whereas names() keeps the order of the table.
    for (const Entry& e : kEntries) out[e.name] = e.secret ? "(set, hidden)" : this->*e.member;
    return out;
}

std::vector<std::string> AppSettings::names() {
    std::vector<std::string> out;
    for (const Entry& e : kEntries) out.emplace_back(e.name);
    return out;
}

AppSettings& appSettings() {
    // Built on the first call and shared from then on. It holds plain defaults until a caller
    // assigns a loaded set through the returned reference.
    static AppSettings s = AppSettings::defaults();
    return s;
}
