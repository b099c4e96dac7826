// The app's scenes by name: "S_Start" first on every launch, "S_Main" and
// "S_Face" reached from it.
#include "app/scene_table.h"

#include "app/go_start.h"
#include "app/stub_scenes.h"
#include "capture/share_panels.h"
#include "engage/engage_panels.h"
#include "engage/version_prompt_links.h"
#include "net/net_panels.h"

namespace brastel {

editor::MainPanels mainScenePanels() {
    return {
        editor::addBackgroundPanel,
        editor::addSavePanels,
        capture::addSharePanels,
        net::addNetworkPanels,
        engage::addOtherAppsPanel,
        engage::addReviewPanel,
        engage::addLoginBonusPanel,
        engage::addVersionPromptLinks,
    };
}

void registerScenes(SceneRegistry& registry) { registerScenes(registry, mainScenePanels()); }

void registerScenes(SceneRegistry& registry, editor::MainPanels mainPanels) {
    registry.add("S_Start", buildTitleScene);
    registry.add("S_Main", [panels = std::move(mainPanels)](SceneContext& context) {
        return editor::buildMainScene(context, panels);
    });
    registry.add("S_Face", buildFaceStub);
}

} // namespace brastel
