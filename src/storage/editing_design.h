// The design being edited, kept beside the store so that closing the app
// loses nothing: written atomically while it changes and when the app
// closes, and read back at the next start. The file holds the live design
// exactly as the state dump writes it (every number as it is in memory), so
// the design comes back identical, not rounded to the record's fixed point:
//   {"brastelFile":"editing","version":1,"check":"<md5>","design":{…}}
// where "check" is the MD5 of the kind, the version and the design's text.
#pragma once

#include <string>
#include <string_view>

#include "core/item_info.h"
#include "platform/data_dir.h"

namespace brastel {

inline constexpr std::string_view kEditingDesignFile = "editing.json";
inline constexpr int kEditingDesignVersion = 1;

// The live design to the file; false (nothing replaced) when it cannot be
// written.
[[nodiscard]] bool writeEditingDesign(const DataDir& dir, const DesignSnapshot& design);

enum class EditingLoad { None, Loaded, Unreadable };
struct EditingDesign {
    EditingLoad outcome = EditingLoad::None;
    DesignSnapshot design;
    std::string detail; // for the log, when unreadable
};
// The kept design, or None when there is none. A damaged or foreign file is
// Unreadable and is renamed aside (kEditingDesignFile + ".unreadable"), so
// the next write cannot lose it; a design with values the editors cannot
// make comes back as the record check mends it.
EditingDesign readEditingDesign(const DataDir& dir);

// After the user chose to start a new design: nothing is kept any more.
bool removeEditingDesign(const DataDir& dir);

} // namespace brastel
