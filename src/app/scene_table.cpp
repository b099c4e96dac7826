// The app's scenes by name: "S_Start" first on every launch, "S_Main" and
// "S_Face" reached from it.
#include "app/scene_table.h"

#include "app/go_start.h"
#include "capture/share_panels.h"
#include "editor/go_face.h"
#include "editor/store_panels.h"
#include "editor/theme_panel.h"
#include "editor/ttr_panel.h"
#include "engage/engage_panels.h"
#include "engage/version_prompt_links.h"
#include "net/net_panels.h"

namespace brastel {

// The entries are the functions themselves, not calls, so nothing is built until the main scene
// runs through the list. The tutorial panel stands last and so draws over the others.
editor::MainPanels mainScenePanels() {
    return {
        editor::addHistoryButtons,
        editor::addRandomButton,
        editor::addLinkButton,
        editor::addThemePanel,
        editor::addBackgroundPanel,
        editor::addPickerTools,
        editor::addSavePanels,
        editor::addStorePanels,
        capture::addSharePanels,
        net::addNetworkPanels,
        engage::addOtherAppsPanel,
        engage::addReviewPanel,
        engage::addLoginBonusPanel,
        engage::addVersionPromptLinks,
        editor::addTutorialPanel,
    };
}

void registerScenes(SceneRegistry& registry) { registerScenes(registry, mainScenePanels()); }

void registerScenes(SceneRegistry& registry, editor::MainPanels mainPanels) {
    registry.add("S_Start", buildTitleScene);
    // The builder owns its copy of the list, which therefore outlives this call. It reads the list
    // without consuming it, so S_Main gets the same panels again each time it is rebuilt.
    registry.add("S_Main", [panels = std::move(mainPanels)](SceneContext& context) {
        return editor::buildMainScene(context, panels);
    });
    registry.add("S_Face", editor::buildFaceScene);
}

} // namespace brastel
