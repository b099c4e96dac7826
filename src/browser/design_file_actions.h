// Designs as files from the user's side: export the design being edited,
// import one, back up every saved design, restore from a backup, recover
// designs from set-aside files. Each returns what to tell the user; the
// buttons of the saved-design browser and the headless driver's commands run
// the same functions.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "storage/set_aside_files.h"
#include "wire/save_item_info.h"

namespace brastel {

enum class DesignFileAction { ExportDesign, ImportDesign, Backup, Restore };

// The control's label ("Export design…") and its handler's name
// ("onExportDesign"), which is also its view name.
std::string_view actionLabel(DesignFileAction action);
std::string_view actionHandlerName(DesignFileAction action);
// Whether the action writes the file (a save dialog) or reads it (an open dialog).
bool actionWrites(DesignFileAction action);
// The file name a save dialog proposes.
std::string_view suggestedFileName(DesignFileAction action);

struct DesignFileOutcome {
    bool ok = false;
    std::string message; // for the message panel
    // Import: the design to put into the editor.
    std::optional<saveItemInfo> design;
};

// Runs the action on `path`. A path to write without an extension gets
// ".brastel". Nothing changes when it fails. An export writes `design` when
// given (a saved design the user chose), else the design being edited.
DesignFileOutcome runDesignFileAction(DesignFileAction action, std::filesystem::path path,
                                      const std::optional<saveItemInfo>& design = std::nullopt);

// Recovers the chosen designs (indices into file.content.designs) of each
// set-aside file into free places; `chosen[i]` belongs to `files[i]`.
DesignFileOutcome recoverDesigns(std::span<const SetAsideFile> files,
                                 std::span<const std::vector<size_t>> chosen);

} // namespace brastel
