/*
 * Turns the first-start time into decimal digits on the stack and feeds salt, digits and text to
 * MD5 in one call.
 */
#include "storage/save_file_check.h"

#include <array>
#include <charconv>

#include "platform/md5.h"

namespace brastel {

std::string saveFileCheck(std::string_view salt, int32_t initDataTime, std::string_view text) {
    std::array<char, 16> timeText{};
    auto [end, ec] = std::to_chars(timeText.data(), timeText.data() + timeText.size(), initDataTime);
    (void)ec; // 16 characters always hold an int32
    // to_chars writes no terminator, so the view's length comes from `end`.
    return md5Hex({salt, std::string_view(timeText.data(), size_t(end - timeText.data())), text});
}

} // namespace brastel
