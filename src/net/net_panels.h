// The main scene's sharing panels: the upload panel, the shared-design
// browser and the version prompt, joined to the scene's network entries.
#pragma once

#include "editor/go_main.h"

namespace brastel::net {

// Adds the three panels under the scene's busy indicator and message panels
// and sets the controller's hooks (open each panel, register again).
void addNetworkPanels(go_Main& c, Scene& scene);

} // namespace brastel::net
