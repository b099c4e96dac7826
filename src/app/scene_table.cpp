// The app's scenes by name: "S_Start" first on every launch, "S_Main" and
// "S_Face" reached from it.
#include "app/scene_table.h"

#include "app/go_start.h"
#include "app/stub_scenes.h"
#include "editor/go_main.h"

namespace brastel {

void registerScenes(SceneRegistry& registry) {
    registry.add("S_Start", buildTitleScene);
    registry.add("S_Main", editor::buildMainScene);
    registry.add("S_Face", buildFaceStub);
}

} // namespace brastel
