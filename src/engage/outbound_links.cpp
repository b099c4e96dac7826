/*
 * Finds the address setting behind each link and lets only web addresses through to the browser. A
 * table pairs every link with its setting's name and a pointer to the settings member, so the
 * address is read afresh at each call. Buttons use the check to decide whether to show, and
 * openLink repeats it before anything is opened.
 */
#include "engage/outbound_links.h"

#include <algorithm>
#include <cctype>

#include "core/scene.h"
#include "core/settings.h"
#include "platform/log.h"

namespace brastel::engage {

namespace {

struct LinkSetting {
    Link link;
    std::string_view name;
    std::string AppSettings::*member;
};

// A new Link value needs a row here, because entry() uses the search result without testing for a
// miss.
constexpr LinkSetting kLinks[] = {
    {Link::AppStore, "appUrl", &AppSettings::appUrl},
    {Link::MenuApp, "MENU_APP_URL", &AppSettings::MENU_APP_URL},
    {Link::GameApp1, "GAME_APP1_URL", &AppSettings::GAME_APP1_URL},
    {Link::GameApp2, "GAME_APP2_URL", &AppSettings::GAME_APP2_URL},
    {Link::GameApp3, "GAME_APP3_URL", &AppSettings::GAME_APP3_URL},
    {Link::GameApp4, "GAME_APP4_URL", &AppSettings::GAME_APP4_URL},
    {Link::TitleApp1, "TITLE_APP1_URL", &AppSettings::TITLE_APP1_URL},
    {Link::TitleApp2, "TITLE_APP2_URL", &AppSettings::TITLE_APP2_URL},
    {Link::TitleApp3, "TITLE_APP3_URL", &AppSettings::TITLE_APP3_URL},
    {Link::Help, "HELP_URL", &AppSettings::HELP_URL},
    {Link::VersionStore, "STORE_URL", &AppSettings::STORE_URL},
    {Link::News, "NEWS_URL", &AppSettings::NEWS_URL},
};

const LinkSetting& entry(Link link) {
    // Every link has its row in the table.
    const auto* it = std::find_if(std::begin(kLinks), std::end(kLinks), [&](const LinkSetting& s) { return s.link == link; });
    return *it;
}

// The length test comes first so that a short string is not read past its end. The casts matter
// because tolower is undefined for negative char values.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::string_view settingName(Link link) { return entry(link).name; }

const std::string& address(Link link) { return appSettings().*entry(link).member; }

bool isOpenableAddress(std::string_view url) {
    std::string_view rest;
    if (startsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (startsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    // A host must follow; no spaces or control characters anywhere (the
    // settings loader already refuses them, this keeps the rule in one place).
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    // Only printable ASCII without the space is accepted, so an address with other letters must
    // already be encoded.
    return std::all_of(url.begin(), url.end(), [](unsigned char c) { return c > 32 && c < 127; });
}

bool isOpenable(Link link) { return isOpenableAddress(address(link)); }

// The two failures differ: an unusable address is only logged, while a browser that does not start
// is also reported to the user if the context has a tellUser. openUrl is called untested, so it
// must be set.
bool openLink(const SceneContext& context, Link link) {
    if (!isOpenable(link)) {
        logWarning(std::string("not opening the link of ") + std::string(settingName(link)) +
                   ": it is not an http:// or https:// address");
        return false;
    }
    if (context.openUrl(address(link))) return true;
    logWarning("no web browser took " + address(link) + " (" + std::string(settingName(link)) + ")");
    if (context.tellUser) context.tellUser(std::string(kNoBrowserMessage));
    return false;
}

// This sets the visibility once; a setting changed later needs another call.
void showIfOpenable(ui::View& button, Link link) { button.setVisible(isOpenable(link)); }

} // namespace brastel::engage
