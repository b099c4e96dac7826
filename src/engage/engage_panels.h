// The engagement panels' wiring into the scenes: each function adds its
// panel (and the buttons that open it) to a scene's layout. The scene table
// lists the main scene's; the title scene calls addTitleLinks.
#pragma once

#include <functional>

#include "core/scene.h"
#include "shared/main_scene_host.h"

namespace brastel::engage {

// The login bonus panel; the main scene's daily check and the locked
// catalogue cells open it.
void addLoginBonusPanel(MainSceneHost& host, Scene& scene);
// The review prompt, shown on the fifth return from preview.
void addReviewPanel(MainSceneHost& host, Scene& scene);
// The other-apps panel and the menu's three link buttons (review, other
// apps, another app), each calling the handler of its name.
void addOtherAppsPanel(MainSceneHost& host, Scene& scene);

// The title screen's handlers for its links.
struct TitleLinkHandlers {
    std::function<void()> onAppLing, onAppLing2, onAppLing3, onHlp;
};
// The title screen's three app links (a row along the bottom) and its help
// button (the upper left corner). Call layout() from the scene's layout
// handler with the corner the sound button uses, mirrored.
struct TitleLinks {
    ui::View* apps = nullptr;
    ui::View* help = nullptr;
    void layout(ui::Vec2 visible, float cornerX, float cornerY) const;
};
TitleLinks addTitleLinks(Scene& scene, TitleLinkHandlers handlers);

} // namespace brastel::engage
