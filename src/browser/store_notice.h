// What the main scene tells the user, once, after the store mended itself at
// start-up: which designs came back and where the damaged copy is kept.
#pragma once

#include <optional>
#include <string>

#include "storage/store_report.h"

namespace brastel {

struct StoreNotice {
    std::string title;
    std::string message; // line breaks with "\n"
    std::string where;   // the folder and file names of the kept copies
};

// Nothing when there is nothing to tell (report.needsNotice() is false).
std::optional<StoreNotice> storeNotice(const StoreReport& report);

} // namespace brastel
