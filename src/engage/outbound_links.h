// The addresses the app sends the user to (store pages, help, news), each a
// setting. Only a web address is ever handed to the browser: a button whose
// setting is empty or holds anything else is hidden instead, so a mistyped
// or hostile setting can never start some other program.
#pragma once

#include <string>
#include <string_view>

#include "platform/i18n.h"

namespace brastel {
struct SceneContext;
namespace ui {
class View;
}
} // namespace brastel

namespace brastel::engage {

enum class Link {
    AppStore,     // the app's own store page (review)
    MenuApp,      // the main menu's other app
    GameApp1,     // the other-apps panel's four apps
    GameApp2,
    GameApp3,
    GameApp4,
    TitleApp1,    // the title screen's three apps
    TitleApp2,
    TitleApp3,
    Help,         // the help page
    VersionStore, // the store page the version prompt offers
    News,         // the news page
};

// The setting's name and its current value.
std::string_view settingName(Link link);
const std::string& address(Link link);

// True for an http:// or https:// address with a host: nothing else is
// opened, whatever the settings say.
bool isOpenableAddress(std::string_view url);
bool isOpenable(Link link);

// What the user is told when no browser took an address.
inline constexpr std::string_view kNoBrowserMessage = N_("No web browser\ncould be started\nto open the page");

// Opens the link's address through the scene's link opener; false, with
// nothing opened, when the address is not openable or no browser took it,
// and then the scene's message panel says so with the address.
bool openLink(const SceneContext& context, Link link);

// Shows `button` only while its link can be opened.
void showIfOpenable(ui::View& button, Link link);

} // namespace brastel::engage
