// Reads whatever designs can still be read from a save file that failed to
// load: truncated, with damaged bytes, or intact but checked with another
// first-start time. Whether to trust them is the user's decision.
#pragma once

#include <string_view>
#include <vector>

#include "wire/save_item_info.h"

namespace brastel {

struct SalvagedDesigns {
    // In file order. A design is here when all its record fields survived;
    // its jewels are those that survived whole, up to the first that did not.
    std::vector<saveItemInfo> designs;
    // Every design the file names ("saveCnt") was read with all its jewels.
    bool whole = false;
};

SalvagedDesigns salvageSaveFileText(std::string_view text);

} // namespace brastel
