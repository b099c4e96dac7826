#include "platform/clock.h"

#include <ctime>

namespace brastel {

int64_t SystemClock::localUnixSeconds() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is the offset of local time from UTC, daylight saving included.
    return static_cast<int64_t>(now) + static_cast<int64_t>(local.tm_gmtoff);
}

} // namespace brastel
