// Which builder makes which scene, and which panels each scene is built with.
#pragma once

#include "core/scene.h"
#include "editor/go_main.h"

namespace brastel {

// The main scene's panels, in the order they are wired (later ones draw over
// earlier ones). A panel written in a file of its own joins the scene by one
// line in this list (scene_table.cpp); nothing registers itself.
editor::MainPanels mainScenePanels();

// The scenes under their names, the main scene with mainScenePanels().
void registerScenes(SceneRegistry& registry);
// The same with another panel list for the main scene (tests).
void registerScenes(SceneRegistry& registry, editor::MainPanels mainPanels);

} // namespace brastel
