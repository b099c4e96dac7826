/*
 * Thin wrappers that hand time, MD5 and debug logging to the platform layer.
 */
#include "platform/util.h"

#include <cassert>

#include "platform/log.h"
#include "platform/md5.h"
#include "platform/services.h"

int32_t util::GetUnixTimeNOW() {
    static brastel::SystemClock systemClock;
    // A clock set in services() wins over the system one, for both time helpers.
    const brastel::Clock* clock = brastel::services().clock ? brastel::services().clock : &systemClock;
    return static_cast<int32_t>(clock->localUnixSeconds());
}

std::string util::GetUnixTimeString() { return std::to_string(GetUnixTimeNOW()); }

std::string util::calcMd5(std::string_view text) { return brastel::md5Hex(text); }

void util::showAppXLog(std::string_view text) { brastel::logDebug(text); }
