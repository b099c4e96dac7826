// The main scene's capture and share: the share buttons (in the preview
// controls and the menu), the desktop share sheet, the capture hook, and
// "Open design from picture…" in the saved-design browser. One line of the
// scene's panel list.
#pragma once

#include <filesystem>
#include <optional>

#include "core/scene.h"
#include "shared/main_scene_host.h"

namespace brastel::capture {

void addSharePanels(MainSceneHost& host, Scene& scene);

// Loads the design `png` carries into the editor, as a load from the
// saved-design browser does. A picture without a design, or a damaged one,
// shows why in the message panel and changes nothing.
bool openDesignPicture(MainSceneHost& host, const std::filesystem::path& png);

// A picture given on the command line (`brastel --open FILE.png`): its design
// is opened when the main scene next starts.
void setPictureToOpen(std::optional<std::filesystem::path> png);

} // namespace brastel::capture
