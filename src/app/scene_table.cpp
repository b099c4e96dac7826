// The app's scenes by name: "S_Start" first on every launch, "S_Main" and
// "S_Face" reached from it.
#include "app/scene_table.h"

#include "app/go_start.h"
#include "app/stub_scenes.h"
#include "capture/share_panels.h"

namespace brastel {

editor::MainPanels mainScenePanels() {
    return {
        editor::addBackgroundPanel,
        editor::addSavePanels,
        capture::addSharePanels,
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
