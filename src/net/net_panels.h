// The main scene's sharing panels: the upload panel, the shared-design
// browser and the version prompt, joined to the scene's network entries.
#pragma once

#include <string>

#include "core/scene.h"
#include "shared/main_scene_host.h"

namespace brastel::net {

// Adds the three panels under the scene's busy indicator and message panels
// and sets the host's callbacks (open each panel, register again).
void addNetworkPanels(MainSceneHost& host, Scene& scene);

// Opens a design link ("brastel://d/<infoNo>") in the main scene's
// shared-design browser, or keeps it until the main scene has started.
void openDesignLink(std::string link);
// Drops a kept link (a fresh process has none).
void forgetDesignLink();

} // namespace brastel::net
