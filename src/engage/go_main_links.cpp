// The main menu's links: the app's own store page, another app's store page
// and the other-apps panel. Each opens only on the user's press.
#include "editor/go_main.h"
#include "engage/game_panel.h"
#include "engage/outbound_links.h"
#include "platform/util.h"

using brastel::engage::Link;

void go_Main::onGame() {
    util::showAppXLog("onGame");
    if (m_obj_gamePanel) m_obj_gamePanel->openPanel();
}

void go_Main::onAppReview() {
    util::showAppXLog("onAppReview");
    brastel::engage::openLink(context(), Link::AppStore);
}

void go_Main::onAppLing() {
    util::showAppXLog("onAppLing");
    brastel::engage::openLink(context(), Link::MenuApp);
}
