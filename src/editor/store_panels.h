// The store's panels in the main scene: the once-only notice after the store
// mended itself at start-up, the browser's "More" card with recovery and
// designs as files, the recovery list, the path card where no file dialog is
// at hand, and the store's message card.
#pragma once

#include <filesystem>

#include "browser/design_file_actions.h"
#include "core/scene.h"

class go_Main;

namespace brastel::editor {

// Adds the panels under the scene's root, below its message panels, and a
// "More" button to the saved-design browser (added before this one).
void addStorePanels(go_Main& c, Scene& scene);

// Runs a file action on `path` as its button would once the path is known:
// the design goes into the editor (import), the browser shows the new list
// (restore), and the store's message card says what happened. Finds the
// panels in `scene`; an outcome with ok false when they are not there.
DesignFileOutcome runStoreFileAction(Scene& scene, DesignFileAction action, const std::filesystem::path& path);

} // namespace brastel::editor
